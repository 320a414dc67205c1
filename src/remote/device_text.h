// Text that comes from the FENK (names, digits, data) is painted only after this: a control
// character there would otherwise reach the terminal as part of an escape sequence.
#pragma once

#include <string>
#include <string_view>

namespace talveros {

// The text with every control character (below 20H, and 7FH) shown as a blank; CP437 characters
// from 80H on, such as the micro sign E6H, stay.
std::string device_text(std::string_view raw);

}  // namespace talveros
