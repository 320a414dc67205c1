/*
 * Drives the main menu on an emulated terminal. A test calls start(), queues keys, lets run() work
 * through them and then looks at the screen, the message line and the shared menu state. Checks
 * queued between keys look at pictures that a later key replaces. Some tests set the global state
 * by hand first, to enter the loop in a situation that is hard to reach with keys.
 */
#include <gtest/gtest.h>

#include "buffer/range_fill.h"
#include "frame/main_loop.h"
#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using MainMenu = testing::ScreenTest;
namespace keys = testing::keys;

TEST_F(MainMenu, StartUpPaintsFrameBannerMenuAndStatus) {
  start();
  run();  // the first pass paints the main menu without a key
  auto& s = screen();
  // One corner, 77 lines and one corner make 79 columns; column 80 stays blank, as checked below.
  EXPECT_EQ(s.row(1), "╔" + [] { std::string r; for (int i = 0; i < 77; ++i) r += "═"; return r; }() + "╗");
  for (int r : {3, 20, 22}) EXPECT_EQ(s.text(r, 1, 1) + s.text(r, 79, 1), "╠╣") << r;
  EXPECT_EQ(s.text(25, 1, 1) + s.text(25, 79, 1), "╚╝");
  for (int r : {2, 4, 10, 19, 21, 23, 24}) {
    EXPECT_EQ(s.text(r, 1, 1), "║") << r;
    EXPECT_EQ(s.text(r, 79, 1), "║") << r;
    EXPECT_EQ(s.char_at(r, 80), U' ') << r;
  }
  EXPECT_EQ(s.text(2, 3, 10), "HAUPTMENUE");
  EXPECT_TRUE(s.bold(2, 3));
  EXPECT_EQ(s.text(2, 40, 37), " TALVEROS EPROM-Datenstation 1.0 2026");
  EXPECT_EQ(s.text(4, 3, 22), "ESC = Programm beenden");
  EXPECT_EQ(s.text(14, 3, 13), "  A = Drucken");
  EXPECT_EQ(s.text(19, 3, 35), "Auswahl:   (? = Hilfsinformationen)");
  EXPECT_EQ(s.text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_TRUE(s.bold(23, 11));
  // Both ends of the range count: 007FF - 00000 + 1 = 00800.
  EXPECT_EQ(s.text(24, 3, 21), "Laenge:         00800");
  EXPECT_EQ(s.text(23, 40, 7), "Input :");
  EXPECT_EQ(s.text(24, 40, 7), "Output:");
  EXPECT_EQ(s.cursor_row(), 19);
  // "Auswahl:" fills columns 3 to 10 and the hint begins at 14, so the cursor stands in the middle
  // of the three blanks between them.
  EXPECT_EQ(s.cursor_col(), 12);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(message(), "");
}

TEST_F(MainMenu, ShowsEveryMenuLineAtItsRow) {
  const char* lines[] = {
      "ESC = Programm beenden",
      "  1 = Remote-Control VANDO FENK",
      "  2 = Intel-Hex-Datei lesen/schreiben",
      "  3 = Hex-Datei Motorola S-Format lesen/schreiben",
      "  4 = Binaerdatei lesen/schreiben",
      "  5 = Puffer loeschen",
      "  6 = Puffer editieren",
      "  7 = Puffer-Bitmanipulation",
      "  8 = Parameter aendern",
      "  9 = Puffer senden/empfangen, (PC <--> FENK (Port2))",
      "  A = Drucken",
  };
  start();
  run();
  for (int i = 0; i < 11; ++i) {
    std::string want = lines[i];
    // Padded to 76 characters, columns 3 to 78, so that leftovers behind a short line are noticed
    // as well. The rows run from 4 for i = 0 to 14 for i = 10.
    EXPECT_EQ(screen().text(4 + i, 3, 76), want + std::string(76 - want.size(), ' ')) << 4 + i;
  }
  // The rows between the last menu line and the prompt in row 19 must be blank across the whole
  // inside of the frame.
  for (int r = 15; r <= 18; ++r) EXPECT_EQ(screen().text(r, 2, 77), std::string(77, ' ')) << r;
}

TEST_F(MainMenu, FrameStartsAtTheTopWhereverTheShellLeftTheCursor) {
  // Fed straight into the emulated screen, so the program has no knowledge of the cursor being at
  // row 12, column 7.
  term().screen().feed("\x1b[12;7H");  // a terminal's cursor after some shell output
  start();
  EXPECT_EQ(screen().text(1, 1, 2), "╔═");
  EXPECT_EQ(screen().text(12, 1, 1), "║");
}

TEST_F(MainMenu, BufferAfterStartUpHoldsFFInTheWorkingRangeOnly) {
  dir.write_file("PARAME.T21", "");  // a record of zeros: range 0..0
  start(0x10000);
  // A range of 0..0 still holds one byte, so address 0 is filled and address 1 is not.
  EXPECT_EQ(pc_buffer.read(0), 0xFF);
  EXPECT_EQ(pc_buffer.read(1), 0x00);
  set_defaults(p);
  p.buf_start = 0xFFF0;
  p.buf_end = 0xFFFF;
  fill_range(p, 0xAA);
  // Both ends belong to the range: FFF0 and FFFF are written, while FFEF just below keeps its
  // zero.
  EXPECT_EQ(pc_buffer.read(0xFFEF), 0);
  EXPECT_EQ(pc_buffer.read(0xFFF0), 0xAA);
  EXPECT_EQ(pc_buffer.read(0xFFFF), 0xAA);
}

TEST_F(MainMenu, KeysSelectTheirMenus) {
  const struct {
    const char* key;
    int menu;
  } cases[] = {{"1", MENU_REMOTE}, {"2", MENU_INTEL}, {"3", MENU_SREC}, {"4", MENU_BINARY},
               {"5", MENU_CLEAR},  {"6", MENU_EDIT},  {"7", MENU_BITOPS}, {"8", MENU_PARAMS},
               {"9", MENU_TRANSFER}, {"A", MENU_PRINT}, {"a", MENU_PRINT}};
  start();
  for (auto& c : cases) {
    // Set back before each key, so that a key without effect cannot pass on the result of the one
    // before; 'A' and 'a' expect the same menu.
    next_menu = MENU_MAIN;
    menu_key_handlers[MENU_MAIN](static_cast<KeyCode>(c.key[0]), p);
    EXPECT_EQ(next_menu, c.menu) << c.key;
  }
}

TEST_F(MainMenu, UnknownKeyBeepsAndRepaintsNothing) {
  start();
  run();
  // Drops the output of the first painting, so that the text taken below comes from the key alone.
  term().take_output();
  term().type("b");
  run();
  std::string out = term().take_output();
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(out.find("HAUPTMENUE"), std::string::npos);  // no repaint of the menu
  // Bounds the output as well, since a partial repaint need not contain the title.
  EXPECT_LT(out.size(), 200u);
}

TEST_F(MainMenu, QuitConfirmation) {
  const struct {
    std::vector<std::string> after_esc;
    bool quits;
  } cases[] = {{{"j"}, true},    {{"J"}, true},          {{"N"}, false},
               {{"\x1b"}, false}, {{keys::F1.data()}, false}, {{"x"}, false}};
  for (auto& c : cases) {
    // The flag is global; without the reset a quit in one case would count for the next.
    quit_requested = 0;
    start();
    term().press(keys::ESC);
    for (auto& k : c.after_esc) term().press(k);
    run();
    EXPECT_EQ(quit_requested != 0, c.quits) << c.after_esc[0];
    if (!c.quits) {
      EXPECT_EQ(message(), "");
      EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
    }
  }
}

// No answer is queued, so confirm_quit does not get as far as clearing its question.
TEST_F(MainMenu, EscShowsTheQuestion) {
  start();
  term().press(keys::ESC);
  run();
  EXPECT_EQ(message(), "Wollen Sie das Programm beenden (J/N) ?");
}

TEST_F(MainMenu, HelpPagesInTurnWithTheSpaceBar) {
  start();
  term().type("?");
  // Runs between the keys queued before and after it; after run() this help page would already be
  // gone.
  term().check([&] {
    EXPECT_EQ(screen().text(5, 3, 52), "Das Programm ist in 10 sogenannte Menues unterteilt.");
    EXPECT_EQ(message(), "Forts. Hilfsinformation mit Leertaste; Abbruch mit bel. Taste !");
  });
  term().type(" ");
  term().check([&] { EXPECT_EQ(screen().text(5, 3, 30), "In Menue 1 'Remote-Control' ko"); });
  term().type(" ");
  term().check([&] {
    EXPECT_EQ(screen().text(5, 3, 30), "Menue 9 'Puffer senden/empfang");
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
    EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00000 - 007FF");  // status untouched
  });
  term().type("x");
  run();
  EXPECT_EQ(term().keys_left(), 0u);
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
  EXPECT_EQ(message(), "");
}

// Return is not the space bar, so it closes the help on its first page instead of turning to the
// next.
TEST_F(MainMenu, HelpEndsEarlyOnAnotherKey) {
  start();
  term().type("?\r");
  run();
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
  EXPECT_EQ(screen().row(5).find("In Menue 1"), std::string::npos);
}

TEST_F(MainMenu, InterruptedConnectionIsReportedOnceAfterTheMenu) {
  start();
  run();
  line_state = LINE_BREAK;
  next_menu = MENU_MAIN;
  // Differs from next_menu, so the loop paints the main menu first and reports the break in the
  // same pass, on top of the new picture. The report also sets line_state back, which keeps it
  // from appearing twice.
  current_menu = MENU_REMOTE;
  run();
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
}

// The loop skips reading a key only when painting a menu has changed next_menu, so a notice value
// alone must not hold it up.
TEST_F(MainMenu, PendingNoticeDoesNotStopKeyReadingInTheMainMenu) {
  start();
  run();
  remote_notice = -4;  // left over from a switch the broken connection turned to menu 1
  term().type("b");
  run();
  EXPECT_EQ(screen().bells(), 1);  // the key was read and handled
}

TEST_F(MainMenu, TypeAheadFromALongOperationIsDiscarded) {
  start();
  run();
  console().mark_busy();
  // Stands for a key pressed during the long operation. If it were kept, '5' would lead to
  // MENU_CLEAR; the one bell comes from the unknown 'b' typed afterwards.
  term().type_ahead("5");
  term().type("b");
  run();
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(screen().bells(), 1);
}

TEST_F(MainMenu, ControlCharactersOfALoadedFileNameAreNotSentToTheTerminal) {
  ParamBlock q;
  set_defaults(q);
  // The name holds the sequence ESC [2J, which clears a terminal if sent as it is. On the screen a
  // '?' takes the place of the ESC and the other characters stay, giving "A?[2JB".
  set_field_text(q.input_file, "A\x1b[2JB");
  // Written before start(), which loads the settings.
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<char*>(&q), sizeof q));
  start();
  run();
  EXPECT_EQ(screen().text(23, 48, 6), "A?[2JB");
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");  // the screen was not cleared
}

// Used as a printf format, this text would make %s and %d fetch arguments that do not exist.
TEST_F(MainMenu, MessagePercentIsShownLiterally) {
  start();
  show_message("100% %s %d");
  EXPECT_EQ(message(), "100% %s %d");
}

TEST_F(MainMenu, SmallWindowGetsANoticeThenThePicture) {
  start();
  run();
  term().set_size(20, 70);
  // The unknown key changes no menu; it only gives the loop a key to handle after the change of
  // size.
  term().type("b");
  run();
  EXPECT_TRUE(screen().contains("zu klein"));
  term().set_size(25, 80);
  term().type("b");
  run();
  // Menu, status and frame are each checked, as the notice has to give way to the whole picture.
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
  EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_EQ(screen().text(1, 1, 1), "╔");
}

}  // namespace
}  // namespace talveros
