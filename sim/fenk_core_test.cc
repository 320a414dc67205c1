// The simulated FENK through the PC's own command exchange on the in-memory line: the answers the
// remote-control menus rely on (reply lengths, positions, marks) and the simulated situations.
#include "fenk_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "control.h"
#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"
#include "testing/fenk_link.h"
#include "testing/screen_fixture.h"

namespace fenk {
namespace {

using namespace talveros;

// A screen is there because a rejected line shows its message.
class Fenk : public talveros::testing::ScreenTest {
 protected:
  Fenk() { start(); }
  void short_command(const char* text) {
    set_field_text(p.command_line, text);
    exchange_short(p);
  }
  void memory_read(const char* text, int window_end) {
    set_field_text(p.command_line, text);
    p.response_from = 0;
    p.response_to = static_cast<int16_t>(window_end);
    p.response[window_end] = 0;
    exchange_command(p);
  }
  void param_line(const std::string& text, int from) {
    std::memset(p.param_line, 0, sizeof p.param_line);
    std::memcpy(p.param_line, text.data(), text.size());
    p.param_from = static_cast<int16_t>(from);
    p.param_to = static_cast<int16_t>(text.size() - 1);
    send_command_free_param();
  }
  void send_command_free_param() {
    line_state = LINE_OK;
    uart_select_port(p);
    talveros::send_param_line(p);
  }
  std::string response(int from, int len) { return std::string(p.response + from, static_cast<size_t>(len)); }
  // "N", "N", "X" as the function run sends them; returns the status character of "X".
  char run() {
    for (int i = 0; i < 2; ++i) {
      set_field_text(p.command_line, CMD_NEXT);
      send_command(p);
      receive_until_mark(p);
    }
    set_field_text(p.command_line, CMD_EXECUTE);
    exchange_short_wait(p);
    return p.response[2];
  }
  void error_report() {
    set_field_text(p.command_line, CMD_NEXT);
    send_command(p);
    receive_until_mark(p);
  }

  FenkLink fenk;
};

TEST_F(Fenk, StatusQueryShowsTheSelectedTypeRangeAndSplit) {
  short_command("C");
  memory_read(CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END);
  ASSERT_EQ(line_state, LINE_OK);
  talveros::StatusBlockReply status(p);
  EXPECT_EQ(status.chip_name(), "AM27C256   ");
  EXPECT_EQ(status.chip_start(), "00000");
  EXPECT_EQ(status.chip_end(), "07FFF");
  EXPECT_EQ(status.ram_start(), "00000");
  EXPECT_EQ(status.split_name(), "BYTE-WISE");
  EXPECT_EQ(p.response[18], 'N');  // no user list yet
  memory_read(CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END);
  EXPECT_EQ(p.response[2], 0);

  // A 16-bit NEC type: the name's 'd' arrives as the micro sign, the split list is the 16-bit one.
  ChipRef ref;
  ASSERT_TRUE(find_type_by_name(fenk.core().catalog(), "dPD27C1024", &ref));
  char line[16];
  std::snprintf(line, sizeof line, "S%d,%02X,%02X\r", ref.group, ref.manufacturer, ref.type);
  param_line(line, 0);
  EXPECT_EQ(line_state, LINE_OK);
  short_command("C");
  memory_read(CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END);
  EXPECT_EQ(status.chip_name(), "\xE6PD27C1024 ");
  EXPECT_EQ(status.chip_end(), "1FFFF");
  EXPECT_EQ(status.split_name(), " 16B-WISE");
  memory_read(CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END);
  EXPECT_EQ(p.response[2], 1);
}

TEST_F(Fenk, TheChipListHasThreeGroupsAndAFewHundredTypesInTheListLayout) {
  std::string text = fenk.core().chip_list_text(false);
  std::istringstream in(text);
  std::string line;
  int groups = 0, types = 0, mark = 0;
  bool micro = false;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '*') ++mark;
    if (line[0] == 'C') ++groups;
    if (line[0] == 'S' && line[1] != 'E') {
      ++types;
      ASSERT_GE(line.size(), 28u) << line;
      micro |= line.substr(12, 16).find('d') != std::string::npos;
    }
  }
  EXPECT_EQ(groups, 3);
  EXPECT_EQ(mark, 1);
  size_t catalogued = 0;
  for (const auto& g : fenk.core().catalog())
    for (const auto& m : g.manufacturers) catalogued += m.types.size();
  EXPECT_EQ(static_cast<size_t>(types), catalogued);
  EXPECT_GE(types, 250);
  EXPECT_TRUE(micro);
  // Every line ends with LF, the end mark's too.
  EXPECT_EQ(text.substr(text.size() - 3), "\n*\n");
  std::string users = fenk.core().user_list_text(false);
  EXPECT_EQ(users.substr(users.size() - 3), "\n*\n");
}

