/*
 * Checks the encoder against literal record text, then the decoder against the encoder's output,
 * and last the decoder alone on short hand-made inputs. The round trip can only show that both
 * sides agree, so the literal strings are what pin the format itself.
 */
#include "ram_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace fenk {
namespace {

using Status = RecordDecoder::Status;

// Stops at the first status other than MORE, so text after an end record or a failure is not fed.
// Text that runs out early returns MORE.
Status feed_all(RecordDecoder& d, const std::string& text) {
  Status s = Status::MORE;
  for (char c : text) {
    s = d.feed(static_cast<uint8_t>(c));
    if (s != Status::MORE) break;
  }
  return s;
}

TEST(FenkRamRecords, EncoderWritesAlignedRecordsSegmentsAndTheEndRecord) {
  Ram ram(0x20000, 0xFF);
  for (uint32_t a = 0; a < 4; ++a) ram[0x100 + a] = static_cast<uint8_t>(a + 1);
  std::string out;
  RecordEncoder one(ram, 0x100, 0x102, 0);
  while (one.next(out)) {
  }
  // The data checksum makes the byte sum zero: 03+01+02+03 is 09, hence F7.
  EXPECT_EQ(out, ":020000020000FC\r\n:03000000010203F7\r\n:00000001FF\r\n");

  // PC addresses from FFFEH: two bytes up to the segment end, then a segment record.
  out.clear();
  RecordEncoder across(ram, 0x100, 0x103, 0xFFFE);
  while (across.next(out)) {
  }
  EXPECT_EQ(out, ":020000020000FC\r\n:02FFFE000102FE\r\n:020000021000EC\r\n:020000000304F7\r\n:00000001FF\r\n");
}

TEST(FenkRamRecords, DecoderStoresWhatTheEncoderWrites) {
  Ram source(0x40000), target(0x40000, 0xFF);
  std::mt19937 random(7);
  for (auto& b : source) b = static_cast<uint8_t>(random());
  std::string text;
  // PC and RAM addresses are equal here, so source and target can be compared index by index. The
  // range starts off a 16-byte boundary and crosses 10000H and 20000H, which brings in new segment
  // records.
  RecordEncoder enc(source, 0x0FFF3, 0x2FFF0, 0x0FFF3);
  while (enc.next(text)) {
  }
  RecordDecoder dec(target);
  EXPECT_EQ(feed_all(dec, text), Status::DONE);
  EXPECT_EQ(dec.stored(), 0x2FFF0u - 0x0FFF3u + 1);
  for (uint32_t a = 0x0FFF3; a <= 0x2FFF0; ++a) ASSERT_EQ(target[a], source[a]) << std::hex << a;
  // The neighbours on both sides must still hold the fill value.
  EXPECT_EQ(target[0x0FFF2], 0xFF);
  EXPECT_EQ(target[0x2FFF1], 0xFF);
}

TEST(FenkRamRecords, DecoderBreaksOffOnBadRecordsAndDataBeyondTheRam) {
  // The digit and type cases carry matching checksums (01+05+42 is 48, hence B8), so only the
  // named reason can make them fail.
  const struct {
    const char* text;
    Status status;
  } cases[] = {
      {":0100000042BD", Status::MORE},
      {":0100000042BE", Status::FAILED},         // checksum
      {":01000000ab54", Status::FAILED},         // lower-case digits
      {":0100000542B8", Status::FAILED},         // a type the PC never sends
      {":02000002F0000C:0100000042BD", Status::FAILED},  // F0000H lies beyond 64 KiB of RAM
      {"\r\n:00000001FF", Status::DONE},
  };
  for (const auto& c : cases) {
    Ram ram(0x10000, 0xFF);
    RecordDecoder d(ram);
    EXPECT_EQ(feed_all(d, c.text), c.status) << c.text;
  }
}

}  // namespace
}  // namespace fenk
