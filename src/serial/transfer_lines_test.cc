/*
 * Checks the digit conversions at their edges, then builds both command lines in one ParamBlock
 * and compares the bytes, CR included.
 */
#include "serial/transfer_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace talveros {
namespace {

std::string text(const AddressDigits& d) { return std::string(d.data(), d.size()); }

TEST(TransferLines, AddressesAreFiveUpperCaseDigitsOfTheLow20Bits) {
  EXPECT_EQ(text(address_digits(0)), "00000");
  EXPECT_EQ(text(address_digits(0x4FFFF)), "4FFFF");
  EXPECT_EQ(text(address_digits(0xABCDE)), "ABCDE");
  // Six digits: the leading 1 lies above bit 19 and drops out.
  EXPECT_EQ(text(address_digits(0x123456)), "23456");
  EXPECT_EQ(text(typed_digits("1F")), "0001F");
  EXPECT_EQ(text(typed_digits("")), "00000");
  EXPECT_EQ(text(typed_digits("12345")), "12345");
}

TEST(TransferLines, InputAndOutputLinesHoldTheirFieldsAndLeaveTheRestAlone) {
  ParamBlock p{};
  // The filler shows up any byte written past the CR, as no terminator is added.
  std::memset(p.param_line, '#', sizeof p.param_line);
  build_input_line(p, address_digits(0x1A2B3));
  EXPECT_EQ(std::string(p.param_line, 12), "I1,1,1A2B3\r#");

  build_output_line(p, address_digits(0x10), typed_digits("7FF"), address_digits(0x40000));
  EXPECT_EQ(std::string(p.param_line, 24), "O1,00010,007FF,40000\r###");
  // Start and end must survive; only 40000 turns into 00123.
  put_output_buffer_start(p, address_digits(0x123));
  EXPECT_EQ(std::string(p.param_line, 21), "O1,00010,007FF,00123\r");
}

}  // namespace
}  // namespace talveros