TEST(FenkListEnd, TheEndMarksLineEndsAsTheFenkIsSetUp) {
  const struct {
    const char* name;
    ListEnd end;
    const char* last_line;
  } cases[] = {{"star", ListEnd::STAR, "*"}, {"lf", ListEnd::LF, "*\n"}, {"crlf", ListEnd::CRLF, "*\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FenkOptions options;
    options.list_end = c.end;
    FenkCore from_options(options);
    FenkCore from_control;
    EXPECT_EQ(apply_control(from_control, std::string("list-end ") + c.name), ControlResult::DONE);
    for (FenkCore* core : {&from_options, &from_control}) {
      for (const std::string& text : {core->chip_list_text(false), core->user_list_text(true)}) {
        std::string tail = text.substr(text.rfind('*'));
        EXPECT_EQ(tail, c.last_line);
      }
    }
  }
  FenkCore core;
  EXPECT_EQ(apply_control(core, "list-end cr"), ControlResult::UNKNOWN);
}

// "late" holds the answer to the next command back: the PC gives up after its limit, and the
// answer comes after that, where the next exchange must throw it away and read its own reply.
TEST_F(Fenk, ALateAnswerComesAfterThePcGaveUpAndTheNextExchangeReadsItsOwn) {
  fenk.line().behave_as_pty(4096);  // no DTR/RTS: the late answer reaches the port on its own
  p.baud_rate = 19200;
  EXPECT_EQ(apply_control(fenk.core(), "late 2500"), ControlResult::DONE);
  auto t0 = fenk.line().now();
  short_command("S");
  EXPECT_EQ(line_state, LINE_BREAK);
  fenk.line().advance(std::chrono::milliseconds(1000));  // the FENK sends its late "S0*"
  EXPECT_EQ(fenk.line().queued_for_pc(), 3u);
  fenk.line().advance(std::chrono::milliseconds(10));  // ... and it has arrived
  EXPECT_GE(fenk.line().now() - t0, std::chrono::milliseconds(2500));
  memory_read(CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(talveros::StatusBlockReply(p).chip_name(), "AM27C256   ");
  EXPECT_EQ(fenk.core().commands(), (std::vector<std::string>{"S", CMD_READ_STATUS_BLOCK}));
  EXPECT_EQ(apply_control(fenk.core(), "late soon"), ControlResult::UNKNOWN);
}

TEST_F(Fenk, ListOutputFollowsOAndXAndTheUserListFlagFollowsDefinitions) {
  short_command(CMD_USER_LIST);
  EXPECT_EQ(p.response[2], '!');  // empty at start
  short_command(CMD_ROUTE_LIST_TO_PC);
  short_command(CMD_OUTPUT);
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
  EXPECT_EQ(fenk.line().queued_for_pc(), fenk.core().user_list_text(false).size());

  short_command(CMD_USER_LIST_DEFINE);
  param_line("D0,0,00,02\r", 0);
  EXPECT_EQ(line_state, LINE_OK);
  short_command(CMD_EXECUTE);
  param_line("D1,1,01,00\r", 0);
  short_command(CMD_EXECUTE);
  ASSERT_EQ(fenk.core().user_list().size(), 2u);
  EXPECT_EQ(fenk.core().user_list()[1], (ChipRef{1, 1, 0}));
  short_command(CMD_USER_LIST);
  EXPECT_EQ(p.response[2], '*');
  memory_read(CMD_READ_USER_LIST_FLAG, USER_LIST_FLAG_WINDOW_END);
  EXPECT_EQ(p.response[2], 'J');
}

TEST_F(Fenk, RejectedLinesAnswerWithTheExclamationMark) {
  short_command("P");
  const struct {
    const char* line;
    int from;
    int16_t state;
  } cases[] = {
      {"P0,00000,00000,07FFF\r", 0, LINE_OK},
      {"P0,00000,00000,08000\r", 0, LINE_FAULT},  // past the chip's end
      {"P0,00000,00100,000FF\r", 0, LINE_FAULT},  // start above end
      {"P7,00000,00000,07FFF\r", 0, LINE_FAULT},  // no such split digit
      {"P3,3FFFF,00000,07FFF\r", 0, LINE_FAULT},  // RAM overflow
      {"XXXXXXXXB00000,07FFF\r", 8, LINE_OK},
      {"S9,00,00\r", 0, LINE_FAULT},
      {"L0,1,3\r", 0, LINE_OK},
      {"L2,0,0\r", 0, LINE_FAULT},
  };
  for (const auto& c : cases) {
    param_line(c.line, c.from);
    EXPECT_EQ(line_state, c.state) << c.line;
  }
  memory_read(CMD_READ_DEVICE_PARAMS, DEVICE_PARAMS_WINDOW_END);
  EXPECT_EQ(response(2, 3), std::string("\0\1\3", 3));
}

TEST_F(Fenk, FunctionRunsSucceedOrReportWhatFailed) {
  // Blank check of a blank chip, then of a programmed one.
  short_command("B");
  EXPECT_EQ(run(), '*');
  fenk.core().set_chip_blank(false);
  short_command("B");
  EXPECT_NE(run(), '*');
  error_report();
  EXPECT_EQ(p.response[REPORT_CHIP_FAILED], '!');
  memory_read(CMD_READ_ERROR_DETAILS, ERROR_DETAILS_WINDOW_END);
  EXPECT_EQ(p.response[2], ':');  // one line: chip data and address
  EXPECT_EQ(talveros::ErrorDetailsReply(p).first_address(), "00000");
  short_command(CMD_NEXT);

  // Report kinds that come from the situation or are injected.
  fenk.core().set_chip_inserted(false);
  short_command("E");
  EXPECT_NE(run(), '*');
  error_report();
  EXPECT_EQ(p.response[REPORT_KIND], 'N');
  EXPECT_NE(p.response[REPORT_CHIP_FAILED], '!');
  fenk.core().set_chip_inserted(true);
  fenk.core().fail_next_run({'W', 0});
  short_command("V");
  EXPECT_NE(run(), '*');
  error_report();
  EXPECT_EQ(p.response[REPORT_KIND], 'W');

  // Checksums land where the checksum read looks.
  fenk.core().set_chip_blank(true);
  short_command("A");
  param_line("XXXXXXXXA00000,000FF\r", 8);
  EXPECT_EQ(run(), '*');
  memory_read(CMD_READ_CHECKSUM, CHECKSUM_WINDOW_END);
  EXPECT_EQ(response(2, 4), "FF00");  // 256 x FFh
}

TEST_F(Fenk, ALongRunIsAwaitedButAFenkThatNeverFinishesIsGivenUp) {
  using std::chrono::minutes;
  fenk.core().set_run_time(minutes(5));
  fenk.core().set_chip_blank(true);
  short_command("B");
  auto t0 = fenk.line().now();
  EXPECT_EQ(run(), '*');
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_GE(fenk.line().now() - t0, minutes(5));

  fenk.core().set_run_time(minutes(40));
  short_command("B");
  run();
  EXPECT_EQ(line_state, LINE_BREAK);
}

TEST_F(Fenk, ASilentFenkIsATimeOut) {
  fenk.core().set_silent(true);
  short_command("S");
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(fenk.core().commands(), std::vector<std::string>{"S"});
}

}  // namespace
}  // namespace fenk

