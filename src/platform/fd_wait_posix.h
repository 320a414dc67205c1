// Waiting for a descriptor together with the keyboard: one poll on the descriptor and the wake
// source's descriptor (wake_fd), with a time limit; the POSIX side of wait_overlapped. A wake
// source without a descriptor (a test's keys) is asked between short slices.
#pragma once

#include <chrono>

#include "io/wake_source.h"

namespace talveros {

enum class FdWait {
  READY,      // the descriptor reported something (*revents says what: the events, or an error)
  WOKEN,      // the wake source says a key is there
  TIMED_OUT,  // the limit passed
  FAILED,     // the wait itself failed
};

inline constexpr std::chrono::milliseconds ENDLESS_FD_WAIT = std::chrono::milliseconds::max();

// Waits for events on fd (-1: only the keys and the time), wake (may be null) and at most limit
// (ENDLESS_FD_WAIT: no limit); signals are waited through. A keyboard that hangs up is not
// watched for the rest of the wait.
FdWait wait_fd(int fd, short events, WakeSource* wake, std::chrono::milliseconds limit, short* revents);

}  // namespace talveros
