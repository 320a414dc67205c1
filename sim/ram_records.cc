#include "ram_records.h"

namespace fenk {
namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
constexpr char HEX[] = "0123456789ABCDEF";

int digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void put_pair(std::string& out, uint8_t v) {
  out += HEX[v >> 4];
  out += HEX[v & 0xF];
}

// ":" count address type data checksum CR LF.
void put_record(std::string& out, uint8_t type, uint16_t address, const uint8_t* data, int count) {
  unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
  out += ':';
  put_pair(out, static_cast<uint8_t>(count));
  put_pair(out, static_cast<uint8_t>(address >> 8));
  put_pair(out, static_cast<uint8_t>(address));
  put_pair(out, type);
  for (int i = 0; i < count; ++i) {
    put_pair(out, data[i]);
    sum += data[i];
  }
  put_pair(out, static_cast<uint8_t>(0x100 - (sum & 0xFF)));
  out += "\r\n";
}

}  // namespace

RecordDecoder::Status RecordDecoder::feed(uint8_t c) {
  if (!in_record_) {
    if (c == ':') {
      in_record_ = true;
      high_nibble_ = -1;
      record_.clear();
    }
    return Status::MORE;
  }
  int d = digit(c);
  if (d < 0) return Status::FAILED;
  if (high_nibble_ < 0) {
    high_nibble_ = d;
    return Status::MORE;
  }
  record_.push_back(static_cast<uint8_t>(high_nibble_ << 4 | d));
  high_nibble_ = -1;
  // count, address high, address low, type, count data bytes, checksum
  if (record_.size() >= 5 && record_.size() == static_cast<size_t>(record_[0]) + 5) return end_of_record();
  return Status::MORE;
}

RecordDecoder::Status RecordDecoder::end_of_record() {
  in_record_ = false;
  ++records_;
  unsigned sum = 0;
  for (uint8_t b : record_) sum += b;
  if ((sum & 0xFF) != 0) return Status::FAILED;
  uint8_t count = record_[0];
  uint32_t address = static_cast<uint32_t>(record_[1] << 8 | record_[2]);
  const uint8_t* data = record_.data() + 4;
  switch (record_[3]) {
    case 0x00:
      for (int i = 0; i < count; ++i) {
        uint32_t at = (base_ + address + static_cast<uint32_t>(i)) & ADDRESS_MASK;
        if (at >= ram_.size()) return Status::FAILED;
        ram_[at] = data[i];
        ++stored_;
      }
      return Status::MORE;
    case 0x01:
      return Status::DONE;
    case 0x02:
      if (count != 2) return Status::FAILED;
      base_ = static_cast<uint32_t>(data[0] << 8 | data[1]) << 4;
      return Status::MORE;
    default:
      return Status::FAILED;
  }
}

RecordEncoder::RecordEncoder(const Ram& ram, uint32_t first, uint32_t last, uint32_t pc_start)
    : ram_(ram), ram_address_(first), last_(last), pc_address_(pc_start & ADDRESS_MASK) {}

bool RecordEncoder::next(std::string& out) {
  if (done_) return false;
  if (ram_address_ > last_) {  // an empty range: only the end record
    done_ = true;
    out += ":00000001FF\r\n";
    return true;
  }
  uint32_t left = last_ - ram_address_ + 1;
  uint32_t room = 16 - (pc_address_ % 16);
  int n = static_cast<int>(left < room ? left : room);
  uint16_t segment = static_cast<uint16_t>((pc_address_ & 0xF0000) >> 4);
  if (segment_ != segment) {
    const uint8_t value[2] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
    put_record(out, 0x02, 0, value, 2);
    segment_ = segment;
  }
  uint8_t data[16] = {};
  for (int i = 0; i < n; ++i) {
    uint32_t at = ram_address_ + static_cast<uint32_t>(i);
    data[i] = at < ram_.size() ? ram_[at] : 0xFF;
  }
  put_record(out, 0x00, static_cast<uint16_t>(pc_address_ & 0xFFFF), data, n);
  pc_address_ = (pc_address_ + static_cast<uint32_t>(n)) & ADDRESS_MASK;
  if (static_cast<uint32_t>(n) == left) {
    done_ = true;
    out += ":00000001FF\r\n";
  } else {
    ram_address_ += static_cast<uint32_t>(n);
  }
  return true;
}

}  // namespace fenk
