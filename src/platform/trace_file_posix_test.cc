#include "platform/trace_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace talveros {
namespace {

TEST(TraceFile, AppendsToWhatIsThereAlsoFromTheExitPath) {
  testing::TempDir dir;
  dir.write_file("trace.txt", "earlier run\n");
  TraceFile file(dir.file("trace.txt"));
  EXPECT_EQ(file.append("one\n"), "");
  file.append_at_exit("two\n");
  EXPECT_EQ(file.append(""), "");
  EXPECT_EQ(dir.read_file("trace.txt"), "earlier run\none\ntwo\n");

  TraceFile fresh(dir.file("new.txt"));
  EXPECT_EQ(fresh.append("x"), "");
  EXPECT_EQ(dir.read_file("new.txt"), "x");
}

// Every way a trace file can fail gives the message line's text, with the file named and the
// reason in German; the file that could not be opened answers every append so.
TEST(TraceFile, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {dir.file("missing/trace.txt"), "Verzeichnis fehlt"},
      {dir.file("folder"), "ein Verzeichnis"},
      {dir.file("fifo"), "niemand liest"},  // and the start is not held up waiting for a reader
  };
  if (std::filesystem::exists("/dev/full")) cases.push_back({"/dev/full", "Datentraeger voll"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TraceFile file(c.path);
    std::string message = file.append("x\n");
    const std::string prefix = "Protokolldatei nicht beschreibbar: ";
    const std::string end = std::filesystem::path(c.path).filename().string() + " (" + c.reason + ")";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
    EXPECT_LE(message.size(), TRACE_MESSAGE_WIDTH);
    EXPECT_EQ(file.append("y\n"), message);
    file.append_at_exit("z\n");  // says nothing, harms nothing
  }
}

// A FIFO whose reader is slow or has stopped: an append never waits; what does not go in waits in
// the backlog and goes first next time; a reader that takes nothing for the stall limit, or leaves
// more than the backlog limit, has stopped and the append says so.
TEST(TraceFile, ASlowReaderNeverHoldsTheWriterUpAndAStoppedOneEndsTheTrace) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  TraceFileLimits limits;
  limits.backlog_limit = 3 * static_cast<size_t>(capacity);
  limits.stall_limit = std::chrono::milliseconds(3000);
  limits.clock = [&now] { return now; };
  TraceFile file(dir.file("fifo"), limits);
  const std::string chunk(static_cast<size_t>(capacity) / 2, 'x');
  for (int i = 0; i < 4; ++i) EXPECT_EQ(file.append(chunk + std::to_string(i)), "") << i;  // the pipe full, the rest waits
  // The reader takes it all in order, the backlog with the next append.
  auto drain = [&] {
    std::string got;
    char buf[8192];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
  };
  std::string got = drain();
  EXPECT_EQ(file.append("end\n"), "");
  for (int i = 0; i < 4; ++i) {
    got += drain();
    EXPECT_EQ(file.append(""), "");
  }
  EXPECT_EQ(got, chunk + "0" + chunk + "1" + chunk + "2" + chunk + "3" + "end\n");

  // It stops reading: the writer goes on until the stall limit passes without progress.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file.append(chunk), "");
  now += std::chrono::milliseconds(2999);
  EXPECT_EQ(file.append("a"), "");
  now += std::chrono::milliseconds(1);
  std::string message = file.append("b");
  EXPECT_EQ(message.substr(message.size() - 23), "(Leser nimmt nichts ab)") << message;

  // More than the backlog may hold ends it at once.
  drain();
  TraceFile flooded(dir.file("fifo"), limits);
  std::string flood(4 * static_cast<size_t>(capacity) + 1, 'y');
  EXPECT_NE(flooded.append(flood), "");
  ::close(reader);
}

TEST(TraceFile, ALongPathIsShortenedAtItsFrontToFitTheMessageLine) {
  std::string path = "/nonexistent/" + std::string(80, 'd') + "/trace.txt";
  std::string message = TraceFile(path).append("x");
  EXPECT_EQ(message.size(), TRACE_MESSAGE_WIDTH);
  EXPECT_EQ(message.rfind("Protokolldatei nicht beschreibbar: ...", 0), 0u) << message;
  EXPECT_NE(message.find("d/trace.txt (Verzeichnis fehlt)"), std::string::npos) << message;
}

}  // namespace
}  // namespace talveros
