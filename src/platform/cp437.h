// Code page 437, the character set the program works in, translated to and from what the terminal
// speaks. The program keeps CP437 byte values everywhere (frame C9H..BCH, micro sign E6H, umlauts);
// only the terminal layer turns them into Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talveros {

// Unicode code point of a CP437 byte as a glyph: 00H-1FH and 7FH give the pictures the PC shows
// for them (arrows 18H-1BH, house 7FH), 20H-7EH are ASCII, 80H-FFH the upper half.
char32_t cp437_to_unicode(uint8_t code);

// The CP437 byte that shows this code point, if the code page has it.
std::optional<uint8_t> unicode_to_cp437(char32_t cp);

// Appends the terminal encoding of a CP437 glyph: UTF-8, or an ASCII look-alike when utf8 is false.
void append_glyph(std::string& out, uint8_t code, bool utf8);

// A name as the system writes it (UTF-8) in the program's code page, one byte per character, so
// that it takes as many columns as it has characters: a character the code page lacks, a control
// character and each byte that is not UTF-8 (a Latin-1 name, say) become '?'.
std::string cp437_from_utf8(std::string_view text);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace talveros
