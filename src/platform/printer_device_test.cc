#include "platform/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "testing/console_list.h"
#include "testing/pipe_keys.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

class PrinterDevice : public ::testing::Test {
 protected:
  PrinterDevice() : saved_(printer_places()) {
    // Nothing in these tests may reach a real device or the real print queue.
    PrinterPlaces places;
    places.queue_command = {dir.file("no-queue")};
    places.queue_probe = {};
    places.lpt2 = {dir.file("no-lpt2")};
    places.lpt3 = {dir.file("no-lpt3")};
    places.com1 = {dir.file("no-com1")};
    places.com2 = {dir.file("no-com2")};
    set_printer_places(places);
  }
  ~PrinterDevice() override { set_printer_places(saved_); }

  // Opens the printer, writes text and closes it: 1 without error, 0 after a device error, -1 when
  // it could not be opened.
  int print(const char* name, const std::string& text) {
    auto printer = open_printer(name);
    if (!printer) return -1;
    printer->write(text);
    printer->close();
    return printer->error() ? 0 : 1;
  }

  void script(const std::string& name, const std::string& body) {
    dir.write_file(name, "#!/bin/sh\n" + body + "\n");
    chmod(dir.file(name).c_str(), 0755);
  }

  void use_queue(std::vector<std::string> command) {
    PrinterPlaces places = printer_places();
    places.queue_command = std::move(command);
    set_printer_places(places);
  }

  testing::TempDir dir;
  PrinterPlaces saved_;
};

TEST(PrinterNames, OnlyTheSixDeviceNames) {
  const struct {
    const char* given;
    const char* name;
  } cases[] = {{"PRN", "PRN"},   {"PRN ", "PRN"}, {"LPT1", "LPT1"}, {"LPT2", "LPT2"}, {"LPT3", "LPT3"},
               {"COM1", "COM1"}, {"COM2", "COM2"}, {" PRN", ""},    {"prn", ""},      {"LPT4", ""},
               {"COM3", ""},     {"AUX", ""},      {"", ""},        {"../PRN", ""},   {"/dev/null", ""}};
  for (auto& c : cases) EXPECT_EQ(printer_device_name(c.given), c.name) << c.given;
}

TEST_F(PrinterDevice, RegularFileIsAppendedToAlsoBehindASymlink) {
  dir.write_file("PRN", "one ");
  EXPECT_EQ(print("PRN ", "two"), 1);
  EXPECT_EQ(dir.read_file("PRN"), "one two");

  mkdir("out", 0755);
  dir.write_file("out/paper", "x");
  ASSERT_EQ(symlink("out/paper", "LPT3"), 0);
  EXPECT_EQ(print("LPT3", "\r\n\f"), 1);
  EXPECT_EQ(dir.read_file("out/paper"), "x\r\n\f");
}

// A printer that stops taking data (a FIFO nobody reads, a print queue that reads nothing) holds
// the printout only until ESC: it then ends with a device error, and the queue's job is ended.
TEST_F(PrinterDevice, StalledPrinterIsGivenUpWithEsc) {
  ASSERT_EQ(mkfifo("LPT1", 0644), 0);
  int reader = open("LPT1", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    const char* name;
    const char* printer;
  } cases[] = {{"a FIFO in the working directory", "LPT1"}, {"the print queue", "PRN"}};
  use_queue({"sleep", "30"});
  for (const auto& c : cases) {
    testing::PipeKeys keys;
    keys.type("\x1b");
    auto printing = std::async(std::launch::async, [&] {
      auto printer = open_printer(c.printer, &keys);
      if (!printer) return -1;
      printer->write(std::string(1 << 20, 'p'));  // far more than a pipe holds
      printer->close();
      return printer->error() ? 0 : 1;
    });
    if (printing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      close(reader);  // releases the FIFO's writer; the queue's ends after its 30 s
      printing.wait();
      FAIL() << c.name << ": ESC did not end the wait";
    }
    EXPECT_EQ(printing.get(), 0) << c.name;
    EXPECT_EQ(keys.asked(), 1) << c.name;
  }
  close(reader);
}

