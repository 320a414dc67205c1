// Saving and loading PARAME.T21 as the file system finds it: symlinks, modes, planted names,
// racing saves, closed directories, full disks, FIFOs and devices.
#include "frame/settings_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "platform/safe_file.h"
#include "platform/safe_file_posix.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

namespace fs = std::filesystem;

ParamBlock record(int32_t buf_start) {
  ParamBlock p;
  set_defaults(p);
  p.buf_start = buf_start;
  return p;
}

std::string bytes_of(const ParamBlock& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); }

// Every entry below dir, as paths relative to it, sorted.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_to(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string read_from(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Every guarantee holds both ways a save can take: through an unnamed temporary file (Linux) and
// through a named one (systems without unnamed files).
class SettingsFilePosix : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { set_unnamed_temporary_files(GetParam()); }
  void TearDown() override {
    set_temp_name_source(nullptr);
    set_unnamed_temporary_files(true);
  }
  testing::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(BothWays, SettingsFilePosix, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(SettingsFilePosix, SymlinkIsWrittenThroughAndTheModeKept) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link, what it points to
    const char* file;                                        // the file the chain ends in
    mode_t mode;
  } cases[] = {
      {"a plain file", {}, "PARAME.T21", 0600},
      {"a relative link into a subdirectory", {{"PARAME.T21", "conf/real.t21"}}, "conf/real.t21", 0640},
      {"a link to a link elsewhere", {{"PARAME.T21", "ABS/hop/link"}, {"hop/link", "../final/p.t21"}}, "final/p.t21", 0604},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string base = dir.file("case" + std::to_string(n++));
    fs::create_directories(base + "/conf");
    fs::create_directories(base + "/hop");
    fs::create_directories(base + "/final");
    ASSERT_EQ(chdir(base.c_str()), 0);
    for (auto [link, to] : c.links) {
      std::string target = to;
      if (target.rfind("ABS/", 0) == 0) target = base + "/" + target.substr(4);
      ASSERT_EQ(symlink(target.c_str(), link), 0) << c.name;
    }
    write_to(base + "/" + c.file, bytes_of(record(1)));
    ASSERT_EQ(chmod(c.file, c.mode), 0);
    auto before = entries(base);

    ASSERT_EQ(save_settings(record(0x4321)), 0) << c.name;
    ParamBlock q;
    load_settings(q);
    EXPECT_EQ(q.buf_start, 0x4321) << c.name;
    EXPECT_EQ(read_from(base + "/" + c.file), bytes_of(record(0x4321))) << c.name;
    EXPECT_EQ(mode_of(c.file), c.mode) << c.name;
    struct stat st {};
    ASSERT_EQ(lstat("PARAME.T21", &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), !c.links.empty()) << c.name;
    EXPECT_EQ(entries(base), before) << c.name << ": nothing added, nothing replaced";
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
}

// A FIFO or a device of that name is never opened (opening one can block, or reach hardware): it
// counts as missing at start-up, and the save leaves it as it is.
TEST_P(SettingsFilePosix, NoRegularFileIsNeitherOpenedNorReplaced) {
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  bool have_device = mknod("device", S_IFCHR | 0644, makedev(1, 3)) == 0;  // like /dev/null
  if (!have_device) std::printf("no device node can be made here: the device case is left out\n");
  const struct {
    const char* name;
    const char* node;  // what PARAME.T21 is or leads to
    bool link;
  } cases[] = {{"a FIFO", "pipe", false}, {"a link to a FIFO", "pipe", true}, {"a link to a device", "device", true}};
  for (const auto& c : cases) {
    if (std::string(c.node) == "device" && !have_device) continue;
    unlink("PARAME.T21");
    if (c.link) {
      ASSERT_EQ(symlink(c.node, "PARAME.T21"), 0);
    } else {
      ASSERT_EQ(rename(c.node, "PARAME.T21"), 0);
    }
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, "PARAME.T21", IN_OPEN), 0);

    ParamBlock p;
    std::memset(&p, 1, sizeof p);
    load_settings(p);
    EXPECT_EQ(p.buf_end, 0x7FF) << c.name << ": the defaults";
    EXPECT_EQ(p.lines_per_page, 68) << c.name;
    EXPECT_EQ(save_settings(p), ENOTSUP) << c.name;

    char events[256];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << c.name << " was opened";
    close(watch);
    struct stat st {};
    ASSERT_EQ(stat("PARAME.T21", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) << c.name << " was replaced";
    if (!c.link) {
      ASSERT_EQ(rename("PARAME.T21", c.node), 0);
    }
  }
}

