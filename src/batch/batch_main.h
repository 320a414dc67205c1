// The program entry of a run without the screen (talveros --batch ...): the settings as
// defaults (never saved), the buffer, the link with the stop request as its keys, the steps.
#pragma once

#include "frame/command_line.h"

namespace talveros {

// Returns the exit code (batch/batch_plan.h, or 128 + the signal of a stop request).
int run_batch(const CommandLine& command);

}  // namespace talveros
