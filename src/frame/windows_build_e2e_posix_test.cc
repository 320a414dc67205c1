// The Windows build under Wine against fenk-sim, beside the Linux build doing the same: the main
// menu with its frame, an Intel-Hex file read, the remote start with the simulator's chip, one
// device function, the buffer to the FENK RAM and back, the file written and the program quit.
// Both runs must write the same file and the same PARAME.T21, byte for byte. A second run finds
// the FENK on COM7 only, as a USB adapter on a Windows PC, named with --com1. A third one runs
// talveros.exe --batch without a console window's screen: load, chip, send, program, verify.
//
// Wine runs only through tools/wine-safe.sh (a private mount namespace from unshare -m in which
// every /dev/ttyS* is covered by a bind mount of /dev/null, COM1 mapped to the simulator's pty);
// where that cannot be set up the test is skipped with the script's message. `make windows-test`
// runs it with TALVEROS_WINDOWS_EXE set to the cross-built .exe; without it, it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/intel_hex_records.h"
#include "model/param_block.h"
#include "testing/captured_run.h"
#include "testing/pty_session.h"
#include "testing/round_trip_settings.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

constexpr int SKIPPED = 77;  // tools/wine-safe.sh: the protection could not be set up

// 2 KiB as Intel-Hex records from address 0, 16 bytes a line, CR LF: what the writer makes of it.
std::string hex_image() {
  std::string text;
  char record[intel_hex_record_length(16) + 1];
  for (unsigned at = 0; at < 0x800; at += 16) {
    uint8_t data[16];
    for (unsigned i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>((at + i) * 13 + ((at + i) >> 7));
    size_t n = encode_intel_hex_record(record, INTEL_HEX_DATA, static_cast<uint16_t>(at), data, 16);
    text.append(record, n).append("\r\n");
  }
  return text + INTEL_HEX_END_RECORD + "\r\n";
}

// A run's folder: the settings, the file to read, fenk-sim on the pty linked as `link`.
struct SimulatorRun {
  explicit SimulatorRun(std::string link = "COM1", std::vector<std::string> more = {}) : link(std::move(link)) {
    ParamBlock p = testing::image_round_trip_settings();
    dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
    dir.write_file("IMAGE.HEX", hex_image());
    std::vector<std::string> args{"--link", this->link};
    args.insert(args.end(), more.begin(), more.end());
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, args, dir.path());
  }
  std::string sim_pty() const {
    char target[PATH_MAX];
    ssize_t n = readlink(dir.file(link).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
  }
  std::string link;
  testing::TempDir dir;
  std::unique_ptr<PtySession> sim;
};

// Runs only where `make windows-test` names the cross-built .exe.
class WindowsBuildE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* set = std::getenv("TALVEROS_WINDOWS_EXE");
    if (!set || !*set) GTEST_SKIP() << "TALVEROS_WINDOWS_EXE is not set (make windows-test runs this under Wine)";
    exe = set;
  }

  // The wrapper's arguments: the test's prefix, the --com options, then the .exe and its own.
  std::vector<std::string> wrapper_args(const std::vector<std::string>& ports,
                                        const std::vector<std::string>& program_args) const {
    std::vector<std::string> args;
    const char* prefix = std::getenv("TALVEROS_WINEPREFIX");
    if (prefix && *prefix) args = {"--prefix", prefix};
    args.insert(args.end(), ports.begin(), ports.end());
    args.insert(args.end(), {"--", exe});
    args.insert(args.end(), program_args.begin(), program_args.end());
    return args;
  }

  // Starts the .exe with `program_args` under tools/wine-safe.sh with `ports` (its --com options),
  // in the run's folder, and waits for the main menu's selection field. Leaves `t` empty, with the
  // test skipped or failed, where there is none.
  void start_under_wine(const SimulatorRun& run, const std::vector<std::string>& ports,
                        const std::vector<std::string>& program_args, std::unique_ptr<PtySession>& t) {
    auto session = std::make_unique<PtySession>(WINE_SAFE_SCRIPT, wrapper_args(ports, program_args), run.dir.path());
    // Wine takes seconds to start (longer when it first makes its prefix).
    if (!session->wait_until([](const testing::VtermScreen& v) { return v.contains("Auswahl:"); }, 180s)) {
      int status = session->wait_exit(1s);
      if (status == SKIPPED) GTEST_SKIP() << session->output();
      FAIL() << "no main menu under Wine (status " << status << ")\n" << session->screen().all() << "\n"
             << session->output();
    }
    t = std::move(session);
  }

  // The .exe with program_args under the wrapper in the run's folder, without a terminal, as a
  // build script runs it.
  testing::CapturedRun run_captured_under_wine(const SimulatorRun& run, const std::vector<std::string>& ports,
                                               const std::vector<std::string>& program_args) {
    std::string where = run.dir.path();
    return testing::run_captured(WINE_SAFE_SCRIPT, wrapper_args(ports, program_args),
                                 [where] { return chdir(where.c_str()) == 0; }, 300s);
  }

  std::string exe;
};

