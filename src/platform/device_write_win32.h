// Writing to a device (a printer port, a serial port) that may stop taking data, on Windows.
#pragma once

#include <windows.h>

#include <cstddef>

#include "io/key_watch.h"

namespace talveros {

enum class DeviceWrite {
  WRITTEN,   // every byte was taken
  GIVEN_UP,  // the device took nothing for a while and ESC came through the keys
  FAILED,    // the device reported an error
};

// Writes all of data to h, a handle opened with FILE_FLAG_OVERLAPPED. While the device takes
// nothing, waits for it and for the keys (may be null) without using CPU; ESC gives the write up
// (the pending write is cancelled), other keys are dropped.
DeviceWrite write_watching_keys(HANDLE h, const void* data, size_t size, KeyWatch* keys);

}  // namespace talveros
