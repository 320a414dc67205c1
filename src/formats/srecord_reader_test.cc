/*
 * Runs load_srecord on S-record texts held in memory and checks the returned verdict and the bytes
 * that end up in the buffer. Two tests pass tables of cases to run_cases, which zeroes the
 * fixture's buffer before each load and compares load_state as well. The others cover a source
 * that fails, the same file cut into small blocks, and the progress callback. Short records with
 * telling digits are spelled out; the rest come from srec, given type, address, address width in
 * bytes and data.
 */
#include "formats/srecord_reader.h"

#include <gtest/gtest.h>

#include "formats/load_state.h"
#include "testing/format_test_support.h"

namespace talveros {
namespace {

using testing::counting;
using testing::srec;
using testing::Stored;

// The checksum makes the record sum to FFH: 03 + 00 + 00 + FC. A case that puts text before it on
// the same line takes away its place at the line start, which decides the verdict when no data
// record came first.
const std::string S9 = "S9030000FC\r\n";

// gtest builds a new fixture for each test, so no buffer contents pass from one test to the next;
// within a test the cases share the buffer. A failed allocation in SetUp keeps the test body from
// running.
class SrecordReader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(buffer.allocate(0x80000), 0x80000); }
  PcBuffer buffer;
};

// buffer_size is the limit given to the loader and may be smaller than the allocated buffer:
// 0x10000 puts the end within reach of a 16-bit S1 address. stored lists buffer addresses, after
// the offset is added, each with the bytes expected from there on; an empty list means that
// nothing may be stored.
struct Case {
  const char* what;
  std::string file;
  SrecordOffsets offsets;
  int32_t buffer_size;
  int16_t state;
  Stored stored;
};

void run_cases(PcBuffer& buffer, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A load writes only the bytes its records carry, so data left by the case before would be
    // taken for a wrong store.
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    MemorySource in(c.file);
    EXPECT_EQ(load_srecord(in, buffer, c.buffer_size, c.offsets), c.state);
    // The loader publishes its verdict in this global besides returning it, and the two must
    // agree.
    EXPECT_EQ(load_state, c.state);
    EXPECT_TRUE(testing::holds_only(buffer, c.stored));
  }
}

// The wrap cases pick sums that just pass the width of their kind. For S1, 9000H + F8000H =
// 101000H, cut to 20 bits, gives 01000H; for S2, 211F60H + E2F0A0H = 1041000H, cut to 24 bits,
// gives 041000H; for S3, the 32-bit sum drops the carry and gives 21200H. The later cases fix when
// a file counts as complete, with an end record or with a matching count as its last record.
TEST_F(SrecordReader, RecordsLoadAtTheirOffsetWithTheKindsWrap) {
  run_cases(buffer, {
      {"three bytes", "S1060000010203F3\r\n" + S9, {}, 0x80000, LOAD_DONE, {{0, {1, 2, 3}}}},
      {"LF line ends and text between", "hello\nS1060000010203F3\n\nS9030000FC\n", {}, 0x80000, LOAD_DONE,
       {{0, {1, 2, 3}}}},
      {"S2 and S3 addresses", srec('2', 0x012345, 3, {7}) + srec('3', 0x00054321, 4, {8}) + S9, {}, 0x80000,
       LOAD_DONE, {{0x12345, {7}}, {0x54321, {8}}}},
      {"S1 offset wraps at 100000H", srec('1', 0x9000, 2, {1, 2}) + S9, {0xF8000, 0, 0}, 0x80000, LOAD_DONE,
       {{0x01000, {1, 2}}}},
      {"S2 offset wraps at 1000000H", srec('2', 0x211F60, 3, {3}) + S9, {0, 0xE2F0A0, 0}, 0x80000, LOAD_DONE,
       {{0x041000, {3}}}},
      {"S3 offset wraps at 32 bits", srec('3', 0x5B0A0000, 4, {4}) + S9, {0, 0, 0xA4F81200}, 0x80000, LOAD_DONE,
       {{0x21200, {4}}}},
      {"offsets are independent", srec('1', 0x10, 2, {1}) + srec('2', 0x10, 3, {2}) + srec('3', 0x10, 4, {3}) + S9,
       {0x100, 0x200, 0x300}, 0x80000, LOAD_DONE, {{0x110, {1}}, {0x210, {2}}, {0x310, {3}}}},
      {"S8 and S7 end a file of S1 records too", srec('1', 0, 2, {1}) + "S804000000FB\r\n" + srec('1', 1, 2, {2}),
       {}, 0x80000, LOAD_DONE, {{0, {1}}}},
      {"end record checksum not tested", srec('3', 0, 4, {1}) + "S70500000000FF\r\n", {}, 0x80000, LOAD_DONE,
       {{0, {1}}}},
      {"header and count records skipped",
       srec('0', 0, 2, {'H', 'D', 'R'}) + srec('1', 0, 2, {5}) + srec('5', 1, 2, {}) + S9, {}, 0x80000, LOAD_DONE,
       {{0, {5}}}},
      {"matching record count ends a file without end record",
       srec('0', 0, 2, {}) + srec('1', 0, 2, {5}) + srec('2', 1, 3, {6}) + srec('5', 2, 2, {}), {}, 0x80000,
       LOAD_DONE, {{0, {5, 6}}}},
      {"S6 count", srec('1', 0, 2, {5}) + srec('6', 1, 3, {}), {}, 0x80000, LOAD_DONE, {{0, {5}}}},
      {"count too short for data reads none", "S1030000FC\r\n" + S9, {}, 0x80000, LOAD_DONE, {}},
      {"highest byte of the buffer", srec('1', 0xFFFF, 2, {9}) + S9, {}, 0x10000, LOAD_DONE, {{0xFFFF, {9}}}},
      {"end record inside text after the data", srec('1', 0, 2, {1}) + "the end: " + S9, {}, 0x80000, LOAD_DONE,
       {{0, {1}}}},
      {"no data but an end record at the start of a line", srec('0', 0, 2, {'H'}) + "note\n" + S9, {}, 0x80000,
       LOAD_DONE, {}},
      {"nothing but the end record", S9, {}, 0x80000, LOAD_DONE, {}},
  });
}

