/*
 * Turns Intel-Hex records into text and, in the other direction, sorts decoded bytes into record
 * fields. The encoder writes one complete record into a caller's buffer and sums the bytes on the
 * way. The decoder is a state machine: field_ says what the next byte means, and the returned
 * event tells the loader which values are now ready. Data bytes do not come through take; feed
 * handles them.
 */
#include "formats/intel_hex_records.h"

namespace talveros {

// Writes 11 + 2 * count characters, so three data bytes give 17, and adds neither a line end nor a
// terminating NUL. count must not exceed 255, as its field is a single byte while the loop writes
// all count bytes.
size_t encode_intel_hex_record(char* out, uint8_t type, uint16_t address, const uint8_t* data, size_t count) {
  RecordSum sum;
  char* p = out;
  *p++ = ':';
  // Summing and writing in one step keeps the checksum in line with the text; the colon stays
  // outside the sum.
  auto put = [&](uint8_t byte) {
    sum.add(byte);
    p = put_hex_pair(p, byte);
  };
  put(static_cast<uint8_t>(count));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (size_t i = 0; i < count; ++i) put(data[i]);
  p = put_hex_pair(p, sum.intel_checksum());
  return static_cast<size_t>(p - out);
}

// The value goes out high byte first: segment 1000H becomes :020000021000EC.
size_t encode_intel_hex_segment(char* out, uint16_t segment) {
  const uint8_t value[2] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
  return encode_intel_hex_record(out, INTEL_HEX_SEGMENT, 0, value, 2);
}

IntelHexDecoder::Event IntelHexDecoder::take(uint8_t byte) {
  switch (field_) {
    case Field::COUNT:
      count_ = byte;
      field_ = Field::ADDRESS_HIGH;
      return Event::NONE;
    case Field::ADDRESS_HIGH:
      address_ = static_cast<uint16_t>(byte << 8);
      field_ = Field::ADDRESS_LOW;
      return Event::NONE;
    case Field::ADDRESS_LOW:
      address_ = static_cast<uint16_t>(address_ | byte);
      field_ = Field::TYPE;
      // Reported before the type is known, since count and address alone decide where the record
      // goes and whether it is empty.
      return Event::HEADER;
    case Field::TYPE: {
      type_ = byte;
      index_ = 0;
      bool base_record = type_ == INTEL_HEX_SEGMENT || type_ == INTEL_HEX_LINEAR;
      // A base is always two bytes here, whatever count the record states.
      payload_ = base_record ? 2 : count_;
      // An empty payload must go straight to the checksum, or the checksum byte would be taken as
      // data.
      field_ = payload_ == 0 ? Field::CHECKSUM : type_ == INTEL_HEX_DATA ? Field::DATA : Field::PAYLOAD;
      return type_ == INTEL_HEX_END ? Event::END : Event::TYPE;
    }
    case Field::PAYLOAD: {
      value_ = byte;
      bool base_record = type_ == INTEL_HEX_SEGMENT || type_ == INTEL_HEX_LINEAR;
      // Built high byte first: 12H, then 34H, give 1234H. BASE is reported with the second byte,
      // before the checksum has been checked.
      if (base_record)
        base_value_ = static_cast<uint16_t>(index_ == 0 ? byte << 8 : base_value_ | byte);
      else
        data_[index_] = byte;
      if (++index_ == payload_) field_ = Field::CHECKSUM;
      if (base_record) return index_ == 2 ? Event::BASE : Event::NONE;
      return Event::NONE;
    }
    case Field::CHECKSUM:
      field_ = Field::OUTSIDE;
      // The sum must already include the checksum byte: as the two's complement of the rest, it
      // brings a good record to 0 modulo 256.
      return sum_.value() == 0 ? Event::RECORD_OK : Event::BAD_CHECKSUM;
    case Field::OUTSIDE:
    case Field::DATA:  // taken in feed
      break;
  }
  return Event::NONE;
}

}  // namespace talveros
