// The reason that follows "REMOTE CONTROL unterbrochen !" on the message line when the port itself
// failed: German, and short enough to stand beside that text inside the frame. A long device path
// is shortened at its front ("...by-id/usb-FTDI-if00-port0"), so that the words around it stay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talveros {

// The room left on the message line after "REMOTE CONTROL unterbrochen !" and two blanks.
inline constexpr size_t BREAK_REASON_WIDTH = 45;

// before + path + after, the path cut at its front where the whole would be wider than width.
std::string reason_with_path(std::string_view before, std::string_view path, std::string_view after,
                             size_t width = BREAK_REASON_WIDTH);

}  // namespace talveros
