// Texts from a settings record shown on the screen: a loaded PARAME.T21 may hold any bytes in its
// name areas, and control characters there must not reach the terminal as commands.
#pragma once

#include <string>
#include <string_view>

namespace talveros {

// The name with control characters (00H-1FH, 7FH) shown as '?', padded with blanks to width
// characters so that a shorter name covers a longer one painted before.
std::string padded_name(std::string_view name, size_t width);

}  // namespace talveros
