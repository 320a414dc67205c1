// --trace with the real program and fenk-sim over a pty linked as COM1: the trace tells the story
// the simulator's log tells, the FENK's replies can be read in it, a quit signal still writes what
// was gathered, and a trace file that cannot be written is reported once while the run goes on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A trace line: the milliseconds, the event's tag, its text.
struct TraceLine {
  long long ms = -1;
  std::string tag, text;
};

TraceLine parsed(const std::string& line) {
  TraceLine t;
  if (line.size() < 17 || line[8] != ' ') return t;
  t.ms = std::stoll(line.substr(0, 8));
  t.tag = line.substr(9, 7);
  t.tag.erase(t.tag.find_last_not_of(' ') + 1);
  t.text = line.substr(17);
  return t;
}

class RunTraceE2E : public ::testing::Test {
 protected:
  void start(const std::string& trace) {
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1", "--log", "fenk.log"},
                                       dir.path());
    ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
    program = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{"--trace", trace}, dir.path());
    ASSERT_TRUE(program->wait_for_text("Auswahl:")) << program->screen().all();
  }
  void remote_start() {
    program->send("1");
    ASSERT_TRUE(program->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << program->screen().all();
  }
  // The FENK falls silent and the main menu's remote start sends its first command: returns the
  // command as the simulator logged it, once it is there.
  std::string command_to_a_silent_fenk() {
    sim->send("silent on\r");
    EXPECT_TRUE(sim->wait_for_text("ok silent on"));
    program->send("1");
    auto until = std::chrono::steady_clock::now() + 5s;
    while (lines_of(dir.file("fenk.log")).empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    std::vector<std::string> logged = lines_of(dir.file("fenk.log"));
    EXPECT_EQ(logged.size(), 1u);
    return logged.size() == 1 ? logged[0] : std::string();
  }
  void quit() {
    program->send("\x1b");
    ASSERT_TRUE(program->wait_for_text("HAUPTMENUE"));
    program->send("\x1b");
    ASSERT_TRUE(program->wait_for_text("Wollen Sie das Programm beenden (J/N) ?"));
    program->send("J");
    EXPECT_EQ(program->wait_exit(), 255);
  }

  testing::TempDir dir;
  std::unique_ptr<PtySession> sim;
  std::unique_ptr<PtySession> program;
};

TEST_F(RunTraceE2E, ARemoteStartReadsInTheTraceAsInTheSimulatorsLog) {
  ASSERT_NO_FATAL_FAILURE(start("trace.txt"));
  ASSERT_NO_FATAL_FAILURE(remote_start());
  ASSERT_NO_FATAL_FAILURE(quit());

  std::vector<std::string> lines = lines_of(dir.file("trace.txt"));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("=== TALVEROS 1.0, Mitschnitt ab 20", 0), 0u) << lines[0];
  std::vector<std::string> sent, received;
  std::vector<TraceLine> events;
  long long last_ms = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    TraceLine t = parsed(lines[i]);
    ASSERT_GE(t.ms, last_ms) << lines[i];
    last_ms = t.ms;
    events.push_back(t);
    if (t.tag == "send") sent.push_back(t.text);
    if (t.tag == "recv") received.push_back(t.text);
  }
  EXPECT_EQ(events.front().tag, "open");
  EXPECT_NE(events.front().text.find("COM1 "), std::string::npos);
  EXPECT_NE(events.front().text.find(" 19200 Bd 7N1"), std::string::npos) << events.front().text;
  EXPECT_EQ(events.back().tag, "close");  // the quit closed the port

  // Every command line the simulator took is a chunk the trace shows sent, in the same order, and
  // nothing else was sent.
  std::vector<std::string> commands;
  for (const std::string& c : lines_of(dir.file("fenk.log"))) commands.push_back(c + "<CR>");
  EXPECT_FALSE(commands.empty());
  EXPECT_EQ(sent, commands);

  // The FENK's replies are there to read: the chip it has selected, among them.
  std::string all_received;
  for (const std::string& r : received) all_received += r;
  EXPECT_NE(all_received.find("AM27C256"), std::string::npos) << all_received;
  int verdicts = 0;
  for (const TraceLine& t : events) verdicts += t.tag == "verdict" && t.text.rfind("ok", 0) == 0;
  EXPECT_GE(verdicts, 1);
}

