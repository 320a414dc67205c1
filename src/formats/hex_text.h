// Upper-case hexadecimal digits for the record writers, appended straight to a sink.
#pragma once

#include <cstdint>

#include "platform/byte_stream.h"

namespace talveros {

inline void put_hex_byte(ByteSink& out, uint8_t value) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  out.put(static_cast<uint8_t>(DIGITS[value >> 4]));
  out.put(static_cast<uint8_t>(DIGITS[value & 0xF]));
}

// The line end of every record written, whatever the host's convention.
inline void put_line_end(ByteSink& out) {
  out.put('\r');
  out.put('\n');
}

}  // namespace talveros
