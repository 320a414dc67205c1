// The real program with options: what ends before the screen is used, and a FENK reached through
// a device named on the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "frame/command_line.h"
#include "model/param_block.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;

TEST(CommandLineE2E, HelpVersionAndErrorsEndBeforeTheScreenIsUsed) {
  testing::TempDir dir;
  ASSERT_EQ(symlink("/nonexistent/ttyUSB3", dir.file("COM2").c_str()), 0);
  dir.write_file("notes.txt", "not a port");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"--help"}, 0, {"Aufruf: talveros [--com1 PORT] [--com2 PORT]", "Schnittstellen:", "/dev/ttyS0"}},
      {{"--version"}, 0, {version_text().substr(0, version_text().find('\n'))}},
      {{"--bogus"}, EXIT_USAGE, {"talveros: Unbekannte Option: --bogus", "talveros --help"}},
      {{"--com1"}, EXIT_USAGE, {"--com1 braucht einen Wert."}},
      {{"--com1", "/dev/ttyUSB-none-here"}, EXIT_USAGE, {"Die Schnittstelle /dev/ttyUSB-none-here gibt es nicht."}},
      {{"--com2", dir.file("COM2")}, EXIT_USAGE, {"Die Schnittstelle " + dir.file("COM2") + " gibt es nicht."}},
      {{"--com1", dir.file("notes.txt")}, EXIT_USAGE, {dir.file("notes.txt") + " ist keine serielle Schnittstelle."}},
  };
  for (const Case& c : cases) {
    PtySession s(TALVEROS_BINARY, c.args, dir.path());
    EXPECT_EQ(s.wait_exit(), c.exit_code) << c.args[0];
    // Everything is plain text: no alternate screen, no cursor movement, no colours.
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << c.args[0] << ": " << s.output();
    for (const std::string& text : c.shown) EXPECT_NE(s.output().find(text), std::string::npos) << s.output();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("PARAME.T21")));  // settings neither loaded nor saved
}

// fenk-sim's pty under a name of its own; the settings choose COM2, and --com2 names the pty.
TEST(CommandLineE2E, ANamedPortReachesTheFenkAndIsNotSaved) {
  testing::TempDir dir;
  ParamBlock p;
  set_defaults(p);
  p.com_port = 2;
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<char*>(&p), sizeof p));
  PtySession sim(FENK_SIM_BINARY, {"--link", "usb-adapter"}, dir.path());
  ASSERT_TRUE(sim.wait_for_text("bereit")) << sim.screen().all();

  PtySession t(TALVEROS_BINARY, {"--com2", dir.file("usb-adapter")}, dir.path());
  ASSERT_TRUE(t.wait_for_text("Auswahl:")) << t.screen().all();
  t.send("1");
  ASSERT_TRUE(t.wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << t.screen().all();
  EXPECT_EQ(t.screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for_text("HAUPTMENUE"));
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for_text("Wollen Sie"));
  t.send("J");
  EXPECT_EQ(t.wait_exit(), 255);

  std::string saved = dir.read_file("PARAME.T21");
  ASSERT_EQ(saved.size(), sizeof p);
  ParamBlock back;
  std::memcpy(&back, saved.data(), sizeof back);
  EXPECT_EQ(back.com_port, 2);
  EXPECT_EQ(saved.find("usb-adapter"), std::string::npos);
}

}  // namespace
}  // namespace talveros