// Each error stops the load but leaves earlier bytes in place, even those of the record that
// failed. In "count longer than the line" the count 13H promises 16 data bytes; after three of
// them CR and LF are taken as a digit pair, which is a bad digit. In the crossing case the bytes
// for FFFEH and FFFFH are kept and the third is refused, with no wrap to address 0.
TEST_F(SrecordReader, FailuresKeepWhatWasStoredBefore) {
  run_cases(buffer, {
      {"empty file", "", {}, 0x80000, LOAD_EARLY_END, {}},
      {"no end record", srec('1', 0, 2, {1, 2}), {}, 0x80000, LOAD_EARLY_END, {{0, {1, 2}}}},
      {"record count that does not match", srec('1', 0, 2, {1}) + srec('5', 2, 2, {}), {}, 0x80000,
       LOAD_EARLY_END, {{0, {1}}}},
      {"data after the count", srec('5', 0, 2, {}) + srec('1', 0, 2, {1}), {}, 0x80000, LOAD_EARLY_END, {{0, {1}}}},
      {"file ends inside a record", "S1060000010", {}, 0x80000, LOAD_EARLY_END, {{0, {1}}}},
      {"file ends after the S", "S", {}, 0x80000, LOAD_EARLY_END, {}},
      // Not S-records at all, though an end record hides in the text.
      {"no record, an S9 inside a line", "GPS90 and S7 notes\r\n", {}, 0x80000, LOAD_BAD_HEX, {}},
      {"header, then an S9 inside a line", srec('0', 0, 2, {'H'}) + "see S9030000FC\r\n", {}, 0x80000,
       LOAD_BAD_HEX, {}},
      {"a count of no records and nothing else", srec('5', 0, 2, {}), {}, 0x80000, LOAD_BAD_HEX, {}},
      {"lower-case digits", srec('1', 0, 2, {1}) + "S1060001aa0203F3\r\n", {}, 0x80000, LOAD_BAD_HEX, {{0, {1}}}},
      {"count longer than the line", "S1130000010203\r\n" + S9, {}, 0x80000, LOAD_BAD_HEX, {{0, {1, 2, 3}}}},
      {"wrong checksum keeps the record's bytes", "S1060000010203F4\r\n" + S9, {}, 0x80000, LOAD_BAD_SUM,
       {{0, {1, 2, 3}}}},
      {"wrong checksum of a count record", srec('1', 0, 2, {1}) + "S5030001FA\r\n", {}, 0x80000, LOAD_BAD_SUM,
       {{0, {1}}}},
      {"S3 address of 80000000H", srec('3', 0x80000000, 4, {1, 2}) + S9, {}, 0x80000, LOAD_BEYOND_BUFFER, {}},
      {"S3 address wrapping below zero", srec('3', 0xFFFFFFFF, 4, {1, 2}) + S9, {}, 0x80000, LOAD_BEYOND_BUFFER, {}},
      {"record crossing the buffer end", srec('1', 0xFFFE, 2, {1, 2, 3}) + S9, {}, 0x10000, LOAD_BEYOND_BUFFER,
       {{0xFFFE, {1, 2}}}},
  });
}

