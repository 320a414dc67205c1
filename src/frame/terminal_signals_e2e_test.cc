// The real program in a pty under signal storms: whatever the order and timing of stop, continue
// and quit signals, the terminal ends in the mode it had before the program started, off the
// alternate screen. And the suspend key stops the program as a shell job, as in other full-screen
// programs.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

// The mode every new pty starts in, which the sessions' terminals had before the program ran.
struct termios fresh_pty_mode() {
  int master = -1, slave = -1;
  struct termios mode = {};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &mode);
    close(master);
    close(slave);
  }
  return mode;
}

// The differences between two modes, as a text for the failure message ("" when they agree).
std::string mode_differences(const struct termios& want, const struct termios& got) {
  std::string diff;
  auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a != b) diff += std::string(name) + " " + std::to_string(a) + " != " + std::to_string(b) + "; ";
  };
  flags("iflag", want.c_iflag, got.c_iflag);
  flags("oflag", want.c_oflag, got.c_oflag);
  flags("cflag", want.c_cflag, got.c_cflag);
  flags("lflag", want.c_lflag, got.c_lflag);
  for (int i = 0; i < NCCS; ++i)
    if (want.c_cc[i] != got.c_cc[i]) diff += "c_cc[" + std::to_string(i) + "]; ";
  return diff;
}

bool main_menu_drawn(const testing::VtermScreen& v) {
  return v.contains("Auswahl:   (? = Hilfsinformationen)") && v.cursor_row() == 19 && v.cursor_col() == 12;
}

// Waits for the end as a shell's kill does for a stopped job: a program stopped with a quit signal
// pending is continued, so that the signal gets through.
int finish(PtySession& s) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    int code = s.wait_exit(100ms);
    if (code != -1) return code;
    if (s.wait_stopped(0ms)) s.signal(SIGCONT);
  }
  return -1;
}

class TerminalSignals : public ::testing::Test {
 protected:
  void expect_terminal_as_found(PtySession& s, const std::string& what) {
    EXPECT_EQ(mode_differences(fresh_pty_mode(), s.terminal_mode()), "") << what;
    EXPECT_FALSE(s.on_alternate_screen()) << what;
  }
  testing::TempDir dir;
};

// Signals sent back to back, so that the second comes while the first one's handler runs (or the
// program is stopped by it), to a program running as a shell job and to one whose stop the kernel
// drops (no shell to continue it). Every run ends with the terminal as it was.
TEST_F(TerminalSignals, SignalPairsLeaveTheTerminalAsFound) {
  const struct {
    const char* name;
    std::vector<int> signals;
    bool as_job;
    int exit_code;
  } cases[] = {
      {"TSTP TERM as a job", {SIGTSTP, SIGTERM}, true, 255},
      {"TSTP TERM, stop dropped", {SIGTSTP, SIGTERM}, false, 255},
      {"CONT TERM", {SIGCONT, SIGTERM}, true, 255},
      {"TSTP CONT TERM", {SIGTSTP, SIGCONT, SIGTERM}, true, 255},
      {"HUP TERM", {SIGHUP, SIGTERM}, true, 255},
      {"TERM TERM", {SIGTERM, SIGTERM}, false, 255},
      {"WINCH TSTP HUP", {SIGWINCH, SIGTSTP, SIGHUP}, true, 255},
      {"TSTP USR1", {SIGTSTP, SIGUSR1}, true, 128 + SIGUSR1},
      {"CONT TSTP USR1, stop dropped", {SIGCONT, SIGTSTP, SIGUSR1}, false, 128 + SIGUSR1},
  };
  constexpr int RUNS = 4;
  for (const auto& c : cases) {
    for (int run = 0; run < RUNS; ++run) {
      std::string what = std::string(c.name) + ", run " + std::to_string(run);
      PtySession s(TALVEROS_BINARY, {}, dir.path(), 25, 80, c.as_job);
      ASSERT_TRUE(s.wait_until(main_menu_drawn)) << what;
      ASSERT_TRUE(s.wait_idle()) << what;
      for (int sig : c.signals) s.signal(sig);
      EXPECT_EQ(finish(s), c.exit_code) << what;
      expect_terminal_as_found(s, what);
    }
  }
}

// A signal in the first moments of the program: before its handlers exist, while it sets up the
// terminal, just after. It either dies untouched or ends by its handler; the terminal is as found.
TEST_F(TerminalSignals, StartUpSignalsLeaveTheTerminalAsFound) {
  const struct {
    const char* name;
    std::vector<int> signals;
  } cases[] = {
      {"TERM", {SIGTERM}},
      {"HUP", {SIGHUP}},
      {"TSTP TERM", {SIGTSTP, SIGTERM}},
      {"USR1", {SIGUSR1}},
  };
  for (const auto& c : cases) {
    for (int delay_us : {0, 200, 1000, 2000, 4000, 8000, 16000}) {
      std::string what = std::string(c.name) + " after " + std::to_string(delay_us) + " us";
      PtySession s(TALVEROS_BINARY, {}, dir.path(), 25, 80, /*as_job=*/true);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      for (int sig : c.signals) s.signal(sig);
      int code = finish(s);
      int last = c.signals.back();
      EXPECT_TRUE(code == 255 || code == 128 + last) << what << ": exit " << code;
      expect_terminal_as_found(s, what);
    }
  }
}

// Ctrl-Z stops the program as a shell job and gives the terminal back; fg (SIGCONT) brings the
// picture back. Ctrl-C stays a key (rejected, with a beep), as the program knows no break.
TEST_F(TerminalSignals, CtrlZSuspendsAndCtrlCIsAKey) {
  PtySession s(TALVEROS_BINARY, {}, dir.path(), 25, 80, /*as_job=*/true);
  ASSERT_TRUE(s.wait_until(main_menu_drawn));

  int bells = s.screen().bells();
  s.send("\x03");
  ASSERT_TRUE(s.wait_until([&](auto& v) { return v.bells() > bells; })) << "Ctrl-C is no rejected key";
  ASSERT_TRUE(s.wait_idle());
  EXPECT_FALSE(s.wait_stopped(0ms));
  EXPECT_TRUE(s.screen().contains("HAUPTMENUE"));

  s.send("\x1a");
  ASSERT_TRUE(s.wait_stopped());
  s.settle();
  EXPECT_TRUE(s.terminal_in_line_mode());
  EXPECT_FALSE(s.on_alternate_screen());
  EXPECT_EQ(mode_differences(fresh_pty_mode(), s.terminal_mode()), "");

  size_t before = s.output().size();
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_until(
      [&](auto& v) { return s.output().find("HAUPTMENUE", before) != std::string::npos && main_menu_drawn(v); }));
  EXPECT_FALSE(s.terminal_in_line_mode());
  EXPECT_TRUE(s.on_alternate_screen());
  EXPECT_TRUE(s.screen().contains("Puffer: 00000 - 007FF"));

  s.send("\x1b");  // it goes on as before
  ASSERT_TRUE(s.wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
  s.send("J");
  EXPECT_EQ(s.wait_exit(), 255);
  expect_terminal_as_found(s, "after the quit");
}

}  // namespace
}  // namespace talveros
