// Text between the program and Windows. The program works in code page 437 (names typed, names
// listed, the settings record), Windows in UTF-16; the console runs in code page 437 as well
// while the program does, so a name reads the same on the screen, in a file and on the disk.
#pragma once

#include <string>
#include <string_view>

namespace talveros {

inline constexpr unsigned PROGRAM_CODE_PAGE = 437;

// CP437 bytes as UTF-16 (every byte has a character).
std::wstring wide_from_cp437(std::string_view text);
// UTF-16 as CP437; characters the code page does not have become '?'.
std::string cp437_from_wide(std::wstring_view text);
// UTF-8 (the terminal stream) as UTF-16; invalid bytes become U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// Windows' text for an error code (GetLastError), in English where the system has it, without the
// line end; "Fehler N" where it has none.
std::string system_error_text(unsigned long error);

}  // namespace talveros