// Sends keys and waits for text on the screen; the screen goes into the failure message.
void step(PtySession& t, std::string_view keys, std::string_view text, std::chrono::milliseconds wait) {
  t.send(keys);
  ASSERT_TRUE(t.wait_for_text(text, wait)) << keys << " -> " << text << "\n" << t.screen().all();
}

// The whole main menu is on the screen.
void wait_for_main_menu(PtySession& t, std::chrono::milliseconds wait) {
  // Wine's console need not draw the picture in the program's order: the frame's corners and the
  // menu may come after the selection field.
  ASSERT_TRUE(t.wait_until(
      [](const testing::VtermScreen& v) {
        return v.contains("Auswahl:") && v.text(1, 79, 1) == "╗" && v.text(25, 1, 1) == "╚" &&
               v.contains("HAUPTMENUE") && v.contains("1 = Remote-Control VANDO FENK");
      },
      wait))
      << t.screen().all();
}

// The steps from the main menu to the quit; every wait is for the screen's contents.
void run_steps(PtySession& t, std::chrono::milliseconds wait) {
  const testing::VtermScreen& screen = t.screen();
  ASSERT_NO_FATAL_FAILURE(wait_for_main_menu(t, wait));
  EXPECT_EQ(screen.text(1, 1, 2), "╔═");
  EXPECT_EQ(screen.text(1, 79, 1), "╗");
  EXPECT_EQ(screen.text(25, 1, 1), "╚");
  EXPECT_EQ(screen.text(2, 3, 10), "HAUPTMENUE");
  EXPECT_EQ(screen.text(5, 3, 31), "  1 = Remote-Control VANDO FENK");

  ASSERT_NO_FATAL_FAILURE(step(t, "2", "Intel-Hex-Datei lesen/schreiben", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "1", "Einlesen beendet.", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "HAUPTMENUE", wait));

  ASSERT_NO_FATAL_FAILURE(step(t, "1", "Typ-Adressbereich: 00000 - 07FFF", wait));
  ASSERT_TRUE(t.wait_for_text("Schaltkreis-Typ:   AM27C256", wait)) << screen.all();
  EXPECT_EQ(screen.text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  ASSERT_NO_FATAL_FAILURE(step(t, "A", "Additive Summe", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "1", "Additive  Summe =  ", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "HAUPTMENUE", wait));

  ASSERT_NO_FATAL_FAILURE(step(t, "9", "Senden: Puffer 00000 - 007FF", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "1", "Senden beendet.", 3 * wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "6", "Empfang beendet.", 3 * wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "HAUPTMENUE", wait));

  ASSERT_NO_FATAL_FAILURE(step(t, "2", "Intel-Hex-Datei lesen/schreiben", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "2", "(J/N)", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "J", "Hex-Datei geschrieben.", wait));
  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "HAUPTMENUE", wait));

  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "Wollen Sie das Programm beenden (J/N) ?", wait));
  t.send("J");
}

