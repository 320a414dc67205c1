// `talveros --list-ports`, the real binary, in a private mount namespace: a tmpfs over /dev holds
// a by-id link to a pty and a pty standing in for /dev/ttyS0, a file over /proc/consoles names
// ttyS0 the console. The machine's own /dev/ttyS0 is out of reach under the tmpfs; inotify on the
// two ptys shows whether the listing opened either of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "testing/captured_run.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

struct Pty {
  Pty() {
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      path = ttyname(slave);
      close(slave);
    }
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int master = -1;
  std::string path;  // /dev/pts/N
};

bool fail(const char* step) {
  std::perror(step);
  return false;
}

// Runs in the child before the program starts. by_id_pty and console_pty are /dev/pts paths,
// empty for a /dev with no port at all.
bool private_dev(const std::string& by_id_pty, const std::string& console_pty, const std::string& consoles) {
  if (unshare(CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWNS)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("mount --make-rprivate /");
  int old_dev = open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (old_dev < 0) return fail("/dev");
  const std::string old = "/proc/self/fd/" + std::to_string(old_dev);
  if (mount("tmpfs", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=0755") != 0) return fail("tmpfs on /dev");
  if (mkdir("/dev/pts", 0755) != 0 || mount((old + "/pts").c_str(), "/dev/pts", nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return fail("/dev/pts");
  if (!by_id_pty.empty()) {
    if (mkdir("/dev/serial", 0755) != 0 || mkdir("/dev/serial/by-id", 0755) != 0) return fail("/dev/serial/by-id");
    std::string target = "../.." + by_id_pty.substr(4);  // ../../pts/N, as udev writes its links
    if (symlink(target.c_str(), "/dev/serial/by-id/usb-TALVEROS_Test_Adapter_0001-if00-port0") != 0)
      return fail("by-id link");
  }
  if (!console_pty.empty()) {
    int spot = open("/dev/ttyS0", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);  // a plain file on the tmpfs
    if (spot < 0) return fail("/dev/ttyS0 on the tmpfs");
    close(spot);
    std::string source = old + console_pty.substr(4);
    if (mount(source.c_str(), "/dev/ttyS0", nullptr, MS_BIND, nullptr) != 0) return fail("stand-in for ttyS0");
  }
  if (mount(consoles.c_str(), "/proc/consoles", nullptr, MS_BIND, nullptr) != 0) return fail("/proc/consoles");
  close(old_dev);
  return true;
}

// The watched paths that were opened, by the watch descriptors' order of paths.
std::vector<std::string> opened_since(int watch_fd, const std::vector<std::string>& paths) {
  std::vector<std::string> opened;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(watch_fd, buf, sizeof buf)) > 0;) {
    for (ssize_t off = 0; off < n;) {
      auto* e = reinterpret_cast<inotify_event*>(buf + off);
      if ((e->mask & IN_OPEN) && e->wd >= 1 && static_cast<size_t>(e->wd) <= paths.size())
        opened.push_back(paths[static_cast<size_t>(e->wd) - 1]);
      off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return opened;
}

TEST(ListPortsE2E, ListsAByIdPtyAndMarksTheConsoleWithoutOpeningEither) {
  testing::TempDir dir;
  Pty adapter, console;
  ASSERT_FALSE(adapter.path.empty());
  ASSERT_FALSE(console.path.empty());
  dir.write_file("consoles", "ttyS0                -W- (EC p a)    4:64\n");
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_EQ(inotify_add_watch(watch, adapter.path.c_str(), IN_OPEN), 1);
  ASSERT_EQ(inotify_add_watch(watch, console.path.c_str(), IN_OPEN), 2);
  const std::vector<std::string> watched = {adapter.path, console.path};

  auto run = testing::run_captured(TALVEROS_BINARY, {"--list-ports"},
                                   [&] { return private_dev(adapter.path, console.path, dir.file("consoles")); });
  if (run.exit_code == testing::PREPARE_FAILED) {
    close(watch);
    GTEST_SKIP() << "no private mount namespace here: " << run.err;
  }
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string first = "/dev/serial/by-id/usb-TALVEROS_Test_Adapter_0001-if00-port0 -> " + adapter.path + "\n";
  ASSERT_EQ(run.out.substr(0, first.size()), first) << run.out;
  std::string second = run.out.substr(first.size());
  EXPECT_EQ(second.rfind("/dev/ttyS0 (", 0), 0u) << run.out;
  EXPECT_NE(second.find("Systemkonsole, wird nicht geoeffnet)\n"), std::string::npos) << run.out;
  EXPECT_EQ(second.find('\n'), second.size() - 1) << run.out;  // nothing else in this /dev
  EXPECT_EQ(opened_since(watch, watched), std::vector<std::string>{});

  // The same watch reports an open of the stand-in, so the check above can fail.
  int fd = open(console.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(opened_since(watch, watched), std::vector<std::string>{console.path});
  close(watch);

  auto none = testing::run_captured(TALVEROS_BINARY, {"--list-ports"},
                                    [&] { return private_dev("", "", dir.file("consoles")); });
  EXPECT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "Keine seriellen Schnittstellen gefunden.\n");
}

}  // namespace
}  // namespace talveros
