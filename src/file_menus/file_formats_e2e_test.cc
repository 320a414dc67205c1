// The real program in a pseudo-terminal: an Intel-Hex file read into the buffer, written out
// again and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

// Keys one at a time: the program throws away keys typed while it is busy.
void type(testing::PtySession& s, std::string_view text) {
  for (char c : text) s.send(std::string(1, c));
}

TEST(FileFormatsE2E, IntelHexReadWriteAndReadBack) {
  testing::TempDir dir;
  dir.write_file("in.hex", ":03001000A1B2C3D7\n:00000001FF\n");
  testing::PtySession s(TALVEROS_BINARY, {}, dir.path());
  ASSERT_TRUE(s.wait_for_text("Auswahl:"));
  s.send("2");
  ASSERT_TRUE(s.wait_for_text("Intel-Hex-Datei lesen/schreiben"));
  s.send("3");
  type(s, "in.hex\r");
  s.send("1");
  ASSERT_TRUE(s.wait_for_text("Einlesen beendet.")) << s.screen().all();
  // The working range of a first start is 00000-007FF, FFH except what the file put at 10H.
  s.send("4");
  type(s, "out.hex\r");
  s.send("2");
  ASSERT_TRUE(s.wait_for_text("Wollen Sie die Datei abspeichern (J/N) ?"));
  s.send("j");
  ASSERT_TRUE(s.wait_for_text("Hex-Datei geschrieben.")) << s.screen().all();
  // The name keeps the case typed: a build that expects out.hex finds it.
  EXPECT_NE(access((dir.path() + "/out.hex").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir.path() + "/OUT.HEX").c_str(), F_OK), -1);
  std::string written = dir.read_file("out.hex");
  EXPECT_EQ(written.substr(0, 21), ":10000000FFFFFFFFFFFF");
  EXPECT_NE(written.find("\r\n:10001000A1B2C3FFFFFFFFFFFFFFFFFFFFFFFFFF"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.size() - 13), ":00000001FF\r\n");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 0x800 / 16 + 1);

  s.send("3");
  type(s, "OUT.HEX\r");  // reading finds the file whatever the case typed
  s.send("1");
  ASSERT_TRUE(s.wait_until([](auto& v) { return v.contains("Einlesen beendet.") && v.contains("OUT.HEX"); }))
      << s.screen().all();
  s.send("\x1b");
  ASSERT_TRUE(s.wait_for_text("HAUPTMENUE"));
  s.send("\x1b");
  s.send("j");
  EXPECT_EQ(s.wait_exit(), 255);
}

}  // namespace
}  // namespace talveros
