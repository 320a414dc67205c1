#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

// Names from the file system in the program's code page: one byte a character, '?' for what the
// code page lacks and for every byte that is no part of a UTF-8 character.
TEST(Cp437FromUtf8, OneByteACharacter) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"PROG.HEX", "PROG.HEX"},
      {"Grüße.txt", "Gr\x81\xE1" "e.txt"},
      {"ÄÖÜäöü", "\x8E\x99\x9A\x84\x94\x81"},
      {"µs", "\xE6s"},
      {"Łódź", "?\xA2" "d?"},          // Ł and ź are not in the code page
      {"caf\xE9", "caf?"},              // Latin-1, not UTF-8
      {"\xC3", "?"},                    // a character cut short
      {"\xC0\xAF", "??"},               // an overlong '/'
      {"\xED\xA0\x80", "???"},          // a surrogate
      {"\xF0\x9F\x98\x80!", "?!"},      // outside the code page, four bytes
      {"a\x1b" "b\x7f", "a?b?"},        // control characters never reach the screen as such
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
}  // namespace talveros
