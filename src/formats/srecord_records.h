// The S-record decoder of the file reader: fed one character at a time, it says what it has read,
// as the Intel-Hex decoder does. What to do about each event (store, stop, count) is the caller's.
#pragma once

#include <cstdint>

#include "formats/hex_pairs.h"
#include "formats/record_runs.h"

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

  // Feeds the characters [from, to) until one of them gives an event other than NONE or DATA
  // (see feed_run): for a caller that takes a block at a time and need not look at each data byte.
  const uint8_t* feed(const uint8_t* from, const uint8_t* to, Event& event) { return feed_run(*this, from, to, event); }
  // The whole data pairs at the start of [p, to) while the record's data is due; p when it is not.
  const uint8_t* take_data_run(const uint8_t* p, const uint8_t* to) {
    if (field_ != Field::DATA || high_ != NO_DIGIT) return p;
    p = take_pair_run(p, to, data_, index_, data_count_, sum_, value_);
    if (index_ == data_count_) field_ = Field::CHECKSUM;
    return p;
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

// Inline with feed, so that the reader's loop makes no call for a character.
inline SrecordDecoder::Event SrecordDecoder::outside(uint8_t c) {
  switch (field_) {
    case Field::OUTSIDE:
      if (c == 'S') {
        at_line_start_ = previous_ == '\n' || previous_ == '\r';
        field_ = Field::TYPE;
      } else {
        previous_ = c;
      }
      return Event::NONE;
    case Field::SKIP_LINE:
      if (c == '\r' || c == '\n') {
        field_ = Field::OUTSIDE;
        previous_ = '\n';
      }
      return Event::NONE;
    case Field::TYPE:
      break;
    default:
      return Event::NONE;
  }
  switch (c) {
    case '7':
    case '8':
    case '9':
      type_ = c - '0';
      field_ = Field::OUTSIDE;
      previous_ = 0;
      return Event::END;
    case '0':
    case '4':
      type_ = c - '0';
      field_ = Field::SKIP_LINE;
      return Event::NONE;
    case '1':
    case '2':
    case '3':
    case '5':
    case '6':
      type_ = c - '0';
      field_ = Field::COUNT;
      high_ = NO_DIGIT;
      sum_ = {};
      address_ = 0;
      // S1 to S3: 2 to 4 address bytes; S5 and S6: a count of 2 or 3 bytes.
      address_left_ = type_ <= 3 ? type_ + 1 : type_ - 3;
      broken_ = false;
      data_count_ = 0;
      index_ = 0;
      return Event::NONE;
    default:
      // Not a record: text, which may itself be the next "S".
      field_ = Field::OUTSIDE;
      previous_ = 'S';
      return outside(c);
  }
}

inline SrecordDecoder::Event SrecordDecoder::take(int byte) {
  if (byte < 0 && field_ != Field::CHECKSUM && field_ != Field::DATA) {
    broken_ = true;
    byte = 0xFF;
  }
  switch (field_) {
    case Field::COUNT:
      sum_.add(static_cast<uint8_t>(byte));
      count_ = byte;
      field_ = Field::ADDRESS;
      return Event::NONE;
    case Field::ADDRESS:
      sum_.add(static_cast<uint8_t>(byte));
      address_ |= static_cast<uint32_t>(byte) << (8 * --address_left_);
      if (address_left_ > 0) return Event::NONE;
      if (is_data() && !broken_) data_count_ = count_ > type_ + 2 ? count_ - type_ - 2 : 0;
      field_ = data_count_ > 0 ? Field::DATA : Field::CHECKSUM;
      return Event::HEADER;
    case Field::DATA:  // a broken data pair: good ones are taken in feed
      field_ = Field::OUTSIDE;
      previous_ = 0;
      return Event::BAD_DIGIT;
    case Field::CHECKSUM:
      field_ = Field::OUTSIDE;
      previous_ = 0;
      if (byte < 0 || broken_) return Event::BAD_DIGIT;
      sum_.add(static_cast<uint8_t>(byte));
      return sum_.value() == 0xFF ? Event::RECORD_OK : Event::BAD_CHECKSUM;
    default:
      return Event::NONE;
  }
}

}  // namespace talveros
