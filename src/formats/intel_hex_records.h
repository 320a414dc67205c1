// The Intel-Hex record codec shared by the file reader and writer, the buffer transfer and the
// simulator: the text of a record, the plan that cuts a range into records with their segment
// records, and a decoder that is fed one character at a time and says what it has read. What to
// do about each event (store, stop, skip, carry on) is the caller's: a file read stops at the
// first fault, the receive from the FENK notes a bad checksum and goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/hex_pairs.h"
#include "formats/record_cut.h"
#include "formats/record_runs.h"

namespace talveros {

inline constexpr uint32_t INTEL_HEX_ADDRESS_MASK = 0xFFFFF;  // segment records reach 20 bits

inline constexpr uint8_t INTEL_HEX_DATA = 0x00;
inline constexpr uint8_t INTEL_HEX_END = 0x01;
inline constexpr uint8_t INTEL_HEX_SEGMENT = 0x02;
inline constexpr uint8_t INTEL_HEX_SEGMENT_START = 0x03;
inline constexpr uint8_t INTEL_HEX_LINEAR = 0x04;
inline constexpr uint8_t INTEL_HEX_LINEAR_START = 0x05;

inline constexpr char INTEL_HEX_END_RECORD[] = ":00000001FF";

// ":", count, address, type, the data and the checksum; no line end.
inline constexpr size_t intel_hex_record_length(size_t count) { return 11 + 2 * count; }
inline constexpr size_t INTEL_HEX_SEGMENT_RECORD_LENGTH = intel_hex_record_length(2);

// Writes one record and returns its length.
size_t encode_intel_hex_record(char* out, uint8_t type, uint16_t address, const uint8_t* data, size_t count);
// The type 02 record that sets the segment (bits 4 to 19 of the base address) for what follows.
size_t encode_intel_hex_segment(char* out, uint16_t segment);

// One data record of a plan: its piece of the range and, where the segment changes before it, the
// segment record that goes in front.
struct IntelHexPiece : RecordPiece {
  bool new_segment;
  uint16_t segment;  // (address AND F0000H) / 16
};

// Cuts byte_count bytes, the first at first_address (20 bits), into data records (see RecordCut).
// A segment record is due before every record in another 64 KiB segment than the one before,
// also on the wrap from FFFFFH to 00000H. The segment before the first record counts as 0000H,
// unless announce_first_segment: then the first record always gets one, whatever base the
// receiver holds from before.
class IntelHexPlan {
 public:
  IntelHexPlan(uint32_t first_address, int64_t byte_count, bool announce_first_segment = false)
      : cut_(first_address, byte_count, INTEL_HEX_ADDRESS_MASK), announce_(announce_first_segment) {}

  bool next(IntelHexPiece& piece) {
    if (!cut_.next(piece)) return false;
    piece.segment = static_cast<uint16_t>((piece.address & 0xF0000) >> 4);
    piece.new_segment = announce_ || piece.segment != segment_;
    announce_ = false;
    segment_ = piece.segment;
    return true;
  }

 private:
  RecordCut cut_;
  bool announce_;
  uint16_t segment_ = 0;
};

// Reads records pushed one character at a time. Outside a record everything up to the next ":"
// is skipped. Inside one every character must belong to a digit pair; a pair is looked at when
// both of its characters are in. The fields follow the layout: count, address, type, then for
// types 02 and 04 exactly two pairs (the base, whatever the count says), for every other type
// count pairs, then the checksum pair.
class IntelHexDecoder {
 public:
  enum class Event : uint8_t {
    NONE,          // nothing to act on yet
    HEADER,        // count() and address() are read; the type is next
    TYPE,          // type() is read, a type other than 01; its data or base follow
    END,           // type() 01 is read: an end record, decoded on to its checksum
    DATA,          // value() is the data byte data_index() of a type 00 record
    BASE,          // the base of a type 02 or 04 record is read: base()
    RECORD_OK,     // the checksum pair is read and the record sums to 0
    BAD_CHECKSUM,  // the checksum pair is read and the record does not sum to 0
    BAD_DIGIT,     // a character of a pair is no upper-case digit: the record is dropped
  };

