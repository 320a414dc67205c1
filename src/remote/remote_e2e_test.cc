// TALVEROS and fenk-sim in one temporary directory, over a real pty linked as COM1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

class RemoteE2E : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> start_sim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--link", "COM1", "--log", "fenk.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto s = std::make_unique<PtySession>(FENK_SIM_BINARY, args, dir.path());
    EXPECT_TRUE(s->wait_for_text("bereit")) << s->screen().all();
    return s;
  }
  std::unique_ptr<PtySession> start_talveros() {
    auto s = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, dir.path());
    EXPECT_TRUE(s->wait_for_text("Auswahl:")) << s->screen().all();
    return s;
  }
  std::vector<std::string> logged() {
    std::ifstream in(dir.file("fenk.log"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  testing::TempDir dir;
};

TEST_F(RemoteE2E, MainKeyOneLoadsTheListsAndShowsTheChipThenRefreshesOnly) {
  auto sim = start_sim();
  auto t = start_talveros();
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << t->screen().all();
  EXPECT_NE(t->output().find("Bitte warten ... (Remote-Control Initialisierung)"), std::string::npos);
  EXPECT_EQ(t->screen().text(2, 3, 15), "Remote-Control ");
  EXPECT_EQ(t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  size_t first = logged().size();
  EXPECT_EQ(first, 14u);

  t->send("\x1b");
  ASSERT_TRUE(t->wait_for_text("HAUPTMENUE"));
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("Typ-Adressbereich: 00000 - 07FFF"));
  t->settle();
  auto all = logged();
  std::vector<std::string> refresh(all.begin() + static_cast<long>(first), all.end());
  EXPECT_EQ(refresh, (std::vector<std::string>{"C", "Y1,07248,07287", "Y1,071C3,071C3", "L", "X"}));

  // The simulator falls silent: back in the main menu within the reply time limit.
  sim->send("silent on\r");
  ASSERT_TRUE(sim->wait_for_text("ok silent on"));
  t->send("\x1b");
  ASSERT_TRUE(t->wait_for_text("HAUPTMENUE"));
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("REMOTE CONTROL unterbrochen !", 5s)) << t->screen().all();
  EXPECT_EQ(t->screen().text(2, 3, 10), "HAUPTMENUE");

  // The device disappears: a line break, and the program still answers keys.
  sim->send("silent off\r");
  sim->send("unplug\r");
  ASSERT_TRUE(sim->wait_for_text("ok unplug"));
  t->send("b");  // clears the message line, so the next message is a new one
  ASSERT_TRUE(t->wait_until([](auto& v) { return !v.contains("unterbrochen"); }, 5s));
  t->send("1");
  ASSERT_TRUE(t->wait_until([](auto& v) { return v.contains("REMOTE CONTROL unterbrochen !  "); }, 5s))
      << t->screen().all();
  EXPECT_TRUE(t->wait_for_text("REMOTE CONTROL unterbrochen !  Verbindung zum FENK getrennt (", 2s))
      << t->screen().all();
  EXPECT_EQ(t->screen().text(2, 3, 10), "HAUPTMENUE");
}

TEST_F(RemoteE2E, APacedSimulatorGivesTheSameStatus) {
  auto sim = start_sim({"--baud", "115200", "--user-list", "AM27C256,dPD27C256"});
  auto t = start_talveros();
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << t->screen().all();
  EXPECT_EQ(t->screen().text(23, 22, 11), "AM27C256   ");
  EXPECT_EQ(logged().size(), 14u);
}

// However the simulator ends its lists, at the line's pace of 19200 bit/s: the chip status after
// the remote start, and after a definition that reads the user list again, reads right. The three
// run side by side, each in a directory of its own (a list takes seconds at that pace).
TEST(RemoteListEndE2E, EveryEndOfTheListsLastLineLeavesTheRepliesInPlace) {
  struct Run {
    explicit Run(const char* list_end) : end(list_end) {}
    const char* end;
    testing::TempDir dir;
    std::unique_ptr<PtySession> sim, t;
  };
  Run runs[] = {Run("star"), Run("lf"), Run("crlf")};
  for (Run& r : runs) {
    r.sim = std::make_unique<PtySession>(FENK_SIM_BINARY,
                                         std::vector<std::string>{"--link", "COM1", "--baud", "19200", "--list-end", r.end},
                                         r.dir.path());
    ASSERT_TRUE(r.sim->wait_for_text("bereit")) << r.sim->screen().all();
    r.t = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, r.dir.path());
    ASSERT_TRUE(r.t->wait_for_text("Auswahl:")) << r.t->screen().all();
    r.t->send("1");
  }
  auto step = [](Run& r, const char* keys, const char* until, std::chrono::milliseconds limit = 10s) {
    SCOPED_TRACE(r.end);
    if (*keys) r.t->send(keys);
    ASSERT_TRUE(r.t->wait_for_text(until, limit)) << r.t->screen().all();
  };
  for (Run& r : runs) {
    ASSERT_NO_FATAL_FAILURE(step(r, "", "Typ-Adressbereich: 00000 - 07FFF", 30s));
    EXPECT_EQ(r.t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ") << r.end;
    ASSERT_NO_FATAL_FAILURE(step(r, "3", "Neue Anwenderliste erstellen !"));
    ASSERT_NO_FATAL_FAILURE(step(r, "1", "Fairchild"));  // EPROM
    ASSERT_NO_FATAL_FAILURE(step(r, "2", "Hersteller:      Fairchild"));
    r.t->send("1");
  }
  for (Run& r : runs) {
    ASSERT_NO_FATAL_FAILURE(step(r, "", "Schaltkreis-Typ in Anwenderliste gespeichert !", 30s));
    ASSERT_NO_FATAL_FAILURE(step(r, "", "Typ-Adressbereich: 00000 - 07FFF"));
    EXPECT_EQ(r.t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ") << r.end;
    // The type stored is the one the user list now offers.
    ASSERT_NO_FATAL_FAILURE(step(r, "2", "NM2764"));
  }
}

TEST_F(RemoteE2E, AMissingPortIsReportedWithItsReason) {
  ASSERT_EQ(symlink((dir.path() + "/no-such-adapter").c_str(), dir.file("COM1").c_str()), 0);
  auto t = start_talveros();
  t->send("1");
  // In German, the long path shortened at its front so that the reason ends inside the frame.
  // Waited for until the reason is written to its end, the closing parenthesis.
  ASSERT_TRUE(t->wait_until(
      [](auto& v) {
        std::string line = v.text(21, 3, 76);
        return line.starts_with("REMOTE CONTROL unterbrochen !  COM1 nicht gefunden (...") &&
               line[line.find_last_not_of(' ')] == ')';
      },
      5s))
      << t->screen().all();
  std::string line = t->screen().text(21, 3, 76);
  EXPECT_EQ(line.substr(line.find_last_not_of(' ') - 15, 16), "no-such-adapter)") << line;
  ASSERT_TRUE(t->wait_for_text("ESC = Programm beenden"));
  EXPECT_EQ(t->screen().text(2, 3, 10), "HAUPTMENUE");
}

}  // namespace
}  // namespace talveros
