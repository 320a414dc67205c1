// What the POSIX safe save offers the exit signal handlers.
#pragma once

namespace talveros {

// Removes the temporary files of the saves under way (those that have a name: see safe_file.h),
// so that a signal that ends the program leaves none behind; their old files stay as they were.
// Async-signal-safe; a save that goes on after this fails at its commit.
void remove_pending_temporary_files();

// For tests of the named way on a system that has unnamed files: false makes every save use a
// named temporary file; true (the default) uses unnamed ones where the system offers them.
void set_unnamed_temporary_files(bool allowed);

}  // namespace talveros
