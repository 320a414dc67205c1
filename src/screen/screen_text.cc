/*
 * Copies the name byte by byte with control characters turned to '?', then pads it; a name longer
 * than width stays uncut.
 */
#include "screen/screen_text.h"

namespace talveros {

std::string padded_name(std::string_view name, size_t width) {
  std::string out;
  out.reserve(width > name.size() ? width : name.size());
  for (char ch : name) {
    auto b = static_cast<unsigned char>(ch);
    out.push_back(b < 0x20 || b == 0x7F ? '?' : ch);
  }
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace talveros
