// Key codes as the menus test them: a character code 1-255, or an extended key's scan code x 256.
#pragma once

#include <cstdint>

namespace talveros {

using KeyCode = uint16_t;

// Character codes stay below 256, so their high byte is zero.
inline constexpr KeyCode KEY_BACKSPACE = 8;
inline constexpr KeyCode KEY_ENTER = 13;
inline constexpr KeyCode KEY_ESC = 27;
inline constexpr KeyCode KEY_SPACE = 32;

// The scan code fills the high byte and the low byte is zero: F1 is 0x3B x 256 = 0x3B00, which no
// character code can equal. F1 to F10 follow each other in steps of 0x100.
inline constexpr KeyCode KEY_F1 = 0x3B00;
inline constexpr KeyCode KEY_F2 = 0x3C00;
inline constexpr KeyCode KEY_F3 = 0x3D00;
inline constexpr KeyCode KEY_F4 = 0x3E00;
inline constexpr KeyCode KEY_F5 = 0x3F00;
inline constexpr KeyCode KEY_F6 = 0x4000;
inline constexpr KeyCode KEY_F7 = 0x4100;
inline constexpr KeyCode KEY_F8 = 0x4200;
inline constexpr KeyCode KEY_F9 = 0x4300;
inline constexpr KeyCode KEY_F10 = 0x4400;
// From here the scan codes have gaps (0x4A, 0x4C, 0x4E), so a range test would also admit codes
// not named here.
inline constexpr KeyCode KEY_HOME = 0x4700;
inline constexpr KeyCode KEY_UP = 0x4800;
inline constexpr KeyCode KEY_PGUP = 0x4900;
inline constexpr KeyCode KEY_LEFT = 0x4B00;
inline constexpr KeyCode KEY_RIGHT = 0x4D00;
inline constexpr KeyCode KEY_END = 0x4F00;
inline constexpr KeyCode KEY_DOWN = 0x5000;
inline constexpr KeyCode KEY_PGDN = 0x5100;
inline constexpr KeyCode KEY_INSERT = 0x5200;
inline constexpr KeyCode KEY_DELETE = 0x5300;

}  // namespace talveros
