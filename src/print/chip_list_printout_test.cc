#include "print/chip_list_printout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "serial/uart.h"
#include "testing/fenk_link.h"
#include "testing/in_memory_serial.h"
#include "testing/screen_fixture.h"
#include "testing/test_printer.h"

namespace talveros {
namespace {

// A FENK that answers every command with three characters and "X" with the list text given.
class ListFenk : public SerialPeer {
 public:
  explicit ListFenk(InMemorySerialDevice& line) : line_(line) { line_.attach(this); }
  ~ListFenk() override { line_.attach(nullptr); }
  void on_byte(uint8_t byte) override {
    if (byte != '\r') {
      command_ += static_cast<char>(byte);
      return;
    }
    commands.push_back(command_);
    if (!silent) line_.send_to_pc(command_ == "X" ? list : command_.substr(0, 1) + "0*");
    command_.clear();
  }
  std::string list;
  std::vector<std::string> commands;
  bool silent = false;

 private:
  InMemorySerialDevice& line_;
  std::string command_;
};

class ChipListPrint : public testing::ScreenTest {
 protected:
  ChipListPrint() : use(line), fenk(line) {
    start();
    dir.write_file("PRN", "");
  }
  ~ChipListPrint() override { serial_link().close(); }

  InMemorySerialDevice line;
  InstalledSerialOpener use;
  ListFenk fenk;
};

TEST_F(ChipListPrint, KeysSendTheirCommandsAndPrintTheList) {
  const struct {
    const char* key;
    std::vector<std::string> commands;
  } cases[] = {
      {"2", {"S", "R1,A,1,0", "O", "X"}},
      {"3", {"U00", "R1,A,1,0", "O", "X", "S"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    dir.write_file("PRN", "");
    fenk.commands.clear();
    fenk.list = "AB\n*\n";
    term().type(c.key);
    enter_menu(MENU_PRINT);
    EXPECT_EQ(fenk.commands, c.commands);
    EXPECT_EQ(dir.read_file("PRN"), "AB\r\n\f");
    EXPECT_EQ(message(), "Drucken beendet!");
    EXPECT_EQ(current_menu, MENU_PRINT);
    EXPECT_EQ(line.queued_for_pc(), 0u);  // nothing of the list is left for the next reply
  }
}

// The end line is read to its line feed, even when it is longer than the receive ring: what the
// FENK still holds of it would otherwise come before the answer to the next command.
TEST_F(ChipListPrint, EndLineIsReadToItsEnd) {
  fenk.list = "AB\n* " + std::string(3000, 'e') + "\n";
  term().type("3");
  enter_menu(MENU_PRINT);
  EXPECT_EQ(dir.read_file("PRN"), "AB\r\n\f");
  EXPECT_EQ(fenk.commands.back(), "S");
  EXPECT_EQ(std::string(p.response, 3), "S0*");
  EXPECT_EQ(line.queued_for_pc(), 0u);
}

// The bytes that reach the printer, through the serial line and the printer file.
TEST_F(ChipListPrint, PrintedBytes) {
  const struct {
    std::string list;
    int16_t lines_per_page;
    std::string printed;
  } cases[] = {
      {"AB\n*\n", 68, "AB\r\n\f"},
      {"AB\n*\n", 0, "AB\r\n"},
      {"A\nB\nC\nD\n*\n", 2, "A\r\nB\f\r\nC\r\nD\f\r\n"},
      {"dD \xE4\n* Ende\n", 68, "\xE6" "D \xE6\r\n\f"},  // 7 bits from the line: E4h arrives as 'd'
      {"x*y\n*\n", 0, "x*y\r\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.list);
    dir.write_file("PRN", "");
    fenk.list = c.list;
    p.lines_per_page = c.lines_per_page;
    term().type("2");
    enter_menu(MENU_PRINT);
    EXPECT_EQ(dir.read_file("PRN"), c.printed);
    EXPECT_EQ(message(), "Drucken beendet!");
  }
}

// The simulated FENK's own lists, one after the other: each printout is the list up to its end
// line, so the end line's rest did not spill into the exchanges after it.
TEST_F(ChipListPrint, ListsOfTheSimulatedFenk) {
  fenk::FenkLink sim(fenk::FenkOptions{256 * 1024, {"27C256", "27C512"}});
  InstalledSerialOpener use_sim(sim.line());
  p.lines_per_page = 0;
  auto printed = [](const std::string& text) {
    std::string out;
    for (char c : text.substr(0, text.find("\n*") + 1)) out += c == 'd' ? std::string("\xE6") : c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  std::string full = printed(sim.core().chip_list_text(true));
  std::string user = printed(sim.core().user_list_text(true));
  ASSERT_NE(user.find("27C512"), std::string::npos);
  term().type("3");
  term().check([&] {
    EXPECT_EQ(dir.read_file("PRN"), user);
    dir.write_file("PRN", "");
  });
  term().type("2");
  term().check([&] {
    EXPECT_EQ(dir.read_file("PRN"), full);
    dir.write_file("PRN", "");
  });
  term().type("3");
  enter_menu(MENU_PRINT);
  EXPECT_EQ(dir.read_file("PRN"), user);
  EXPECT_EQ(message(), "Drucken beendet!");
  const std::vector<std::string>& log = sim.core().commands();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
            (std::vector<std::string>{"U00", "R1,A,1,0", "O", "X", "S"}));
}

// A FENK that stops answering, before the list or within it: back to the main menu, which
// reports the interruption; what was printed is closed with its form feed.
TEST_F(ChipListPrint, InterruptedConnectionLeadsToTheMainMenu) {
  const struct {
    bool silent;
    std::string list;
    std::string printed;
  } cases[] = {{true, "", ""}, {false, "AB\nC", "AB\r\nC\f"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.list);
    dir.write_file("PRN", "");
    fenk.silent = c.silent;
    fenk.list = c.list;
    term().type("3");
    term().check([&] {
      EXPECT_EQ(current_menu, MENU_MAIN);
      EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
      EXPECT_EQ(dir.read_file("PRN"), c.printed);
    });
    enter_menu(MENU_PRINT);
  }
}

// Without a usable printer nothing is sent, so the FENK does not start a list nobody reads.
TEST_F(ChipListPrint, NoPrinterSendsNothing) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {{"", "Kein Druckername angegeben."}, {"COM2", "Ungueltiger Druckername. (COM2 verweist ins Leere)"}};
  ASSERT_EQ(symlink("missing", "COM2"), 0);
  for (auto& c : cases) {
    set_field_text(p.printer_name, c.name);
    term().type("2");
    enter_menu(MENU_PRINT);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(line.sent_by_pc(), "");
    EXPECT_EQ(current_menu, MENU_PRINT);
  }
}

// A key or a printer error stops the printing; the list is still read to its end, so the user
// list's closing "S" gets its own answer.
TEST_F(ChipListPrint, StoppedPrintingReadsTheListToItsEnd) {
  {
    bool pressed = false;
    testing::TestPrinterScope printer(SIZE_MAX, [&](const std::string& bytes) {
      if (!pressed && bytes.find('\n') != std::string::npos) {
        pressed = true;
        term().type_ahead("x");
      }
    });
    fenk.list = "A\nB\nC\n*\n";
    term().type("3");
    term().check([&] {
      EXPECT_EQ(printer.log().bytes, "A\r\n\f");
      EXPECT_EQ(message(), "Drucken beendet!");
      EXPECT_EQ(screen().bells(), 0);  // the key was thrown away
    });
    enter_menu(MENU_PRINT);
    EXPECT_EQ(fenk.commands.back(), "S");
    EXPECT_EQ(line.queued_for_pc(), 0u);
  }
  ASSERT_EQ(unlink("PRN"), 0);
  ASSERT_EQ(symlink("/dev/full", "PRN"), 0);
  fenk.commands.clear();
  term().type("3");
  enter_menu(MENU_PRINT);
  EXPECT_EQ(message(), "Geraetefehler beim Drucken.");
  EXPECT_EQ(fenk.commands, (std::vector<std::string>{"U00", "R1,A,1,0", "O", "X", "S"}));
  EXPECT_EQ(line.queued_for_pc(), 0u);
}

}  // namespace
}  // namespace talveros
