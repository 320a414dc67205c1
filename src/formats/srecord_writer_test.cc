/*
 * Compares the complete text from write_srecord_records with the expected records for each kind,
 * then checks the progress callback and a sink that fails. The fixture fills the whole buffer with
 * a known pattern, from which the expected data is taken.
 */
#include "formats/srecord_writer.h"

#include <gtest/gtest.h>

#include "testing/format_test_support.h"

namespace talveros {
namespace {

using testing::counting;
using testing::srec;

class SrecordWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer.allocate(0x80000), 0x80000);
    auto bytes = counting(0x80000);
    std::copy(bytes.begin(), bytes.end(), buffer.data());
  }
  // first is a position in the buffer, not a file address; the two differ in most cases below.
  std::vector<uint8_t> bytes(int32_t first, size_t n) { return {buffer.data() + first, buffer.data() + first + n}; }
  PcBuffer buffer;
};

// Records split by file address, not by buffer position or length. From FFF8H, 32 bytes become 8,
// 16 and 8: the first record stops at the 16-byte boundary 10000H, whose S1 field shows 0000. The
// S2 case from 12345BH starts with 5 bytes to reach 123460H.
TEST_F(SrecordWriter, RecordsOfEachKindSplitAtSixteenByteFileAddresses) {
  const struct {
    const char* what;
    int32_t first, last;
    int kind;
    uint32_t first_address;
    std::string file;
  } cases[] = {
      {"three bytes S1", 0, 2, 1, 0, "S1060000010203F3\r\nS9030000FC\r\n"},
      {"S1 address field wraps, file address runs on", 0, 31, 1, 0xFFF8,
       srec('1', 0xFFF8, 2, bytes(0, 8)) + srec('1', 0x0000, 2, bytes(8, 16)) + srec('1', 0x0010, 2, bytes(24, 8)) +
           "S9030000FC\r\n"},
      {"S2 from an unaligned address", 0x100, 0x11F, 2, 0x12345B,
       srec('2', 0x12345B, 3, bytes(0x100, 5)) + srec('2', 0x123460, 3, bytes(0x105, 16)) +
           srec('2', 0x123470, 3, bytes(0x115, 11)) + "S804000000FB\r\n"},
      {"S2 field cut to 24 bits", 0, 15, 2, 0xFFFFF8,
       srec('2', 0xFFFFF8, 3, bytes(0, 8)) + srec('2', 0, 3, bytes(8, 8)) + "S804000000FB\r\n"},
      {"S3 one byte", 0x7FFFF, 0x7FFFF, 3, 0xA0000000, srec('3', 0xA0000000, 4, bytes(0x7FFFF, 1)) + "S70500000000FA\r\n"},
      {"S3 wraps at 32 bits", 0, 15, 3, 0xFFFFFFF8,
       srec('3', 0xFFFFFFF8, 4, bytes(0, 8)) + srec('3', 0, 4, bytes(8, 8)) + "S70500000000FA\r\n"},
  };
  for (const auto& c : cases) {
    StringSink out;
    EXPECT_TRUE(write_srecord_records(out, buffer, c.first, c.last, c.kind, c.first_address)) << c.what;
    EXPECT_EQ(out.text(), c.file) << c.what;
  }
}

TEST_F(SrecordWriter, ProgressAndFailedSink) {
  std::vector<uint32_t> shown;
  StringSink out;
  ASSERT_TRUE(write_srecord_records(out, buffer, 0, 17 * 16 - 1, 3, 0, [&](uint32_t a) { shown.push_back(a); }));
  // One call is expected for 17 full records, with 110H, the file address just past the last byte.
  EXPECT_EQ(shown, std::vector<uint32_t>{17 * 16});

  testing::FullSink full(50);
  EXPECT_FALSE(write_srecord_records(full, buffer, 0, 0xFFFF, 1, 0));
  // Record data is hex digits, so "S9" could only come from the end record, which must not follow
  // a failed write.
  EXPECT_EQ(full.taken.find("S9"), std::string::npos);
}

}  // namespace
}  // namespace talveros
