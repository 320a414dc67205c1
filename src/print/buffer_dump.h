// The printout of the working range: one line per 16 bytes, hexadecimal and ASCII, with form
// feeds by the page length.
#pragma once

#include <cstdint>
#include <string>

#include "model/param_block.h"

namespace talveros {

// The 75 characters of the line for the 16 bytes at address (without the line end), e.g.
// "00100:  41 42 43 44 45 46 47 48-49 4A 4B 4C 4D 4E 4F 50  :ABCDEFGHIJKLMNOP:".
std::string dump_line(int32_t address, const uint8_t (&bytes)[16]);

// Key 1 of the print menu: prints buf_start .. buf_end, widened to whole lines of 16 bytes, to
// printer_name and reports on the message line. A key pressed meanwhile ends it after the line.
void print_buffer(ParamBlock& p);

}  // namespace talveros
