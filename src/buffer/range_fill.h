#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

// Fills the working range of the buffer with value (clipped to the buffer), after showing the wait
// message: the fill of 512 KiB is the one step of the start-up and the clear menu a user waits for.
void fill_range(ParamBlock& p, uint8_t value);

}  // namespace talveros
