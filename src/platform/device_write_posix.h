// Writing to a FIFO, a device or a pipe that may stop taking data.
#pragma once

#include <cstddef>

#include "io/key_watch.h"

namespace talveros {

// Writes all of data to fd. When fd is non-blocking and the other side takes nothing, waits
// without using CPU until it takes data again or ESC comes through keys (may be null; other keys
// are dropped): then false with errno ECANCELED. False with errno set on any other failure; a
// reader that has gone away is such a failure (EPIPE), never the end of the program (SIGPIPE).
bool write_watching_keys(int fd, const void* data, size_t size, KeyWatch* keys);

}  // namespace talveros
