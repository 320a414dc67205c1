// Ports named on the command line: looked up, judged, never opened (a pty stands in for the device).
#include "platform/named_port_posix.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "testing/console_list.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

// The slave side of a pty is a character device, so it passes where a serial port would. It is
// judged against an empty console list and again against one that names it, so the list alone
// makes the difference.
TEST(NamedPort, ADeviceIsAcceptedAndEverythingElseGetsItsReason) {
  testing::TempDir dir;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string pty = ttyname(slave);
  // The path had to be taken while the slave was open; the open master keeps it in existence until
  // the end of the test.
  close(slave);
  ASSERT_EQ(symlink(pty.c_str(), dir.file("adapter").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/ttyUSB9", dir.file("dangling").c_str()), 0);
  // Used twice: itself no character device, and as the parent in plain/x, which makes stat fail
  // with ENOTDIR.
  dir.write_file("plain", "x");
  dir.write_file("no-consoles", "");
  dir.write_file("consoles", "ttyS0 -W- (EC p a) 4:64\n" + testing::console_line_for(pty));

  struct Case {
    std::string name;
    // A file name inside dir; the loop turns it into a path.
    const char* consoles;
    std::string problem;
  };
  const Case cases[] = {
      {pty, "no-consoles", ""},
      {dir.file("adapter"), "no-consoles", ""},
      {"/dev/ttyUSB-none-here", "no-consoles", "Die Schnittstelle /dev/ttyUSB-none-here gibt es nicht."},
      {dir.file("dangling"), "no-consoles", "Die Schnittstelle " + dir.file("dangling") + " gibt es nicht."},
      {dir.file("plain/x"), "no-consoles", "Die Schnittstelle " + dir.file("plain/x") + " gibt es nicht."},
      {dir.file("plain"), "no-consoles", dir.file("plain") + " ist keine serielle Schnittstelle."},
      {dir.path(), "no-consoles", dir.path() + " ist keine serielle Schnittstelle."},
      {pty, "consoles", pty + " ist die Systemkonsole und wird nicht benutzt."},
      {dir.file("adapter"), "consoles", dir.file("adapter") + " ist die Systemkonsole und wird nicht benutzt."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(named_port_problem(c.name, dir.file(c.consoles).c_str()), c.problem) << c.name << " " << c.consoles;
  close(master);
}

}  // namespace
}  // namespace talveros
