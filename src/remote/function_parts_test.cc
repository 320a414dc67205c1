// The pure parts of the function menus: the split name table, the address digits, the error
// report and the failure messages of each member, the device parameters' line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/commands.h"
#include "remote/device_params_menu.h"
#include "remote/function_menu.h"
#include "remote/function_run.h"
#include "remote/split_function.h"
#include "screen/menu_ids.h"

namespace talveros {
namespace {

// Names are nine characters wide, and "16B-WISE" is filled with a blank in front. A name that is
// not known gives 0, which is not the digit '0' that BYTE-WISE and 16B-WISE give.
TEST(SplitNames, DefaultDigitOfEveryNameTheFenkUses) {
  const struct {
    const char* name9;
    char digit;
  } cases[] = {{"BYTE-WISE", '0'}, {"16B-BYTE0", '1'}, {"16B-BYTE1", '2'}, {"32B-BYTE0", '3'},
               {"32B-BYTE1", '4'}, {"32B-BYTE2", '5'}, {"32B-BYTE3", '6'}, {" 16B-WISE", '0'},
               {"32B-HALF0", '1'}, {"32B-HALF1", '2'}, {"         ", 0},   {"32B-BYTE9", 0}};
  for (auto& c : cases) EXPECT_EQ(split_digit_of_name(c.name9), c.digit) << c.name9;
}

// The first argument picks the list: true for digits 0 to 6, false for 0 to 2. Anything beyond
// gives a null pointer, which callers have to test before they use the name.
TEST(SplitNames, AllowedDigitsOfBothLists) {
  EXPECT_STREQ(split_name(true, '0'), "BYTE-WISE  ");
  EXPECT_STREQ(split_name(true, '6'), "32B-BYTE3");
  EXPECT_EQ(split_name(true, '7'), nullptr);
  EXPECT_EQ(split_name(true, 'A'), nullptr);
  EXPECT_STREQ(split_name(false, '0'), "16B-WISE ");
  EXPECT_STREQ(split_name(false, '2'), "32B-HALF1");
  EXPECT_EQ(split_name(false, '3'), nullptr);
}

// The field is filled to five digits, so "7FF" turns ABCDE into 007FF, and no typed digits at all
// give 00000 instead of leaving the old value. The last two checks make sure that the neighbouring
// fields and commas are untouched.
TEST(AddressDigits, RightAlignedWithLeadingZeros) {
  const struct {
    const char* typed;
    const char* field;
  } cases[] = {{"7", "00007"}, {"7FF", "007FF"}, {"1FFFF", "1FFFF"}, {"", "00000"}};
  for (auto& c : cases) {
    ParamBlock p{};
    // The line is 21 bytes long with its '\r'; the closing zero of the literal is not copied.
    std::memcpy(p.param_line, "P0,12345,ABCDE,07FFF\r", 21);
    put_address_digits(p, FUNCTION_CHIP_START_AT, c.typed);
    EXPECT_EQ(std::string(p.param_line + FUNCTION_CHIP_START_AT, 5), c.field) << c.typed;
    EXPECT_EQ(std::string(p.param_line, 9), "P0,12345,") << c.typed;
    EXPECT_EQ(std::string(p.param_line + 14, 7), ",07FFF\r") << c.typed;
  }
}

// Builds a blank reply with only the three places that count: the letter at index 2, the kind at
// 14 and the chip failure mark '!' at 20.
std::string report(char at2, char at14 = ' ', char at20 = ' ') {
  std::string r(70, ' ');
  r[2] = at2;
  r[14] = at14;
  r[20] = at20;
  return r;
}

// The order decides when several marks are set: 'W' wins over '!', and '!' wins over the other
// letters, so 'N' with '!' is a chip failure and not a missing chip. Letters count only in upper
// case.
TEST(ErrorReport, TestsRunInTheFenkOrder) {
  const struct {
    std::string reply;
    RunOutcome outcome;
  } cases[] = {{report('W', 'L', '!'), RunOutcome::ADDRESSES_REFUSED},
               {report('N', 'L', '!'), RunOutcome::CHIP_FAILED},
               {report('N'), RunOutcome::NOT_INSERTED},
               {report('D'), RunOutcome::REVERSED},
               {report('S'), RunOutcome::NO_IDENTIFIER},
               {report('A'), RunOutcome::IDENTIFICATION_OFF},
               {report('M'), RunOutcome::NO_ADAPTER},
               {report('d'), RunOutcome::UNKNOWN},
               {report('*'), RunOutcome::UNKNOWN}};
  for (auto& c : cases) EXPECT_EQ(classify_error_report(c.reply.c_str()), c.outcome) << c.reply;
  EXPECT_EQ(run_outcome_message(RunOutcome::NO_ADAPTER), "Kein Schaltkreis (Adapter) im Sockel !");
  EXPECT_EQ(run_outcome_message(RunOutcome::UNKNOWN), "");
}

// Copy, Verify and Program have a general message for kinds without one of their own, such as 'R'
// in Verify. Erase has none, and Fill and the checksums know no kind tried here; a null pointer
// then leaves the wording to the caller.
TEST(ChipFailure, MessagesByMemberAndKind) {
  const struct {
    int id;
    char kind;
    const char* message;  // nullptr: the member shows none
  } cases[] = {
      {MENU_COPY, 'L', "Datenvergleichsfehler !"},
      {MENU_BLANK, 'S', "Schaltkreis nicht geloescht !"},
      {MENU_VERIFY, 'R', "Datenvergleichsfehler !"},
      {MENU_VERIFY, 'L', "Datenvergleichsfehler bei unterem Vcc-Grenzwert !"},
      {MENU_VERIFY, 'H', "Datenvergleichsfehler bei oberem Vcc-Grenzwert !"},
      {MENU_ERASE, 'A', "Schaltkreis nicht loeschbar !"},
      {MENU_ERASE, 'S', "Schaltkreis nicht geloescht !"},
      {MENU_ERASE, 'L', nullptr},
      {MENU_PROGRAM, 'T', "Fehler Illegal-Bit-Test !"},
      {MENU_PROGRAM, 'R', "Datenvergleichsfehler (Lesen nach Programmieren) !"},
      {MENU_PROGRAM, 'H', "Datenvergleichsfehler bei oberem Vcc-Grenzwert !"},
      {MENU_PROGRAM, 'X', "Datenvergleichsfehler !"},
      {MENU_FILL, 'L', nullptr},
      {MENU_ADDSUM, 'S', nullptr},
      {MENU_CRCSUM, 'A', nullptr},
  };
  for (auto& c : cases) {
    const FunctionMember* m = function_member(c.id);
    ASSERT_NE(m, nullptr);
    const char* got = chip_failure_message(*m, c.kind);
    if (c.message)
      EXPECT_STREQ(got, c.message) << c.id << c.kind;
    else
      EXPECT_EQ(got, nullptr) << c.id << c.kind;
  }
  // A menu outside the family has no member, so the pointer must be tested before use, as in the
  // loop above.
  EXPECT_EQ(function_member(MENU_TRANSFER), nullptr);
}

TEST(DeviceParamsLine, FromTheFenkValuesAndTheVccCycle) {
  ParamBlock p{};
  build_device_params_line(p, 0, 1, 2);
  EXPECT_EQ(std::string(p.param_line, 7), "L0,1,2\r");
  EXPECT_EQ(p.param_from, 0);
  // Index of the last byte, the '\r', so the range to send includes both ends.
  EXPECT_EQ(p.param_to, 6);
  // C8h is 200 and becomes 9, while 7 passes unchanged: each value is held to a single digit, so
  // the line keeps its length.
  build_device_params_line(p, 7, 0, 0xC8);  // out of range: still only digits on the line
  EXPECT_EQ(std::string(p.param_line, 7), "L7,0,9\r");
  EXPECT_EQ(next_vcc_digit('0'), '1');
  EXPECT_EQ(next_vcc_digit('2'), '3');
  EXPECT_EQ(next_vcc_digit('3'), '0');
  // Digits above 3 also lead back to 0, so the cycle recovers from a value outside it.
  EXPECT_EQ(next_vcc_digit('4'), '0');
  EXPECT_EQ(next_vcc_digit('9'), '0');
}

}  // namespace
}  // namespace talveros
