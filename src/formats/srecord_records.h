// The S-record decoder of the file reader: fed one character at a time, it says what it has read,
// as the Intel-Hex decoder does. What to do about each event (store, stop, count) is the caller's.
#pragma once

#include <cstdint>

#include "formats/hex_pairs.h"

namespace talveros {

// Reads S-records pushed one character at a time. Outside a record everything up to the next "S"
// is skipped; the character after it is the type: 1, 2 and 3 are data records with an address of
// 2, 3 and 4 bytes, 5 and 6 record counts (the count in 2 or 3 bytes where a data record has its
// address), 7, 8 and 9 end records; the rest of a header (0) or reserved (4) record's line is
// skipped, and an "S" before any other character is text. Inside a data or count record every
// character must belong to a digit pair; a pair is looked at when both of its characters are in.
// The head of a record (count and address) is read to its end before a broken pair in it is
// reported, so a file that ends within the head ends early whatever the head holds.
class SrecordDecoder {
 public:
  enum class Event : uint8_t {
    NONE,          // nothing to act on yet
    END,           // the type of an end record is read: type(); the rest of it is not decoded
    HEADER,        // count() and address() of a data or count record are read, broken() or not
    DATA,          // value() is the data byte data_index() of a data record
    RECORD_OK,     // the checksum pair is read and the record sums to FFH
    BAD_CHECKSUM,  // the checksum pair is read and the record does not sum to FFH
    BAD_DIGIT,     // a data or checksum pair is no digits, or the head was broken (then at the
                   // pair after the head, which stands for the checksum; no data is read)
  };

  Event feed(uint8_t c) {
    if (field_ < Field::COUNT) return outside(c);
    if (high_ == NO_DIGIT) {
      high_ = c;
      return Event::NONE;
    }
    int byte = hex_pair_value(high_, c);
    high_ = NO_DIGIT;
    // The data pairs are nearly all of a file: they take the short way.
    if (field_ == Field::DATA && byte >= 0) {
      sum_.add(static_cast<uint8_t>(byte));
      value_ = static_cast<uint8_t>(byte);
      data_[index_++] = value_;
      if (index_ == data_count_) field_ = Field::CHECKSUM;
      return Event::DATA;
    }
    return take(byte);
  }

  // Back to waiting for an "S", the record read so far dropped.
  void reset() {
    field_ = Field::OUTSIDE;
    high_ = NO_DIGIT;
    previous_ = 0;
  }

  // The fields of the record being read, valid from the event that reads them on.
  int type() const { return type_; }  // 0 to 9
  bool is_data() const { return type_ >= 1 && type_ <= 3; }
  int count() const { return count_; }
  // The address of a data record (the record count of a count record), high byte first; pairs
  // not read yet count as 00, broken ones as FFH.
  uint32_t address() const { return address_; }
  // A pair of the head was no digits.
  bool broken() const { return broken_; }
  // The data bytes the count leaves after the address and the checksum (none when it leaves none).
  int data_count() const { return data_count_; }
  uint8_t value() const { return value_; }
  int data_index() const { return index_ - 1; }
  // The data of the data record being read, data_index() + 1 bytes (all of it at its checksum).
  const uint8_t* data() const { return data_; }
  // Inside the head of a data or count record (its count and address pairs).
  bool in_head() const { return field_ == Field::COUNT || field_ == Field::ADDRESS; }
  // Inside a data or count record, from its type to its checksum.
  bool in_record() const { return field_ >= Field::COUNT; }
  // The "S" of the record being read (or of the end record) began the input or a line.
  bool at_line_start() const { return at_line_start_; }

 private:
  enum class Field : uint8_t { OUTSIDE, TYPE, SKIP_LINE, COUNT, ADDRESS, DATA, CHECKSUM };
  static constexpr int NO_DIGIT = -1;

  Event outside(uint8_t c);
  Event take(int byte);

  Field field_ = Field::OUTSIDE;
  int high_ = NO_DIGIT;  // the first character of the pair being read
  int previous_ = '\n';  // the character before the one outside a record; the input's start counts as a line end
  bool at_line_start_ = false;
  RecordSum sum_;
  int type_ = 0;
  int count_ = 0;
  uint32_t address_ = 0;
  int address_left_ = 0;  // address pairs still due
  bool broken_ = false;
  int data_count_ = 0;
  uint8_t value_ = 0;
  int index_ = 0;  // data pairs read
  uint8_t data_[255] = {};
};

}  // namespace talveros
