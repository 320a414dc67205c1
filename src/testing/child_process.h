// Runs a piece of a test in a child process, for what must not touch the test runner itself: a
// file size limit (a full disk), other user ids.
#pragma once

#include <sys/resource.h>

#include <functional>

namespace talveros::testing {

// Runs body in a forked child and returns its result (0..255) as the child's exit code; -1 when
// the child did not exit normally.
int run_in_child(const std::function<int()>& body);

// In a child: files can grow to at most bytes from now on; a write beyond fails (EFBIG) like a
// write to a full disk.
void limit_file_size(rlim_t bytes);

// In a child running as root: goes on as the unprivileged user nobody (65534). False when that
// did not work.
bool drop_root();

}  // namespace talveros::testing