  Event feed(uint8_t c) {
    if (field_ == Field::OUTSIDE) {
      if (c == ':') start_record();
      return Event::NONE;
    }
    if (high_ == NO_DIGIT) {
      high_ = c;
      return Event::NONE;
    }
    int byte = hex_pair_value(high_, c);
    high_ = NO_DIGIT;
    if (byte < 0) {
      broken_field_ = field_;
      field_ = Field::OUTSIDE;
      return Event::BAD_DIGIT;
    }
    sum_.add(static_cast<uint8_t>(byte));
    // The data pairs of a type 00 record are nearly all of a file: they take the short way.
    if (field_ == Field::DATA) {
      value_ = static_cast<uint8_t>(byte);
      data_[index_++] = value_;
      if (index_ == payload_) field_ = Field::CHECKSUM;
      return Event::DATA;
    }
    return take(static_cast<uint8_t>(byte));
  }

  // Feeds the characters [from, to) until one of them gives an event other than NONE or DATA
  // (see feed_run): for a caller that takes a block at a time and need not look at each data byte.
  const uint8_t* feed(const uint8_t* from, const uint8_t* to, Event& event) { return feed_run(*this, from, to, event); }
  // The whole data pairs at the start of [p, to) while the record's data is due; p when it is not.
  const uint8_t* take_data_run(const uint8_t* p, const uint8_t* to) {
    if (field_ != Field::DATA || high_ != NO_DIGIT) return p;
    p = take_pair_run(p, to, data_, index_, payload_, sum_, value_);
    if (index_ == payload_) field_ = Field::CHECKSUM;
    return p;
  }

  // Back to waiting for a ":", the record read so far dropped.
  void reset() {
    field_ = Field::OUTSIDE;
    high_ = NO_DIGIT;
  }

  // The fields of the record being read, valid from the event that reads them on.
  int count() const { return count_; }
  uint16_t address() const { return address_; }
  uint8_t type() const { return type_; }
  uint8_t value() const { return value_; }
  int data_index() const { return index_ - 1; }
  // The data of a record that is not a base record, as far as read (all of it at its checksum):
  // data_index() + 1 pairs from the type event on.
  const uint8_t* data() const { return data_; }
  // The base address a type 02 (segment * 16) or 04 (value * 10000H) record sets, in 20 bits.
  uint32_t base() const {
    return (type_ == INTEL_HEX_SEGMENT ? uint32_t{base_value_} << 4 : uint32_t{base_value_} << 16) &
           INTEL_HEX_ADDRESS_MASK;
  }
  // After BAD_DIGIT: how many of the count and address pairs came after the broken one.
  int header_pairs_left() const {
    return broken_field_ == Field::COUNT ? 2 : broken_field_ == Field::ADDRESS_HIGH ? 1 : 0;
  }

 private:
  enum class Field : uint8_t { OUTSIDE, COUNT, ADDRESS_HIGH, ADDRESS_LOW, TYPE, DATA, PAYLOAD, CHECKSUM };
  static constexpr int NO_DIGIT = -1;

  void start_record() {
    field_ = Field::COUNT;
    high_ = NO_DIGIT;
    sum_ = {};
  }

  Event take(uint8_t byte);

  Field field_ = Field::OUTSIDE;
  Field broken_field_ = Field::OUTSIDE;
  int high_ = NO_DIGIT;  // the first character of the pair being read
  RecordSum sum_;
  int count_ = 0;
  uint16_t address_ = 0;
  uint8_t type_ = 0;
  uint8_t value_ = 0;
  int index_ = 0;     // payload pairs read
  int payload_ = 0;   // payload pairs due
  uint16_t base_value_ = 0;
  uint8_t data_[255] = {};
};

}  // namespace talveros