TEST_F(WindowsBuildE2E, TheWindowsBuildUnderWineDoesWhatTheLinuxBuildDoes) {
  SimulatorRun linux_run;
  ASSERT_TRUE(linux_run.sim->wait_for_text("bereit")) << linux_run.sim->screen().all();
  {
    PtySession t(TALVEROS_BINARY, {}, linux_run.dir.path());
    ASSERT_TRUE(t.wait_for_text("Auswahl:")) << t.screen().all();
    ASSERT_NO_FATAL_FAILURE(run_steps(t, 10s));
    EXPECT_EQ(t.wait_exit(), 255);
  }

  SimulatorRun windows_run;
  ASSERT_TRUE(windows_run.sim->wait_for_text("bereit")) << windows_run.sim->screen().all();
  std::unique_ptr<PtySession> t;
  start_under_wine(windows_run, {"--com1", windows_run.sim_pty()}, {}, t);
  if (!t) return;
  ASSERT_NO_FATAL_FAILURE(run_steps(*t, 20s));
  EXPECT_NE(t->wait_exit(30s), -1) << "the program did not end under Wine";

  const std::string image = hex_image();
  EXPECT_TRUE(linux_run.dir.read_file("BACK.HEX") == image) << "the Linux build's file came back changed";
  EXPECT_TRUE(windows_run.dir.read_file("BACK.HEX") == image) << "the Windows build's file came back changed";
  EXPECT_TRUE(windows_run.dir.read_file("PARAME.T21") == linux_run.dir.read_file("PARAME.T21"))
      << "the two builds saved different settings";
}

// The remote start reaches the simulator's chip; then the program is quit.
void reach_the_chip_and_quit(PtySession& t) {
  const testing::VtermScreen& screen = t.screen();
  ASSERT_NO_FATAL_FAILURE(wait_for_main_menu(t, 20s));

  t.send("1");
  ASSERT_TRUE(t.wait_until(
      [](const testing::VtermScreen& v) {
        return (v.contains("Typ-Adressbereich: 00000 - 07FFF") && v.contains("Schaltkreis-Typ:   AM27C256")) ||
               v.contains("REMOTE CONTROL unterbrochen !");
      },
      20s))
      << screen.all();
  ASSERT_FALSE(screen.contains("REMOTE CONTROL unterbrochen !")) << screen.all();
  EXPECT_EQ(screen.text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");

  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "HAUPTMENUE", 20s));
  ASSERT_NO_FATAL_FAILURE(step(t, "\x1b", "Wollen Sie das Programm beenden (J/N) ?", 20s));
  t.send("J");
  EXPECT_NE(t.wait_exit(30s), -1) << "the program did not end under Wine";
}

// The FENK on COM7 alone, COM1 leading nowhere: only --com1 COM7 reaches it.
TEST_F(WindowsBuildE2E, TheComOptionReachesTheFenkOnCom7) {
  SimulatorRun run("COM7");
  ASSERT_TRUE(run.sim->wait_for_text("bereit")) << run.sim->screen().all();
  std::unique_ptr<PtySession> t;
  start_under_wine(run, {"--com", "7", run.sim_pty()}, {"--com1", "COM7"}, t);
  if (!t) return;
  ASSERT_NO_FATAL_FAILURE(reach_the_chip_and_quit(*t));
}

// The FENK over the network (Winsock): fenk-sim --rfc2217 on a free loopback port, no COM port
// mapped at all.
TEST_F(WindowsBuildE2E, ANetworkPortReachesTheFenkThroughWinsock) {
  SimulatorRun run("FENK", {"--rfc2217", "127.0.0.1:0"});
  ASSERT_TRUE(run.sim->wait_for_text(" -> ")) << run.sim->screen().all();
  std::string all = run.sim->output();
  size_t at = all.find("rfc2217://");
  ASSERT_NE(at, std::string::npos) << all;
  std::string name = all.substr(at, all.find(' ', at) - at);
  std::unique_ptr<PtySession> t;
  start_under_wine(run, {}, {"--com1", name}, t);
  if (!t) return;
  ASSERT_NO_FATAL_FAILURE(reach_the_chip_and_quit(*t));
}

