/*
 * Compares the Intel-Hex writer's output with the expected record text. Each test gets its own
 * 80000H-byte buffer with a counting pattern, so bytes taken from a neighbouring address show.
 * Progress reports and a sink that fills up are checked apart.
 */
#include "formats/intel_hex_writer.h"

#include <gtest/gtest.h>

#include "testing/format_test_support.h"

namespace talveros {
namespace {

using testing::counting;
using testing::ihex;

class IntelHexWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer.allocate(0x80000), 0x80000);
    auto bytes = counting(0x80000);
    std::copy(bytes.begin(), bytes.end(), buffer.data());
  }
  std::string write(int32_t first, int32_t last, int32_t offset) {
    StringSink out;
    EXPECT_TRUE(write_intel_hex_records(out, buffer, first, last, offset));
    return out.text();
  }
  std::vector<uint8_t> bytes(int32_t first, size_t n) { return {buffer.data() + first, buffer.data() + first + n}; }
  PcBuffer buffer;
};

const std::string END = ":00000001FF\r\n";

// Offset 1FFF8H leaves 8 bytes up to 1FFFFH, so the run splits there: segment 1000H is announced
// first because a plan starts from segment 0, then 2000H for address 20000H.
TEST_F(IntelHexWriter, RecordsSplitAtSixteenByteFileAddressesWithSegmentRecords) {
  const struct {
    const char* what;
    int32_t first, last, offset;
    std::string file;
  } cases[] = {
      {"three bytes", 0, 2, 0, ":03000000010203F7\r\n" + END},
      {"one byte", 0x10, 0x10, 0, ihex(0, 0, {0x11}) + END},
      {"first record up to the next boundary", 0, 31, 5,
       ihex(0, 5, bytes(0, 11)) + ihex(0, 0x10, bytes(11, 16)) + ihex(0, 0x20, bytes(27, 5)) + END},
      {"aligned range", 0x100, 0x11F, 0x40, ihex(0, 0x40, bytes(0x100, 16)) + ihex(0, 0x50, bytes(0x110, 16)) + END},
      {"segment change", 0, 15, 0x1FFF8,
       ":020000021000EC\r\n" + ihex(0, 0xFFF8, bytes(0, 8)) + ":020000022000DC\r\n" + ihex(0, 0, bytes(8, 8)) +
           END},
      {"wrap from FFFFFH to 00000H", 0, 15, 0xFFFF8,
       ":02000002F0000C\r\n" + ihex(0, 0xFFF8, bytes(0, 8)) + ":020000020000FC\r\n" + ihex(0, 0, bytes(8, 8)) +
           END},
      {"range clipped to the buffer", 0x7FFFF, 0x80010, 0, ihex(0, 0, bytes(0x7FFFF, 1)) + END},
  };
  for (const auto& c : cases) EXPECT_EQ(write(c.first, c.last, c.offset), c.file) << c.what;
}

// The 33 records make the counter fire at the 17th and 33rd: 100H + 110H = 210H, then 310H, one
// past the last byte.
TEST_F(IntelHexWriter, ProgressShowsTheNextBufferAddressAfterThe17thRecord) {
  std::vector<uint32_t> shown;
  StringSink out;
  ASSERT_TRUE(write_intel_hex_records(out, buffer, 0x100, 0x100 + 33 * 16 - 1, 0, [&](uint32_t a) { shown.push_back(a); }));
  EXPECT_EQ(shown, (std::vector<uint32_t>{0x100 + 17 * 16, 0x100 + 33 * 16}));
}

// A full record takes 43 characters and a line end of 2, so the limit of 100 falls inside the
// third record.
TEST_F(IntelHexWriter, FailedSinkGetsNoEndRecord) {
  testing::FullSink out(100);
  EXPECT_FALSE(write_intel_hex_records(out, buffer, 0, 0xFFFF, 0));
  EXPECT_EQ(out.taken.size(), 100u);
  EXPECT_EQ(out.taken.find(":00000001FF"), std::string::npos);
}

}  // namespace
}  // namespace talveros
