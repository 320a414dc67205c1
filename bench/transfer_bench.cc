// The buffer transfer between the real program and fenk-sim over a pty linked as COM1.
//
// Paced: fenk-sim paces the line at 19200 bit/s (7N1, 9 bits a character, about 2133 characters
// a second) in both directions; 16 KiB go to the FENK RAM and 16 KiB come back. The figure is the
// ratio of the line-rate time of the record stream's characters to the measured time (1.0 = not
// a character's gap anywhere). The send is timed from the key to fenk-sim's report that the end
// record is in, the receive from the key to "Empfang beendet.".
//
// Unpaced: the whole 512 KiB buffer back in from a simulator that sends as fast as the pty takes
// it, with the CPU time of both programs. (A send over a pty runs at the line rate whatever the
// simulator does: TALVEROS paces it, so that the FENK has had the data when the send ends.)
//
// TALVEROS_BENCH_PACED_KIB (default 16) sets the paced amount.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/intel_hex_records.h"
#include "model/param_block.h"
#include "support/proc_stats.h"
#include "support/pty_program.h"
#include "support/simulator_process.h"

namespace talveros::bench {
namespace {

const long kPacedKib = env_long("TALVEROS_BENCH_PACED_KIB", 16);
constexpr double kLineCharsPerSecond = 19200.0 / 9.0;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A working directory with settings for one transfer: send first..last to the FENK RAM from 0 on,
// receive FENK RAM 0..last-first into the buffer at first.
void write_settings(const std::string& dir, int32_t first, int32_t last) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_send_start = first;
  p.xfer_send_end = last;
  p.xfer_dev_start = 0;
  p.xfer_recv_dev_start = 0;
  p.xfer_recv_dev_end = last - first;
  p.xfer_recv_buf_start = first;
  std::ofstream(dir + "/PARAME.T21", std::ios::binary).write(reinterpret_cast<const char*>(&p), sizeof p);
}

// The characters of the record stream for n bytes from device address 0: every record with its
// line end (a segment record in front where due), then the end record. The FENK's stream adds a
// segment record with its line end at the start, the line end after the end record and its '*'.
long stream_chars(int32_t n, bool receive) {
  IntelHexPlan plan(0, n);
  IntelHexPiece r;
  long chars = receive ? 15 + 2 : 0;
  while (plan.next(r)) chars += (r.new_segment ? 15 + (receive ? 2 : 0) : 0) + 9 + 2 * r.count + 2 + 2;
  return chars + 11 + (receive ? 3 : 0);
}

struct Setup {
  ScratchDir dir;
  std::unique_ptr<SimulatorProcess> sim;
  std::unique_ptr<PtyProgram> program;

  bool start(benchmark::State& state, int32_t bytes, std::vector<std::string> sim_args) {
    write_settings(dir.path(), 0, bytes - 1);
    sim = std::make_unique<SimulatorProcess>(dir.path(), sim_args);
    if (!sim->ready()) {
      state.SkipWithError("fenk-sim did not start");
      return false;
    }
    program = std::make_unique<PtyProgram>(TALVEROS_BINARY, dir.path());
    if (!program->wait_for("Auswahl:")) {
      state.SkipWithError("the main menu did not appear");
      return false;
    }
    program->read_until_quiet();
    program->send("9");
    if (!program->wait_for("Senden: Puffer")) {
      state.SkipWithError("the transfer menu did not appear");
      return false;
    }
    program->read_until_quiet();
    return true;
  }
};

struct Timed {
  double seconds = 0;
  double pc_cpu_ms = 0, sim_cpu_ms = 0;
  bool ok = false;
};

// Key 1; done when fenk-sim has the end record (the program's screen is read meanwhile, so its
// progress display never blocks it).
Timed timed_send(Setup& s, std::chrono::seconds limit) {
  Timed t;
  double pc0 = cpu_time_ms(s.program->pid()), sim0 = cpu_time_ms(s.sim->pid());
  auto start = Clock::now();
  s.program->send("1");
  while (!s.sim->wait_for_output("RAM empfangen", std::chrono::milliseconds(2))) {
    s.program->read_until_quiet(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    if (Clock::now() - start > limit) return t;
  }
  t.seconds = seconds(Clock::now() - start);
  t.ok = s.program->wait_for("Senden beendet.") && s.sim->wait_for_output("RAM empfangen: ", std::chrono::milliseconds(0));
  t.pc_cpu_ms = cpu_time_ms(s.program->pid()) - pc0;
  t.sim_cpu_ms = cpu_time_ms(s.sim->pid()) - sim0;
  return t;
}

// Key 6; done at "Empfang beendet.".
Timed timed_receive(Setup& s, std::chrono::seconds limit) {
  Timed t;
  double pc0 = cpu_time_ms(s.program->pid()), sim0 = cpu_time_ms(s.sim->pid());
  auto start = Clock::now();
  s.program->send("6");
  t.ok = s.program->wait_for("Empfang beendet.", limit);
  t.seconds = seconds(s.program->last_output() - start);
  t.pc_cpu_ms = cpu_time_ms(s.program->pid()) - pc0;
  t.sim_cpu_ms = cpu_time_ms(s.sim->pid()) - sim0;
  return t;
}

void report(benchmark::State& state, const Timed& t, long chars) {
  state.SetIterationTime(t.seconds);
  state.counters["chars"] = static_cast<double>(chars);
  state.counters["line_s"] = static_cast<double>(chars) / kLineCharsPerSecond;
  state.counters["ratio"] = static_cast<double>(chars) / kLineCharsPerSecond / t.seconds;
  state.counters["pc_cpu_ms"] = t.pc_cpu_ms;
  state.counters["sim_cpu_ms"] = t.sim_cpu_ms;
}

void BM_PacedSend(benchmark::State& state) {
  const int32_t bytes = static_cast<int32_t>(kPacedKib * 1024);
  for (auto _ : state) {
    Setup s;
    if (!s.start(state, bytes, {"--baud", "19200"})) return;
    Timed t = timed_send(s, std::chrono::seconds(300));
    if (!t.ok) return state.SkipWithError("the send did not finish");
    report(state, t, stream_chars(bytes, false));
  }
  state.SetLabel("target ratio >= 0.97");
}
BENCHMARK(BM_PacedSend)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_PacedReceive(benchmark::State& state) {
  const int32_t bytes = static_cast<int32_t>(kPacedKib * 1024);
  for (auto _ : state) {
    Setup s;
    if (!s.start(state, bytes, {"--baud", "19200"})) return;
    Timed t = timed_receive(s, std::chrono::seconds(300));
    if (!t.ok) return state.SkipWithError("the receive did not finish");
    report(state, t, stream_chars(bytes, true));
  }
  state.SetLabel("target ratio >= 0.97");
}
BENCHMARK(BM_PacedReceive)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Unpaced512KiBReceive(benchmark::State& state) {
  const int32_t bytes = 0x80000;
  for (auto _ : state) {
    Setup s;
    if (!s.start(state, bytes, {"--ram", "512K"})) return;
    Timed t = timed_receive(s, std::chrono::seconds(60));
    if (!t.ok) return state.SkipWithError("the transfer did not finish");
    state.SetIterationTime(t.seconds);
    state.counters["pc_cpu_ms"] = t.pc_cpu_ms;
    state.counters["sim_cpu_ms"] = t.sim_cpu_ms;
  }
  state.SetLabel("target < 3 s");
}
BENCHMARK(BM_Unpaced512KiBReceive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talveros::bench
