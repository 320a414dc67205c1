// What the screen costs the terminal: bytes and write calls that reach it for the main menu's
// paint, a 512 KiB Intel-Hex read with its progress address, the editor paging down and a repaint
// after a resize. Each operation ends at a key wait, where the terminal must show the picture.
// The clock is the real one, as in the program, so the spacing of updates during the read is
// what a user gets.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "file_menus/intel_hex_menu.h"
#include "formats/intel_hex_records.h"
#include "io/key_codes.h"
#include "model/app_state.h"
#include "model/pc_buffer.h"
#include "platform/terminal.h"
#include "screen/console.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {

extern const Menu main_menu;
extern const Menu editor_menu;

namespace {

// Counts what it is handed; every read is an Enter key, so a key wait ends at once. A resize can
// be announced for the next read.
class CountingTerminal final : public ByteTerminal {
 public:
  void write(std::string_view bytes) override {
    bytes_ += bytes.size();
    ++writes_;
  }
  size_t read(char* buf, size_t, int) override {
    if (resize_) return 0;
    buf[0] = '\r';
    return 1;
  }
  bool input_pending() override { return false; }
  void discard_input() override {}
  bool take_resize() override {
    bool r = resize_;
    resize_ = false;
    return r;
  }
  void announce_resize() { resize_ = true; }
  uint64_t bytes() const { return bytes_; }
  uint64_t writes() const { return writes_; }

 private:
  uint64_t bytes_ = 0, writes_ = 0;
  bool resize_ = false;
};

// 512 KiB in 16-byte records with the segment records in front of every 64 KiB.
std::string intel_hex_image() {
  std::string text;
  char record[64];
  uint8_t data[16];
  for (uint32_t a = 0; a < 0x80000; a += 16) {
    if (a % 0x10000 == 0) {
      text.append(record, encode_intel_hex_segment(record, static_cast<uint16_t>(a >> 4)));
      text += "\r\n";
    }
    for (uint32_t i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>((a + i) * 7);
    text.append(record, encode_intel_hex_record(record, 0, static_cast<uint16_t>(a), data, 16));
    text += "\r\n";
  }
  return text + INTEL_HEX_END_RECORD + "\r\n";
}

struct Setup {
  std::string dir, previous;
  CountingTerminal terminal;
  Console console{terminal};
  ParamBlock p{};
  Setup() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talveros-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    set_console(&console);
    set_defaults(p);
    p.buffer_size = pc_buffer.allocate(0x80000);
    p.buf_start = 0;
    p.buf_end = p.buffer_size - 1;
    paint_frame();
    console.read_key();
  }
  ~Setup() {
    set_console(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
};

// Runs the operation once per iteration, each followed by a key wait, and reports what reached
// the terminal per operation.
template <typename Operation>
void measure(benchmark::State& state, Setup& s, Operation operation) {
  uint64_t bytes = s.terminal.bytes(), writes = s.terminal.writes();
  for (auto _ : state) {
    operation();
    s.console.read_key();
  }
  auto per_operation = [&](uint64_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
  state.counters["bytes"] = per_operation(s.terminal.bytes() - bytes);
  state.counters["writes"] = per_operation(s.terminal.writes() - writes);
}

void BM_MainMenuPaint(benchmark::State& state) {
  Setup s;
  measure(state, s, [&] {
    paint_frame();
    display_menu(main_menu, s.p);
  });
}
BENCHMARK(BM_MainMenuPaint)->Unit(benchmark::kMicrosecond);

void BM_IntelHexRead512K(benchmark::State& state) {
  Setup s;
  std::ofstream("BENCH.HEX", std::ios::binary) << intel_hex_image();
  set_field_text(s.p.input_file, "BENCH.HEX");
  s.p.intel_offset = 0;
  display_menu(intel_hex_menu, s.p);
  s.console.read_key();
  measure(state, s, [&] { read_intel_hex(s.p); });
}
BENCHMARK(BM_IntelHexRead512K)->Unit(benchmark::kMillisecond);

// PgDn and PgUp in turn, so that the window stays inside the buffer.
void BM_EditorPage(benchmark::State& state) {
  Setup s;
  s.p.edit_top = 0x1000;
  s.p.edit_cursor = 0x1088;
  display_menu(editor_menu, s.p);
  s.console.read_key();
  uint64_t keys = 0;
  measure(state, s, [&] { menu_key(editor_menu, keys++ % 2 ? KEY_PGUP : KEY_PGDN, s.p); });
}
BENCHMARK(BM_EditorPage)->Unit(benchmark::kMicrosecond);

// The main menu painted anew after the window changed its size.
void BM_RepaintAfterResize(benchmark::State& state) {
  Setup s;
  display_menu(main_menu, s.p);
  s.console.read_key();
  measure(state, s, [&] { s.terminal.announce_resize(); });
}
BENCHMARK(BM_RepaintAfterResize)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talveros
