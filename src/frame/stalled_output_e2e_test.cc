// The real program writing to a FIFO whose reader has stopped taking data: the user gets the
// program back with ESC, and the write or printout ends with its error message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/param_block.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

TEST(StalledOutputE2E, EscGivesUpTheWaitForAFifo) {
  const struct {
    const char* name;
    const char* fifo;
    const char* keys;  // from the main menu to the blocked write
    const char* message;
  } cases[] = {
      {"binary file", "OUT.BIN", "42J", "Fehler beim Schreiben."},
      {"printout", "LPT1", "A1", "Geraetefehler beim Drucken."},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    ParamBlock p;
    set_defaults(p);
    p.buf_end = 0x7FFFF;  // far more than the FIFO holds
    set_field_text(p.output_file, "OUT.BIN");
    set_field_text(p.printer_name, "LPT1");
    dir.write_file("PARAME.T21", std::string(reinterpret_cast<char*>(&p), sizeof p));
    ASSERT_EQ(mkfifo(c.fifo, 0644), 0);
    int reader = open(c.fifo, O_RDONLY | O_NONBLOCK);  // open, but never reading
    ASSERT_GE(reader, 0);

    testing::PtySession s(TALVEROS_BINARY, {}, dir.path());
    ASSERT_TRUE(s.wait_for_text("Auswahl:")) << c.name;
    for (const char* k = c.keys; *k; ++k) s.send(std::string(1, *k));
    s.settle(std::chrono::milliseconds(300));  // now blocked in the write
    EXPECT_FALSE(s.screen().contains(c.message)) << c.name;
    s.send("\x1b");
    EXPECT_TRUE(s.wait_for_text(c.message)) << c.name << "\n" << s.screen().all();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("ESC = Programm beenden")) << c.name;
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("Wollen Sie"));
    s.send("J");
    EXPECT_EQ(s.wait_exit(), 255) << c.name;
    close(reader);
  }
}

}  // namespace
}  // namespace talveros