TEST_F(SrecordReader, ReadErrorIsAFileError) {
  // The same record from a source that simply ends gives LOAD_EARLY_END in the table above; the
  // failure of the source must take precedence over that verdict.
  testing::FailingSource in(srec('1', 0, 2, {1, 2}));
  EXPECT_EQ(load_srecord(in, buffer, 0x80000, {}), LOAD_FILE_ERROR);
  EXPECT_TRUE(testing::holds_only(buffer, {{0, {1, 2}}}));
}

// A file read in blocks of any size reads as the same file in one piece: whatever cuts its
// records, the verdict and the bytes stored are the same.
TEST_F(SrecordReader, BlocksOfAnySizeReadAlike) {
  // The cases end in different ways: an end record, the buffer limit, a bad data digit, a wrong
  // checksum, a matching count, and a file that stops in the address of an S3 record.
  const struct {
    std::string file;
    int32_t buffer_size;
  } cases[] = {
      {srec('0', 0, 2, {'H'}) + srec('2', 0x10010, 3, counting(16)) + srec('1', 0x20, 2, {7, 8}) + S9, 0x80000},
      {srec('1', 0xFFF0, 2, counting(16)) + srec('1', 0xFFFE, 2, counting(4)) + S9, 0x10000},  // crosses the end
      {srec('1', 0, 2, counting(16)) + "S10600100G0203F3\r\n", 0x80000},
      {srec('1', 0, 2, counting(16)) + "S1060010010203F4\r\n", 0x80000},
      {srec('1', 0, 2, counting(16)) + srec('5', 1, 2, {}), 0x80000},
      {srec('1', 0, 2, counting(16)) + "S3090000", 0x80000},
  };
  for (const auto& c : cases) {
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    MemorySource whole(c.file);
    int16_t state = load_srecord(whole, buffer, c.buffer_size, {});
    // The reference is copied because the buffer is cleared and loaded again for each block size.
    // The first 0x20000 bytes take in the highest address used, 1001FH.
    std::vector<uint8_t> stored(buffer.data(), buffer.data() + 0x20000);
    // Odd sizes also cut between the two digits of a pair, so the decoder has to carry the first
    // digit over to the next block.
    for (size_t block = 1; block <= 7; ++block) {
      SCOPED_TRACE(block);
      std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
      testing::BlockSource in(c.file, block);
      EXPECT_EQ(load_srecord(in, buffer, c.buffer_size, {}), state);
      EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.data()));
    }
  }
}

// The first 16 records must give no call, nor may the end record. The 17th has the address 16 * 16
// = 100H, and with the S2 offset of 1000H the callback gets 1100H: the load address, not the one
// in the file.
TEST_F(SrecordReader, ProgressShowsTheLoadAddressAtThe17thRecord) {
  std::string file;
  for (int i = 0; i < 17; ++i) file += srec('2', static_cast<uint32_t>(i * 16), 3, counting(16));
  file += S9;
  std::vector<uint32_t> shown;
  MemorySource in(file);
  EXPECT_EQ(load_srecord(in, buffer, 0x80000, {0, 0x1000, 0}, [&](uint32_t a) { shown.push_back(a); }), LOAD_DONE);
  EXPECT_EQ(shown, std::vector<uint32_t>{0x1100});
}

}  // namespace
}  // namespace talveros
