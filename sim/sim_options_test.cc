/*
 * Drives parse_sim_options with made-up command lines and compares the result and the fields it
 * fills. A helper builds the argv array, so a case lists only the arguments after the program
 * name. Tables cover the list endings and the limits of sizes and rates; the remaining tests cover
 * defaults, repeated options and the need for a link or a server.
 */
#include "sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenk {
namespace {

bool parse(std::vector<std::string> args, SimOptions* options) {
  // Fills argv[0], which the parser skips. It has to go in before the pointers are collected,
  // since an insert moves the strings; args then outlives the call that reads them.
  args.insert(args.begin(), "fenk-sim");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_sim_options(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(SimOptions, EveryOptionLandsInItsField) {
  SimOptions o;
  // The doubled and the trailing comma must give no empty names, and the second --user-list must
  // add to the first.
  ASSERT_TRUE(parse({"--link", "COM2", "--ram", "64K", "--user-list", "AM27C256,,dPD27C256,", "--user-list", "X",
                     "--baud", "19200", "--run-ms", "250", "--control", "ctl", "--log", "fenk.log", "--list-end",
                     "crlf"},
                    &o));
  EXPECT_EQ(o.link, "COM2");
  EXPECT_EQ(o.ram, 64u * 1024);
  EXPECT_EQ(o.user_list, (std::vector<std::string>{"AM27C256", "dPD27C256", "X"}));
  EXPECT_EQ(o.baud, 19200);
  EXPECT_EQ(o.run_ms, 250);
  EXPECT_EQ(o.control, "ctl");
  EXPECT_EQ(o.log, "fenk.log");
  EXPECT_EQ(o.list_end, ListEnd::CRLF);

  SimOptions defaults;
  ASSERT_TRUE(parse({"--link", "COM1"}, &defaults));
  EXPECT_EQ(defaults.ram, 256u * 1024);
  EXPECT_EQ(defaults.baud, 0);  // unpaced
  EXPECT_TRUE(defaults.control.empty());
  EXPECT_EQ(defaults.list_end, ListEnd::LF);  // every list line ends with LF, the last one too
}

TEST(SimOptions, ListEndNamesEachEnding) {
  const struct {
    const char* name;
    bool ok;
    ListEnd end;
  } cases[] = {{"star", true, ListEnd::STAR}, {"lf", true, ListEnd::LF}, {"crlf", true, ListEnd::CRLF},
               {"LF", false, ListEnd::LF},    {"cr", false, ListEnd::LF}, {"", false, ListEnd::LF}};
  for (const auto& c : cases) {
    SimOptions o;
    EXPECT_EQ(parse({"--link", "COM1", "--list-end", c.name}, &o), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(o.list_end, c.end) << c.name;
    }
  }
}

TEST(SimOptions, SizesAndRangesAreChecked) {
  // Each case is put after a valid --link, so a refusal comes from the case itself. An accepted
  // case without --ram expects the default of 256 KiB.
  const struct {
    std::vector<std::string> args;
    bool ok;
    size_t ram;
  } cases[] = {
      {{"--ram", "1m"}, true, 1024 * 1024},
      {{"--ram", "16M"}, true, 16 * 1024 * 1024},
      {{"--ram", "0x100"}, true, 256},
      {{"--ram", "17M"}, false, 0},
      {{"--ram", "0"}, false, 0},
      {{"--ram", "12x"}, false, 0},
      {{"--ram", "K"}, false, 0},
      {{"--baud", "50"}, true, 256 * 1024},
      {{"--baud", "49"}, false, 0},
      {{"--baud", "1000001"}, false, 0},
      {{"--baud", "fast"}, false, 0},
      {{"--run-ms", "-1"}, false, 0},
      {{"--bogus"}, false, 0},
      {{"--log"}, false, 0},  // the value is missing
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--link", "COM1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SimOptions o;
    // A case may have just one argument, so the message looks before it reads the second; the
    // accepted ones all have two.
    EXPECT_EQ(parse(args, &o), c.ok) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    if (c.ok) {
      EXPECT_EQ(o.ram, c.ram) << c.args[1];
    }
  }
  SimOptions o;
  // Every option here is valid by itself; the check after the pass refuses it.
  EXPECT_FALSE(parse({"--ram", "64K"}, &o));  // no --link
  EXPECT_FALSE(parse({"--link"}, &o));
}

TEST(SimOptions, TheRfc2217ServerStandsInForTheLink) {
  SimOptions o;
  ASSERT_TRUE(parse({"--rfc2217", "127.0.0.1:0"}, &o));
  EXPECT_EQ(o.rfc2217, "127.0.0.1:0");
  EXPECT_TRUE(o.link.empty());
  SimOptions both;
  ASSERT_TRUE(parse({"--link", "COM1", "--rfc2217", "4001"}, &both));
  EXPECT_EQ(both.link, "COM1");
  EXPECT_EQ(both.rfc2217, "4001");
  // o still holds the address from the first parse, yet this fails: the missing value returns
  // false before the final check is reached.
  EXPECT_FALSE(parse({"--rfc2217"}, &o));
}

}  // namespace
}  // namespace fenk
