// The trace file on Windows: appended to a file, never waiting for a named pipe whose reader is
// slow or has stopped, its backlog bounded, the same notices as on POSIX.
#include "platform/trace_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace talveros {
namespace {

const std::string PREFIX = "Protokolldatei nicht beschreibbar: ";

std::string reason_of(const std::string& message) {
  size_t open = message.rfind(" (");
  return open == std::string::npos ? "" : message.substr(open + 2, message.size() - open - 3);
}

// A named pipe the test sets up and reads (or does not); the trace file is its client.
class TracePipe : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    limits_.backlog_limit = 64 * 1024;
    limits_.stall_limit = std::chrono::milliseconds(3000);
    limits_.clock = [this] { return now_; };
    open_pipe();
    // An append that waits for the reader would hang the whole run: after a generous time the
    // watchdog disconnects the pipe, which ends any write, and the case fails by its name.
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      auto limit = std::chrono::seconds(20);
      while (!finished_cv_.wait_for(lock, limit, [this] { return finished_; })) {
        hung_ = true;
        DisconnectNamedPipe(server_.load());  // and every later pipe of the case
        limit = std::chrono::seconds(1);
      }
    });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    finished_cv_.notify_one();
    watchdog_.join();
    EXPECT_FALSE(hung_.load()) << "an append waited for the pipe's reader";
    close_pipe();
  }
  // A fresh pipe for the next trace file (a pipe of one instance takes one client).
  void open_pipe() {
    name_ = "\\\\.\\pipe\\talveros-trace-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial_);
    server_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                               PIPE_BUFFER, PIPE_BUFFER, 0, nullptr);
    ASSERT_NE(server_.load(), INVALID_HANDLE_VALUE);
  }
  void close_pipe() {
    HANDLE server = server_.exchange(INVALID_HANDLE_VALUE);
    if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
  }

  // What the pipe holds for the reader now, taken without waiting for more.
  std::string drain() {
    std::string got;
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(server_.load(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return got;
      std::string part(available, '\0');
      DWORD n = 0;
      if (!ReadFile(server_.load(), part.data(), available, &n, nullptr) || n == 0) return got;
      got.append(part, 0, n);
    }
  }
  // Reads until want bytes have come, the trace file handing on what waits after each read; the
  // system finishes a write once the reader took its bytes, which may take it a moment.
  std::string read_all(TraceFile& file, size_t want) {
    std::string got;
    for (int round = 0; round < 5000 && got.size() < want; ++round) {
      std::string part = drain();
      if (part.empty()) Sleep(1);
      got += part;
      std::string message = file.append("");
      if (!message.empty()) {
        ADD_FAILURE() << message;
        break;
      }
    }
    return got;
  }

  static constexpr DWORD PIPE_BUFFER = 4096;
  std::string name_;
  std::atomic<HANDLE> server_{INVALID_HANDLE_VALUE};
  std::thread watchdog_;
  std::mutex mutex_;
  std::condition_variable finished_cv_;
  bool finished_ = false;
  std::atomic<bool> hung_{false};
  std::chrono::steady_clock::time_point now_;
  TraceFileLimits limits_;
  static inline int serial_ = 0;
};

// A reader that is behind: nothing waits, the text that does not go in waits in the backlog and
// reaches the reader whole and in order once it reads again.
TEST_F(TracePipe, AReaderThatIsBehindGetsEverythingInOrderAndNoAppendWaits) {
  TraceFile file(name_, limits_);
  std::string sent;
  for (int i = 0; i < 12; ++i) {
    std::string piece = std::string(3000, static_cast<char>('a' + i)) + "\n";
    EXPECT_EQ(file.append(piece), "") << i;  // 36 KB into a pipe that holds 4 KB: it must not block
    sent += piece;
  }
  std::string got = read_all(file, sent.size());
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "the bytes came out of order or twice";
}

// A reader that takes nothing: the appends go on until the stall limit has passed without
// progress, then one says so; a flood beyond the backlog limit says so at once.
TEST_F(TracePipe, AReaderThatTakesNothingEndsTheTraceAfterTheStallLimitOrBeyondTheBacklog) {
  TraceFile file(name_, limits_);
  const std::string piece(8 * 1024, 'x');
  for (int i = 0; i < 4; ++i) EXPECT_EQ(file.append(piece), "") << i;  // 32 KB: fills pipe and backlog
  now_ += std::chrono::milliseconds(2999);
  EXPECT_EQ(file.append("a"), "");
  now_ += std::chrono::milliseconds(1);
  std::string message = file.append("b");
  EXPECT_EQ(message.rfind(PREFIX, 0), 0u) << message;
  EXPECT_EQ(reason_of(message), "Leser nimmt nichts ab") << message;
  EXPECT_LE(message.size(), TRACE_MESSAGE_WIDTH);

  // The same pipe, read again: what went through before is whole (a prefix of what was sent).
  std::string got = drain();
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
}

