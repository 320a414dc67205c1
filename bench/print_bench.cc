// The buffer dump of the full 512 KiB buffer into a printer that is a device (/dev/null behind a
// PRN symlink), with the progress address painted per line, and the chip list text forwarded
// to the printer character by character.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "model/app_state.h"
#include "model/pc_buffer.h"
#include "platform/printer_device.h"
#include "platform/terminal.h"
#include "print/buffer_dump.h"
#include "print/chip_list_forwarder.h"
#include "screen/console.h"

namespace talveros {
namespace {

class NullTerminal final : public ByteTerminal {
 public:
  void write(std::string_view) override {}
  size_t read(char*, size_t, int) override { return 0; }
  bool input_pending() override { return false; }
  void discard_input() override {}
};

// A working directory whose PRN is /dev/null, for the lifetime of the object.
struct PrnToDevNull {
  std::string dir, previous;
  PrnToDevNull() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talveros-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_symlink("/dev/null", "PRN");
  }
  ~PrnToDevNull() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
};

void BM_DumpFullBuffer(benchmark::State& state) {
  PrnToDevNull prn;
  NullTerminal terminal;
  Console console(terminal);
  set_console(&console);
  ParamBlock p{};
  set_defaults(p);
  p.buffer_size = pc_buffer.allocate(0x80000);
  p.buf_start = 0;
  p.buf_end = p.buffer_size - 1;
  for (int32_t a = 0; a < p.buffer_size; ++a) pc_buffer.write(a, static_cast<uint8_t>(a * 7));
  uint64_t screen_before = console.bytes_written();
  for (auto _ : state) print_buffer(p);
  int64_t lines = p.buffer_size / 16;
  state.SetBytesProcessed(state.iterations() * p.buffer_size);
  state.counters["printer_bytes"] = static_cast<double>(lines * 77);
  state.counters["screen_bytes_per_line"] =
      static_cast<double>(console.bytes_written() - screen_before) / static_cast<double>(state.iterations() * lines);
  set_console(nullptr);
}
BENCHMARK(BM_DumpFullBuffer)->Unit(benchmark::kMillisecond);

// A list of 4000 lines of 60 characters (with 'd's to map), 68 lines a page.
void BM_ForwardChipList(benchmark::State& state) {
  PrnToDevNull prn;
  std::string line = "27C256     d 32K x 8   AMd  Intel  NEC  Texas Instr. ST  TI\n";
  std::string list;
  for (int i = 0; i < 4000; ++i) list += line;
  list += "*";
  for (auto _ : state) {
    auto printer = open_printer("PRN");
    ChipListForwarder forward(*printer, 68);
    for (char c : list) {
      if (forward.take(static_cast<uint8_t>(c), false)) break;
    }
    forward.finish();
    printer->close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_ForwardChipList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talveros
