// The state shared by the Intel-Hex and S-record readers: the verdict of the read so far, and
// the pair reader of the S-record reader with its running sum (the Intel-Hex reader decodes its
// records with the record codec).
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/hex_pairs.h"
#include "platform/byte_stream.h"

namespace talveros {

inline constexpr int16_t LOAD_GO = 0;
inline constexpr int16_t LOAD_DONE = -1;
inline constexpr int16_t LOAD_BAD_HEX = 1;
inline constexpr int16_t LOAD_BAD_SUM = 2;
inline constexpr int16_t LOAD_FILE_ERROR = 3;
inline constexpr int16_t LOAD_BEYOND_BUFFER = 4;
inline constexpr int16_t LOAD_EARLY_END = 5;

extern int16_t load_state;
extern uint16_t load_sum;

// The message line text for a final load_state.
std::string_view load_message(int16_t state);

// Reads two characters and returns the byte they spell, or -1 when one is not an upper-case
// hexadecimal digit (load_state LOAD_BAD_HEX). At the end of the input it sets LOAD_EARLY_END,
// on a read error LOAD_FILE_ERROR, and returns 0 without touching load_sum; otherwise the value
// (-1 included) is added to load_sum. It never clears load_state.
inline int read_hex_pair(ByteSource& in) {
  int high = in.get();
  int low = in.get();
  if (low == END_OF_STREAM) {
    load_state = in.failed() ? LOAD_FILE_ERROR : LOAD_EARLY_END;
    return 0;
  }
  int value = hex_pair_value(high, low);
  if (value < 0) load_state = LOAD_BAD_HEX;
  load_sum = static_cast<uint16_t>(load_sum + value);
  return value;
}

}  // namespace talveros
