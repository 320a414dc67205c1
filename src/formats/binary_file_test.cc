/*
 * Checks the raw transfer between byte streams and an inclusive address range of the PC buffer, in
 * both directions. Loading is judged by its verdict and by the bytes found in the buffer
 * afterwards, writing by the exact output and the success flag. Sources and sinks that fail on
 * purpose stand beside the in-memory ones to cover the error paths.
 */
#include "formats/binary_file.h"

#include <gtest/gtest.h>

#include "testing/format_test_support.h"

namespace talveros {
namespace {

TEST(BinaryFile, ReadFillsTheRangeFromItsStart) {
  PcBuffer buffer;
  ASSERT_GT(buffer.allocate(0x10000), 0);
  const struct {
    const char* what;
    std::string file;
    BinaryLoad result;
    testing::Stored stored;
  } cases[] = {
      {"empty file", "", BinaryLoad::DONE, {}},
      {"shorter than the range", "\x01\x02", BinaryLoad::DONE, {{0x100, {1, 2}}}},
      {"exactly the range", "\x01\x02\x03\x04", BinaryLoad::DONE, {{0x100, {1, 2, 3, 4}}}},
      {"one byte longer", "\x01\x02\x03\x04\x05", BinaryLoad::BUFFER_FULL, {{0x100, {1, 2, 3, 4}}}},
      {"line ends and EOF mark unchanged", "\r\n\x1a", BinaryLoad::DONE, {{0x100, {0x0D, 0x0A, 0x1A}}}},
  };
  for (const auto& c : cases) {
    // Cleared before each case, or bytes of a longer earlier file would pass for bytes of this
    // one.
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    MemorySource in(c.file);
    // 100H to 103H is four bytes as both ends count: a four-byte file is DONE, the fifth byte
    // makes it BUFFER_FULL and is not stored.
    EXPECT_EQ(load_binary(in, buffer, 0x100, 0x103), c.result) << c.what;
    EXPECT_TRUE(testing::holds_only(buffer, c.stored)) << c.what;
  }
  // One good byte, then a read error: the verdict must differ from a normal end of input, and the
  // byte already read stays stored.
  testing::FailingSource broken("\x07");
  std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
  EXPECT_EQ(load_binary(broken, buffer, 0x100, 0x103), BinaryLoad::FILE_ERROR);
  EXPECT_TRUE(testing::holds_only(buffer, {{0x100, {7}}}));
}

TEST(BinaryFile, WriteGivesExactlyTheRange) {
  PcBuffer buffer;
  ASSERT_GT(buffer.allocate(0x10000), 0);
  // Addresses 5 and 6 get 1AH and 0DH, bytes that a text-mode writer could treat specially; they
  // have to come out unchanged.
  for (int i = 0; i < 16; ++i) buffer.write(i, static_cast<uint8_t>(i == 5 ? 0x1A : i == 6 ? 0x0D : i));
  StringSink one;
  EXPECT_TRUE(write_binary_bytes(one, buffer, 3, 3));
  EXPECT_EQ(one.text(), std::string("\x03", 1));
  StringSink some;
  EXPECT_TRUE(write_binary_bytes(some, buffer, 4, 7));
  EXPECT_EQ(some.text(), std::string("\x04\x1a\x0d\x07", 4));
  testing::FullSink full(10);
  EXPECT_FALSE(write_binary_bytes(full, buffer, 0, 0xFFFF));
}

}  // namespace
}  // namespace talveros
