// The system console known by its device numbers. The real console is never opened here: device
// nodes made in a temporary directory are only looked up by the checks, and where a check could
// fail into an open, the node has the numbers of /dev/null and a list of the test's own names those
// numbers a console. An inotify watch on the directory tells whether anything was opened.
#include "platform/system_console_posix.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "frame/command_line.h"
#include "platform/file_services.h"
#include "platform/file_services_posix.h"
#include "platform/printer_device.h"
#include "platform/serial_port_posix.h"
#include "platform/trace_file.h"
#include "testing/captured_run.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

bool has(const std::vector<dev_t>& devices, unsigned major_number, unsigned minor_number) {
  return std::find(devices.begin(), devices.end(), makedev(major_number, minor_number)) != devices.end();
}

TEST(ConsoleList, DeviceNumbersOfEveryListedConsoleAndOfDevConsole) {
  const struct {
    const char* text;
    std::vector<std::pair<unsigned, unsigned>> in, out;
  } cases[] = {
      {"", {{5, 1}}, {{4, 64}, {4, 0}}},
      {"ttyS0                -W- (EC p a)    4:64\n", {{5, 1}, {4, 64}}, {{4, 0}, {4, 65}}},
      {"tty0                 -WU (EC p  )    4:7\n", {{4, 7}, {4, 0}}, {{4, 64}}},
      {"ttyS1 -W- (E p a) 4:65\r\nttyAMA0 -W- (EC p a) 204:64\n", {{4, 65}, {204, 64}}, {{4, 64}}},
      // Without numbers the name's /dev entry counts (looked up only), where there is one.
      {"junk line without numbers\nttyS0 -W- (EC p a) 4:x\n", {{5, 1}, {4, 64}}, {{4, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<dev_t> devices = console_devices_in(c.text);
    for (auto [ma, mi] : c.in) EXPECT_TRUE(has(devices, ma, mi)) << c.text << ma << ":" << mi;
    for (auto [ma, mi] : c.out) EXPECT_FALSE(has(devices, ma, mi)) << c.text << ma << ":" << mi;
  }
}

class SystemConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    can_mknod_ = mknod("probe", S_IFCHR | 0600, makedev(1, 3)) == 0;
    unlink("probe");
    if (!can_mknod_) GTEST_SKIP() << "no device nodes can be made here (not root)";
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch_, 0);
  }
  void TearDown() override {
    if (watch_ >= 0) close(watch_);
    set_system_consoles_file("");
    set_output_consoles_file("/proc/consoles");
  }
  // A device node in the directory, watched for opens from now on.
  std::string node(const std::string& name, unsigned major_number, unsigned minor_number) {
    std::string path = dir.file(name);
    EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(major_number, minor_number)), 0) << name;
    EXPECT_GE(inotify_add_watch(watch_, path.c_str(), IN_OPEN), 0);
    return path;
  }
  bool anything_opened() {
    char events[4096];
    return read(watch_, events, sizeof events) > 0;
  }
  testing::TempDir dir;
  bool can_mknod_ = false;
  int watch_ = -1;
};

