// The serial link against fenk-sim over a real pty: how long the chip list takes to load (the
// reader must wake on data, not poll), how close a paced load comes to the time the characters
// need on a 19200 bit/s line, and that TALVEROS uses no CPU while it waits for a reply.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fenk_core.h"
#include "model/app_state.h"
#include "model/param_block.h"
#include "platform/serial_port_posix.h"
#include "protocol/commands.h"
#include "remote/chip_lists.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"
#include "support/proc_stats.h"
#include "support/pty_program.h"
#include "support/simulator_process.h"

namespace talveros::bench {
namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void short_command(ParamBlock& p, const char* text) {
  set_field_text(p.command_line, text);
  exchange_short(p);
}

// One chip-list load as the remote-control start does it; returns the time from "X" to the end mark.
double load_chip_list(ParamBlock& p, benchmark::State& state) {
  line_state = LINE_OK;
  short_command(p, CMD_LIST_SELECT);
  short_command(p, CMD_ROUTE_LIST_TO_PC);
  short_command(p, CMD_OUTPUT);
  set_field_text(p.command_line, CMD_EXECUTE);
  auto t0 = Clock::now();
  send_command(p);
  read_chip_list(p);
  auto t1 = Clock::now();
  if (line_state != LINE_END) state.SkipWithError("the chip list did not arrive");
  return seconds(t1 - t0);
}

void BM_ChipListLoad(benchmark::State& state) {
  int baud = static_cast<int>(state.range(0));
  ScratchDir dir;
  char previous[4096];
  if (!getcwd(previous, sizeof previous)) return;
  std::vector<std::string> args;
  if (baud) args = {"--baud", std::to_string(baud)};
  {
    SimulatorProcess sim(dir.path(), args);
    if (!sim.ready()) return state.SkipWithError("fenk-sim did not start");
    if (chdir(dir.path().c_str()) != 0) return;
    PosixSerialOpener opener;
    serial_link().use_opener(&opener);
    ParamBlock p;
    set_defaults(p);
    size_t chars = fenk::FenkCore().chip_list_text(false).size();
    double line_time = static_cast<double>(chars) * 9.0 / 19200.0;
    for (auto _ : state) state.SetIterationTime(load_chip_list(p, state));
    serial_link().use_opener(nullptr);
    state.counters["list_chars"] = static_cast<double>(chars);
    if (baud) state.counters["line_time_ms"] = line_time * 1000.0 * 19200.0 / baud;
  }
  if (chdir(previous) != 0) return;
  state.SetLabel(baud ? "paced: target within 2% of line_time_ms" : "unpaced: target < 100 ms");
}
BENCHMARK(BM_ChipListLoad)->Arg(0)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipListLoad)->Arg(19200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// TALVEROS waits for the answer of a FENK that has fallen silent (the reply time limit, 2 s):
// the CPU it takes meanwhile.
void BM_WaitForReplyCpu(benchmark::State& state) {
  ScratchDir dir;
  SimulatorProcess sim(dir.path(), {"--control", "ctl"});
  if (!sim.ready()) return state.SkipWithError("fenk-sim did not start");
  for (auto _ : state) {
    PtyProgram program(TALVEROS_BINARY, dir.path());
    if (!program.wait_for("Auswahl:")) {
      state.SkipWithError("the main menu did not appear");
      break;
    }
    program.read_until_quiet();
    // Silence the simulator, then enter remote control: the first command waits for its reply.
    int ctl = open((dir.path() + "/ctl").c_str(), O_WRONLY | O_NONBLOCK);
    if (ctl >= 0) {
      (void)!write(ctl, "silent on\n", 10);
      close(ctl);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long long cpu0 = scheduled_ns(program.pid());
    long switches0 = context_switches(program.pid());
    auto t0 = Clock::now();
    program.send("1");
    bool broke = program.wait_for("REMOTE CONTROL unterbrochen", std::chrono::seconds(5));
    auto waited = Clock::now() - t0;
    long long cpu1 = scheduled_ns(program.pid());
    long switches1 = context_switches(program.pid());
    if (!broke) state.SkipWithError("no time-out seen");
    state.SetIterationTime(seconds(waited));
    state.counters["cpu_us_while_waiting"] = static_cast<double>(cpu1 - cpu0) / 1000.0;
    state.counters["wakeups"] = static_cast<double>(switches1 - switches0);
    program.quit();
  }
  state.SetLabel("target: CPU near 0 over the 2 s wait");
}
BENCHMARK(BM_WaitForReplyCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talveros::bench
