// The Intel-hex record arithmetic of the buffer send: how the range is cut into records (aligned
// to the device address, never crossing a 64 KiB segment) and the texts of their pieces.
#pragma once

#include <cstdint>

namespace talveros {

inline constexpr uint32_t DEVICE_ADDRESS_MASK = 0xFFFFF;  // the FENK's 20-bit address space

struct SendRecord {
  int32_t buffer_address;   // first byte in the PcBuffer
  uint32_t device_address;  // where the FENK stores it (20 bits)
  int count;                // 1 to 16 data bytes
  bool new_segment;         // a type 02 record goes before this one
  uint16_t segment;         // its segment value, (device address AND F0000H) / 16
};

// Cuts buffer_start..buffer_end (inclusive) into records. The first ends at the next device
// address that is a multiple of 16; every later one starts at such an address and carries 16
// bytes, the last possibly fewer. A segment record is due whenever a record lies in another
// 64 KiB segment than the one before (the first segment counts as 0000H).
class SendPlan {
 public:
  SendPlan(uint32_t device_start, int32_t buffer_start, int32_t buffer_end);
  bool next(SendRecord& record);

 private:
  uint32_t device_address_;
  int32_t buffer_address_;
  int32_t buffer_end_;
  int32_t room_;
  uint16_t last_segment_ = 0;
};

// The pieces as they go out on the line; each returns the number of characters written.
// ":02000002" segment checksum, without a line end (15 characters).
int format_segment_record(char* out, uint16_t segment);
// ":" count address "00" (9 characters).
int format_record_head(char* out, int count, uint32_t device_address);
// Two upper-case hexadecimal digits.
int format_hex_pair(char* out, uint8_t value);

// The checksum byte of a data record: the two's complement of count, address and data.
uint8_t record_checksum(int count, uint32_t device_address, const uint8_t* data);

inline constexpr char END_RECORD[] = ":00000001FF";

}  // namespace talveros
