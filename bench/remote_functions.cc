// Entering a function menu as a user meets it: '8' in the remote-control menu sends the function
// letter, reads the status block and the split capability and sends the function line; the time
// runs from the key to the last byte painted. Against fenk-sim unpaced (how fast TALVEROS itself
// is) and paced at 19200 bit/s, where the figure is set against the time the dialogue's
// characters need on the line (9 bits each), the PC's commands and the FENK's replies: they take
// turns, so their times add up.
//
// TALVEROS_BENCH_ENTRIES (default 20) sets the number of entries per run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/proc_stats.h"
#include "support/pty_program.h"
#include "support/simulator_process.h"

namespace talveros::bench {
namespace {

const long kEntries = env_long("TALVEROS_BENCH_ENTRIES", 20);
// The FENK's replies on entry: "P" (3), the status block (64 + 5), the split capability (1 + 5)
// and the function line (3).
constexpr int kReplyCharacters = 3 + 69 + 6 + 3;
// The PC's side: "P", the two memory reads and the function line, each with its CR.
constexpr int kCommandCharacters = 2 + 15 + 15 + 21;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void enter_function_menu(benchmark::State& state, int baud) {
  ScratchDir dir;
  std::vector<std::string> pacing;
  if (baud) pacing = {"--baud", std::to_string(baud)};
  SimulatorProcess sim(dir.path(), pacing);
  if (!sim.ready()) return state.SkipWithError("fenk-sim did not start");
  PtyProgram program(TALVEROS_BINARY, dir.path());
  if (!program.wait_for("Auswahl:")) return state.SkipWithError("no main menu");
  program.read_until_quiet();
  program.send("1");  // remote control: the lists are loaded once
  if (!program.wait_for("Typ-Adressbereich:", std::chrono::seconds(60)))
    return state.SkipWithError("the remote-control menu did not appear");
  auto quiet = std::chrono::milliseconds(baud ? 150 : 60);
  program.read_until_quiet(quiet);
  double total = 0;
  long entries = 0;
  for (auto _ : state) {
    size_t before = program.output_size();
    program.send("8");
    auto sent = Clock::now();
    program.read_until_quiet(quiet);
    if (program.output().find("Splitt-Funktion:", before) == std::string::npos)
      return state.SkipWithError("the Program menu did not appear");
    double t = seconds(program.last_output() - sent);
    state.SetIterationTime(t);
    total += t;
    ++entries;
    program.send("\x1b");  // back to the remote-control menu (no refresh)
    program.read_until_quiet(quiet);
  }
  if (baud) {
    double line_time = (kReplyCharacters + kCommandCharacters) * 9.0 / baud;
    state.counters["line_ms"] = line_time * 1000.0;
    state.counters["over_line_pct"] = entries ? (total / entries / line_time - 1.0) * 100.0 : 0.0;
    state.SetLabel("target within 5% of the dialogue's line time");
  } else {
    state.SetLabel("target < 20 ms");
  }
  program.quit();
}

void BM_EnterFunctionMenuUnpaced(benchmark::State& state) { enter_function_menu(state, 0); }
BENCHMARK(BM_EnterFunctionMenuUnpaced)
    ->UseManualTime()
    ->Iterations(kEntries)
    ->Unit(benchmark::kMillisecond);

void BM_EnterFunctionMenuAt19200(benchmark::State& state) { enter_function_menu(state, 19200); }
BENCHMARK(BM_EnterFunctionMenuAt19200)
    ->UseManualTime()
    ->Iterations(kEntries)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talveros::bench