namespace fenk {
namespace {

// The core alone: bytes in, bytes out.
std::string feed(FenkCore& core, const std::string& bytes) {
  for (char c : bytes) core.receive(static_cast<uint8_t>(c));
  return core.take_output();
}

bool record_sums_to_zero(const std::string& record) {
  unsigned sum = 0;
  for (size_t i = 1; i + 1 < record.size(); i += 2) sum += static_cast<unsigned>(std::stoul(record.substr(i, 2), nullptr, 16));
  return (sum & 0xFF) == 0;
}

TEST(FenkTransfer, RecordsFromThePcLandInTheRamAtTheirAddresses) {
  FenkCore core;
  EXPECT_EQ(feed(core, "I1,1,10000\r"), "I0*");
  EXPECT_EQ(feed(core, "X\r"), "");
  // Segment 1000h (the RAM from 10000h on), then two bytes at 0010h, then the end record.
  EXPECT_EQ(feed(core, ":020000021000EC:02001000AABB89\r\n:00000001FF"), "");
  EXPECT_EQ(core.ram()[0x10010], 0xAA);
  EXPECT_EQ(core.ram()[0x10011], 0xBB);
  EXPECT_EQ(core.ram()[0x00010], 0xFF);
  EXPECT_EQ(feed(core, "S\r"), "S0*");  // back to commands after the end record
  EXPECT_EQ(feed(core, "I1,1,40000\r"), "I0!");  // past the 256 KiB RAM
}

TEST(FenkTransfer, RamGoesToThePcAsRecordsAtThePcAddressesThenTheEndMark) {
  FenkCore core;
  for (int i = 0; i < 0x20; ++i) core.ram()[0x100 + i] = static_cast<uint8_t>(i);
  EXPECT_EQ(feed(core, "O1,00100,0011F,0FFF8\r"), "O0*");
  std::string out = feed(core, "X\r");
  std::vector<std::string> records;
  for (size_t pos = 0; (pos = out.find(':', pos)) != std::string::npos; ++pos)
    records.push_back(out.substr(pos, out.find('\r', pos) - pos));
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0], ":020000020000FC");
  EXPECT_EQ(records[1], ":08FFF8000001020304050607E5");  // up to the 64 KiB boundary
  EXPECT_EQ(records[2], ":020000021000EC");
  EXPECT_EQ(records[3].substr(0, 9), ":10000000");
  EXPECT_EQ(records[4].substr(0, 9), ":08001000");
  EXPECT_EQ(records[5], ":00000001FF");
  for (const auto& r : records) EXPECT_TRUE(record_sums_to_zero(r)) << r;
  EXPECT_EQ(out.back(), '*');

