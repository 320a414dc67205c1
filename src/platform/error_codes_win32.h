// Windows error codes (GetLastError) as the errno values the shared code reports failures in.
#pragma once

namespace talveros {

// The errno value closest to a Windows error code; EIO for one without a near match.
int errno_from_win32(unsigned long error);

}  // namespace talveros
