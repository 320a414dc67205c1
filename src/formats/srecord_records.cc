/*
 * Holds the two halves of the decoder's state machine behind feed: outside handles single
 * characters until a record type is known, and take handles whole digit pairs from the count to
 * the checksum. Both move field_ on and return the event for the caller to act on; each way out of
 * a record sets field_ back to OUTSIDE.
 */
#include "formats/srecord_records.h"

namespace talveros {

SrecordDecoder::Event SrecordDecoder::outside(uint8_t c) {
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
      // Not a line end, so an "S" directly after this type character does not count as starting a
      // line.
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
      // Goes one level deep at most, since field_ is now OUTSIDE. In "SS1" the second "S" comes
      // back here as a possible record start.
      return outside(c);
  }
}

SrecordDecoder::Event SrecordDecoder::take(int byte) {
  // FFH stands in for a broken head pair so that the head is still read to its end; broken_ then
  // rules out any data.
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
      // The high byte comes first: three address bytes are shifted by 16, 8 and 0.
      address_ |= static_cast<uint32_t>(byte) << (8 * --address_left_);
      if (address_left_ > 0) return Event::NONE;
      // The count covers the address and the checksum too: an S1 count of 6 leaves 6 - 1 - 2 = 3
      // data bytes.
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