// The nodes are only looked up: a console under any name and behind a link, the own terminal and
// the pty multiplexer are no port; a node of other numbers is.
TEST_F(SystemConsole, NodesAreJudgedByTheirNumbersAlone) {
  dir.write_file("consoles", "ttyS0                -W- (EC p a)    4:64\n");
  const std::string consoles = dir.file("consoles");
  const std::string ttyS0 = node("serial-console", 4, 64);
  const std::string console = node("console-here", 5, 1);
  const std::string ttyS1 = node("ttyS1", 4, 65);
  const std::string tty = node("tty", 5, 0);
  const std::string ptmx = node("ptmx", 5, 2);
  ASSERT_EQ(symlink(ttyS0.c_str(), dir.file("COM1").c_str()), 0);
  dir.write_file("plain", "x");
  const struct {
    std::string path;
    PortRefusal refusal;
  } cases[] = {
      {ttyS0, PortRefusal::CONSOLE},  {dir.file("COM1"), PortRefusal::CONSOLE}, {console, PortRefusal::CONSOLE},
      {"/dev/console", PortRefusal::CONSOLE}, {ttyS1, PortRefusal::NONE},        {tty, PortRefusal::OWN_TERMINAL},
      {"/dev/tty", PortRefusal::OWN_TERMINAL}, {ptmx, PortRefusal::PTY_MASTER},  {"/dev/ptmx", PortRefusal::PTY_MASTER},
      {dir.file("plain"), PortRefusal::NONE},
  };
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
    EXPECT_EQ(port_refusal(st, consoles.c_str()), c.refusal) << c.path;
    EXPECT_EQ(is_console_device(c.path, consoles.c_str()), c.refusal == PortRefusal::CONSOLE) << c.path;
  }
  EXPECT_FALSE(anything_opened());
}

// Every way out of the program refuses a console before it opens anything: the port, an output
// file, a printer and the trace. The node here has /dev/null's numbers, listed as a console.
TEST_F(SystemConsole, RefusedAsPortOutputFilePrinterAndTrace) {
  dir.write_file("consoles", "nullcon              -W- (EC p a)    1:3\n");
  set_system_consoles_file(dir.file("consoles"));
  set_output_consoles_file(dir.file("consoles"));
  const std::string nullcon = node("nullcon", 1, 3);
  ASSERT_EQ(symlink(nullcon.c_str(), dir.file("OUT.HEX").c_str()), 0);
  ASSERT_EQ(symlink(nullcon.c_str(), dir.file("LPT2").c_str()), 0);

  std::string reason;
  EXPECT_EQ(PosixSerialOpener({nullcon, ""}).open(1, &reason), nullptr);
  EXPECT_EQ(reason.rfind("COM1 ist die Systemkonsole (", 0), 0u) << reason;
  EXPECT_TRUE(reason.ends_with("/nullcon)")) << reason;

  EXPECT_EQ(file_services().create_output("OUT.HEX"), nullptr);
  EXPECT_EQ(file_services().create_output(nullcon), nullptr);

  PrinterPlaces places = printer_places();
  places.consoles = dir.file("consoles");
  EXPECT_EQ(open_printer_device("LPT2", places), nullptr);

  TraceFile trace(nullcon);
  std::string failure = trace.append("x");
  EXPECT_EQ(failure.rfind("Protokolldatei nicht beschreibbar: ", 0), 0u) << failure;
  EXPECT_TRUE(failure.ends_with("/nullcon (kein Zugriff)")) << failure;

  EXPECT_FALSE(anything_opened());
}

// On the command line the console, the own terminal and /dev/ptmx end the program before the
// screen is touched, with exit code 2. (The program only looks the names up: even a broken check
// would open no port before the remote-control menu.)
TEST(NamedPortDevices, ConsoleOwnTerminalAndPtmxEndTheStartWithExitCode2) {
  const struct {
    const char* device;
    const char* message;
  } cases[] = {
      {"/dev/console", "talveros: /dev/console ist die Systemkonsole und wird nicht benutzt.\n"},
      {"/dev/tty", "talveros: /dev/tty ist das eigene Terminal und wird nicht benutzt.\n"},
      {"/dev/ptmx", "talveros: /dev/ptmx ist keine serielle Schnittstelle.\n"},
  };
  for (const auto& c : cases) {
    for (const char* option : {"--com1", "--com2"}) {
      testing::CapturedRun run = testing::run_captured(TALVEROS_BINARY, {option, c.device});
      EXPECT_EQ(run.exit_code, EXIT_USAGE) << option << " " << c.device;
      EXPECT_EQ(run.err, c.message) << option;
      EXPECT_EQ(run.out, "") << option;
    }
  }
}

}  // namespace
}  // namespace talveros
