#include "platform/trace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(TraceFile, ALongPathIsShortenedAtItsFrontToFitTheMessageLine) {
  std::string path = "/nonexistent/" + std::string(80, 'd') + "/trace.txt";
  std::string message = TraceFile(path).append("x");
  EXPECT_EQ(message.size(), TRACE_MESSAGE_WIDTH);
  EXPECT_EQ(message.rfind("Protokolldatei nicht beschreibbar: ...", 0), 0u) << message;
  EXPECT_NE(message.find("d/trace.txt (Verzeichnis fehlt)"), std::string::npos) << message;
}

}  // namespace
}  // namespace talveros