// talveros.exe --batch as a build on Windows calls it: the image into the FENK RAM and onto the
// chip; exit code 0, the steps' lines, and the RAM holding the image.
TEST_F(WindowsBuildE2E, TheBatchModeProgramsTheImageUnderWine) {
  SimulatorRun run;
  ASSERT_TRUE(run.sim->wait_for_text("bereit")) << run.sim->screen().all();
  testing::CapturedRun r = run_captured_under_wine(
      run, {"--com1", run.sim_pty()},
      {"--batch", "--ram", "0", "load", "IMAGE.HEX", "chip", "M2716", "send", "program", "verify"});
  if (r.exit_code == SKIPPED) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* line : {"load: Einlesen beendet. (Intel-Hex, 00000 - 007FF, 2048 Bytes gespeichert)",
                           "chip: Schaltkreisauswahl ausgefuehrt ! Schaltkreis-Typ: M2716",
                           "send: Senden beendet. (00000 - 007FF -> FENK-RAM 00000)",
                           "program: Funktion ausgefuehrt !", "verify: Funktion ausgefuehrt !",
                           "Ergebnis: alle Schritte ausgefuehrt."})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;

  std::string saved = run.dir.file("ram.bin");
  run.sim->send("ram save " + saved + "\r");
  ASSERT_TRUE(run.sim->wait_for_text("ok ram save")) << run.sim->screen().all();
  std::string expected;
  for (unsigned at = 0; at < 0x800; ++at) expected += static_cast<char>((at * 13 + (at >> 7)) & 0xFF);
  EXPECT_TRUE(run.dir.read_file("ram.bin").substr(0, 0x800) == expected) << "the FENK RAM does not hold the image";
}


// The .exe's own process below top (Wine runs it as a process named by the .exe's path), or -1.
pid_t exe_process_below(pid_t top, const std::string& exe) {
  auto parent_of = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t after_name = text.rfind(')');
    return after_name == std::string::npos ? pid_t{0} : static_cast<pid_t>(std::atoi(text.c_str() + after_name + 4));
  };
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string first;
    if (!std::getline(cmdline, first, '\0') || first != exe) continue;
    for (pid_t p = pid; p > 1; p = parent_of(p))
      if (p == top) return pid;
  }
  return -1;
}

// Ctrl-C (Wine turns SIGINT into the console's CTRL_C_EVENT): the run ends as a quit does, and its
// trace ends with the line that says what ended it, after the exchanges that came before.
TEST_F(WindowsBuildE2E, ARunEndedByCtrlCEndsItsTraceSaying) {
  SimulatorRun run;
  ASSERT_TRUE(run.sim->wait_for_text("bereit")) << run.sim->screen().all();
  std::unique_ptr<PtySession> t;
  start_under_wine(run, {"--com1", run.sim_pty()}, {"--trace", "TRACE.TXT"}, t);
  if (!t) return;
  ASSERT_NO_FATAL_FAILURE(wait_for_main_menu(*t, 20s));
  ASSERT_NO_FATAL_FAILURE(step(*t, "1", "Schaltkreis-Typ:   AM27C256", 20s));
  pid_t program = exe_process_below(t->pid(), exe);
  ASSERT_GT(program, 0) << "no process of " << exe;
  ASSERT_EQ(kill(program, SIGINT), 0);
  EXPECT_EQ(t->wait_exit(30s), 255) << t->screen().all();
  EXPECT_TRUE(t->screen().contains("TALVEROS beendet.")) << t->screen().all();

  std::string trace = run.dir.read_file("TRACE.TXT");
  EXPECT_NE(trace.find("AM27C256"), std::string::npos) << trace;  // the remote start's exchanges
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  size_t last = trace.rfind('\n', trace.size() - 2);
  std::string last_line = trace.substr(last == std::string::npos ? 0 : last + 1);
  EXPECT_NE(last_line.find(" ende    Lauf beendet durch Strg-C\n"), std::string::npos) << trace;
}

}  // namespace
}  // namespace talveros