std::atomic<uint64_t> planted_sequence{0};
uint64_t next_planted() { return ++planted_sequence; }

// Names under which another user planted a symlink or a FIFO are never opened: the old fixed
// name of the temporary file and the first names the writer will try.
TEST_P(SettingsFilePosix, PlantedTemporaryNamesAreNeitherFollowedNorOpened) {
  dir.write_file("victim", "precious");
  ASSERT_EQ(symlink("victim", ".PARAME.T21.tmp"), 0);
  char first[SafeFileWriter::MAX_PATH_BYTES], second[SafeFileWriter::MAX_PATH_BYTES];
  ASSERT_TRUE(temp_name_beside("PARAME.T21", 1, first, sizeof first));
  ASSERT_TRUE(temp_name_beside("PARAME.T21", 2, second, sizeof second));
  ASSERT_EQ(symlink("victim", first), 0);
  ASSERT_EQ(mkfifo(second, 0644), 0);
  planted_sequence = 0;
  set_temp_name_source(next_planted);

  auto saving = std::async(std::launch::async, [] { return save_settings(record(0x77)); });
  if (saving.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    int reader = open(second, O_RDONLY | O_NONBLOCK);  // releases a save blocked in the FIFO
    saving.wait();
    close(reader);
    FAIL() << "the save opened a planted FIFO";
  }
  EXPECT_EQ(saving.get(), 0);
  EXPECT_EQ(dir.read_file("victim"), "precious");
  EXPECT_EQ(dir.read_file("PARAME.T21"), bytes_of(record(0x77)));
  struct stat st {};
  ASSERT_EQ(lstat(second, &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::vector<std::string> expected = {".PARAME.T21.tmp", first, second, "PARAME.T21", "victim"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(dir.path()), expected);
}

// Two copies quitting in one directory: every save succeeds, and whoever looks at PARAME.T21 at
// any moment finds one whole record.
TEST_P(SettingsFilePosix, RacingSavesLeaveOneWholeRecord) {
  const std::string a = bytes_of(record(0x111)), b = bytes_of(record(0x222));
  ASSERT_EQ(save_settings(record(0x111)), 0);
  std::atomic<bool> done{false};
  std::atomic<int> failed_saves{0}, torn_reads{0};
  auto saver = [&](int32_t start) {
    for (int i = 0; i < 300; ++i)
      if (save_settings(record(start)) != 0) ++failed_saves;
  };
  std::thread reader([&] {
    while (!done) {
      std::string now = dir.read_file("PARAME.T21");
      if (now != a && now != b) ++torn_reads;
    }
  });
  std::thread first(saver, 0x111), second(saver, 0x222);
  first.join();
  second.join();
  done = true;
  reader.join();
  EXPECT_EQ(failed_saves, 0);
  EXPECT_EQ(torn_reads, 0);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PARAME.T21"});
}

// A directory the user may not write to, with a PARAME.T21 they may write: saved in place (a
// longer old file is cut to the record). One they may not write either: the old file stays.
TEST_P(SettingsFilePosix, ClosedDirectoryIsSavedInPlaceWhenTheFileIsWritable) {
  const bool root = geteuid() == 0;
  const struct {
    bool file_writable;
    int result;
  } cases[] = {{true, 0}, {false, EACCES}};
  for (const auto& c : cases) {
    const std::string old(1000, 'o');
    dir.write_file("PARAME.T21", old);
    // As root the closed directory is tried by the user nobody, for whom it is closed.
    ASSERT_EQ(chmod("PARAME.T21", c.file_writable ? (root ? 0666 : 0644) : (root ? 0644 : 0444)), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), root ? 0755 : 0555), 0);
    struct stat before {}, after {};
    ASSERT_EQ(stat("PARAME.T21", &before), 0);

    int result = testing::run_in_child([root] {
      if (root && !testing::drop_root()) return 254;
      return save_settings(record(0x99));
    });
    ASSERT_NE(result, 254) << "cannot change to the user nobody";
    ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
    EXPECT_EQ(result, c.result) << "writable file: " << c.file_writable;
    ASSERT_EQ(stat("PARAME.T21", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.read_file("PARAME.T21"), c.file_writable ? bytes_of(record(0x99)) : old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PARAME.T21"});
  }
}

// Whatever fails, the old file stays whole, the failure is reported, and no temporary file is
// left behind: a full disk, and a rename that cannot replace the entry (a directory of that name).
TEST_P(SettingsFilePosix, FailedSaveKeepsTheOldEntryAndLeavesNothing) {
  const struct {
    const char* name;
    bool directory;  // PARAME.T21 is one; else a full disk
    int result;
  } cases[] = {{"full disk", false, EFBIG}, {"rename refused", true, EISDIR}};
  for (const auto& c : cases) {
    fs::remove_all("PARAME.T21");
    if (c.directory) {
      ASSERT_EQ(mkdir("PARAME.T21", 0755), 0);
    } else {
      dir.write_file("PARAME.T21", bytes_of(record(0x10)));
    }
    bool full_disk = !c.directory;
    int result = testing::run_in_child([full_disk] {
      if (full_disk) testing::limit_file_size(100);
      return save_settings(record(0x20));
    });
    EXPECT_EQ(result, c.result) << c.name;
    if (!c.directory) {
      EXPECT_EQ(dir.read_file("PARAME.T21"), bytes_of(record(0x10))) << c.name;
    }
    EXPECT_EQ(fs::is_directory("PARAME.T21"), c.directory) << c.name;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"PARAME.T21"}) << c.name;
  }
}

