/*
 * Blanks control characters in a copy, length unchanged; the unsigned cast spares bytes from 80H.
 */
#include "remote/device_text.h"

namespace talveros {

std::string device_text(std::string_view raw) {
  std::string text(raw);
  for (char& c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return text;
}

}  // namespace talveros
