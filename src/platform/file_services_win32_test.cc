// The Windows file services as the file menus use them: reading files (not directories or
// devices), output that replaces a file only when it is whole, and the directory search with the
// DOS matching rules, sizes, times and the read-only attribute.
#include "platform/file_services.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace talveros {
namespace {

namespace fs = std::filesystem;

// Reads byte by byte up to END_OF_STREAM. A failed read ends the loop as well, so it shows up here
// only as missing text.
std::string read_all(ByteSource& source) {
  std::string text;
  for (int c; (c = source.get()) != END_OF_STREAM;) text += static_cast<char>(c);
  return text;
}

std::vector<std::string> names_of(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& e : entries) names.push_back(e.name);
  return names;
}

class FileServicesWin32 : public ::testing::Test {
 protected:
  // The tests give the same bare names to this directory, to fs and to the services, so they
  // depend on it being the current directory.
  testing::TempDir dir;
  FileServices& files = file_services();
};

TEST_F(FileServicesWin32, InputOpensFilesOnly) {
  dir.write_file("DATA.HEX", ":00000001FF\r\n");
  ASSERT_TRUE(fs::create_directory("SUB"));
  dir.write_file("SUB/INNER.BIN", "inner");
  std::unique_ptr<ByteSource> in = files.open_input("DATA.HEX");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(read_all(*in), ":00000001FF\r\n");
  for (const char* path : {"sub\\inner.bin", "SUB/INNER.BIN"}) {
    in = files.open_input(path);
    ASSERT_NE(in, nullptr) << path;
    EXPECT_EQ(read_all(*in), "inner") << path;
  }
  // The device names and the empty name are refused before anything is opened; SUB and MISSING.HEX
  // are refused because CreateFileW fails on them.
  for (const char* refused : {"SUB", "MISSING.HEX", "NUL", "COM1", "CON", "\\\\.\\COM1", ""})
    EXPECT_EQ(files.open_input(refused), nullptr) << refused;
}

TEST_F(FileServicesWin32, OutputReplacesTheFileOnlyWhenFinished) {
  dir.write_file("OUT.HEX", "old");
  {
    std::unique_ptr<ByteSink> out = files.create_output("OUT.HEX");
    ASSERT_NE(out, nullptr);
    out->write("half");
  }  // given up without finish
  EXPECT_EQ(dir.read_file("OUT.HEX"), "old");
  std::unique_ptr<ByteSink> out = files.create_output("out.hex");
  ASSERT_NE(out, nullptr);
  out->write("new");
  EXPECT_TRUE(out->finish());
  EXPECT_EQ(dir.read_file("OUT.HEX"), "new");
  EXPECT_EQ(names_of(files.find_entries("*.*")), (std::vector<std::string>{".", "..", "OUT.HEX"}));
  // nul.txt counts as a device because the name is cut at its first dot and upper-cased before the
  // comparison. The path with missing folders gets as far as CreateFileW and fails there.
  for (const char* refused : {"PRN", "LPT1", "COM2", "nul.txt", "\\\\.\\COM1", "NO\\SUCH\\DIR.HEX", ""})
    EXPECT_EQ(files.create_output(refused), nullptr) << refused;
}

TEST_F(FileServicesWin32, SearchMatchesDosPatternsAndTellsSizeTimeAndReadOnly) {
  dir.write_file("A.HEX", "12345");
  dir.write_file("B.BIN", "");
  dir.write_file("LONGNAME.HEXDUMP", "x");
  dir.write_file("NOEXT", "y");
  dir.write_file("SECRET.HEX", "z");
  // SECRET.HEX matches *.HEX and *.* by name, so only this attribute keeps it out of the results.
  ASSERT_TRUE(SetFileAttributesA("SECRET.HEX", FILE_ATTRIBUTE_HIDDEN));
  // Set after the content is written, since a read-only file cannot be opened for writing.
  ASSERT_TRUE(SetFileAttributesA("A.HEX", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(fs::create_directory("SUB"));
  dir.write_file("SUB/C.HEX", "abc");
  // Names are expected in sorted order, where '.' comes before the letters. ?.* finds ".." because
  // ? takes the first dot and .* the second with nothing after it; "." has no second dot and stays
  // out.
  const struct {
    const char* spec;
    std::vector<std::string> names;
  } cases[] = {
      {"*.HEX", {"A.HEX"}},  // not LONGNAME.HEXDUMP through its short name, not the hidden file
      // "." and ".." as DOS lists them
      {"*.*", {".", "..", "A.HEX", "B.BIN", "LONGNAME.HEXDUMP", "NOEXT", "SUB"}},
      {"*.", {"NOEXT", "SUB"}},
      {"?.*", {"..", "A.HEX", "B.BIN"}},
      {"SUB\\*.HEX", {"C.HEX"}},
      {"sub/*.hex", {"C.HEX"}},
      {"MISSING\\*.*", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_of(files.find_entries(c.spec)), c.names) << c.spec;

  std::vector<DirectoryEntry> found = files.find_entries("*.*");
  // Index 2 is A.HEX, 3 is B.BIN and 6 is SUB in the sorted list; a wrong count ends the test
  // before those indexes are used.
  ASSERT_EQ(found.size(), 7u);
  const DirectoryEntry& a = found[2];
  EXPECT_EQ(a.size, 5u);
  EXPECT_TRUE(a.read_only);
  EXPECT_FALSE(a.directory);
  EXPECT_FALSE(found[3].read_only);
  EXPECT_TRUE(found[6].directory);
  // DeleteFile refuses a read-only file, so the attribute is cleared to let A.HEX be removed.
  SetFileAttributesA("A.HEX", FILE_ATTRIBUTE_NORMAL);
}

// The listing shows the local time of the last write.
TEST_F(FileServicesWin32, SearchGivesTheLocalTimeOfTheLastWrite) {
  dir.write_file("A.HEX", "1");
  SYSTEMTIME local{};
  local.wYear = 1992;
  local.wMonth = 5;
  local.wDay = 17;
  local.wHour = 13;
  local.wMinute = 45;
  SYSTEMTIME utc{};
  FILETIME written{};
  // A null zone means the machine's current one, which find_entries also uses for the way back, so
  // 13:45 is expected in whatever zone the test runs.
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &written));
  // SetFileTime needs only this access right; the content is not touched.
  HANDLE h = CreateFileA("A.HEX", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  std::vector<DirectoryEntry> found = files.find_entries("A.HEX");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].year, 1992);
  EXPECT_EQ(found[0].month, 5);
  EXPECT_EQ(found[0].day, 17);
  EXPECT_EQ(found[0].hour, 13);
  EXPECT_EQ(found[0].minute, 45);
}

}  // namespace
}  // namespace talveros
