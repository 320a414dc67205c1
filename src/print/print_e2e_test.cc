// The print menu of the real program: a dump into a FIFO whose reader is this test, into the
// print queue, where lp is a stand-in found on the PATH, and through a real CUPS scheduler of the
// test's own to a printer port the test listens on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/cups_scheduler.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;

class PrintE2E : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> start() {
    auto s = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, dir.path());
    EXPECT_TRUE(s->wait_for_text("Auswahl:")) << s->screen().all();
    s->send("A");
    EXPECT_TRUE(s->wait_for_text("Zeilen pro Seite")) << s->screen().all();
    return s;
  }
  testing::TempDir dir;
};

// The working range 00000-007FF after start-up: 128 lines of FFh, a page break after line 68 and
// the closing form feed.
std::string expected_dump() {
  std::string out;
  for (int line = 0; line < 128; ++line) {
    char address[8];
    snprintf(address, sizeof address, "%05X", line * 16);
    out += std::string(address) + ":  FF FF FF FF FF FF FF FF-FF FF FF FF FF FF FF FF  :                :\r\n";
    if (line == 67) out += '\f';
  }
  return out + '\f';
}

TEST_F(PrintE2E, DumpIntoAFifo) {
  ASSERT_EQ(mkfifo(dir.file("LPT2").c_str(), 0644), 0);
  int reader = open(dir.file("LPT2").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto s = start();
  s->send("4");
  for (char c : std::string("lpt2\r")) s->send(std::string(1, c));  // one key at a time
  ASSERT_TRUE(s->wait_until([](auto& v) { return v.text(10, 27, 4) == "LPT2"; })) << s->screen().all();
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Drucken beendet.")) << s->screen().all();

  std::string got;
  char buf[4096];
  for (;;) {
    pollfd pfd{reader, POLLIN, 0};
    if (poll(&pfd, 1, 2000) <= 0) break;
    ssize_t n = read(reader, buf, sizeof buf);
    if (n <= 0) break;  // the program closed its end
    got.append(buf, static_cast<size_t>(n));
  }
  close(reader);
  EXPECT_EQ(got, expected_dump());
  s->send("\x1b");
  s->send("\x1b");
  s->send("J");
  EXPECT_EQ(s->wait_exit(), 255);
}

TEST_F(PrintE2E, DumpIntoThePrintQueue) {
  dir.write_file("lp", "#!/bin/sh\necho \"$@\" > lp-args\ncat > lp-job\necho 'request id is PRN-1'\n");
  chmod(dir.file("lp").c_str(), 0755);
  const char* old_path = getenv("PATH");
  std::string saved = old_path ? old_path : "";
  setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
  auto s = start();
  setenv("PATH", saved.c_str(), 1);
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Drucken beendet.")) << s->screen().all();
  EXPECT_FALSE(s->screen().contains("request id")) << s->screen().all();
  EXPECT_EQ(dir.read_file("lp-args"), "-s\n");
  EXPECT_EQ(dir.read_file("lp-job"), expected_dump());

  // A queue that refuses the job.
  dir.write_file("lp", "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Geraetefehler beim Drucken.")) << s->screen().all();
}

// Without a print service PRN is no usable name, and the message says why.
TEST_F(PrintE2E, NoPrintServiceSaysWhy) {
  const char* old_path = getenv("PATH");
  std::string saved = old_path ? old_path : "";
  setenv("PATH", dir.path().c_str(), 1);  // no lp to be found
  auto s = start();
  setenv("PATH", saved.c_str(), 1);
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Ungueltiger Druckername. (kein Druckdienst: lp fehlt)")) << s->screen().all();
  s->send("\x1b");
  s->send("\x1b");
  s->send("J");
  EXPECT_EQ(s->wait_exit(), 255);
}

