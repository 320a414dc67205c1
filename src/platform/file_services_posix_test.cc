// File output as the file system finds it: a full disk, an output given up, symlinks and modes,
// FIFOs whose reader stops, system consoles.
#include "platform/file_services.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_services_posix.h"
#include "testing/child_process.h"
#include "testing/console_list.h"
#include "testing/pipe_keys.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileOutput : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// A write that fails (the disk full) leaves the old file as it was, and a new file not at all.
TEST_F(FileOutput, FullDiskKeepsTheOldFileAndLeavesNothing) {
  const std::string old(10000, 'o');
  for (bool had_old : {true, false}) {
    fs::remove("OUT.HEX");
    if (had_old) dir.write_file("OUT.HEX", old);
    int result = testing::run_in_child([] {
      testing::limit_file_size(4096);
      auto out = file_services().create_output("OUT.HEX");
      if (!out) return 2;
      out->write(std::string(8192, 'n'));
      return out->finish() ? 0 : 1;
    });
    EXPECT_EQ(result, 1) << "had an old file: " << had_old;
    EXPECT_EQ(entries(dir.path()), had_old ? std::vector<std::string>{"OUT.HEX"} : std::vector<std::string>{});
    if (had_old) {
      EXPECT_EQ(dir.read_file("OUT.HEX"), old);
    }
  }
}

// An output given up before its end (a writer that failed) keeps the old file.
TEST_F(FileOutput, UnfinishedOutputKeepsTheOldFile) {
  for (bool discard : {true, false}) {
    dir.write_file("OUT.BIN", "old");
    {
      auto out = file_services().create_output("OUT.BIN");
      ASSERT_TRUE(out);
      out->write(std::string(100000, 'n'));
      ASSERT_TRUE(out->flush());
      if (discard) out->discard();
    }
    EXPECT_EQ(dir.read_file("OUT.BIN"), "old") << (discard ? "discarded" : "destroyed");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"OUT.BIN"});
  }
}

TEST_F(FileOutput, SymlinkIsWrittenThroughAndTheModeKept) {
  fs::create_directory("data");
  dir.write_file("data/real.hex", "old");
  ASSERT_EQ(chmod("data/real.hex", 0600), 0);
  ASSERT_EQ(symlink("data/real.hex", "OUT.HEX"), 0);
  auto out = file_services().create_output("OUT.HEX");
  ASSERT_TRUE(out);
  out->write(":00000001FF\r\n");
  ASSERT_TRUE(out->finish());
  EXPECT_TRUE(fs::is_symlink("OUT.HEX"));
  EXPECT_EQ(dir.read_file("data/real.hex"), ":00000001FF\r\n");
  EXPECT_EQ(fs::status("data/real.hex").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"OUT.HEX", "data", "data/real.hex"}));
}

// A FIFO whose reader has stopped taking data: the write waits for it or for a key. ESC gives the
// wait up and fails the output; any other key is taken and the wait goes on until the reader
// takes the data.
TEST_F(FileOutput, StalledFifoIsGivenUpWithEscOnly) {
  ASSERT_EQ(mkfifo("pipe.bin", 0644), 0);
  const std::string data(1 << 20, 'd');  // far more than the FIFO holds
  const struct {
    const char* keys;
    bool given_up;
  } cases[] = {{"\x1b", true}, {"x", false}};
  for (const auto& c : cases) {
    int reader = open("pipe.bin", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    testing::PipeKeys keys;
    keys.type(c.keys);
    auto writing = std::async(std::launch::async, [&] {
      auto out = file_services().create_output("PIPE.BIN", &keys);
      if (!out) return false;
      out->write(data);
      return out->finish();
    });
    size_t drained = 0;
    if (!c.given_up) {
      // Only once the key has been looked at does the reader take the data again, to the end.
      while (keys.asked() == 0 && writing.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      }
      char buf[65536];
      for (;;) {
        pollfd readable{reader, POLLIN, 0};
        poll(&readable, 1, 1000);
        ssize_t n = read(reader, buf, sizeof buf);
        if (n == 0) break;  // the writer has closed
        if (n > 0) drained += static_cast<size_t>(n);
      }
    }
    if (writing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      close(reader);  // the writer then fails with EPIPE, and the test ends
      writing.wait();
      FAIL() << "the write to the stalled FIFO ignored the key " << (c.given_up ? "ESC" : "x");
    }
    EXPECT_EQ(writing.get(), !c.given_up) << "keys " << c.keys;
    EXPECT_GE(keys.asked(), 1);
    if (!c.given_up) {
      EXPECT_EQ(drained, data.size());
    }
    close(reader);
  }
}

// A system console (here a pty listed as one) is never opened for output, also behind a symlink.
TEST_F(FileOutput, SystemConsoleIsNeverWritten) {
  int master = -1, slave = -1;
  char slave_name[256];
  ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
  close(slave);
  std::string device = slave_name;
  dir.write_file("consoles", testing::console_line_for(device));
  set_output_consoles_file(dir.file("consoles"));
  ASSERT_EQ(symlink(slave_name, "CON.HEX"), 0);
  EXPECT_FALSE(file_services().create_output(device));
  EXPECT_FALSE(file_services().create_output("CON.HEX"));
  set_output_consoles_file("/proc/consoles");

  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[16];
  EXPECT_EQ(read(master, buf, sizeof buf), -1) << "something reached the console";
  auto out = file_services().create_output(device);  // not a console any more: written
  ASSERT_TRUE(out);
  out->write("x");
  EXPECT_TRUE(out->finish());
  pollfd readable{master, POLLIN, 0};
  poll(&readable, 1, 1000);
  EXPECT_EQ(read(master, buf, sizeof buf), 1);
  close(master);
}

}  // namespace
}  // namespace talveros
