#include "formats/intel_hex_records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/format_test_support.h"

namespace talveros {
namespace {

struct Cut {
  int64_t offset;
  uint32_t address;
  int count;
  bool new_segment;
  uint16_t segment;
  bool operator==(const Cut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cut& c) {
  return os << "{" << std::hex << c.offset << ", " << c.address << ", " << std::dec << c.count << ", "
            << c.new_segment << ", " << std::hex << c.segment << "}";
}

std::vector<Cut> cuts(uint32_t first_address, int64_t bytes, bool announce_first = false) {
  std::vector<Cut> out;
  IntelHexPlan plan(first_address, bytes, announce_first);
  IntelHexPiece r;
  while (plan.next(r)) out.push_back({r.offset, r.address, r.count, r.new_segment, r.segment});
  return out;
}

TEST(IntelHexPlan, CutsTheRangeAtAddressesThatAreMultiplesOf16) {
  EXPECT_EQ(cuts(0, 1), (std::vector<Cut>{{0, 0, 1, false, 0}}));
  EXPECT_EQ(cuts(5, 0x20),
            (std::vector<Cut>{{0, 5, 11, false, 0}, {11, 0x10, 16, false, 0}, {27, 0x20, 5, false, 0}}));
  EXPECT_EQ(cuts(0x20, 0x20), (std::vector<Cut>{{0, 0x20, 16, false, 0}, {0x10, 0x30, 16, false, 0}}));
  // A short first record that is also the last.
  EXPECT_EQ(cuts(0x7, 3), (std::vector<Cut>{{0, 7, 3, false, 0}}));
  // Nothing to cut: no record at all.
  EXPECT_TRUE(cuts(0, 0).empty());
  EXPECT_TRUE(cuts(0, -1).empty());
}

TEST(IntelHexPlan, AnnouncesEverySegmentChangeAndWrapsAt20Bits) {
  EXPECT_EQ(cuts(0x10000, 0x11), (std::vector<Cut>{{0, 0x10000, 16, true, 0x1000}, {0x10, 0x10010, 1, false, 0x1000}}));
  EXPECT_EQ(cuts(0xFFF8, 0x10), (std::vector<Cut>{{0, 0xFFF8, 8, false, 0}, {8, 0x10000, 8, true, 0x1000}}));
  EXPECT_EQ(cuts(0xFFFF8, 0x10), (std::vector<Cut>{{0, 0xFFFF8, 8, true, 0xF000}, {8, 0, 8, true, 0}}));
  // Bits above the 20 are dropped from the start.
  EXPECT_EQ(cuts(0x300005, 1), (std::vector<Cut>{{0, 5, 1, false, 0}}));
  // For a receiver whose base is unknown the first record always gets its segment record.
  EXPECT_EQ(cuts(0x20, 0x11, true), (std::vector<Cut>{{0, 0x20, 16, true, 0}, {0x10, 0x30, 1, false, 0}}));
}

TEST(RecordCut, RunsOnOver32BitsWithoutSegments) {
  RecordCut cut(0xFFFFFFF8, 0x10, 0xFFFFFFFF);
  RecordPiece piece;
  ASSERT_TRUE(cut.next(piece));
  EXPECT_EQ(piece.address, 0xFFFFFFF8u);
  EXPECT_EQ(piece.count, 8);
  ASSERT_TRUE(cut.next(piece));
  EXPECT_EQ(piece.address, 0u);
  EXPECT_EQ(piece.offset, 8);
  EXPECT_FALSE(cut.next(piece));
}

std::string record(uint8_t type, uint16_t address, std::vector<uint8_t> data) {
  char out[intel_hex_record_length(255)];
  return std::string(out, encode_intel_hex_record(out, type, address, data.data(), data.size()));
}

TEST(IntelHexRecordText, MatchesTheRecordLayout) {
  char out[INTEL_HEX_SEGMENT_RECORD_LENGTH];
  EXPECT_EQ(std::string(out, encode_intel_hex_segment(out, 0x1000)), ":020000021000EC");
  EXPECT_EQ(std::string(out, encode_intel_hex_segment(out, 0xF000)), ":02000002F0000C");
  EXPECT_EQ(std::string(out, encode_intel_hex_segment(out, 0)), ":020000020000FC");
  EXPECT_EQ(record(INTEL_HEX_DATA, 0, {1, 2, 3}), ":03000000010203F7");
  EXPECT_EQ(record(INTEL_HEX_END, 0, {}), INTEL_HEX_END_RECORD);
  // 10 + 23 + 40 + 16 x FF = 73 + FF0 -> low byte 63, complement 9D.
  EXPECT_EQ(record(INTEL_HEX_DATA, 0x2340, std::vector<uint8_t>(16, 0xFF)),
            ":10234000" + std::string(32, 'F') + "9D");
  EXPECT_EQ(record(INTEL_HEX_DATA, 0xFFFF, {0xA5}), ":01FFFF00A55C");
}

using Event = IntelHexDecoder::Event;

// The events of feeding text, NONE left out, each with what it makes readable.
std::string events(std::string_view text) {
  IntelHexDecoder d;
  std::string out;
  char field[24];
  for (char c : text) {
    switch (d.feed(static_cast<uint8_t>(c))) {
      case Event::NONE: continue;
      case Event::HEADER: std::snprintf(field, sizeof field, "H%d@%04X ", d.count(), d.address()); break;
      case Event::TYPE: std::snprintf(field, sizeof field, "T%02X ", d.type()); break;
      case Event::END: std::snprintf(field, sizeof field, "END "); break;
      case Event::DATA: std::snprintf(field, sizeof field, "D%d=%02X ", d.data_index(), d.value()); break;
      case Event::BASE: std::snprintf(field, sizeof field, "B%05X ", d.base()); break;
      case Event::RECORD_OK: std::snprintf(field, sizeof field, "OK "); break;
      case Event::BAD_CHECKSUM: std::snprintf(field, sizeof field, "SUM "); break;
      case Event::BAD_DIGIT: std::snprintf(field, sizeof field, "DIGIT "); break;
    }
    out += field;
  }
  return out;
}

TEST(IntelHexDecoder, ReportsEachFieldAsItsPairComesIn) {
  const struct {
    std::string_view text;
    std::string_view events;
  } cases[] = {
      {"junk\r\n:03000000010203F7\r\n", "H3@0000 T00 D0=01 D1=02 D2=03 OK "},
      {":00000001FF", "H0@0000 END OK "},
      {":020000021000EC", "H2@0000 T02 B10000 OK "},
      {":020000040001F9", "H2@0000 T04 B10000 OK "},
      // A linear base of 10000H and more wraps within the 20 bits.
      {":020000040010EA", "H2@0000 T04 B00000 OK "},
      // A base record is two pairs whatever its count: the third pair is its checksum.
      {":040000021000EC", "H4@0000 T02 B10000 SUM "},
      {":0400000300001000E9", "H4@0000 T03 OK "},
      {":0100000042BE", "H1@0000 T00 D0=42 SUM "},
      // A count of 0 has no data: the pair after the type is the checksum.
      {":0012340000", "H0@1234 T00 SUM "},
      // Lower-case digits, a ':' inside a record and a line end inside a pair are no digits;
      // the next ':' starts afresh.
      {":01000000ab54:00000001FF", "H1@0000 T00 DIGIT H0@0000 END OK "},
      {":0:", "DIGIT "},
      {":01\r\n", "DIGIT "},
      // A bad pair is known only with its second character.
      {":G", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(events(c.text), c.events) << c.text;
}

TEST(IntelHexDecoder, KeepsTheDataOfTheRecordAndSaysWhereAHeaderBroke) {
  IntelHexDecoder d;
  for (char c : std::string_view(":03000000010203")) d.feed(static_cast<uint8_t>(c));
  EXPECT_EQ(std::vector<uint8_t>(d.data(), d.data() + 3), (std::vector<uint8_t>{1, 2, 3}));

  const struct {
    std::string_view text;
    int left;
  } broken[] = {{":G0", 2}, {":00G0", 1}, {":0000G0", 0}, {":000000G0", 0}};
  for (const auto& c : broken) {
    IntelHexDecoder b;
    Event last = Event::NONE;
    for (char ch : c.text) last = b.feed(static_cast<uint8_t>(ch));
    EXPECT_EQ(last, Event::BAD_DIGIT) << c.text;
    EXPECT_EQ(b.header_pairs_left(), c.left) << c.text;
  }
}

// Fed in runs cut at every place, the decoder gives the same events (DATA apart, which runs
// leave out) and the same data as fed one character at a time.
TEST(IntelHexDecoder, RunsGiveTheEventsOfSingleCharacters) {
  const std::string text = "junk\r\n:020000021000EC\r\n:10000000000102030405060708090A0B0C0D0E0F78\r\n"
                           ":0300100001G203F7\r\n:0100200042BE\n:00000001FF\r\n";
  auto describe = [](const IntelHexDecoder& d, Event e) {
    std::string out = e == Event::NONE ? "" : std::to_string(static_cast<int>(e)) + " ";
    if (e == Event::RECORD_OK || e == Event::BAD_CHECKSUM || e == Event::BAD_DIGIT)
      for (int i = 0; i <= d.data_index(); ++i) out += std::to_string(d.data()[i]) + ",";
    return out;
  };
  const std::string expected = testing::fed_by_characters<IntelHexDecoder>(text, describe);
  for (size_t run = 1; run <= 9; ++run)
    EXPECT_EQ(testing::fed_in_runs<IntelHexDecoder>(text, run, describe), expected) << "runs of " << run;
}

TEST(HexPairs, DigitsAndSums) {
  EXPECT_EQ(hex_pair_value('9', 'F'), 0x9F);
  EXPECT_EQ(hex_pair_value('f', 'F'), -1);
  EXPECT_EQ(hex_pair_value('0', -1), -1);
  EXPECT_EQ(hex_digit_value(0x100 + '0'), -1);
  char out[8];
  EXPECT_EQ(std::string(out, put_hex_digits(out, 0x123456, 5)), "23456");
  RecordSum sum;
  for (uint8_t b : {0x06, 0x00, 0x00, 0x01, 0x02, 0x03}) sum.add(b);
  EXPECT_EQ(sum.srecord_checksum(), 0xF3);  // S1060000010203F3
  EXPECT_EQ(sum.intel_checksum(), 0xF4);
}

}  // namespace
}  // namespace talveros
