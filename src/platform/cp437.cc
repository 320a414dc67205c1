/*
 * Translates single characters between CP437 bytes, Unicode code points and UTF-8 by way of two
 * fixed tables. On the way out, append_glyph either looks a byte up and encodes it as UTF-8 or
 * replaces it with one ASCII character. On the way in, cp437_from_utf8 decodes one sequence at a
 * time and searches the upper table backwards for its byte. Nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "platform/cp437.h"

#include <array>

namespace talveros {
namespace {

// 00H-1FH as glyphs (the PC's picture for each control code).
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code - 80H, and searched for the reverse direction, so an entry's position is its
// meaning: U+00E4 at index 4 is byte 84H.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ASCII look-alikes for a terminal without UTF-8.
char ascii_fallback(uint8_t code) {
  switch (code) {
    case 0x18: return '^';
    case 0x19: return 'v';
    case 0x1A: return '>';
    case 0x1B: return '<';
    case 0x7F: return '^';
    case 0xB3: case 0xBA: return '|';
    case 0xC4: return '-';
    case 0xCD: return '=';
    case 0xE6: return 'u';
    case 0x84: case 0x83: case 0x85: case 0xA0: return 'a';
    case 0x8E: return 'A';
    case 0x94: case 0x93: case 0x95: case 0xA2: return 'o';
    case 0x99: return 'O';
    case 0x81: case 0x96: case 0x97: case 0xA3: return 'u';
    case 0x9A: return 'U';
    case 0xE1: return 's';
    default: break;
  }
  // The ranges come after the single cases because they overlap them: B3H, BAH, C4H and CDH lie
  // within B3H-DAH and would otherwise all become '+'.
  if (code >= 0xB0 && code <= 0xB2) return '#';
  if (code >= 0xB3 && code <= 0xDA) return '+';
  if (code >= 0xDB && code <= 0xDF) return '#';
  if (code < 0x20 || code >= 0x80) return '?';
  return static_cast<char>(code);
}

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  return kHigh[code - 0x80];
}

// Control codes and 7FH give no value, although cp437_to_unicode has pictures for them;
// cp437_from_utf8 relies on this to turn them into '?'.
std::optional<uint8_t> unicode_to_cp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

namespace {

// The code point of the UTF-8 sequence at text[at], and its length; 0 for a byte that starts
// none (a stray continuation byte, a sequence cut short, an overlong form or a surrogate).
size_t decode_utf8(std::string_view text, size_t at, char32_t& cp) {
  // The caller guarantees at < text.size(). The cast keeps bytes from 80H up positive where char
  // is signed.
  auto b = static_cast<uint8_t>(text[at]);
  size_t length;
  char32_t least;
  if (b < 0x80) {
    cp = b;
    // C0H and C1H are left out because they could only begin overlong forms of ASCII.
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2, least = 0x80, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, least = 0x800, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, least = 0x10000, cp = b & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3H A4H starts with 3 and gives 3 * 40H + 24H = E4H.
    cp = (cp << 6) | (c & 0x3F);
  }
  // The lead byte alone does not rule these out: E0H 80H AFH decodes to 2FH, below the least 800H,
  // and EDH A0H 80H to the surrogate D800H.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string cp437_from_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    size_t length = decode_utf8(text, at, cp);
    if (length == 0) {
      out.push_back('?');
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++at;
      continue;
    }
    auto code = unicode_to_cp437(cp);
    out.push_back(code ? static_cast<char>(*code) : '?');
    at += length;
  }
  return out;
}

// The code point is not checked for surrogates or for values above 10FFFFH; that is up to the
// caller. U+2502 becomes E2H 94H 82H.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void append_glyph(std::string& out, uint8_t code, bool utf8) {
  if (utf8) {
    append_utf8(out, cp437_to_unicode(code));
  } else {
    out.push_back(ascii_fallback(code));
  }
}

}  // namespace talveros
