/*
 * Checks the settings record down to its stored bytes, loading and saving it through PARAME.T21,
 * bringing a loaded record into the buffer's range, and the buffer's own sizes and bounds. The
 * file tests share a fixture with a temporary directory and reach the file by its relative name.
 * Several records are filled with a nonzero pattern first, so a field that a call leaves unwritten
 * fails the comparison.
 */
#include "model/param_block.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/settings_file.h"
#include "model/app_state.h"
#include "platform/safe_file.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

// The host's own byte order serves here, since param_block.h asserts that it is little-endian.
std::string le32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

TEST(ParamBlock, DefaultsAtTheirOffsets) {
  ParamBlock p;
  std::memset(&p, 0x55, sizeof p);
  set_defaults(p);
  const auto* b = reinterpret_cast<const unsigned char*>(&p);
  std::string bytes(reinterpret_cast<const char*>(b), sizeof p);
  EXPECT_EQ(bytes.substr(8, 4), le32(0x7FF));
  EXPECT_EQ(bytes.substr(20, 4), le32(0x7FF));
  EXPECT_EQ(bytes.substr(32, 4), le32(0x7FF));
  // beep_on is -1, which as 16 bits is FF FF.
  EXPECT_EQ(bytes.substr(136, 2), std::string("\xff\xff", 2));
  EXPECT_EQ(bytes.substr(154, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(bytes.substr(156, 2), std::string("\x00\x4b", 2));  // 19200
  // The explicit length keeps the two NULs; without it the string would end after the blank.
  EXPECT_EQ(bytes.substr(158, 6), std::string("PRN \0\0", 6));
  EXPECT_EQ(bytes.substr(164, 2), std::string("\x44\x00", 2));  // 68
  EXPECT_EQ(bytes[48], 0);
  EXPECT_EQ(bytes[79], 0);
  EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
}

TEST(ParamBlock, TextWithoutNulEndsAtTheAreasEnd) {
  ParamBlock p;
  std::memset(&p, 'X', sizeof p);
  EXPECT_EQ(field_text(p.input_file).size(), 31u);
  EXPECT_EQ(field_text(p.printer_name), "XXXXXX");
  set_field_text(p.printer_name, "LPT1234567");
  // Six bytes hold five characters and the NUL, so LPT1234567 is cut to LPT12.
  EXPECT_EQ(field_text(p.printer_name), "LPT12");
}

class SettingsFile : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(SettingsFile, MissingFileGivesDefaults) {
  ParamBlock p;
  std::memset(&p, 1, sizeof p);
  load_settings(p);
  EXPECT_EQ(p.buf_end, 0x7FF);
  EXPECT_EQ(p.lines_per_page, 68);
}

TEST_F(SettingsFile, ADirectoryOfThatNameGivesDefaults) {
  ASSERT_TRUE(std::filesystem::create_directory("PARAME.T21"));
  ParamBlock p;
  std::memset(&p, 1, sizeof p);
  load_settings(p);
  EXPECT_EQ(p.buf_end, 0x7FF);
  EXPECT_EQ(p.baud_rate, 19200);
}

TEST_F(SettingsFile, RoundTripIsByteForByte) {
  ParamBlock p;
  set_defaults(p);
  p.buf_start = 0x1234;
  set_field_text(p.input_file, "TEST.HEX");
  ASSERT_EQ(save_settings(p), 0);
  EXPECT_EQ(dir.read_file("PARAME.T21").size(), 308u);
  ParamBlock q;
  load_settings(q);
  EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

TEST_F(SettingsFile, ShortFileFillsTheStartAndLeavesTheRestZero) {
  // Twelve bytes reach only buffer_size, buf_start and buf_end; lines_per_page then reads 0, not
  // its default 68.
  dir.write_file("PARAME.T21", le32(0) + le32(0x100) + le32(0x1FF));
  ParamBlock p;
  load_settings(p);
  EXPECT_EQ(p.buf_start, 0x100);
  EXPECT_EQ(p.buf_end, 0x1FF);
  EXPECT_EQ(p.lines_per_page, 0);
  EXPECT_EQ(p.com_port, 0);
}

TEST_F(SettingsFile, LongFileContributesItsFirst308Bytes) {
  dir.write_file("PARAME.T21", std::string(1000, '\x7f'));
  ParamBlock p;
  load_settings(p);
  // param_to lies at offset 306, so it is filled from the last two of the 308 bytes.
  EXPECT_EQ(p.param_to, 0x7f7f);
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
  ParamBlock p;
  set_defaults(p);
  ASSERT_EQ(save_settings(p), 0);
  // The temporary file cannot be created: every name it may take is a directory already.
  set_temp_name_source([]() -> uint64_t { return 7; });
  char temp[SafeFileWriter::MAX_PATH_BYTES];
  // With the number fixed at 7 the temporary name is known beforehand and can be blocked.
  ASSERT_TRUE(temp_name_beside("PARAME.T21", 7, temp, sizeof temp));
  ASSERT_TRUE(std::filesystem::create_directory(temp));
  p.buf_start = 5;
  EXPECT_EQ(save_settings(p), EEXIST);
  set_temp_name_source(nullptr);
  ParamBlock q;
  load_settings(q);
  // The value of the first save, not the 5 of the failed one.
  EXPECT_EQ(q.buf_start, 0);
  EXPECT_EQ(dir.read_file("PARAME.T21").size(), 308u);
}

TEST(Clamp, LoadedRecordBroughtIntoTheBuffer) {
  const struct {
    int32_t start, end, top, cursor, size;
    int32_t want_start, want_end, want_top, want_cursor;
  } cases[] = {
      {0, 0x7FFFF, 0x60000, 0x60000, 0x50000, 0, 0x4FFFF, 0x4FF00, 0x4FF00},
      {0, 0x7FF, 0x4FFF0, 0x10, 0x50000, 0, 0x7FF, 0x4FFF0, 0x10},  // not clamped
      {0x60000, 0x7FFFF, 0, 0, 0x50000, 0, 0x4FFFF, 0, 0},          // start beyond the buffer
      {0x500, 0x100, 0, 0, 0x80000, 0, 0x100, 0, 0},                // wrong way round
      {-5, -1, -1, -256, 0x80000, 0, 0, 0, 0},                      // negative
  };
  for (auto& c : cases) {
    ParamBlock p;
    set_defaults(p);
    p.buf_start = c.start;
    p.buf_end = c.end;
    p.edit_top = c.top;
    p.edit_cursor = c.cursor;
    // First row: buf_end becomes 0x50000 - 1 = 0x4FFFF and edit_top 0x50000 - 0x100 = 0x4FF00.
    // Third row: buf_end drops to 0x4FFFF first, so the start 0x60000 lies beyond it and becomes
    // 0.
    clamp_to_buffer(p, c.size);
    EXPECT_EQ(p.buf_start, c.want_start);
    EXPECT_EQ(p.buf_end, c.want_end);
    EXPECT_EQ(p.edit_top, c.want_top);
    EXPECT_EQ(p.edit_cursor, c.want_cursor);
  }
}

TEST(PcBufferAlloc, LargestSizeUpToTheLimit) {
  PcBuffer b;
  EXPECT_EQ(b.allocate(0x80000), 0x80000);
  // Sizes go down from 0x80000 by 0x10000, so 0x50000 is the first not above 0x5FFFF.
  EXPECT_EQ(b.allocate(0x5FFFF), 0x50000);
  EXPECT_EQ(b.read(0x4FFFF), 0);
  EXPECT_EQ(b.read(0x50000), 0);  // outside: reads as 0, writes are ignored
  b.write(0x4FFFF, 7);
  b.write(0x50000, 1);
  b.write(-1, 1);
  EXPECT_EQ(b.read(0x4FFFF), 7);
  EXPECT_EQ(b.read(0), 0);
  EXPECT_EQ(b.read(0x50000), 0);
  EXPECT_EQ(b.read(-1), 0);
  // Below the smallest size, 0x10000, so no allocation is tried.
  EXPECT_EQ(b.allocate(0xFFFF), 0);
}

}  // namespace
}  // namespace talveros
