// The verdict of the read so far, shared by the Intel-Hex and S-record readers (each decodes its
// records with its own decoder and stores them with the record store).
#pragma once

#include <cstdint>
#include <string_view>

namespace talveros {

inline constexpr int16_t LOAD_GO = 0;
inline constexpr int16_t LOAD_DONE = -1;
inline constexpr int16_t LOAD_BAD_HEX = 1;
inline constexpr int16_t LOAD_BAD_SUM = 2;
inline constexpr int16_t LOAD_FILE_ERROR = 3;
inline constexpr int16_t LOAD_BEYOND_BUFFER = 4;
inline constexpr int16_t LOAD_EARLY_END = 5;

extern int16_t load_state;

// The message line text for a final load_state.
std::string_view load_message(int16_t state);

}  // namespace talveros
