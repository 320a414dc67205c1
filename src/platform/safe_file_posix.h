// What the POSIX safe save offers the exit signal handlers.
#pragma once

namespace talveros {

// Removes the temporary files of the saves under way (those that have a name: see safe_file.h),
// so that a signal that ends the program leaves none behind; their old files stay as they were.
// Async-signal-safe; a save that goes on after this fails at its commit.
void remove_pending_temporary_files();

}  // namespace talveros
