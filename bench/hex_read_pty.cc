// A 512 KiB Intel-Hex read in the real program, in an 80 x 25 pty as a user's terminal sees it:
// the time from the key that starts the read to "Einlesen beendet." on the screen, and the bytes
// the terminal gets for it (the progress address and the message).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "formats/intel_hex_records.h"
#include "support/proc_stats.h"
#include "support/pty_program.h"

namespace talveros::bench {
namespace {

// 512 KiB in 16-byte records with the segment records in front of every 64 KiB.
std::string intel_hex_image() {
  std::string text;
  char record[64];
  uint8_t data[16];
  for (uint32_t a = 0; a < 0x80000; a += 16) {
    if (a % 0x10000 == 0) text.append(record, encode_intel_hex_segment(record, static_cast<uint16_t>(a >> 4))) += "\r\n";
    for (uint32_t i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>((a + i) * 7);
    text.append(record, encode_intel_hex_record(record, 0, static_cast<uint16_t>(a), data, 16)) += "\r\n";
  }
  return text + INTEL_HEX_END_RECORD + "\r\n";
}

// One read per start of the program: the message must appear anew in its output.
void BM_IntelHexRead512KThroughPty(benchmark::State& state) {
  ScratchDir dir;
  std::ofstream(dir.path() + "/BIG.HEX", std::ios::binary) << intel_hex_image();
  for (auto _ : state) {
    PtyProgram program(TALVEROS_BINARY, dir.path());
    if (!program.wait_for("Auswahl:")) {
      state.SkipWithError("the main menu did not appear");
      return;
    }
    program.read_until_quiet();
    program.send("2");  // the Intel-Hex menu
    program.read_until_quiet();
    program.send("3");  // the input file's name
    program.read_until_quiet();
    program.send("BIG.HEX\r");
    program.read_until_quiet();
    size_t before = program.output_size();
    auto start = Clock::now();
    program.send("1");
    if (!program.wait_for("Einlesen beendet.", std::chrono::seconds(20))) {
      state.SkipWithError("the read did not end");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    program.read_until_quiet();
    state.counters["bytes"] = static_cast<double>(program.output_size() - before);
    program.quit();
  }
}
BENCHMARK(BM_IntelHexRead512KThroughPty)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talveros::bench
