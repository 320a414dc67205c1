// PARAME.T21 in the current directory: the ParamBlock as it lies in memory.
#pragma once

#include "app/param_block.h"

namespace talveros {

inline constexpr char SETTINGS_FILE[] = "PARAME.T21";

// Fills the record from the file; a missing file gives the defaults, a short one replaces the
// start of an all-zero record (the rest stays zero), a long one contributes its first 308 bytes.
void load_settings(ParamBlock& p);

// Writes the record atomically: a temporary file in the same directory, synced, then renamed over
// PARAME.T21, so a crash or a full disk never leaves a cut-off file. On failure the old file stays
// and the reason (an errno value) is returned; 0 means saved.
// Uses only async-signal-safe calls, so the exit signal handlers can call it too.
int save_settings(const ParamBlock& p);

}  // namespace talveros
