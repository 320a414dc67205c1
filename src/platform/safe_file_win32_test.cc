// The safe save on Windows as the file system finds it: old and new files, attributes kept,
// read-only files, a file held open by another program, planted temporary names, devices and
// directories.
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/safe_file_sink.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int save(const std::string& path, const std::string& content) {
  return write_file_safely(path.c_str(), content.data(), content.size());
}

DWORD attributes_of(const char* name) { return GetFileAttributesA(name); }

class SafeFileWin32 : public ::testing::Test {
 protected:
  void TearDown() override { set_temp_name_source(nullptr); }
  testing::TempDir dir;
};

TEST_F(SafeFileWin32, NewAndExistingFilesGetTheWholeContentAndNothingIsLeft) {
  const struct {
    const char* name;
    const char* old_content;  // nullptr: no file yet
    std::string content;
  } cases[] = {
      {"new file", nullptr, std::string(308, 'n')},
      {"shorter than the old one", "a much longer old content than the new", "new"},
      {"longer than the old one", "old", std::string(100000, 'x')},
      {"empty", "old", ""},
  };
  for (const auto& c : cases) {
    fs::remove("DATA.BIN");
    if (c.old_content) dir.write_file("DATA.BIN", c.old_content);
    EXPECT_EQ(save("DATA.BIN", c.content), 0) << c.name;
    EXPECT_EQ(dir.read_file("DATA.BIN"), c.content) << c.name;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DATA.BIN"}) << c.name;
  }
}

// ReplaceFileW takes the replaced file's attributes over; a plain move would drop them.
TEST_F(SafeFileWin32, ReplacedFileKeepsItsAttributes) {
  dir.write_file("DATA.BIN", "old");
  ASSERT_TRUE(SetFileAttributesA("DATA.BIN", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_NE(attributes_of("DATA.BIN") & FILE_ATTRIBUTE_HIDDEN, 0u) << "the file system keeps no attributes";
  EXPECT_EQ(save("DATA.BIN", "new"), 0);
  EXPECT_EQ(dir.read_file("DATA.BIN"), "new");
  EXPECT_NE(attributes_of("DATA.BIN") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// The old file stays whole when it cannot be replaced, the failure is reported, and the
// temporary file is gone: a read-only file (as on DOS), and a file another program holds open
// without letting it be deleted.
TEST_F(SafeFileWin32, FileThatCannotBeReplacedStaysWhole) {
  {
    dir.write_file("DATA.BIN", "old");
    ASSERT_TRUE(SetFileAttributesA("DATA.BIN", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(save("DATA.BIN", "new"), EACCES);
    EXPECT_EQ(dir.read_file("DATA.BIN"), "old");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DATA.BIN"});
    ASSERT_TRUE(SetFileAttributesA("DATA.BIN", FILE_ATTRIBUTE_NORMAL));
  }
  {
    HANDLE other = CreateFileA("DATA.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_NE(save("DATA.BIN", "new"), 0);
    CloseHandle(other);
    EXPECT_EQ(dir.read_file("DATA.BIN"), "old");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DATA.BIN"});
  }
}

TEST_F(SafeFileWin32, UnfinishedOrDiscardedOutputLeavesTheOldFile) {
  dir.write_file("DATA.BIN", "old");
  for (bool discard : {false, true}) {
    {
      std::unique_ptr<ByteSink> sink = open_safe_file_sink("DATA.BIN");
      ASSERT_NE(sink, nullptr);
      sink->write(std::string(200000, 'x'));
      if (discard) sink->discard();
    }
    EXPECT_EQ(dir.read_file("DATA.BIN"), "old") << discard;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DATA.BIN"}) << discard;
  }
  std::unique_ptr<ByteSink> sink = open_safe_file_sink("DATA.BIN");
  ASSERT_NE(sink, nullptr);
  sink->write("new");
  EXPECT_TRUE(sink->finish());
  EXPECT_EQ(dir.read_file("DATA.BIN"), "new");
}

uint64_t counting_source() {
  static uint64_t next = 0;
  return next++;
}

// Someone else's file under a temporary name the writer tries is neither opened nor replaced:
// the writer takes the next name.
TEST_F(SafeFileWin32, PlantedTemporaryNameIsNotOpened) {
  char planted[SafeFileWriter::MAX_PATH_BYTES];
  ASSERT_TRUE(temp_name_beside("DATA.BIN", 0, planted, sizeof planted));
  EXPECT_EQ(std::string(planted), ".DATA.BIN.aaaaaaaa.tmp");
  dir.write_file(planted, "someone else's");
  dir.write_file("DATA.BIN", "old");
  set_temp_name_source(counting_source);
  EXPECT_EQ(save("DATA.BIN", "new"), 0);
  EXPECT_EQ(dir.read_file(planted), "someone else's");
  EXPECT_EQ(dir.read_file("DATA.BIN"), "new");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{".DATA.BIN.aaaaaaaa.tmp", "DATA.BIN"}));
}

// A device name is never opened (COM1 would take the FENK's port, NUL swallow the data), and a
// directory of the name is neither read nor replaced.
TEST_F(SafeFileWin32, DevicesAndDirectoriesAreNeitherOpenedNorReplaced) {
  ASSERT_TRUE(fs::create_directory("PARAME.T21"));
  const struct {
    const char* name;
    int error;
  } cases[] = {{"NUL", ENOTSUP}, {"COM1", ENOTSUP}, {"lpt1.txt", ENOTSUP}, {"\\\\.\\COM7", ENOTSUP},
               {"PARAME.T21", EISDIR}, {"NO\\SUCH\\DIR.BIN", ENOENT}};
  for (const auto& c : cases) {
    EXPECT_EQ(save(c.name, "data"), c.error) << c.name;
    char buffer[16];
    EXPECT_EQ(read_regular_file(c.name, buffer, sizeof buffer), -1) << c.name;
  }
  EXPECT_TRUE(fs::is_directory("PARAME.T21"));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PARAME.T21"});
}

TEST_F(SafeFileWin32, ReadTakesAtMostTheCapacity) {
  dir.write_file("DATA.BIN", "0123456789");
  char buffer[8] = {};
  EXPECT_EQ(read_regular_file("DATA.BIN", buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(read_regular_file("DATA.BIN", buffer, sizeof buffer), 8);
  EXPECT_EQ(read_regular_file("NONE.BIN", buffer, sizeof buffer), -1);
}

}  // namespace
}  // namespace talveros
