/*
 * Feeds argument lists to the parser and compares the value that comes back, without starting the
 * program. A table covers runs without --batch; separate tests take the argv overload, the split
 * between program and batch, and the help text.
 */
#include "frame/command_line.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

// One argument list with its expected result; the ports and the trace are compared only when the
// action is not FAIL.
struct Case {
  std::vector<std::string> args;
  CommandAction action;
  std::string com1, com2, trace;
  std::string error;  // the start of the message when action is FAIL
};

TEST(CommandLine, ParsesOptionsAndRefusesWhatItDoesNotKnow) {
  using A = CommandAction;
  // Pairs of flags pin the precedence: HELP beats VERSION and VERSION beats LIST_PORTS, even when
  // named second. An error beats a flag already seen, as in "--help --bogus".
  const Case cases[] = {
      {{}, A::RUN, "", "", "", ""},
      {{"--com1", "/dev/ttyUSB0"}, A::RUN, "/dev/ttyUSB0", "", "", ""},
      {{"--com2=COM7"}, A::RUN, "", "COM7", "", ""},
      {{"--com2", "/dev/serial/by-id/usb-x", "--com1", "/dev/ttyACM0"}, A::RUN, "/dev/ttyACM0",
       "/dev/serial/by-id/usb-x", "", ""},
      {{"--trace", "line.txt", "--com1=a=b"}, A::RUN, "a=b", "", "line.txt", ""},
      {{"--help"}, A::HELP, "", "", "", ""},
      {{"--version"}, A::VERSION, "", "", "", ""},
      {{"--list-ports"}, A::LIST_PORTS, "", "", "", ""},
      {{"--version", "--help"}, A::HELP, "", "", "", ""},
      {{"--list-ports", "--version"}, A::VERSION, "", "", "", ""},
      {{"--bogus"}, A::FAIL, "", "", "", "Unbekannte Option: --bogus"},
      {{"-h"}, A::FAIL, "", "", "", "Unbekannte Option: -h"},
      {{"--help", "--bogus"}, A::FAIL, "", "", "", "Unbekannte Option: --bogus"},
      {{"COM1"}, A::FAIL, "", "", "", "Unerwartetes Argument: COM1"},
      {{"-"}, A::FAIL, "", "", "", "Unerwartetes Argument: -"},
      {{"--com1"}, A::FAIL, "", "", "", "--com1 braucht einen Wert."},
      {{"--com2="}, A::FAIL, "", "", "", "--com2 braucht einen Wert."},
      {{"--com1", ""}, A::FAIL, "", "", "", "--com1 braucht einen Wert."},
      {{"--com1", "--com2", "/dev/ttyS1"}, A::FAIL, "", "", "", "--com1 braucht einen Wert."},
      {{"--com1", "-"}, A::RUN, "-", "", "", ""},  // a name is taken as it stands
      {{"--trace"}, A::FAIL, "", "", "", "--trace braucht einen Wert."},
      {{"--com1", "a", "--com1=b"}, A::FAIL, "", "", "", "--com1 ist mehrfach angegeben."},
      {{"--help=yes"}, A::FAIL, "", "", "", "--help nimmt keinen Wert."},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make an empty argument visible in a failure report: {"--com1", ""} shows as
    // [--com1][].
    for (auto& a : c.args) shown += "[" + a + "]";
    CommandLine got = parse_command_line(c.args);
    EXPECT_EQ(got.action, c.action) << shown;
    if (c.action == A::FAIL) {
      // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
      // The whole text is longer, since the hint checked next follows it.
      EXPECT_EQ(got.error.rfind(c.error, 0), 0u) << shown << ": " << got.error;
      EXPECT_NE(got.error.find("talveros --help"), std::string::npos) << shown;
      continue;
    }
    EXPECT_EQ(got.ports.com1, c.com1) << shown;
    EXPECT_EQ(got.ports.com2, c.com2) << shown;
    EXPECT_EQ(got.trace_file, c.trace) << shown;
    EXPECT_EQ(got.error, "") << shown;
  }
}

TEST(CommandLine, ArgvSkipsTheProgramName) {
  const char* argv[] = {"talveros", "--com1", "/dev/ttyUSB1", nullptr};
  // The count is 3 although the array has four entries: as in main, the closing null pointer is
  // not counted.
  CommandLine got = parse_command_line(3, argv);
  EXPECT_EQ(got.action, CommandAction::RUN);
  EXPECT_EQ(got.ports.com1, "/dev/ttyUSB1");
  EXPECT_EQ(got.ports.of(1), "/dev/ttyUSB1");
  EXPECT_EQ(got.ports.of(2), "");
}

// With --batch the ports and the trace stay the program's; everything else is the batch's, in
// its order (its own parser judges it).
TEST(CommandLine, BatchHandsTheStepsOnAndKeepsThePorts) {
  // The trace option stands between the steps and must be taken out without disturbing their
  // order. "--help" stays with the steps, so the action is BATCH and not HELP.
  CommandLine got = parse_command_line(
      std::vector<std::string>{"--com1", "/dev/ttyUSB0", "--batch", "--quiet", "load", "a.hex", "--trace=t.txt", "--help", "send"});
  EXPECT_EQ(got.action, CommandAction::BATCH);
  EXPECT_EQ(got.ports.com1, "/dev/ttyUSB0");
  EXPECT_EQ(got.trace_file, "t.txt");
  EXPECT_EQ(got.batch_args, (std::vector<std::string>{"--quiet", "load", "a.hex", "--help", "send"}));
  // The port options are parsed before anything is handed to the batch, so a missing value fails
  // the run here too.
  EXPECT_EQ(parse_command_line(std::vector<std::string>{"--batch", "--com2"}).action, CommandAction::FAIL);
  EXPECT_EQ(parse_command_line(std::vector<std::string>{"--bogus"}).batch_args.size(), 0u);
}

TEST(CommandLine, HelpNamesEveryOptionAndCarriesThePortRules) {
  // A made-up text for the port rules shows that they are passed through and keeps the test
  // independent of the platform.
  std::string help = usage_text("RULES-OF-THIS-SYSTEM\n");
  // The value's placeholder is part of the search where there is one, so the usage must show that
  // the option takes a value.
  for (const char* option : {"--com1 PORT", "--com2 PORT", "--trace DATEI", "--batch", "--list-ports", "--help", "--version", "PARAME.T21"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_NE(help.find("RULES-OF-THIS-SYSTEM"), std::string::npos);
  EXPECT_EQ(version_text().rfind("TALVEROS ", 0), 0u);
}

}  // namespace
}  // namespace talveros
