// Start-up and shutdown around the main loop.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

// Loads the settings, allocates the buffer (at most max_buffer bytes), clamps the record to it,
// paints the frame and banner, and fills the working range with FFH. Returns false when not even
// 64 KiB could be had (the message is then on the screen and nothing is saved).
bool start_up(ParamBlock& p, int32_t max_buffer = 0x80000);

// True once start-up has loaded the settings (the file's record, or the defaults for a missing
// file) and fitted them to the buffer: before that there is no record to save. Async-signal-safe.
bool settings_loaded();

// Shows the save message and saves the settings; returns 0 or the errno of a failed save.
int shut_down(ParamBlock& p);

// The program's exit code, in every case.
inline constexpr int EXIT_CODE = 255;

}  // namespace talveros
