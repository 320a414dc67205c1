#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/file_services.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

class DosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir("Data", 0755);
    mkdir("Data/Sub", 0755);
    dir.write_file("Data/Sub/prog.hex", "x");
    dir.write_file("same.bin", "lower");
    dir.write_file("SAME.BIN", "upper");
    dir.write_file("Mixed.Bin", "m");
  }
  testing::TempDir dir;
};

TEST_F(DosNames, ReadingFindsTheFileWhateverItsCase) {
  const struct {
    const char* typed;
    const char* found;  // null: nothing
  } cases[] = {
      {"DATA\\SUB\\PROG.HEX", "Data/Sub/prog.hex"},
      {"DATA/SUB/PROG.HEX", "Data/Sub/prog.hex"},
      {".\\DATA\\..\\DATA\\SUB\\PROG.HEX", "./Data/../Data/Sub/prog.hex"},
      {"MIXED.BIN", "Mixed.Bin"},
      {"same.bin", "same.bin"},       // the exact name first
      {"Same.Bin", "SAME.BIN"},       // else the first match in byte order
      {"DATA\\SUB\\NONE.HEX", nullptr},
      {"NODIR\\PROG.HEX", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto found = find_existing_path(c.typed);
    if (c.found) {
      EXPECT_EQ(found.value_or("(none)"), c.found) << c.typed;
    } else {
      EXPECT_FALSE(found) << c.typed << " -> " << *found;
    }
  }
  EXPECT_EQ(find_existing_path(dir.path() + "/DATA\\SUB\\PROG.HEX").value_or(""), dir.path() + "/Data/Sub/prog.hex");
}

TEST_F(DosNames, WritingReusesAMatchingFileOrCreatesTheNameAsTyped) {
  EXPECT_EQ(path_for_writing("MIXED.BIN"), "Mixed.Bin");
  EXPECT_EQ(path_for_writing("DATA\\SUB\\PROG.HEX"), "Data/Sub/prog.hex");
  EXPECT_EQ(path_for_writing("DATA\\SUB\\NEW.HEX"), "Data/Sub/NEW.HEX");
  EXPECT_EQ(path_for_writing("NEW.HEX"), "NEW.HEX");
  EXPECT_EQ(path_for_writing("NODIR\\NEW.HEX"), "NODIR/NEW.HEX");
  // A name with a lower-case letter is meant as typed: it is no other file's name.
  EXPECT_EQ(path_for_writing("Mixed.Bin"), "Mixed.Bin");
  EXPECT_EQ(path_for_writing("mixed.bin"), "mixed.bin");
  EXPECT_EQ(path_for_writing("same.bin"), "same.bin");
  EXPECT_EQ(path_for_writing("Same.Bin"), "Same.Bin");
  EXPECT_EQ(path_for_writing("data\\sub\\Prog.hex"), "Data/Sub/Prog.hex");  // directories found as for reading

  auto out = file_services().create_output("DATA\\SUB\\PROG.HEX");
  ASSERT_TRUE(out);
  out->write("new");
  ASSERT_TRUE(out->finish());
  EXPECT_EQ(dir.read_file("Data/Sub/prog.hex"), "new");
  EXPECT_FALSE(file_services().create_output("NODIR\\NEW.HEX"));
  EXPECT_FALSE(file_services().create_output("DATA"));  // a directory
}

TEST_F(DosNames, OnlyReadableRegularFilesOpenForReading) {
  EXPECT_TRUE(file_services().open_input("MIXED.BIN"));
  EXPECT_FALSE(file_services().open_input("DATA"));
  EXPECT_FALSE(file_services().open_input("MISSING.BIN"));
  EXPECT_FALSE(file_services().open_input("/dev/null"));  // not a regular file
  mkfifo("pipe", 0644);
  EXPECT_FALSE(file_services().open_input("PIPE"));  // and no hang on a FIFO without writer
}

TEST_F(DosNames, FileWithoutReadPermissionDoesNotOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a file without read permission stays readable";
  chmod("Mixed.Bin", 0);
  EXPECT_FALSE(file_services().open_input("MIXED.BIN"));
}

// An output name that is a FIFO nobody reads must not block the program in open(): it cannot be
// created ("Fehler beim Einrichten der Datei."). A FIFO with a reader takes the data.
TEST_F(DosNames, FifoWithoutReaderIsNoOutput) {
  ASSERT_EQ(mkfifo("pipe.hex", 0644), 0);
  auto opening = std::async(std::launch::async, [] { return file_services().create_output("PIPE.HEX") != nullptr; });
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Release the blocked open, so that the test ends and reports the fault.
    int reader = open("pipe.hex", O_RDONLY | O_NONBLOCK);
    opening.wait();
    close(reader);
    FAIL() << "opening a FIFO without a reader blocked";
  }
  EXPECT_FALSE(opening.get());

  int reader = open("pipe.hex", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto out = file_services().create_output("PIPE.HEX");
  ASSERT_TRUE(out);
  out->write("S9030000FC\r\n");
  EXPECT_TRUE(out->finish());
  char got[32] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 12);
  EXPECT_STREQ(got, "S9030000FC\r\n");
  close(reader);
}

TEST(FileStreams, FullDiskFailsTheSink) {
  auto out = file_services().create_output("/DEV/FULL");
  ASSERT_TRUE(out);
  out->write("data");
  EXPECT_FALSE(out->finish());
}

}  // namespace
}  // namespace talveros
