// PARAME.T21 in the current directory: the ParamBlock as it lies in memory.
#pragma once

#include "model/param_block.h"

namespace talveros {

inline constexpr char SETTINGS_FILE[] = "PARAME.T21";

// Fills the record from the file; a missing file (or one that is not a regular file) gives the
// defaults, a short one replaces the start of an all-zero record (the rest stays zero), a long
// one contributes its first 308 bytes.
void load_settings(ParamBlock& p);

// Writes the record safely (platform/safe_file.h): the file holds the old record or the whole new
// one, a symlink is written through to its target and the file's mode is kept. On failure the old
// file stays and the reason (an errno value) is returned; 0 means saved.
// Uses only async-signal-safe calls, so the exit signal handlers can call it too.
int save_settings(const ParamBlock& p);

// The line for standard error after a save that failed with error (an errno value), once the
// screen is put back: German, naming the file and the reason, saying that the file stays as it
// was; ends with a newline. A fixed text (async-signal-safe), so a signal handler may write it.
const char* settings_save_failure_line(int error);

}  // namespace talveros
