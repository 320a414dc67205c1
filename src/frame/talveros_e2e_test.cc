// The real program in a pseudo-terminal: what a user at a terminal sees and what it leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "model/param_block.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;

class TalverosE2E : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> start() {
    auto s = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, dir.path());
    EXPECT_TRUE(s->wait_until(main_menu_drawn)) << s->screen().all();
    return s;
  }
  // The whole main menu is on the screen: its last line is written and the cursor is back in the
  // selection field, which happens only at the end of the picture.
  static bool main_menu_drawn(const testing::VtermScreen& v) {
    return v.contains("Auswahl:   (? = Hilfsinformationen)") && v.cursor_row() == 19 && v.cursor_col() == 12;
  }
  ParamBlock saved() {
    ParamBlock p{};
    std::string bytes = dir.read_file("PARAME.T21");
    EXPECT_EQ(bytes.size(), sizeof p);
    std::memcpy(&p, bytes.data(), std::min(bytes.size(), sizeof p));
    return p;
  }
  bool has_settings_file() const { return access(dir.file("PARAME.T21").c_str(), F_OK) == 0; }
  // The alternate screen was left after it was last entered.
  static bool left_screen_last(const PtySession& s) {
    size_t left = s.output().rfind("\x1b[?1049l");
    size_t entered = s.output().rfind("\x1b[?1049h");
    return left != std::string::npos && (entered == std::string::npos || left > entered);
  }
  testing::TempDir dir;
};

TEST_F(TalverosE2E, StartsWithFrameMenuAndStatusAndQuitsWithEscJ) {
  auto s = start();
  auto& scr = s->screen();
  EXPECT_EQ(scr.text(1, 1, 2), "╔═");
  EXPECT_EQ(scr.text(2, 3, 10), "HAUPTMENUE");
  EXPECT_EQ(scr.text(5, 3, 31), "  1 = Remote-Control VANDO FENK");
  EXPECT_EQ(scr.text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_EQ(scr.text(24, 3, 21), "Laenge:         00800");
  EXPECT_EQ(scr.cursor_row(), 19);
  EXPECT_EQ(scr.cursor_col(), 12);

  s->send("\x1b");
  ASSERT_TRUE(s->wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
  s->send("N");
  ASSERT_TRUE(s->wait_until([](auto& v) { return !v.contains("Wollen Sie"); }));
  s->send("\x1b");
  ASSERT_TRUE(s->wait_for_text("Wollen Sie"));
  s->send("J");
  EXPECT_EQ(s->wait_exit(), 255);
  EXPECT_TRUE(scr.contains("TALVEROS beendet.")) << scr.all();

  ParamBlock p = saved();
  EXPECT_EQ(p.buffer_size, 0x80000);
  EXPECT_EQ(p.buf_end, 0x7FF);
  EXPECT_EQ(p.beep_on, -1);
  EXPECT_EQ(p.com_port, 1);
  EXPECT_EQ(p.baud_rate, 19200);
  EXPECT_EQ(std::string(p.printer_name, 4), "PRN ");
  EXPECT_EQ(p.lines_per_page, 68);
}

TEST_F(TalverosE2E, HelpPagesOfTheMainMenu) {
  auto s = start();
  s->send("?");
  ASSERT_TRUE(s->wait_for_text("Das Programm ist in 10 sogenannte Menues unterteilt."));
  s->send(" ");
  ASSERT_TRUE(s->wait_for_text("Laden der FENK-Schaltkreisliste in den PC."));
  s->send(" ");
  ASSERT_TRUE(s->wait_for_text("'REMOTE CONTROL unterbrochen !'"));
  s->send("x");
  ASSERT_TRUE(s->wait_for_text("ESC = Programm beenden"));
}

TEST_F(TalverosE2E, SecondStartReadsTheSettingsBack) {
  ParamBlock p;
  set_defaults(p);
  p.buf_start = 0x100;
  p.buf_end = 0x1FF;
  set_field_text(p.input_file, "DATA.HEX");
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<char*>(&p), sizeof p));
  auto s = start();
  EXPECT_EQ(s->screen().text(23, 3, 21), "Puffer: 00100 - 001FF");
  EXPECT_EQ(s->screen().text(24, 3, 21), "Laenge:         00100");
  EXPECT_EQ(s->screen().text(23, 48, 8), "DATA.HEX");
}