// A read-only PARAME.T21 (no write bit for its user, as chmod a-w leaves it) is not replaced,
// though the directory would allow the rename: the save fails with EACCES, the old file stays whole
// with its inode, and nothing is left beside it. As root, who may write anything, a file counts as
// read-only when nobody at all may write it. The user cases run as nobody when the test is root.
TEST_P(SettingsFilePosix, ReadOnlyFileIsNotReplaced) {
  const bool root = geteuid() == 0;
  constexpr uid_t NOBODY = 65534;
  enum Runner { AS_ROOT, AS_USER };
  enum Owner { THE_RUNNER, SOMEONE_ELSE };
  const struct {
    const char* name;
    Runner runner;
    Owner owner;
    mode_t mode;
    int result;
  } cases[] = {
      {"root, a file nobody may write", AS_ROOT, THE_RUNNER, 0444, EACCES},
      {"root, another user's file that only they may write", AS_ROOT, SOMEONE_ELSE, 0644, 0},
      {"root, a file only its group may write", AS_ROOT, THE_RUNNER, 0464, 0},
      {"a user's own read-only file", AS_USER, THE_RUNNER, 0444, EACCES},
      {"a user's own file, writable", AS_USER, THE_RUNNER, 0644, 0},
      {"another's file the user may not write", AS_USER, SOMEONE_ELSE, 0644, EACCES},
      {"another's file anyone may write", AS_USER, SOMEONE_ELSE, 0666, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    if (c.runner == AS_ROOT && !root) continue;
    if (c.owner == SOMEONE_ELSE && !root) continue;  // a file of another user needs root to make
    const bool as_nobody = c.runner == AS_USER && root;
    std::string base = dir.file("case" + std::to_string(n++));
    ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
    const std::string file = base + "/PARAME.T21";
    const std::string old = bytes_of(record(0x10));
    write_to(file, old);
    uid_t runner_uid = as_nobody ? NOBODY : geteuid();
    uid_t owner = c.owner == THE_RUNNER ? runner_uid : (runner_uid == 0 ? NOBODY : 0);
    if (as_nobody) {
      ASSERT_EQ(chown(base.c_str(), NOBODY, NOBODY), 0);
    }
    if (root) {
      ASSERT_EQ(chown(file.c_str(), owner, owner == 0 ? 0 : NOBODY), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    struct stat before {}, after {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    int result = testing::run_in_child([&] {
      if (as_nobody && !testing::drop_root()) return 254;
      if (chdir(base.c_str()) != 0) return 253;
      return save_settings(record(0x20));
    });
    ASSERT_LT(result, 253) << c.name << ": cannot change to the user nobody or into the directory";
    EXPECT_EQ(result, c.result) << c.name;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (c.result != 0) {
      EXPECT_EQ(read_from(file), old) << c.name;
      EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
      EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    } else {
      EXPECT_EQ(read_from(file), bytes_of(record(0x20))) << c.name;
      EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    }
    EXPECT_EQ(entries(base), std::vector<std::string>{"PARAME.T21"}) << c.name;
  }
}

}  // namespace
}  // namespace talveros