TEST_F(TracePipe, MoreThanTheBacklogMayHoldEndsTheTraceAtOnce) {
  TraceFile file(name_, limits_);
  // More than the backlog beyond all the system can hold for the reader (its buffer and one write).
  std::string flood(limits_.backlog_limit + 3 * PIPE_BUFFER, 'y');
  std::string message = file.append(flood);
  EXPECT_EQ(reason_of(message), "Leser nimmt nichts ab") << message;

  // Within the bound, piece by piece, it waits; the piece that would pass the bound ends it.
  close_pipe();
  open_pipe();
  TraceFile second(name_, limits_);
  const std::string piece(16 * 1024, 'z');
  size_t appended = 0;
  std::string last;
  while (last.empty() && appended <= limits_.backlog_limit + 3 * PIPE_BUFFER) {
    last = second.append(piece);
    if (last.empty()) appended += piece.size();
  }
  EXPECT_EQ(reason_of(last), "Leser nimmt nichts ab") << last;
  EXPECT_GE(appended, limits_.backlog_limit - piece.size());  // the backlog held up to its limit
}

// A reader that goes away is no reader; the exit path to a pipe that takes nothing comes back and
// leaves the pipe with whole text in order.
TEST_F(TracePipe, AClosedReaderIsNamedAndTheExitPathNeverWaitsForOne) {
  {
    TraceFile file(name_, limits_);
    const std::string piece(8 * 1024, 'e');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file.append(piece), "");
    // The reader takes a little: the exit path hands on what waits as far as it goes, and drops
    // its own text rather than wait for the rest or let it jump the queue.
    std::string got = drain();
    EXPECT_FALSE(got.empty());
    file.append_at_exit("ende\n");
    got += drain();
    EXPECT_GT(got.size(), PIPE_BUFFER);
    EXPECT_EQ(got.find_first_not_of('e'), std::string::npos) << "the exit text jumped the queue";
  }
  close_pipe();
  open_pipe();
  TraceFile file(name_, limits_);
  EXPECT_EQ(file.append("eins\n"), "");
  EXPECT_EQ(drain(), "eins\n");
  DisconnectNamedPipe(server_.load());
  std::string message = file.append("zwei\n");
  EXPECT_EQ(reason_of(message), "niemand liest") << message;
}

TEST(TraceFileWin32, AppendsToAFileAfterWhatIsThereAlsoFromTheExitPath) {
  testing::TempDir dir;
  dir.write_file("trace.txt", "earlier run\n");
  std::string big;
  for (int i = 0; big.size() < 100 * 1024; ++i) big += "line " + std::to_string(i) + "\n";
  {
    TraceFile file(dir.file("trace.txt"));
    EXPECT_EQ(file.append("one\n"), "");
    EXPECT_EQ(file.append(big), "");  // many writes, each at the end
    file.append_at_exit("two\n");
    EXPECT_EQ(file.append(""), "");
  }
  // A second run appends too (written at the file's end, not at its start).
  TraceFile again(dir.file("trace.txt"));
  EXPECT_EQ(again.append("three\n"), "");
  EXPECT_EQ(dir.read_file("trace.txt"), "earlier run\none\n" + big + "two\nthree\n");
}

// Every way the file cannot be written gives the message line's text with the reason in German;
// the file that could not be opened answers every append so.
TEST(TraceFileWin32, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  testing::TempDir dir;
  dir.write_file("READONLY.TXT", "old\n");
  ASSERT_TRUE(SetFileAttributesA(dir.file("READONLY.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir.file("missing/trace.txt"), "Verzeichnis fehlt"},
      {dir.file("READONLY.TXT"), "kein Zugriff"},
      {"\\\\.\\pipe\\talveros-trace-nobody-" + std::to_string(GetCurrentProcessId()), "niemand liest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TraceFile file(c.path);
    std::string message = file.append("x\n");
    EXPECT_EQ(message.rfind(PREFIX, 0), 0u) << message;
    EXPECT_EQ(reason_of(message), c.reason) << message;
    EXPECT_LE(message.size(), TRACE_MESSAGE_WIDTH);
    EXPECT_EQ(file.append("y\n"), message);
    file.append_at_exit("z\n");  // says nothing, harms nothing
  }
  SetFileAttributesA(dir.file("READONLY.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.read_file("READONLY.TXT"), "old\n");
}

}  // namespace
}  // namespace talveros
