#include "formats/srecord_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "testing/format_test_support.h"

namespace talveros {
namespace {

using Event = SrecordDecoder::Event;

std::string describe(const SrecordDecoder& d, Event e) {
  char field[32];
  switch (e) {
    case Event::NONE: return "";
    case Event::END: std::snprintf(field, sizeof field, "E%d%s ", d.type(), d.at_line_start() ? "^" : ""); break;
    case Event::HEADER:
      std::snprintf(field, sizeof field, "S%d:%d@%X%s ", d.type(), d.count(), d.address(), d.broken() ? "!" : "");
      break;
    case Event::DATA: std::snprintf(field, sizeof field, "D%d=%02X ", d.data_index(), d.value()); break;
    case Event::RECORD_OK: return "OK ";
    case Event::BAD_CHECKSUM: return "SUM ";
    case Event::BAD_DIGIT: return "DIGIT ";
  }
  return field;
}

// The events of feeding text one character at a time, NONE left out.
std::string events(std::string_view text) {
  SrecordDecoder d;
  std::string out;
  for (char c : text) out += describe(d, d.feed(static_cast<uint8_t>(c)));
  return out;
}

TEST(SrecordDecoder, ReportsEachFieldAsItsPairComesIn) {
  const struct {
    std::string_view text;
    std::string_view events;
  } cases[] = {
      {"S1060000010203F3\r\n", "S1:6@0 D0=01 D1=02 D2=03 OK "},
      {"S2050123450091", "S2:5@12345 D0=00 OK "},
      {"S30600000010AAA9", "S3:6@10 D0=AA SUM "},
      {"S5030002FA", "S5:3@2 OK "},
      {"S604000003F8", "S6:4@3 OK "},
      // A count that leaves no data: the pair after the address is the checksum.
      {"S1030000FC", "S1:3@0 OK "},
      // End records: whether their "S" began a line, nothing more decoded.
      {"S9030000FC", "E9^ "},
      {"x S804000000FB\r\nS7", "E8 E7^ "},
      {"S1030000FCS9", "S1:3@0 OK E9 "},
      // Header and reserved records are skipped to the line end, which makes the next "S" a
      // line start.
      {"S0 any text S1 here\nS9", "E9^ "},
      {"S4\rS7", "E7^ "},
      // An "S" before anything but a type is text; it may itself start the record.
      {"SX S9", "E9 "},
      {"SS1030000FC", "S1:3@0 OK "},
      {"s1030000FC", ""},
      // A broken pair of the head is reported after the whole head (as FF); no data is read and
      // the next pair ends the record.
      {"S1G600000102", "S1:255@0! DIGIT "},
      {"S10600x00102", "S1:6@FF! DIGIT "},
      {"S5030x02FA", "S5:3@FF02! DIGIT "},
      // In the data and the checksum a broken pair counts at once; lower case is no digit.
      {"S106000001aa03F3", "S1:6@0 D0=01 DIGIT "},
      {"S1060000010203f3", "S1:6@0 D0=01 D1=02 D2=03 DIGIT "},
  };
  for (const auto& c : cases) EXPECT_EQ(events(c.text), c.events) << c.text;
}

TEST(SrecordDecoder, SaysWhereTheInputStopped) {
  SrecordDecoder d;
  EXPECT_FALSE(d.in_record());
  for (char c : std::string_view("S2050123")) d.feed(static_cast<uint8_t>(c));
  // The address pairs not read yet count as 00.
  EXPECT_TRUE(d.in_head());
  EXPECT_TRUE(d.is_data());
  EXPECT_EQ(d.address(), 0x012300u);
  for (char c : std::string_view("4501")) d.feed(static_cast<uint8_t>(c));
  EXPECT_FALSE(d.in_head());
  EXPECT_TRUE(d.in_record());
  EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + d.data_index() + 1), std::vector<uint8_t>{1});
  d.reset();
  EXPECT_FALSE(d.in_record());
  for (char c : std::string_view("S0 header")) d.feed(static_cast<uint8_t>(c));
  EXPECT_FALSE(d.in_record());  // a header line is no record of the buffer's
}

// Fed in runs cut at every place, the decoder gives the same events (DATA apart, which runs
// leave out) and the same data as fed one character at a time.
TEST(SrecordDecoder, RunsGiveTheEventsOfSingleCharacters) {
  const std::string text =
      "S00600004844521B\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\n"
      "S2080100001020304056\nS3070000001055AA3C\r\nS106000001G203F3\r\nS9030000FC\r\n";
  auto describe_with_data = [](const SrecordDecoder& d, Event e) {
    std::string out = describe(d, e);
    if (e == Event::RECORD_OK || e == Event::BAD_CHECKSUM || e == Event::BAD_DIGIT)
      for (int i = 0; i <= d.data_index(); ++i) out += std::to_string(d.data()[i]) + ",";
    return out;
  };
  const std::string expected = testing::fed_by_characters<SrecordDecoder>(text, describe_with_data);
  for (size_t run = 1; run <= 9; ++run)
    EXPECT_EQ(testing::fed_in_runs<SrecordDecoder>(text, run, describe_with_data), expected) << "runs of " << run;
}

}  // namespace
}  // namespace talveros
