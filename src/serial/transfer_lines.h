// The two command lines of the transfer menu, assembled in param_line: the input line tells the
// FENK where the data it is about to receive goes, the output line which RAM range it is to send
// and at which PC buffer address the records are to be addressed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/param_block.h"
#include "protocol/commands.h"

namespace talveros {

// Five upper-case hexadecimal digits, most significant first.
using AddressDigits = std::array<char, 5>;

// The low 20 bits of value.
AddressDigits address_digits(int32_t value);
// Digits as typed into a five-place entry field, right-aligned with '0' in front; a longer text
// keeps its last five characters.
AddressDigits typed_digits(std::string_view typed);

// Index of the last byte of each line (its CR).
inline constexpr int INPUT_LINE_LAST = line_last(LINE_TRANSFER_TO_FENK);
inline constexpr int OUTPUT_LINE_LAST = line_last(LINE_TRANSFER_FROM_FENK);

// "I1,1," address CR into param_line[0..10].
void build_input_line(ParamBlock& p, const AddressDigits& device_start);
// "O1," start "," end "," buffer start CR into param_line[0..20]; the bytes after it stay.
void build_output_line(ParamBlock& p, const AddressDigits& device_start,
                       const AddressDigits& device_end, const AddressDigits& buffer_start);
// Only the buffer start of the output line.
void put_output_buffer_start(ParamBlock& p, const AddressDigits& buffer_start);

}  // namespace talveros
