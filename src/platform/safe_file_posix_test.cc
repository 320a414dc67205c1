// No temporary file of a save is ever left behind: an unnamed one has no name to leave until it is
// complete (even a kill -9 leaves nothing), and the exit signal handlers remove a named one that a
// signal cut short, also the handler's own save when a second signal comes. Each case runs in a
// child process with the program's real exit handlers.
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exit_signals.h"
#include "platform/safe_file_posix.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

bool system_has_unnamed_files() {
  int fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

constexpr int HANDLER_EXIT = 42;
constexpr char NEW_TEXT[] = "new content";
constexpr char HANDLER_TEXT[] = "the handler's save";

// As the program's own quit handler: saves the file and ends.
void save_and_exit(int) {
  write_file_safely("OUT.HEX", HANDLER_TEXT, sizeof HANDLER_TEXT - 1);
  _exit(HANDLER_EXIT);
}

// As the quit handler when a second signal comes during its save: the signal waits, the save ends
// whole, and the program ends as the handler says.
void save_with_a_second_signal_and_exit(int) {
  SafeFileWriter writer;
  if (writer.begin("OUT.HEX") && writer.write(HANDLER_TEXT, sizeof HANDLER_TEXT - 1)) {
    raise(SIGUSR1);
    raise(SIGTERM);
    writer.commit();
  }
  _exit(HANDLER_EXIT);
}

class SafeFileSignals : public ::testing::Test {
 protected:
  void TearDown() override { set_unnamed_temporary_files(true); }
  testing::TempDir dir;
};

// An unnamed temporary file shows nowhere while it is written, and a kill -9 then leaves the
// directory as it was: with an old file and without one.
TEST_F(SafeFileSignals, UnnamedTemporaryFileLeavesNothingEvenAfterKill9) {
  if (!system_has_unnamed_files()) GTEST_SKIP() << "this file system has no unnamed files (O_TMPFILE)";
  for (bool had_old : {true, false}) {
    std::remove("OUT.HEX");
    if (had_old) dir.write_file("OUT.HEX", "old");
    const std::vector<std::string> before = dir.entries();
    int listed_while_writing = testing::run_in_child([&] {
      SafeFileWriter writer;
      if (!writer.begin("OUT.HEX") || !writer.write(NEW_TEXT, sizeof NEW_TEXT - 1)) return 2;
      if (dir.entries() != before) return 1;
      raise(SIGKILL);
      return 3;
    });
    EXPECT_EQ(listed_while_writing, -1) << "had an old file: " << had_old << " (1: a name showed while writing)";
    EXPECT_EQ(dir.entries(), before) << "had an old file: " << had_old;
    if (had_old) {
      EXPECT_EQ(dir.read_file("OUT.HEX"), "old");
    }
  }
}

// A quit signal (the handler saves and ends) or a deadly one during a write through a named
// temporary file: the handlers remove it, the old file stays whole (or the handler's save is there).
TEST_F(SafeFileSignals, HandlersRemoveANamedTemporaryFileCutShort) {
  const struct {
    int signal;
    int exit_code;        // of the child: the handler's, or -1 for a death by the signal
    const char* content;  // of OUT.HEX afterwards
  } cases[] = {
      {SIGTERM, HANDLER_EXIT, HANDLER_TEXT},
      {SIGHUP, HANDLER_EXIT, HANDLER_TEXT},
      {SIGUSR1, -1, "old"},
      {SIGALRM, -1, "old"},
  };
  for (bool unnamed : {false, true}) {
    if (unnamed && !system_has_unnamed_files()) continue;
    for (const auto& c : cases) {
      std::string what = std::string(strsignal(c.signal)) + (unnamed ? ", unnamed" : ", named");
      dir.write_file("OUT.HEX", "old");
      int result = testing::run_in_child([&] {
        set_unnamed_temporary_files(unnamed);
        install_exit_signals(save_and_exit);
        SafeFileWriter writer;
        if (!writer.begin("OUT.HEX") || !writer.write(NEW_TEXT, sizeof NEW_TEXT - 1)) return 2;
        if (dir.entries().size() != (unnamed ? 1u : 2u)) return 3;  // the named file is there
        raise(c.signal);
        return 4;
      });
      EXPECT_EQ(result, c.exit_code) << what;
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.HEX"}) << what;
      EXPECT_EQ(dir.read_file("OUT.HEX"), c.content) << what;
    }
  }
}

// Signals during the handler's own save wait until it is done: it ends whole, under its name, and
// nothing else is left.
TEST_F(SafeFileSignals, SecondSignalDuringTheHandlersSaveLeavesNothing) {
  for (bool unnamed : {false, true}) {
    if (unnamed && !system_has_unnamed_files()) continue;
    dir.write_file("OUT.HEX", "old");
    int result = testing::run_in_child([&] {
      set_unnamed_temporary_files(unnamed);
      install_exit_signals(save_with_a_second_signal_and_exit);
      SafeFileWriter writer;  // the quit's own save, cut short by the first signal
      if (!writer.begin("OUT.HEX") || !writer.write(NEW_TEXT, sizeof NEW_TEXT - 1)) return 2;
      raise(SIGHUP);
      return 4;
    });
    EXPECT_EQ(result, HANDLER_EXIT) << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.HEX"}) << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(dir.read_file("OUT.HEX"), HANDLER_TEXT) << (unnamed ? "unnamed" : "named");
  }
}

}  // namespace
}  // namespace talveros