  core.press_start_stop();
  feed(core, "O1,00000,000FF,00000\r");
  out = feed(core, "X\r");
  EXPECT_EQ(out.back(), '!');
  EXPECT_EQ(out.find(":00000001FF"), std::string::npos);
}

TEST(FenkIdentification, TheSocketsChipIsSelectedUnlessIdentificationIsOff) {
  FenkCore core;
  ChipRef ref;
  ASSERT_TRUE(find_type_by_name(core.catalog(), "AT28C64", &ref));
  core.set_socket_type(ref);
  const struct {
    const char* params;
    bool inserted;
    std::string x_reply;
    char report;
  } cases[] = {
      {"L0,0,0\r", true, "X0*", 0},
      {"L0,1,0\r", true, "X0F", 'A'},
      {"L0,0,0\r", false, "X0F", 'M'},
  };
  for (const auto& c : cases) {
    feed(core, c.params);
    core.set_chip_inserted(c.inserted);
    feed(core, "S\rN\rN\r");
    EXPECT_EQ(feed(core, "X\r"), c.x_reply) << c.params;
    if (c.report) {
      EXPECT_EQ(feed(core, "N\r")[2], c.report);
    }
  }
  EXPECT_EQ(core.selected(), ref);
}

}  // namespace
}  // namespace fenk

