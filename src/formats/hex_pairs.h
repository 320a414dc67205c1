// The pieces every hexadecimal record format is made of: upper-case digit pairs, written and
// decoded, and the running byte sum a record's checksum is taken from. The Intel-Hex and
// S-record readers and writers, the buffer transfer and the simulator all build on these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace talveros {

inline constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The line end of every record written to a file, whatever the host's convention.
inline constexpr std::string_view RECORD_LINE_END = "\r\n";

namespace detail {
constexpr std::array<int8_t, 256> make_digit_values() {
  std::array<int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 16; ++i) values[static_cast<uint8_t>(HEX_DIGITS[i])] = static_cast<int8_t>(i);
  return values;
}
inline constexpr std::array<int8_t, 256> DIGIT_VALUES = make_digit_values();
}  // namespace detail

// 0 to 15 for "0" to "9" and "A" to "F", -1 for anything else: records are written in upper case,
// so a lower-case letter is a format error. Any int is accepted (END_OF_STREAM included).
constexpr int hex_digit_value(int c) { return c >= 0 && c < 256 ? detail::DIGIT_VALUES[static_cast<size_t>(c)] : -1; }

// The byte two digits spell, or -1 when either is not a digit.
constexpr int hex_pair_value(int high, int low) {
  int h = hex_digit_value(high), l = hex_digit_value(low);
  return h < 0 || l < 0 ? -1 : h << 4 | l;
}

// Writes value as two upper-case digits; returns the position after them.
inline char* put_hex_pair(char* out, uint8_t value) {
  out[0] = HEX_DIGITS[value >> 4];
  out[1] = HEX_DIGITS[value & 0xF];
  return out + 2;
}

// Writes the low 4 * digits bits of value, most significant digit first.
inline char* put_hex_digits(char* out, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = HEX_DIGITS[value & 0xF];
  return out + digits;
}

// The sum modulo 256 of the bytes of a record. Intel-Hex closes a record with the two's
// complement of it (all bytes, checksum included, sum to 0), S-records with the ones' complement
// (they sum to FFH).
class RecordSum {
 public:
  void add(uint8_t byte) { sum_ = static_cast<uint8_t>(sum_ + byte); }
  uint8_t value() const { return sum_; }
  uint8_t intel_checksum() const { return static_cast<uint8_t>(-sum_); }
  uint8_t srecord_checksum() const { return static_cast<uint8_t>(~sum_); }

 private:
  uint8_t sum_ = 0;
};

}  // namespace talveros
