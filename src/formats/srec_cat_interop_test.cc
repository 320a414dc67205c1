// Files as srec_cat and objcopy write them load into the bytes srec_cat reads from them, and every
// file written here converts back to the same bytes with srec_cat.
#include <gtest/gtest.h>

#include <random>

#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "formats/srecord_writer.h"
#include "platform/file_services.h"
#include "testing/external_tool.h"
#include "testing/format_test_support.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::Bytes;
using testing::run_tool;

enum class Format { INTEL, SRECORD };

class SrecCatInterop : public ::testing::Test {
 protected:
  // A skip or a failed assertion here also keeps the test body from running. The fixed seed gives
  // the same 3000 bytes on every run, so a failure can be repeated.
  void SetUp() override {
    if (!testing::tool_available("srec_cat")) GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
    ASSERT_EQ(buffer.allocate(0x80000), 0x80000);
    std::mt19937 random(1234);
    blob.resize(3000);
    for (auto& b : blob) b = static_cast<uint8_t>(random());
    dir.write_file("blob.bin", std::string(blob.begin(), blob.end()));
  }

  // Clears the whole buffer first, so bytes left by an earlier case cannot make a later one pass.
  // A file that does not open is reported here and also returns LOAD_FILE_ERROR, which the
  // callers' comparison with LOAD_DONE rejects.
  int16_t load(const std::string& name, Format format) {
    std::fill(buffer.data(), buffer.data() + buffer.size(), 0);
    auto in = file_services().open_input(name);
    EXPECT_TRUE(in) << name;
    if (!in) return LOAD_FILE_ERROR;
    return format == Format::INTEL ? load_intel_hex(*in, buffer, buffer.size(), 0)
                                   : load_srecord(*in, buffer, buffer.size(), {});
  }

  // What srec_cat reads from the file, as an image from address 0 (after moving it by shift).
  Bytes srec_cat_image(const std::string& name, Format format, long shift = 0) {
    std::vector<std::string> args = {name, format == Format::INTEL ? "-intel" : "-motorola"};
    // The offset belongs to the input file, so it has to stand before the -o arguments. A binary
    // image starts at address 0: a file for 8000100H would get 128 MiB of filler in front without
    // the shift.
    if (shift) args.insert(args.end(), {"-offset", std::to_string(shift)});
    args.insert(args.end(), {"-o", "image.bin", "-binary"});
    EXPECT_EQ(run_tool("srec_cat", args), 0) << name;
    std::string image = dir.read_file("image.bin");
    return Bytes(image.begin(), image.end());
  }

  ::testing::AssertionResult buffer_holds(const Bytes& image) {
    // The size is compared first, so that an image longer than the buffer fails with its own
    // message and is never held against it.
    if (image.size() > static_cast<size_t>(buffer.size())) return ::testing::AssertionFailure() << "image too large";
    return testing::holds_only(buffer, {{0, image}});
  }

  testing::TempDir dir;
  PcBuffer buffer;
  Bytes blob;
};

// The addresses are chosen for the boundaries: 3000 bytes are BB8H, so a file from 1FF80H runs to
// 20B37H and needs a new base on the way. The highest one, 7F000H, ends at 7FBB7H, still inside
// the buffer.
TEST_F(SrecCatInterop, FilesSrecCatWritesLoadIntoTheExpectedBytes) {
  const struct {
    const char* what;
    std::vector<std::string> output;
    uint32_t address;
    Format format;
  } cases[] = {
      {"Intel-Hex with type 02", {"-intel", "-address-length=3"}, 0x1FF80, Format::INTEL},
      {"Intel-Hex with type 02, 8 bytes a line", {"-intel", "-address-length=3", "-line-length=28"}, 0x3FFF5,
       Format::INTEL},
      {"Intel-Hex with type 04", {"-intel"}, 0x2FFF0, Format::INTEL},
      {"Intel-Hex with type 04, 32 bytes a line across 64 KiB", {"-intel", "-line-length=76"}, 0x4FFF0,
       Format::INTEL},
      {"Intel-Hex with start address", {"-intel", "-execution-start-address=0x1234"}, 0x100, Format::INTEL},
      {"S19", {"-motorola", "-address-length=2"}, 0x100, Format::SRECORD},
      {"S19 with start address, 8 bytes a line",
       {"-motorola", "-address-length=2", "-line-length=30", "-execution-start-address=0"}, 0x8000,
       Format::SRECORD},
      {"S28", {"-motorola", "-address-length=3"}, 0x4FFF0, Format::SRECORD},
      {"S37, 32 bytes a line", {"-motorola", "-address-length=4", "-line-length=80"}, 0x10003, Format::SRECORD},
      {"S37 with start address", {"-motorola", "-address-length=4", "-execution-start-address=0x10"}, 0x7F000,
       Format::SRECORD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"blob.bin", "-binary", "-offset", std::to_string(c.address), "-o", "out.txt"};
    args.insert(args.end(), c.output.begin(), c.output.end());
    // Stops the whole test on failure, since the load below would otherwise read the file of the
    // case before.
    ASSERT_EQ(run_tool("srec_cat", args), 0);
    // The tool wrote out.txt, so this open also relies on the file services finding a name
    // whatever its case.
    EXPECT_EQ(load("OUT.TXT", c.format), LOAD_DONE);
    EXPECT_TRUE(testing::holds_only(buffer, {{c.address, blob}}));
  }
}