// An entry in the working directory is the printer, even when it cannot be opened: then the name
// is not usable, and the system's own device for that name is not tried.
TEST_F(PrinterDevice, EntryInTheWorkingDirectoryThatCannotBeOpened) {
  dir.write_file("no-com1", "");
  ASSERT_EQ(symlink("gone", "COM1"), 0);
  EXPECT_EQ(print("COM1", "A"), -1);
  EXPECT_EQ(dir.read_file("no-com1"), "");

  mkdir("LPT1", 0755);
  EXPECT_EQ(print("LPT1", "A"), -1);

  ASSERT_EQ(mkfifo("COM2", 0644), 0);  // no reader: the program must not wait for one
  EXPECT_EQ(print("COM2", "A"), -1);

  EXPECT_EQ(print("LPT9", "A"), -1);
}

TEST_F(PrinterDevice, FifoWithAReaderGetsTheText) {
  ASSERT_EQ(mkfifo("LPT2", 0644), 0);
  int reader = open("LPT2", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(print("LPT2", "AB\r\n\f"), 1);
  char buf[16];
  ssize_t n = read(reader, buf, sizeof buf);
  close(reader);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "AB\r\n\f");
}

// A serial line as COM1 (a pty here) passes the bytes unchanged, and keeps its own set-up after.
TEST_F(PrinterDevice, SerialLineGetsTheBytesUnchanged) {
  int master, slave;
  char slave_name[128];
  ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
  ASSERT_EQ(symlink(slave_name, "COM1"), 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_oflag & OPOST);

  EXPECT_EQ(print("COM1", "AB\r\nC\n\f"), 1);
  char buf[32];
  ssize_t n = read(master, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "AB\r\nC\n\f");
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(slave);
  close(master);
}

// The system console is never a printer: neither behind an entry of the working directory nor as
// the system place of COM1. A pty stands in for it, named in a consoles list of the temp dir.
TEST_F(PrinterDevice, SystemConsoleIsNeverPrintedTo) {
  int master, slave;
  char slave_name[128];
  ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
  dir.write_file("consoles", testing::console_line_for(slave_name));
  PrinterPlaces places = printer_places();
  places.consoles = dir.file("consoles");
  places.com1 = {slave_name};
  set_printer_places(places);

  EXPECT_EQ(print("COM1", "system place"), -1);
  ASSERT_EQ(symlink(slave_name, "COM2"), 0);
  EXPECT_EQ(print("COM2", "entry"), -1);
  int flags = fcntl(master, F_GETFL);
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  char buf[32];
  EXPECT_LT(read(master, buf, sizeof buf), 1);

  // The same pty, once it is not listed, is a printer like any other line.
  dir.write_file("consoles", "tty0                 -WU (E  p  )    4:1\n");
  EXPECT_EQ(print("COM1", "AB"), 1);
  ssize_t n = read(master, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "AB");
  close(slave);
  close(master);
}

TEST_F(PrinterDevice, WriteErrorOfADevice) {
  ASSERT_EQ(symlink("/dev/full", "PRN"), 0);
  EXPECT_EQ(print("PRN", "AB\r\n"), 0);
}

// Without an entry, each name goes to its system place; the first usable one counts.
TEST_F(PrinterDevice, SystemPlacesWithoutAnEntry) {
  PrinterPlaces places = printer_places();
  places.lpt2 = {dir.file("missing"), dir.file("lp1")};
  places.com2 = {dir.file("serial2")};
  set_printer_places(places);
  dir.write_file("lp1", "");
  dir.write_file("serial2", "");
  EXPECT_EQ(print("LPT2", "two"), 1);
  EXPECT_EQ(print("COM2", "com"), 1);
  EXPECT_EQ(dir.read_file("lp1"), "two");
  EXPECT_EQ(dir.read_file("serial2"), "com");
  EXPECT_EQ(print("LPT3", "x"), -1);  // none of its places exists
  EXPECT_EQ(print("COM1", "x"), -1);
}