// A quit signal while the program waits for a FENK that does not answer: what was gathered since
// the last exchange ended (the command that went out) is in the file.
TEST_F(RunTraceE2E, AQuitSignalWritesWhatWasGathered) {
  ASSERT_NO_FATAL_FAILURE(start("trace.txt"));
  const std::string command = command_to_a_silent_fenk();
  ASSERT_FALSE(command.empty());
  // The command is recorded just after it was written: the signal comes once the program waits
  // for the reply, not in that moment between.
  ASSERT_TRUE(program->wait_idle());
  program->signal(SIGTERM);
  EXPECT_EQ(program->wait_exit(), 255);

  std::string text = dir.read_file("trace.txt");
  EXPECT_NE(text.find("open    COM1 "), std::string::npos) << text;
  EXPECT_NE(text.find("send    " + command + "<CR>\n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  // The last line says why the trace ends there.
  std::vector<std::string> lines = lines_of(dir.file("trace.txt"));
  TraceLine last = parsed(lines.back());
  EXPECT_EQ(last.tag, "ende") << lines.back();
  EXPECT_EQ(last.text, "Lauf beendet durch Signal 15 (SIGTERM)");
}

// A run killed outright (kill -9) while it waits for a FENK that does not answer: what led to the
// wait is in the file, written at most the flush delay after it happened.
TEST_F(RunTraceE2E, AKilledRunLeavesTheTraceUpToItsWait) {
  ASSERT_NO_FATAL_FAILURE(start("trace.txt"));
  const std::string command = command_to_a_silent_fenk();
  ASSERT_FALSE(command.empty());
  // Well inside the reply's time limit of two seconds, after which the exchange would end anyway.
  std::this_thread::sleep_for(400ms);
  program->signal(SIGKILL);
  program->wait_exit();
  std::string text = dir.read_file("trace.txt");
  EXPECT_NE(text.find("send    " + command + "<CR>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("dtr/rts on\n"), std::string::npos) << text;  // the wait for the reply had begun
  EXPECT_EQ(text.find("timeout"), std::string::npos) << text;
}

// An answer that comes after the program gave up is thrown away before the next exchange, and the
// trace shows it as such; the next exchange reads its own reply.
TEST_F(RunTraceE2E, ALateAnswerIsTracedAsThrownAway) {
  ASSERT_NO_FATAL_FAILURE(start("trace.txt"));
  ASSERT_NO_FATAL_FAILURE(remote_start());
  program->send("\x1b");
  ASSERT_TRUE(program->wait_for_text("HAUPTMENUE"));
  sim->send("late 2500\r");
  ASSERT_TRUE(sim->wait_for_text("ok late 2500"));
  program->send("1");  // the refresh's "C" is answered 2.5 s late
  ASSERT_TRUE(program->wait_for_text("REMOTE CONTROL unterbrochen !", 5s)) << program->screen().all();
  std::this_thread::sleep_for(1s);  // the late answer arrives
  program->send("1");
  ASSERT_TRUE(program->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << program->screen().all();
  EXPECT_EQ(program->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  ASSERT_NO_FATAL_FAILURE(quit());
  bool thrown_away = false;
  for (const std::string& l : lines_of(dir.file("trace.txt")))
    if (l.find(" verworfen C0*") != std::string::npos) thrown_away = true;
  EXPECT_TRUE(thrown_away);
}

// A FIFO whose reader takes nothing: the program goes on as ever and gives the trace up with one
// notice.
TEST_F(RunTraceE2E, AReaderThatStopsCostsTheLineNothing) {
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);  // full after a few lines
  ASSERT_NO_FATAL_FAILURE(start("fifo"));
  ASSERT_NO_FATAL_FAILURE(remote_start());  // the lists and the status, with the FIFO full
  std::this_thread::sleep_for(3500ms);     // the reader has taken nothing for longer than it may
  program->send("\x1b");
  ASSERT_TRUE(program->wait_for_text("HAUPTMENUE"));
  program->send("1");
  ASSERT_TRUE(program->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << program->screen().all();
  program->send("\x1b");
  ASSERT_TRUE(program->wait_for_text("Protokolldatei nicht beschreibbar: fifo (Leser nimmt nichts ab)"))
      << program->screen().all();
  program->send("1");
  ASSERT_TRUE(program->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << program->screen().all();
  ASSERT_NO_FATAL_FAILURE(quit());
  ::close(reader);
}

// A trace that cannot be written: the message line says so once, and the FENK is driven as ever.
TEST_F(RunTraceE2E, ATraceThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn) {
  std::filesystem::create_directory(dir.file("folder"));
  std::vector<std::pair<std::string, std::string>> cases = {{"folder", "folder (ein Verzeichnis)"}};
  if (std::filesystem::exists("/dev/full")) cases.push_back({"/dev/full", "/dev/full (Datentraeger voll)"});
  for (const auto& [path, named] : cases) {
    SCOPED_TRACE(path);
    ASSERT_NO_FATAL_FAILURE(start(path));
    const std::string message = "Protokolldatei nicht beschreibbar: " + named;
    // The menu is painted first; the notice follows when the menu waits for its key.
    ASSERT_TRUE(program->wait_for_text(message)) << program->screen().all();
    program->settle();
    EXPECT_EQ(program->screen().text(21, 3, static_cast<int>(message.size())), message) << program->screen().all();
    EXPECT_EQ(program->screen().cursor_row(), 19);  // the prompt still waits for its key
    EXPECT_EQ(program->screen().cursor_col(), 12);
    ASSERT_NO_FATAL_FAILURE(remote_start());
    program->send("\x1b");
    ASSERT_TRUE(program->wait_for_text("HAUPTMENUE"));
    program->send("1");
    ASSERT_TRUE(program->wait_for_text("Typ-Adressbereich: 00000 - 07FFF"));
    program->settle();
    EXPECT_FALSE(program->screen().contains("Protokolldatei")) << "reported once only";
    ASSERT_NO_FATAL_FAILURE(quit());
    program.reset();
    sim.reset();
  }
}

}  // namespace
}  // namespace talveros
