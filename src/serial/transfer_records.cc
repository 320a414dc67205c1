/*
 * Cuts a buffer range into Intel-hex records and writes the text of their parts. SendPlan holds
 * the position; each next() call fills one record and moves on, until the range is used up. The
 * format functions add no terminating zero, so callers go by the returned length.
 */
#include "serial/transfer_records.h"

namespace talveros {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

void put_word(char* out, uint16_t value) {
  for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4)) out[i] = HEX_DIGITS[value & 0xF];
}

}  // namespace

SendPlan::SendPlan(uint32_t device_start, int32_t buffer_start, int32_t buffer_end)
    : device_address_(device_start & DEVICE_ADDRESS_MASK),
      buffer_address_(buffer_start),
      buffer_end_(buffer_end),
      room_(static_cast<int32_t>(15 - (device_address_ % 16))) {}

bool SendPlan::next(SendRecord& record) {
  if (buffer_address_ > buffer_end_) return false;
  // Computed as a difference of 64-bit values so that no range from a settings file overflows.
  int64_t left = static_cast<int64_t>(buffer_end_) - buffer_address_;
  int32_t n = left > 15 ? 15 : static_cast<int32_t>(left);
  // n and room_ are byte counts less one. Device address 5 gives room_ 10: the first record takes
  // 11 bytes, the next starts at 10H with room for 16.
  if (n > room_) {
    n = room_;
    room_ = 15;
  }
  record.buffer_address = buffer_address_;
  record.device_address = device_address_;
  record.count = n + 1;
  record.segment = static_cast<uint16_t>((device_address_ & 0xF0000) >> 4);
  record.new_segment = record.segment != last_segment_;
  last_segment_ = record.segment;
  buffer_address_ += n + 1;
  // The mask wraps FFFFFH + 1 to 0, back in segment 0.
  device_address_ = (device_address_ + static_cast<uint32_t>(n) + 1) & DEVICE_ADDRESS_MASK;
  return true;
}

int format_hex_pair(char* out, uint8_t value) {
  out[0] = HEX_DIGITS[value >> 4];
  out[1] = HEX_DIGITS[value & 0xF];
  return 2;
}

int format_segment_record(char* out, uint16_t segment) {
  const char head[] = ":02000002";
  for (int i = 0; i < 9; ++i) out[i] = head[i];
  put_word(out + 9, segment);
  // 02 + 00 + 00 + 02 make 4, hence FC; segment 1000H gives FC - 10 = EC. The segment's low byte
  // is not summed and has to be zero, as it is in SendPlan's segments.
  format_hex_pair(out + 13, static_cast<uint8_t>(0xFC - (segment >> 8)));
  return 15;
}

int format_record_head(char* out, int count, uint32_t device_address) {
  out[0] = ':';
  format_hex_pair(out + 1, static_cast<uint8_t>(count));
  put_word(out + 3, static_cast<uint16_t>(device_address & 0xFFFF));
  out[7] = '0';
  out[8] = '0';
  return 9;
}

uint8_t record_checksum(int count, uint32_t device_address, const uint8_t* data) {
  unsigned sum = static_cast<unsigned>(count) + ((device_address >> 8) & 0xFF) + (device_address & 0xFF);
  for (int i = 0; i < count; ++i) sum += data[i];
  // A low byte of 0 gives 100H, which the cast cuts to 00.
  return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

}  // namespace talveros