TEST_F(TalverosE2E, QuitSignalsSaveRestoreAndEndWith255) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    std::remove(dir.file("PARAME.T21").c_str());
    auto s = start();
    s->settle();
    s->signal(sig);
    EXPECT_EQ(s->wait_exit(), 255);
    EXPECT_TRUE(s->screen().contains("TALVEROS beendet."));
    EXPECT_TRUE(left_screen_last(*s));
    EXPECT_EQ(saved().buffer_size, 0x80000);
  }
}

// A read-only PARAME.T21 stays as it was at the quit, whether it comes from the main menu or from a
// signal; one German line on standard error says so, after the screen is put back.
TEST_F(TalverosE2E, ReadOnlySettingsFileIsKeptAndTheQuitSaysSo) {
  ParamBlock p;
  set_defaults(p);
  p.buf_end = 0x1FF;
  const std::string record(reinterpret_cast<const char*>(&p), sizeof p);
  const char* line = "TALVEROS: PARAME.T21 nicht gespeichert (schreibgeschuetzt), die Datei bleibt wie sie war.";
  for (int sig : {0, SIGTERM}) {
    SCOPED_TRACE(sig == 0 ? "ESC J" : "SIGTERM");
    std::remove(dir.file("PARAME.T21").c_str());
    dir.write_file("PARAME.T21", record);
    ASSERT_EQ(chmod(dir.file("PARAME.T21").c_str(), 0444), 0);
    auto s = start();
    if (sig == 0) {
      s->send("\x1b");
      ASSERT_TRUE(s->wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
      s->send("J");
    } else {
      s->settle();
      s->signal(sig);
    }
    EXPECT_EQ(s->wait_exit(), 255);
    EXPECT_TRUE(left_screen_last(*s));
    size_t closing = s->output().rfind("TALVEROS beendet.");
    size_t said = s->output().find(line);
    EXPECT_NE(said, std::string::npos) << s->output();
    EXPECT_TRUE(closing != std::string::npos && said > closing) << "the line comes after the screen is put back";
    EXPECT_EQ(s->output().find(line, said + 1), std::string::npos) << "said once";
    EXPECT_EQ(dir.read_file("PARAME.T21"), record);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"PARAME.T21"});
  }
}

// Signals nobody sends to ask for a quit still find the terminal put back before the program dies
// of them; the settings are not saved.
TEST_F(TalverosE2E, OtherDeadlySignalsRestoreTheTerminalAndKill) {
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(sig));
    auto s = start();
    s->settle();
    s->signal(sig);
    EXPECT_EQ(s->wait_exit(), 128 + sig);
    EXPECT_TRUE(left_screen_last(*s));
    EXPECT_FALSE(has_settings_file());
  }
}

// A stop (kill -TSTP, a shell's job control) gives the terminal back to the shell first; once
// continued, raw mode and the alternate screen return with the whole picture.
TEST_F(TalverosE2E, StopGivesTheTerminalBackAndContinueRepaints) {
  PtySession s(TALVEROS_BINARY, {}, dir.path(), 25, 80, /*as_job=*/true);
  ASSERT_TRUE(s.wait_until(main_menu_drawn));
  s.settle();
  EXPECT_FALSE(s.terminal_in_line_mode());

  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  s.settle();
  EXPECT_TRUE(s.terminal_in_line_mode());
  EXPECT_TRUE(left_screen_last(s));
  EXPECT_FALSE(s.screen().contains("HAUPTMENUE"));

  size_t before = s.output().size();
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_until(
      [&](auto& v) { return s.output().find("HAUPTMENUE", before) != std::string::npos && main_menu_drawn(v); }));
  s.settle();
  EXPECT_FALSE(s.terminal_in_line_mode());
  EXPECT_EQ(s.screen().text(2, 3, 10), "HAUPTMENUE");
  EXPECT_EQ(s.screen().text(23, 3, 21), "Puffer: 00000 - 007FF");

  s.send("\x1b");  // and it goes on as before
  ASSERT_TRUE(s.wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
  s.send("J");
  EXPECT_EQ(s.wait_exit(), 255);
  EXPECT_EQ(saved().buffer_size, 0x80000);
}

