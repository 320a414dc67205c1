// The program frame as a user meets it: how soon the main menu stands after the program is
// started, how much memory it takes, how many bytes a key press costs on the line to the terminal,
// and that waiting for a key costs no CPU. Every figure is taken from the real program in a pty.
//
// TALVEROS_BENCH_STARTS (default 20) sets the number of starts, TALVEROS_BENCH_IDLE_SECONDS
// (default 10) the length of the idle wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "support/proc_stats.h"
#include "support/pty_program.h"

namespace talveros::bench {
namespace {

const long kStarts = env_long("TALVEROS_BENCH_STARTS", 20);
const long kIdleSeconds = env_long("TALVEROS_BENCH_IDLE_SECONDS", 10);
constexpr std::string_view kPrompt = "Auswahl:";

// One working directory for every start, so that all but the first read the settings file the
// previous run saved, as on a user's machine.
const std::string& work_dir() {
  static ScratchDir dir;
  return dir.path();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Starts the program and reads until the main menu is painted and the program waits for a key.
bool start_to_main_menu(PtyProgram& program, benchmark::State& state) {
  if (!program.wait_for(kPrompt)) {
    state.SkipWithError("the main menu did not appear");
    return false;
  }
  program.read_until_quiet();
  return true;
}

// Bytes written in answer to one key, and the time from the key to the last of them.
struct Answer {
  size_t bytes;
  double seconds;
};
Answer answer_to(PtyProgram& program, std::string_view key) {
  program.send(key);
  auto sent = Clock::now();
  size_t bytes = program.read_until_quiet();
  return {bytes, bytes ? seconds(program.last_output() - sent) : 0.0};
}

void BM_StartToMainMenu(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    PtyProgram program(TALVEROS_BINARY, work_dir());
    if (!start_to_main_menu(program, state)) break;
    state.SetIterationTime(seconds(program.last_output() - program.launched()));
    peak = peak_rss_kib(program.pid());
    // CPU spent up to the painted menu (exec, loader, start-up, painting).
    state.counters["cpu_us"] = static_cast<double>(scheduled_ns(program.pid())) / 1000.0;
    state.counters["screen_bytes"] = static_cast<double>(program.output_size());
    program.quit();
  }
  state.counters["peak_rss_KiB"] = static_cast<double>(peak);
  state.SetLabel("target < 20 ms, < 8192 KiB");
}
BENCHMARK(BM_StartToMainMenu)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// 'b' means nothing in the main menu: the answer is the beep and the prompt, no repaint.
void BM_MainMenuKeyWithoutChange(benchmark::State& state) {
  PtyProgram program(TALVEROS_BINARY, work_dir());
  if (!start_to_main_menu(program, state)) return;
  size_t bytes = 0;
  for (auto _ : state) {
    Answer a = answer_to(program, "b");
    bytes += a.bytes;
    state.SetIterationTime(a.seconds);
  }
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_KiB"] = static_cast<double>(peak_rss_kib(program.pid()));
  program.quit();
}
BENCHMARK(BM_MainMenuKeyWithoutChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Main menu -> '5' (buffer clear) -> ESC back to the main menu; the time is that of both answers.
void BM_MenuSwitchAndBack(benchmark::State& state) {
  PtyProgram program(TALVEROS_BINARY, work_dir());
  if (!start_to_main_menu(program, state)) return;
  size_t there = 0, back = 0;
  double there_s = 0, back_s = 0;
  for (auto _ : state) {
    Answer a = answer_to(program, "5");
    Answer b = answer_to(program, "\x1b");
    there += a.bytes;
    back += b.bytes;
    there_s += a.seconds;
    back_s += b.seconds;
    state.SetIterationTime(a.seconds + b.seconds);
  }
  // A lone ESC is told from the start of a key sequence only after the decoder's wait, so the
  // way back takes longer than the way there.
  state.counters["ms_to_menu"] =
      benchmark::Counter(there_s * 1000, benchmark::Counter::kAvgIterations);
  state.counters["ms_back"] = benchmark::Counter(back_s * 1000, benchmark::Counter::kAvgIterations);
  state.counters["bytes_to_menu"] =
      benchmark::Counter(static_cast<double>(there), benchmark::Counter::kAvgIterations);
  state.counters["bytes_back"] =
      benchmark::Counter(static_cast<double>(back), benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_KiB"] = static_cast<double>(peak_rss_kib(program.pid()));
  program.quit();
}
BENCHMARK(BM_MenuSwitchAndBack)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The program waits in the main menu for a key that does not come.
void BM_IdleWaitForKey(benchmark::State& state) {
  PtyProgram program(TALVEROS_BINARY, work_dir());
  if (!start_to_main_menu(program, state)) return;
  const pid_t pid = program.pid();
  for (auto _ : state) {
    double cpu_before = cpu_time_ms(pid);
    long long sched_before = scheduled_ns(pid);
    long switches_before = context_switches(pid);
    auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    state.SetIterationTime(seconds(Clock::now() - begin));
    double cpu_after = cpu_time_ms(pid);
    long long sched_after = scheduled_ns(pid);
    long switches_after = context_switches(pid);
    // A failed read would turn into a difference of 0, the very figure hoped for.
    if (cpu_before < 0 || cpu_after < 0 || switches_before < 0 || switches_after < 0) {
      state.SkipWithError("cannot read the program's CPU time from /proc");
      break;
    }
    state.counters["cpu_ms"] = cpu_after - cpu_before;
    if (sched_before >= 0 && sched_after >= 0) {
      state.counters["sched_us"] = static_cast<double>(sched_after - sched_before) / 1000.0;
    }
    state.counters["wakeups"] = static_cast<double>(switches_after - switches_before);
    state.counters["bytes_written"] = static_cast<double>(program.read_until_quiet());
  }
  state.SetLabel("target 0 ms CPU over " + std::to_string(kIdleSeconds) + " s");
  program.quit();
}
BENCHMARK(BM_IdleWaitForKey)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talveros::bench
