// The settings of the end-to-end round trip of a 2 KiB image: IMAGE.HEX read from file address 0
// into buffer 30000H, buffer 0-7FF sent to FENK RAM 1FC00 (across a 64 KiB segment), FENK RAM
// 1FC00-203FF received back to buffer 30000 and written out as BACK.HEX.
#pragma once

#include "model/param_block.h"

namespace talveros::testing {

ParamBlock image_round_trip_settings();

}  // namespace talveros::testing
