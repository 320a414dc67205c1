/*
 * Checks the cutting of ranges into records and the exact text and checksum of the record parts.
 * The SendPlan tests run a plan to its end through cuts() and compare the whole list, so a
 * missing, extra or misplaced record fails as well as a wrong field. The text tests compare with
 * literal strings.
 */
#include "serial/transfer_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talveros {
namespace {

// The fields of SendRecord with an equality, which SendRecord lacks and the vector comparisons
// need.
struct Cut {
  int32_t buffer_address;
  uint32_t device_address;
  int count;
  bool new_segment;
  uint16_t segment;
  bool operator==(const Cut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cut& c) {
  return os << "{" << std::hex << c.buffer_address << ", " << c.device_address << ", " << std::dec
            << c.count << ", " << c.new_segment << ", " << std::hex << c.segment << "}";
}

std::vector<Cut> cuts(uint32_t device_start, int32_t start, int32_t end) {
  std::vector<Cut> out;
  SendPlan plan(device_start, start, end);
  SendRecord r;
  while (plan.next(r)) out.push_back({r.buffer_address, r.device_address, r.count, r.new_segment, r.segment});
  return out;
}

TEST(SendPlan, CutsTheRangeAtDeviceAddressesThatAreMultiplesOf16) {
  EXPECT_EQ(cuts(0, 0, 0), (std::vector<Cut>{{0, 0, 1, false, 0}}));
  // 5 to FH is 11 bytes, then 16 from 10H; of the 32 bytes in the range 5 are left for 20H.
  EXPECT_EQ(cuts(5, 0x100, 0x11F),
            (std::vector<Cut>{{0x100, 5, 11, false, 0}, {0x10B, 0x10, 16, false, 0}, {0x11B, 0x20, 5, false, 0}}));
  // The buffer alignment does not matter, only the device address's.
  EXPECT_EQ(cuts(0x20, 3, 0x22), (std::vector<Cut>{{3, 0x20, 16, false, 0}, {0x13, 0x30, 16, false, 0}}));
  // A short first record that is also the last.
  EXPECT_EQ(cuts(0x7, 0, 2), (std::vector<Cut>{{0, 7, 3, false, 0}}));
  // A start beyond the end sends nothing.
  EXPECT_TRUE(cuts(0, 5, 4).empty());
}

TEST(SendPlan, AnnouncesEverySegmentChangeAndWrapsAt20Bits) {
  // The plan starts out from segment 0, so a first record at 10000H is announced, and the second,
  // in the same segment, is not.
  EXPECT_EQ(cuts(0x10000, 0, 0x10), (std::vector<Cut>{{0, 0x10000, 16, true, 0x1000}, {0x10, 0x10010, 1, false, 0x1000}}));
  EXPECT_EQ(cuts(0xFFF8, 0, 0xF),
            (std::vector<Cut>{{0, 0xFFF8, 8, false, 0}, {8, 0x10000, 8, true, 0x1000}}));
  // FFFF8H has 8 bytes to the top of the address space; the rest goes to address 0, and the return
  // to segment 0 is announced too.
  EXPECT_EQ(cuts(0xFFFF8, 0, 0xF),
            (std::vector<Cut>{{0, 0xFFFF8, 8, true, 0xF000}, {8, 0, 8, true, 0}}));
}

TEST(RecordTexts, MatchTheRecordLayout) {
  // One buffer serves every call: the format call fills it before the string constructor copies
  // the returned number of characters.
  char out[16] = {};
  EXPECT_EQ(std::string(out, format_segment_record(out, 0x1000)), ":020000021000EC");
  EXPECT_EQ(std::string(out, format_segment_record(out, 0xF000)), ":02000002F0000C");
  EXPECT_EQ(std::string(out, format_segment_record(out, 0)), ":020000020000FC");
  EXPECT_EQ(std::string(out, format_record_head(out, 16, 0x12340)), ":10234000");
  // Only the low 16 address bits appear in the head, so FFFFFH reads FFFF.
  EXPECT_EQ(std::string(out, format_record_head(out, 1, 0xFFFFF)), ":01FFFF00");
  EXPECT_EQ(std::string(out, format_hex_pair(out, 0xA5)), "A5");
  const uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(record_checksum(3, 0, data), 0xF7);
  const uint8_t ff[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // 10 + 23 + 40 + 16 x FF = 73 + FF0 -> low byte 63, complement 9D.
  EXPECT_EQ(record_checksum(16, 0x12340, ff), 0x9D);
}

}  // namespace
}  // namespace talveros
