/*
 * Feeds Intel-Hex text to the loader from memory and compares verdict and buffer content with what
 * each case expects. Tables cover files that load, files that stop with an error, read errors,
 * input cut into small blocks and the progress callback. Most records come from the ihex helper;
 * those with a deliberate defect are spelled out by hand. The buffer is shared within a test, so
 * the tests that compare its content clear it before each run.
 */
#include "formats/intel_hex_reader.h"

#include <gtest/gtest.h>

#include "formats/load_state.h"
#include "testing/format_test_support.h"

namespace talveros {
namespace {

using testing::Bytes;
using testing::counting;
using testing::ihex;
using testing::Stored;

// The usual end record: no data, address 0, type 01. The bytes sum to 1, so the checksum is FFH.
const std::string END = ":00000001FF\r\n";

class IntelHexReader : public ::testing::Test {
 protected:
  // The buffer keeps 80000H bytes even in cases that pass a buffer_size of 10000H. The limit under
  // test is the argument, and a byte stored past it would land in the fixture's memory instead of
  // outside it.
  void SetUp() override { ASSERT_EQ(buffer.allocate(0x80000), 0x80000); }
  PcBuffer buffer;
};

// The address sum is cut to 20 bits: offset F0000H plus segment base 10000H gives 100000H, which
// wraps to 0. Segment value 1234H stands for base 12340H, so record address 0004H lands at 12344H.
// The last cases pin down where reading stops: a zero count ends the file whatever the type, and a
// type 01 record ends it before its data and checksum are looked at.
TEST_F(IntelHexReader, RecordsLoadAtOffsetPlusSegmentPlusAddress) {
  const struct {
    const char* what;
    std::string file;
    int32_t offset;
    int32_t buffer_size;
    int16_t state;
    Stored stored;
  } cases[] = {
      {"three bytes", ":03000000010203F7\r\n" + END, 0, 0x80000, LOAD_DONE, {{0, {1, 2, 3}}}},
      {"LF line ends", ":03000000010203F7\n:00000001FF\n", 0, 0x80000, LOAD_DONE, {{0, {1, 2, 3}}}},
      {"text between records", "junk\r\n:03000000010203F7 trailing\r\n\r\n" + END, 0, 0x80000, LOAD_DONE,
       {{0, {1, 2, 3}}}},
      {"record address", ihex(0, 0x1234, {9, 8}) + END, 0, 0x80000, LOAD_DONE, {{0x1234, {9, 8}}}},
      {"offset added", ihex(0, 0x0010, {7}) + END, 0x20000, 0x80000, LOAD_DONE, {{0x20010, {7}}}},
      {"segment record", ihex(2, 0, {0x10, 0x00}) + ihex(0, 0x0010, {5}) + END, 0, 0x80000, LOAD_DONE,
       {{0x10010, {5}}}},
      {"segment applies from the next record on",
       ihex(0, 0, {1}) + ihex(2, 0, {0x20, 0x00}) + ihex(0, 0, {2}) + END, 0, 0x80000, LOAD_DONE,
       {{0, {1}}, {0x20000, {2}}}},
      {"offset plus segment wraps at 100000H", ihex(2, 0, {0x10, 0x00}) + ihex(0, 0, {1, 2}) + END, 0xF0000,
       0x80000, LOAD_DONE, {{0, {1, 2}}}},
      {"odd segment value", ihex(2, 0, {0x12, 0x34}) + ihex(0, 0x0004, {6}) + END, 0, 0x80000, LOAD_DONE,
       {{0x12344, {6}}}},
      {"segment record address field unused", ihex(2, 0xFFFF, {0x10, 0x00}) + ihex(0, 0, {3}) + END, 0, 0x80000,
       LOAD_DONE, {{0x10000, {3}}}},
      {"linear base", ihex(4, 0, {0x00, 0x03}) + ihex(0, 0x0100, {4}) + END, 0, 0x80000, LOAD_DONE,
       {{0x30100, {4}}}},
      {"linear base above 1 MiB wraps like the segment", ihex(4, 0, {0x08, 0x00}) + ihex(0, 0x0020, {4}) + END, 0,
       0x80000, LOAD_DONE, {{0x20, {4}}}},
      {"start address records skipped",
       ihex(0, 0, {1}) + ihex(3, 0, {0x10, 0x00, 0xFF, 0xF0}) + ihex(5, 0, {8, 0, 0, 0}) + ihex(0, 1, {2}) + END,
       0, 0x80000, LOAD_DONE, {{0, {1, 2}}}},
      {"record runs on past a 64 KiB boundary", ihex(0, 0xFFFE, {1, 2, 3, 4}) + END, 0, 0x80000, LOAD_DONE,
       {{0xFFFE, {1, 2, 3, 4}}}},
      {"empty record of any type ends the file", ihex(0, 0, {1}) + ":0000000000\r\n" + ihex(0, 1, {2}), 0,
       0x80000, LOAD_DONE, {{0, {1}}}},
      {"end record with a wrong checksum", ihex(0, 0, {1}) + ":01000001AA00\r\n", 0, 0x80000, LOAD_DONE,
       {{0, {1}}}},
      {"highest byte of the buffer", ihex(0, 0xFFFF, {0xEE}) + END, 0, 0x10000, LOAD_DONE, {{0xFFFF, {0xEE}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed for each case, or bytes stored by the previous one would be taken for this one's.
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    MemorySource in(c.file);
    EXPECT_EQ(load_intel_hex(in, buffer, c.buffer_size, c.offset), c.state);
    // The verdict is given twice, as return value and in the global load_state that the menu turns
    // into a message; the two must agree.
    EXPECT_EQ(load_state, c.state);
    EXPECT_TRUE(testing::holds_only(buffer, c.stored));
  }
}

// Loading is not undone on an error. A record of four bytes at FFFEH with a limit of 10000H leaves
// its first two bytes in place, and a record with a wrong checksum leaves all of its bytes. A
// count larger than the line holds shows up as a bad digit, because the carriage return is read
// where a digit is due.
TEST_F(IntelHexReader, FailuresKeepWhatWasStoredBefore) {
  const struct {
    const char* what;
    std::string file;
    int32_t offset;
    int32_t buffer_size;
    int16_t state;
    Stored stored;
  } cases[] = {
      {"no start mark at all", "nothing here\r\n", 0, 0x80000, LOAD_EARLY_END, {}},
      {"empty file", "", 0, 0x80000, LOAD_EARLY_END, {}},
      {"no end record", ihex(0, 0, {1, 2}), 0, 0x80000, LOAD_EARLY_END, {{0, {1, 2}}}},
      {"file ends inside a record", ihex(0, 0, {1}) + ":03000100AA", 0, 0x80000, LOAD_EARLY_END, {{0, {1, 0xAA}}}},
      {"file ends inside a pair", ":030000000", 0, 0x80000, LOAD_EARLY_END, {}},
      {"lower-case digits", ihex(0, 0, {1}) + ":01000100ff00\r\n", 0, 0x80000, LOAD_BAD_HEX, {{0, {1}}}},
      {"broken pair is not stored", ":0300000001G203F7\r\n", 0, 0x80000, LOAD_BAD_HEX, {{0, {1}}}},
      {"count longer than the line", ":10000000010203\r\n" + END, 0, 0x80000, LOAD_BAD_HEX, {{0, {1, 2, 3}}}},
      {"NUL bytes inside a record", std::string(":03000000\0\0\0", 12), 0, 0x80000, LOAD_BAD_HEX, {}},
      {"unknown record type", ihex(0, 0, {1}) + ihex(6, 0, {1}) + END, 0, 0x80000, LOAD_BAD_HEX, {{0, {1}}}},
      {"wrong checksum keeps the record's bytes", ":03000000010203F8\r\n" + END, 0, 0x80000, LOAD_BAD_SUM,
       {{0, {1, 2, 3}}}},
      {"wrong checksum of a segment record", ":020000021000ED\r\n" + END, 0, 0x80000, LOAD_BAD_SUM, {}},
      {"offset beyond every buffer without a segment", ihex(0, 0, {1, 2}) + END, 0xF0000, 0x80000,
       LOAD_BEYOND_BUFFER, {}},
      {"segment beyond a 64 KiB buffer", ihex(2, 0, {0x10, 0x00}) + ihex(0, 0x0010, {5}) + END, 0, 0x10000,
       LOAD_BEYOND_BUFFER, {}},
      {"record crossing the buffer end", ihex(0, 0xFFFE, {1, 2, 3, 4}) + END, 0, 0x10000, LOAD_BEYOND_BUFFER,
       {{0xFFFE, {1, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    MemorySource in(c.file);
    EXPECT_EQ(load_intel_hex(in, buffer, c.buffer_size, c.offset), c.state);
    EXPECT_TRUE(testing::holds_only(buffer, c.stored));
  }
}

TEST_F(IntelHexReader, ReadErrorIsAFileError) {
  // The records before the failure are complete, but there is no end record. Only the source's
  // failed state separates this verdict from LOAD_EARLY_END.
  testing::FailingSource in(ihex(0, 0, {1, 2}));
  EXPECT_EQ(load_intel_hex(in, buffer, 0x80000, 0), LOAD_FILE_ERROR);
  EXPECT_TRUE(testing::holds_only(buffer, {{0, {1, 2}}}));
  // Here the source fails in the middle of a record, after the first of two data bytes; the
  // verdict is the same as between records.
  testing::FailingSource cut(":0200000001");
  EXPECT_EQ(load_intel_hex(cut, buffer, 0x80000, 0), LOAD_FILE_ERROR);
}

// A file read in blocks of any size reads as the same file in one piece: whatever cuts its
// records, the verdict and the bytes stored are the same.
TEST_F(IntelHexReader, BlocksOfAnySizeReadAlike) {
  // One good file and one for each way to stop: past the limit, at a broken digit, at a wrong
  // checksum (F8 where F7 is right) and at an early end.
  const struct {
    std::string file;
    int32_t buffer_size;
  } cases[] = {
      {ihex(2, 0, {0x10, 0x00}) + ihex(0, 0x0010, counting(16)) + ihex(0, 0x20, {7, 8}) + END, 0x80000},
      {ihex(0, 0xFFF0, counting(16)) + ihex(0, 0xFFFE, counting(4)) + END, 0x10000},  // crosses the end
      {ihex(0, 0, counting(16)) + ":03001000010G03F7\r\n", 0x80000},
      {ihex(0, 0, counting(16)) + ":03001000010203F8\r\n", 0x80000},
      {ihex(0, 0, counting(16)) + ":0300100001", 0x80000},
  };
  for (const auto& c : cases) {
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    // The file in one piece sets the expected verdict and content for the block runs below.
    MemorySource whole(c.file);
    int16_t state = load_intel_hex(whole, buffer, c.buffer_size, 0);
    // 20000H bytes cover every address these files can reach; the highest byte is at 10021H, from
    // segment base 10000H plus 20H plus 1.
    std::vector<uint8_t> stored(buffer.data(), buffer.data() + 0x20000);
    // Small sizes cut at awkward places: with blocks of two, the colon shares a block with the
    // first digit, so the pairs of the first record are split between blocks.
    for (size_t block = 1; block <= 7; ++block) {
      SCOPED_TRACE(block);
      std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
      testing::BlockSource in(c.file, block);
      EXPECT_EQ(load_intel_hex(in, buffer, c.buffer_size, 0), state);
      EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.data()));
    }
  }
}

TEST_F(IntelHexReader, ProgressShowsTheLoadAddressAtThe17thRecordAndEvery16After) {
  // Records counted include the end record; the offset is 100H.
  const struct {
    int data_records;
    std::vector<uint32_t> shown;
  } cases[] = {{15, {}}, {16, {0x100}}, {17, {0x200}}, {32, {0x200, 0x100}}};
  // With 15 data records the end record is only the 16th, so nothing is shown. With 16 it is the
  // 17th and shows its own address 0 plus the offset, 100H. With 17 the 17th is the data record at
  // 100H, shown as 200H; with 32 the end record follows as the 33rd and adds another 100H.
  for (const auto& c : cases) {
    std::string file;
    for (int i = 0; i < c.data_records; ++i) file += ihex(0, static_cast<uint16_t>(i * 16), counting(16));
    file += END;
    std::vector<uint32_t> shown;
    MemorySource in(file);
    EXPECT_EQ(load_intel_hex(in, buffer, 0x80000, 0x100, [&](uint32_t a) { shown.push_back(a); }), LOAD_DONE);
    EXPECT_EQ(shown, c.shown) << c.data_records;
  }
}

}  // namespace
}  // namespace talveros
