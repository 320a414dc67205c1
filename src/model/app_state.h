// The program-wide state the menus share: the PC buffer, the menu state of the main loop and the
// state words of the serial link and the remote-control menus.
#pragma once

#include <cstdint>

#include "model/pc_buffer.h"

namespace talveros {

// line_state values: the verdict of the serial link, tested by the menus after every exchange.
inline constexpr int16_t LINE_OK = 0;
inline constexpr int16_t LINE_FAULT = 1;
inline constexpr int16_t LINE_DEVICE_ABORT = 4;
inline constexpr int16_t LINE_BREAK = 5;
inline constexpr int16_t LINE_END = -1;

extern PcBuffer pc_buffer;

extern int16_t current_menu;
extern int16_t next_menu;
extern int16_t quit_requested;
extern int16_t line_state;
extern int16_t remote_notice;
extern int16_t remote_ready;

// Every state word above back to its value at program start (the PC buffer is left alone). The
// program starts with those values; tests begin each case with this, whatever an earlier one left.
void reset_state_words();

}  // namespace talveros