TEST_F(TalverosE2E, SmallWindowWaitsUntilLargeEnough) {
  PtySession s(TALVEROS_BINARY, {}, dir.path(), 25, 80);
  ASSERT_TRUE(s.wait_until(main_menu_drawn));
  s.settle();
  s.resize(20, 60);
  s.signal(SIGWINCH);
  ASSERT_TRUE(s.wait_for_text("zu klein"));
  s.resize(25, 80);
  s.signal(SIGWINCH);
  ASSERT_TRUE(s.wait_until(main_menu_drawn)) << s.screen().all();
  EXPECT_TRUE(s.screen().contains("ESC = Programm beenden"));
  EXPECT_TRUE(s.screen().contains("Puffer: 00000 - 007FF"));
}

// A quit signal while start-up still waits for a large enough window comes before the settings
// were read: there is no record to save, and PARAME.T21 stays as it is, or missing.
TEST_F(TalverosE2E, QuitSignalBeforeTheSettingsWereLoadedLeavesTheFileAlone) {
  ParamBlock p;
  set_defaults(p);
  p.buf_end = 0x1FF;
  const std::string record(reinterpret_cast<const char*>(&p), sizeof p);
  const struct {
    int sig;
    bool file_there;
  } cases[] = {{SIGHUP, true}, {SIGTERM, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    std::remove(dir.file("PARAME.T21").c_str());
    if (c.file_there) dir.write_file("PARAME.T21", record);
    PtySession s(TALVEROS_BINARY, {}, dir.path(), 24, 80);
    ASSERT_TRUE(s.wait_for_text("zu klein"));
    s.settle();
    s.signal(c.sig);
    EXPECT_EQ(s.wait_exit(), 255);
    EXPECT_TRUE(s.screen().contains("TALVEROS beendet."));
    if (c.file_there)
      EXPECT_EQ(dir.read_file("PARAME.T21"), record);
    else
      EXPECT_FALSE(has_settings_file());
  }
}

TEST_F(TalverosE2E, EscOnTheSmallWindowNoticeQuits) {
  {
    SCOPED_TRACE("at start-up: nothing loaded, nothing saved");
    PtySession s(TALVEROS_BINARY, {}, dir.path(), 24, 80);
    ASSERT_TRUE(s.wait_for_text("ESC = Beenden"));
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
    s.send("n");
    // The notice is written anew, from a cleared screen.
    ASSERT_TRUE(s.wait_until([](auto& v) { return !v.contains("Wollen Sie") && v.contains("ESC = Beenden"); }));
    EXPECT_TRUE(s.screen().contains("Bitte das Fenster vergroessern."));
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("Wollen Sie"));
    s.send("j");
    EXPECT_EQ(s.wait_exit(), 255);
    EXPECT_TRUE(s.screen().contains("TALVEROS beendet."));
    EXPECT_FALSE(has_settings_file());
  }
  {
    SCOPED_TRACE("later: saved as on every quit");
    auto s = start();
    s->settle();
    s->resize(20, 60);
    s->signal(SIGWINCH);
    ASSERT_TRUE(s->wait_for_text("ESC = Beenden"));
    s->send("\x1b");
    ASSERT_TRUE(s->wait_for_text("Wollen Sie"));
    s->send("J");
    EXPECT_EQ(s->wait_exit(), 255);
    EXPECT_TRUE(s->screen().contains("TALVEROS beendet."));
    EXPECT_EQ(saved().buffer_size, 0x80000);
  }
}

}  // namespace
}  // namespace talveros