// A printer that cannot be opened says why, in the words the message line shows after
// "Ungueltiger Druckername.".
TEST_F(PrinterDevice, ReasonsWhyAPrinterDoesNotOpen) {
  auto why = [](const char* name) {
    std::string reason = "(opened)";
    auto printer = open_printer(name, nullptr, &reason);
    return printer ? std::string("(opened)") : reason;
  };
  EXPECT_EQ(why("PRN"), "kein Druckdienst: no-queue fehlt");
  EXPECT_EQ(why("LPT2"), "Drucker LPT2 nicht eingerichtet");
  EXPECT_EQ(why("LPT9"), "");  // no printer name at all
  ASSERT_EQ(symlink("gone", "COM1"), 0);
  EXPECT_EQ(why("COM1"), "COM1 verweist ins Leere");
  mkdir("LPT1", 0755);
  EXPECT_EQ(why("LPT1"), "LPT1 ist ein Verzeichnis");
  ASSERT_EQ(mkfifo("COM2", 0644), 0);
  EXPECT_EQ(why("COM2"), "COM2: niemand liest");
  PrinterPlaces places = printer_places();
  places.lpt3 = {dir.file("missing"), dir.file("no-access")};
  set_printer_places(places);
  dir.write_file("no-access", "");
  chmod(dir.file("no-access").c_str(), 0);
  if (geteuid() != 0) {  // root opens it all the same
    EXPECT_EQ(why("LPT3"), "kein Zugriff auf " + dir.file("no-access"));
  }
}

// The print service is asked first, by its status program beside lp, whether it can print: only
// a certain no (the scheduler is not running, no default printer) keeps the printout from lp.
TEST_F(PrinterDevice, PrintQueueThatCannotPrintSaysWhy) {
  script("queue", "cat > \"$1\"");
  script("sleeps", "exec sleep 30");
  const struct {
    const char* answer;  // what the status program prints
    const char* reason;  // "": the printout goes to the queue
  } cases[] = {
      {"scheduler is not running", "kein Druckdienst: CUPS laeuft nicht"},
      {"scheduler is running\nno system default destination", "Drucker PRN nicht eingerichtet"},
      {"lpstat: error - LPDEST environment variable names non-existent destination \"x\".",
       "Drucker PRN nicht eingerichtet"},
      {"scheduler is running\nsystem default destination: raw", ""},
      {"lpstat: some answer not known here", ""},
  };
  for (const auto& c : cases) {
    script("status", std::string("echo \"$LC_ALL\" > status-locale; printf '%s\\n' '") + c.answer + "'");
    PrinterPlaces places = printer_places();
    places.queue_command = {dir.file("queue"), dir.file("job")};
    places.queue_probe = {"status", "-r", "-d"};
    set_printer_places(places);
    std::string reason;
    auto printer = open_printer("PRN", nullptr, &reason);
    EXPECT_EQ(reason, c.reason) << c.answer;
    EXPECT_EQ(dir.read_file("status-locale"), "C\n");  // its English answer is read
    if (!*c.reason) {
      ASSERT_TRUE(printer) << c.answer;
      printer->write("AB");
      printer->close();
      EXPECT_FALSE(printer->error());
      EXPECT_EQ(dir.read_file("job"), "AB");
    } else {
      EXPECT_FALSE(printer) << c.answer;
    }
  }
  // A status program that does not answer holds the printout only for its limit, then lp is tried.
  PrinterPlaces places = printer_places();
  places.queue_probe = {"sleeps"};
  places.probe_limit = std::chrono::milliseconds(50);
  set_printer_places(places);
  EXPECT_EQ(print("PRN", "CD"), 1);
  EXPECT_EQ(dir.read_file("job"), "CD");
}

TEST_F(PrinterDevice, PrintQueueGetsTheTextOnStandardInput) {
  script("queue", "echo 'request id is x' ; cat > \"$1\"");
  use_queue({dir.file("queue"), dir.file("job")});
  EXPECT_EQ(print("PRN", "AB\r\n\f"), 1);
  EXPECT_EQ(dir.read_file("job"), "AB\r\n\f");
  EXPECT_EQ(print("LPT1", "CD"), 1);
  EXPECT_EQ(dir.read_file("job"), "CD");
}

TEST_F(PrinterDevice, PrintQueueFailures) {
  script("refuses", "cat > /dev/null; exit 3");
  use_queue({dir.file("refuses")});
  EXPECT_EQ(print("PRN", "AB"), 0);  // a non-zero exit status is a device error

  // A queue that ends without reading: the writes fail, the program goes on.
  script("quits", "exit 0");
  use_queue({dir.file("quits")});
  EXPECT_EQ(print("PRN", std::string(1 << 20, 'x')), 0);

  use_queue({dir.file("not-there")});
  EXPECT_EQ(print("PRN", "AB"), -1);  // a queue that cannot be started opens nothing
}

}  // namespace
}  // namespace talveros