namespace fenk {
namespace {

// Which command a line is, line by line as the FENK parses it: the answer shows the command
// recognised (its letter) or the line refused as no command at all ("?0!").
TEST(FenkCommandLines, EachLineIsAnsweredByTheCommandItsShapeNames) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"\r", " 0*"},
      {"Q\r", "?0!"},
      {"S\r", "S0*"},
      {"U00\r", "U0!"},  // the user-list mode, with no user list
      {"O\r", "O0*"},
      {"R1,A,1,0\r", "R0*"},
      {"R1,A,2,0\r", "?0!"},
      {"K\r", "K0*"},
      {"G\r", "?0!"},
      {"Y1,07248,0724B\r", "Y:FKT \r\n>"},
      {"Y1,0724B,07248\r", "Y0!"},  // last before first
      {"Y1,00000,00100\r", "Y0!"},  // more than 256 bytes
      {"Y1,0000G,00001\r", "Y0!"},
      {"Y1,00000\r", "?0!"},
      {"S1,01,00\r", "S0*"},
      {"S9,00,00\r", "S0!"},
      {"S0,0G,00\r", "?0!"},
      {"U01\r", "U0!"},
      {"U0G\r", "?0!"},
      {"D0,0,00,02\r", "D0*"},
      {"D2,0,00,02\r", "D0!"},
      {"D0,9,00,02\r", "D0!"},  // no such type
      {"L1,0,2\r", "L0*"},
      {"L0,1,4\r", "L0!"},
      {"I1,1,00000\r", "I0*"},
      {"I1,1,0000G\r", "?0!"},
      {"I1,2,00000\r", "?0!"},
      {"O1,00000,000FF,00000\r", "O0*"},
      {"O1,00000,40000,00000\r", "O0!"},
      {"O1,00000,000FF,0000G\r", "?0!"},
      {"B00000,07FFF\r", "B0*"},
      {"C00000,07FFF\r", "C0!"},           // a RAM function needs the RAM start
      {"B0,00000,00000,07FFF\r", "B0!"},  // a chip-only function takes none
      {"C0,00000,00000,07FFF\r", "C0*"},
      {"Z00000,07FFF\r", "?0!"},
      // Up to three stray bytes in front of a command are passed over, a fourth is not.
      {"abcS\r", "S0*"},
      {"abcdS\r", "?0!"},
      {"\n\0S\r"s, "S0*"},  // line feeds and NULs are no part of a line
      // Two lines at once are answered one after the other.
      {"S\rO\r", "S0*O0*"},
  };
  for (const auto& c : cases) {
    FenkCore core;
    EXPECT_EQ(feed(core, c.bytes), c.answer) << c.bytes;
  }
}

// "U00" is both the user-list mode and the choice of its first entry: the second in a row chooses.
TEST(FenkCommandLines, U00RightAfterU00ChoosesTheFirstUserEntry) {
  FenkOptions options;
  options.user_list = {"dPD27C1024"};
  FenkCore core(options);
  ChipRef first = core.user_list().at(0);
  EXPECT_EQ(feed(core, "U00\r"), "U0*");
  EXPECT_NE(core.selected(), first);
  EXPECT_EQ(feed(core, "U00\r"), "U0*");
  EXPECT_EQ(core.selected(), first);
}

// "N" after a failed run fetches the error report, the next "N" its short close; a line that
// is not "N" or "X" ends the report, so the following "N" is an ordinary one again.
TEST(FenkCommandLines, TheErrorReportFollowsTheFailedRunUntilAnotherCommand) {
  FenkCore core;
  core.set_chip_blank(false);
  feed(core, "B\rN\rN\r");
  EXPECT_EQ(feed(core, "X\r"), "X0F");
  std::string report = feed(core, "N\r");
  ASSERT_EQ(report.size(), 21u);
  EXPECT_EQ(report.substr(0, 3), "N F");
  EXPECT_EQ(feed(core, "N\r"), "N0*");
  feed(core, "B\rN\rN\r");
  EXPECT_EQ(feed(core, "X\r"), "X0F");
  EXPECT_EQ(feed(core, "S\r"), "S0*");
  EXPECT_EQ(feed(core, "N\r"), "N0*");
}

}  // namespace
}  // namespace fenk
