// Reasons with a device path in them, fitted to the room beside "REMOTE CONTROL unterbrochen !".
#include "io/break_reason.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(BreakReason, ALongPathIsShortenedAtItsFrontSoTheWordsAroundItStay) {
  const struct {
    const char* before;
    const char* path;
    const char* after;
    size_t width;
    const char* expected;
  } cases[] = {
      {"Kein Zugriff auf ", "/dev/ttyUSB0", " (Gruppe dialout?)", 47, "Kein Zugriff auf /dev/ttyUSB0 (Gruppe dialout?)"},
      {"Kein Zugriff auf ", "/dev/ttyUSB0", " (Gruppe dialout?)", 45, "Kein Zugriff auf ...ttyUSB0 (Gruppe dialout?)"},
      {"Kein Zugriff auf ", "/dev/serial/by-id/usb-FTDI-if00-port0", " (Gruppe dialout?)", 45,
       "Kein Zugriff auf ...0-port0 (Gruppe dialout?)"},
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 34, "COM1 nicht gefunden (/dev/ttyUSB0)"},
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 30, "COM1 nicht gefunden (...yUSB0)"},
      // No room for any of the path: the words alone, cut to the width.
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 20, "COM1 nicht gefunden "},
  };
  for (const auto& c : cases) {
    std::string r = reason_with_path(c.before, c.path, c.after, c.width);
    EXPECT_EQ(r, c.expected) << c.path << " " << c.width;
    EXPECT_LE(r.size(), c.width);
  }
}

}  // namespace
}  // namespace talveros
