// The bulk operations of the buffer menus over the full 512 KiB buffer, and the terminal output
// the editor produces per cursor key and per page key.
#include <benchmark/benchmark.h>

#include <string_view>

#include "buffer/bit_operations.h"
#include "buffer/buffer_editor.h"
#include "buffer/range_fill.h"
#include "io/key_codes.h"
#include "model/app_state.h"
#include "model/pc_buffer.h"
#include "platform/terminal.h"
#include "screen/console.h"
#include "screen/menu.h"

namespace talveros {
namespace {

// A terminal that swallows the output: only what the program hands over is measured.
class NullTerminal final : public ByteTerminal {
 public:
  void write(std::string_view) override {}
  size_t read(char*, size_t, int) override { return 0; }
  bool input_pending() override { return false; }
  void discard_input() override {}
};

struct Setup {
  NullTerminal terminal;
  Console console{terminal};
  ParamBlock p{};
  Setup() {
    set_console(&console);
    set_defaults(p);
    p.buffer_size = pc_buffer.allocate(0x80000);
    p.buf_start = 0;
    p.buf_end = p.buffer_size - 1;
  }
  ~Setup() { set_console(nullptr); }
};

void BM_BitOpXorFullBuffer(benchmark::State& state) {
  Setup s;
  s.p.bitop_operand = 0x5A;
  for (auto _ : state) {
    bitops_apply(s.p, BitOp::XOR);
    benchmark::DoNotOptimize(pc_buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s.p.buffer_size);
}
BENCHMARK(BM_BitOpXorFullBuffer)->Unit(benchmark::kMicrosecond);

void BM_BitOpShlFullBuffer(benchmark::State& state) {
  Setup s;
  s.p.bitop_operand = 1;
  for (auto _ : state) {
    bitops_apply(s.p, BitOp::SHL);
    benchmark::DoNotOptimize(pc_buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s.p.buffer_size);
}
BENCHMARK(BM_BitOpShlFullBuffer)->Unit(benchmark::kMicrosecond);

void BM_FillFullBuffer(benchmark::State& state) {
  Setup s;
  uint8_t value = 0;
  for (auto _ : state) {
    fill_range(s.p, value ^= 0xFF);
    benchmark::DoNotOptimize(pc_buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s.p.buffer_size);
}
BENCHMARK(BM_FillFullBuffer)->Unit(benchmark::kMicrosecond);

// 512 KiB - 1 bytes, overlapping by all but one byte: upwards (dest 0) and downwards (dest 1).
void BM_CopyOverlapping(benchmark::State& state) {
  Setup s;
  bool downwards = state.range(0) != 0;
  s.p.bitop_copy_start = downwards ? 0 : 1;
  s.p.bitop_copy_dest = downwards ? 1 : 0;
  s.p.bitop_copy_len = s.p.buffer_size - 1;
  for (auto _ : state) {
    bitops_copy(s.p);
    benchmark::DoNotOptimize(pc_buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (s.p.buffer_size - 1));
}
BENCHMARK(BM_CopyOverlapping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Output bytes per key in the editor: the keys alternate so the window stays in the buffer.
void editor_keys(benchmark::State& state, KeyCode forth, KeyCode back, int16_t format) {
  Setup s;
  s.p.edit_top = 0x1000;
  s.p.edit_cursor = 0x1088;
  s.p.edit_format = format;
  display_menu(editor_menu, s.p);
  s.console.update_now();
  uint64_t before = s.console.bytes_written();
  uint64_t keys = 0;
  for (auto _ : state) {
    menu_key(editor_menu, keys++ % 2 ? back : forth, s.p);
    s.console.update_now();  // as the wait for the next key does
  }
  state.counters["bytes_per_key"] =
      static_cast<double>(s.console.bytes_written() - before) / static_cast<double>(keys);
}

void BM_EditorCursorKey(benchmark::State& state) {
  editor_keys(state, KEY_RIGHT, KEY_LEFT, static_cast<int16_t>(state.range(0)));
}
BENCHMARK(BM_EditorCursorKey)->Arg(EDIT_FORMAT_HEX)->Arg(EDIT_FORMAT_DEZ)->Arg(EDIT_FORMAT_ASCII);

void BM_EditorPageKey(benchmark::State& state) {
  editor_keys(state, KEY_PGDN, KEY_PGUP, static_cast<int16_t>(state.range(0)));
}
BENCHMARK(BM_EditorPageKey)->Arg(EDIT_FORMAT_HEX)->Arg(EDIT_FORMAT_DEZ)->Arg(EDIT_FORMAT_ASCII);

}  // namespace
}  // namespace talveros