// Here the reference is srec_cat's own reading of the same file, not the blob placed at a known
// address.
TEST_F(SrecCatInterop, FilesObjcopyWritesLoadLikeSrecCatReadsThem) {
  if (!testing::tool_available("objcopy")) GTEST_SKIP() << "objcopy not found (Debian package binutils)";
  const struct {
    const char* what;
    std::vector<std::string> args;
    Format format;
    // For 8000100H the type 04 value is 0800H, whose base 8000000H becomes 0 in 20 bits. The
    // reader therefore stores from 100H on, and a shift of -8000000H brings srec_cat's image there
    // too.
    long shift;  // moves srec_cat's image where the 20-bit address arithmetic puts it
  } cases[] = {
      {"ihex below 1 MiB (type 02, 03)", {"-O", "ihex", "--change-addresses", "0x1FFF0"}, Format::INTEL, 0},
      {"ihex at 08000000H (type 04, 05)", {"-O", "ihex", "--change-addresses", "0x8000100"}, Format::INTEL,
       -0x8000000},
      {"srec", {"-O", "srec", "--change-addresses", "0x2FFF8"}, Format::SRECORD, 0},
      {"srec forced S3", {"-O", "srec", "--srec-forceS3", "--change-addresses", "0x40"}, Format::SRECORD, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Raw binary input carries no address and starts at 0, so the value given with
    // --change-addresses is the load address itself.
    std::vector<std::string> args = {"-I", "binary"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"blob.bin", "out.txt"});
    ASSERT_EQ(run_tool("objcopy", args), 0);
    EXPECT_EQ(load("out.txt", c.format), LOAD_DONE);
    EXPECT_TRUE(buffer_holds(srec_cat_image("out.txt", c.format, c.shift)));
  }
}

TEST_F(SrecCatInterop, EveryFileWrittenHereConvertsBackToTheSameBytes) {
  std::copy(blob.begin(), blob.end(), buffer.data() + 0x100);
  // last is inclusive: 100H + 3000 - 1 = CB7H.
  const int32_t first = 0x100, last = 0x100 + 3000 - 1;
  const struct {
    const char* what;
    Format format;
    int kind;  // 0 Intel-Hex, else S1..S3
    // Where the first byte goes in the file, independent of its place in the buffer. The Intel-Hex
    // run from FF000H ends at FFBB7H, short of the 20-bit wrap, so one shift can bring the whole
    // file back to 0.
    uint32_t address;
  } cases[] = {
      {"Intel-Hex from 0", Format::INTEL, 0, 0},
      {"Intel-Hex across segments", Format::INTEL, 0, 0x1FFF8},
      {"Intel-Hex near the top", Format::INTEL, 0, 0xFF000},
      {"S1", Format::SRECORD, 1, 0x1005},
      {"S2", Format::SRECORD, 2, 0x12FFF3},
      {"S3", Format::SRECORD, 3, 0x8000FFF0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block ends the output's life before srec_cat opens the file by the same name.
      auto out = file_services().create_output("WRITTEN.TXT");
      ASSERT_TRUE(out);
      bool ok = c.kind == 0 ? write_intel_hex_records(*out, buffer, first, last, static_cast<int32_t>(c.address))
                            : write_srecord_records(*out, buffer, first, last, c.kind, c.address);
      // finish() is reached only when the writer reported success, and both must hold before the
      // file is converted.
      ASSERT_TRUE(ok && out->finish());
    }
    // The cast comes before the minus because negating a uint32_t would wrap to a large positive
    // offset. Moved down by its address the image starts at 0, so it must equal the blob in length
    // as well as in content.
    EXPECT_EQ(srec_cat_image("WRITTEN.TXT", c.format, -static_cast<long>(c.address)), blob);
  }
}

}  // namespace
}  // namespace talveros