// The chip lists of fenk-sim over a real pty linked as COM1, printed into a PRN file.
TEST_F(PrintE2E, ChipListsOfTheSimulator) {
  dir.write_file("PRN", "");
  auto sim = std::make_unique<PtySession>(
      FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1", "--log", "fenk.log", "--user-list", "AM27C256,dPD27C256"},
      dir.path());
  ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
  auto s = start();

  s->send("3");
  ASSERT_TRUE(s->wait_for_text("Drucken beendet!")) << s->screen().all();
  std::string user = dir.read_file("PRN");
  EXPECT_EQ(user.rfind("FENK   Anwen\xE6" "erliste (Drucker)\r\n", 0), 0u) << user;  // every 'd' is one
  EXPECT_NE(user.find("AM27C256"), std::string::npos);
  EXPECT_NE(user.find("\xE6PD27C256"), std::string::npos);
  EXPECT_EQ(user.find('d'), std::string::npos);
  EXPECT_EQ(user.substr(user.size() - 3), "\r\n\f");  // the mark is not printed; the page closes

  dir.write_file("PRN", "");
  s->send("2");
  // The end message of the printout before still stands, and this one's wait notice need not
  // reach the terminal (a printout done within one screen update shows only its end): it has
  // ended once the FENK has had its last command and the program waits for a key again.
  auto fenk_log_lines = [&] {
    std::string text = dir.read_file("fenk.log");
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  for (int i = 0; i < 1000 && fenk_log_lines() < 9; ++i) usleep(10 * 1000);
  ASSERT_EQ(fenk_log_lines(), 9u) << dir.read_file("fenk.log");
  ASSERT_TRUE(s->wait_idle());
  ASSERT_TRUE(s->screen().contains("Drucken beendet!")) << s->screen().all();
  std::string full = dir.read_file("PRN");
  EXPECT_EQ(full.rfind("FENK   Schaltkreisliste (Drucker)\r\n", 0), 0u);
  size_t lines = 0, feeds = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    if (full[i] == '\n') {
      ++lines;
      EXPECT_EQ(full[i - 1], '\r');
    }
    if (full[i] == '\f') ++feeds;
  }
  EXPECT_GT(lines, 68u);
  EXPECT_EQ(feeds, lines / 68 + (lines % 68 != 0));
  EXPECT_EQ(full.find('d'), std::string::npos);

  std::ifstream in(dir.file("fenk.log"));
  std::vector<std::string> log;
  for (std::string l; std::getline(in, l);) log.push_back(l);
  EXPECT_EQ(log, (std::vector<std::string>{"U00", "R1,A,1,0", "O", "X", "S", "S", "R1,A,1,0", "O", "X"}));

  // The simulator falls silent: the printout ends in the main menu.
  sim->send("silent on\r");
  ASSERT_TRUE(sim->wait_for_text("ok silent on"));
  s->send("2");
  ASSERT_TRUE(s->wait_for_text("REMOTE CONTROL unterbrochen !")) << s->screen().all();
  EXPECT_EQ(s->screen().text(2, 3, 10), "HAUPTMENUE");
}

// Sets an environment variable for the programs the test starts, and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// PRN with no entry in the working directory goes to lp, here to a real CUPS scheduler of the
// test's own (its socket chosen through CUPS_SERVER, the queue through LPDEST) with a raw queue
// whose printer is a port this test listens on. The printer gets the dump's bytes exactly, and
// the chip list exactly as the same list goes into a PRN file (whose layout the test above
// checks). Before the queue exists, the message says that PRN is not set up.
TEST_F(PrintE2E, DumpAndChipListThroughARealPrintService) {
  std::string missing = testing::CupsScheduler::missing_programs();
  if (!missing.empty()) GTEST_SKIP() << missing;
  testing::CupsScheduler cups;
  ASSERT_TRUE(cups.wait_ready(std::chrono::seconds(20))) << cups.log();
  EnvScope server("CUPS_SERVER", cups.server().c_str());
  EnvScope destination("LPDEST", "talveros-test");
  EnvScope printer("PRINTER", nullptr);

  auto sim = std::make_unique<PtySession>(FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1"}, dir.path());
  ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
  auto s = start();
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Ungueltiger Druckername. (Drucker PRN nicht eingerichtet)")) << s->screen().all();

  ASSERT_EQ(cups.add_raw_queue("talveros-test"), 0) << cups.log();
  s->send("1");
  ASSERT_TRUE(s->wait_for_text("Drucken beendet.")) << s->screen().all();
  std::vector<std::string> jobs = cups.wait_for_jobs(1, std::chrono::seconds(30));
  ASSERT_EQ(jobs.size(), 1u) << cups.log();
  EXPECT_EQ(jobs[0], expected_dump());

  dir.write_file("PRN", "");
  s->send("2");
  ASSERT_TRUE(s->wait_until([&](auto& v) { return v.contains("Drucken beendet!") && dir.read_file("PRN").size() > 0; }))
      << s->screen().all();
  const std::string list = dir.read_file("PRN");
  ASSERT_EQ(unlink(dir.file("PRN").c_str()), 0);
  EXPECT_EQ(list.rfind("FENK   Schaltkreisliste (Drucker)\r\n", 0), 0u);
  s->send("2");
  jobs = cups.wait_for_jobs(2, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 2u) << s->screen().all() << cups.log();
  EXPECT_TRUE(jobs[1] == list) << "the chip list through CUPS differs: " << jobs[1].size() << " bytes, not "
                               << list.size();
  ASSERT_TRUE(s->wait_for_text("Drucken beendet!")) << s->screen().all();
  s->send("\x1b");
  s->send("\x1b");
  s->send("J");
  EXPECT_EQ(s->wait_exit(), 255);
}

}  // namespace
}  // namespace talveros
