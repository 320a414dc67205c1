/*
 * Checks the text helpers and the wildcard match directly, then the listing as a user reaches it
 * from the menus. The screen tests create files, queue keys and checks in the order they are to
 * happen, and then call enter_menu, which works through them. The first key picks the directory
 * item of the menu entered and the rest is the pattern: "6D\*.HEX" is item 6 followed by D\*.HEX.
 * A check sees the screen as the keys before it left it.
 */
#include "screen/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include "platform/wildcard.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using Listing = testing::ScreenTest;
namespace keys = testing::keys;

TEST(DirectoryListingText, PatternWithoutStarNamesADirectory) {
  const struct {
    const char* typed;
    const char* completed;
  } cases[] = {{"", "*.*"},          {"C:\\DATA", "C:\\DATA\\*.*"}, {"C:\\DATA\\", "C:\\DATA\\*.*"},
               {"DATA/", "DATA/*.*"}, {"*.HEX", "*.HEX"},           {"SUB\\A*", "SUB\\A*"},
               {"?.HEX", "?.HEX\\*.*"}};
  for (const auto& c : cases) EXPECT_EQ(complete_search_spec(c.typed), c.completed) << c.typed;
}

// "*.*" also takes names without a dot, "PROG.*" takes a bare PROG, and "*." takes just the names
// without an extension. A dot before a real extension must be there, so "*.HEX" refuses "hex".
TEST(DirectoryListingText, WildcardsMatchTheDosWayWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "prog.hex", true},    {"*.*", "README", true},      {"*.*", ".", true},
      {"*.HEX", "prog.hex", true},  {"*.HEX", "Prog.Hex", true},  {"*.HEX", "prog.hex.bak", false},
      {"*.HEX", "a.b.hex", true},   {"*.HEX", "hex", false},      {"P?OG.*", "prog.bin", true},
      {"P?OG.*", "prg.bin", false}, {"PROG.*", "PROG", true},     {"PROG.*", "PROGRAM", false},
      {"*.", "README", true},       {"*.", "a.txt", false},       {"A*B*C", "aXXbYYc", true},
      {"A*B*C", "aXXbYY", false},   {"*", "anything.at.all", true}, {"DATA", "data", true},
      {"?", "", false},             {"", "x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DirectoryListingText, EntryLineColumns) {
  DirectoryEntry e;
  e.name = "PROG.HEX";
  e.size = 1234;
  e.year = 1992, e.month = 3, e.day = 5, e.hour = 14, e.minute = 7;
  //        col 3          18        28   33      41   46   51
  EXPECT_EQ(directory_line(e), "PROG.HEX             1234     05.03.92     14:07     ");
  // Size 0 still fills its ten columns, and both attributes follow each other, each with its own
  // leading blank.
  e.year = 2026;
  e.directory = e.read_only = true;
  e.size = 0;
  EXPECT_EQ(directory_line(e), "PROG.HEX                0     05.03.26     14:07      Directory Read-Only");
  // The year 2000 must print as 00. Without the directory flag, Read-Only moves up to the start of
  // the attribute column.
  e.year = 2000;
  e.directory = false;
  e.name = std::string("a_very_long_file_name.hex");
  EXPECT_EQ(directory_line(e), "a_very_long_f~          0     05.03.00     14:07      Read-Only");
  // An ESC in a file name must not reach the line: it turns into '?', and the rest of the sequence
  // stays as plain text, padded to the 15 characters before the size.
  e.name = "bad\x1b[2Jname";
  EXPECT_EQ(directory_line(e).substr(0, 15), "bad?[2Jname    ");
}

// Files F01.HEX ... in directory D, dated 5 March 1992, 14.07 local time.
void make_files(testing::TempDir& dir, int n) {
  // The paths are relative and utimes gets the same name as write_file, so the working directory
  // has to be the test's TempDir.
  mkdir("D", 0755);
  struct tm t {};
  // tm_year counts from 1900 and tm_mon from 0, so 92 and 2 mean March 1992; -1 leaves it to
  // mktime whether summer time applies.
  t.tm_year = 92, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  for (int i = 1; i <= n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D/F%02d.HEX", i);
    // File number i is i bytes long, so the size column tells the entries apart: F01.HEX shows 1.
    dir.write_file(name, std::string(static_cast<size_t>(i), 'x'));
    // Set after the write, which would otherwise put the current time back.
    utimes(name, times);
  }
}

TEST_F(Listing, FourteenEntriesFillAPageAndTheEmptyPageEndsTheList) {
  make_files(dir, 14);
  term().type("6D\\*.HEX");
  term().press(keys::ENTER);
  term().check([&] {
    EXPECT_EQ(screen().text(4, 3, 20), "Directory: D\\*.HEX  ");
    EXPECT_EQ(screen().text(5, 3, 75), "------------------ Laenge ----- Datum --- Uhrzeit --- Attribute -----------");
    EXPECT_EQ(screen().text(6, 3, 48), "F01.HEX                 1     05.03.92     14:07");
    EXPECT_EQ(screen().text(19, 3, 7), "F14.HEX");
    EXPECT_EQ(message(), "Abbruch mit ESC, weiter mit beliebiger Taste:");
  });
  // This key answers the page prompt. No entry is left, so the cleared page gets the end message
  // and needs one more key.
  term().type("x");
  term().check([&] {
    EXPECT_EQ(screen().text(6, 3, 10), "          ");
    EXPECT_EQ(message(), "Ende der Liste, weiter mit beliebiger Taste:");
  });
  term().type("x");
  term().check([&] {
    EXPECT_EQ(message(), "");
    EXPECT_EQ(screen().text(9, 3, 20), "  5 = Adress-Offset:");  // the menu painted again
  });
  // The queued script runs here; no keys left over shows that the listing asked for exactly as
  // many as were typed.
  enter_menu(MENU_INTEL);
  EXPECT_EQ(term().keys_left(), 0u);
}

TEST_F(Listing, FifteenEntriesGoOnToASecondPageUnlessEsc) {
  make_files(dir, 15);
  term().type("5D\\*.HEX");
  term().press(keys::ENTER);
  term().check([&] { EXPECT_EQ(screen().text(19, 3, 7), "F14.HEX"); });
  term().type(" ");
  term().check([&] {
    EXPECT_EQ(screen().text(6, 3, 7), "F15.HEX");
    EXPECT_EQ(screen().text(7, 3, 7), "       ");
    EXPECT_EQ(message(), "Ende der Liste, weiter mit beliebiger Taste:");
  });
  term().type(" ");
  // Second run in the same menu: ESC at the first page prompt goes straight back to the menu, with
  // neither F15.HEX nor the end message to answer.
  term().type("5D\\*.HEX");
  term().press(keys::ENTER);
  term().press(keys::ESC);
  term().check([&] {
    EXPECT_EQ(message(), "");
    EXPECT_EQ(screen().text(9, 3, 24), "  5 = Directory anzeigen");
  });
  enter_menu(MENU_BINARY);
  EXPECT_EQ(term().keys_left(), 0u);
}

TEST_F(Listing, RealDirectoryEntries) {
  mkdir("Sub", 0755);
  mkdir("Sub/ReadOnly", 0555);
  dir.write_file("Sub/Mixed.Hex", "12345");
  dir.write_file("Sub/lower.bin", "");
  dir.write_file("Sub/.hidden", "");
  dir.write_file("Sub/locked.hex", "1");
  chmod("Sub/locked.hex", 0444);
  mkfifo("Sub/pipe.hex", 0644);
  // The directory is "Sub" on disk, so this also needs a search that ignores case and takes the
  // backslash as a separator. The hidden file and the FIFO must be missing from the result, and
  // capitals sort before small letters.
  auto entries = file_services().find_entries("SUB\\*.*");
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Mixed.Hex", "ReadOnly", "locked.hex", "lower.bin"}));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_TRUE(entries[3].directory && entries[3].read_only);
  EXPECT_TRUE(!entries[4].directory && entries[4].read_only);
  EXPECT_TRUE(!entries[2].directory && !entries[2].read_only);
  EXPECT_EQ(entries[2].size, 5u);
  // Mixed.Hex and locked.hex; pipe.hex fits the pattern too but is a FIFO.
  EXPECT_EQ(file_services().find_entries("sub/*.HEX").size(), 2u);

  term().type("ASUB\\*.HEX");
  term().press(keys::ENTER);
  term().check([&] {
    EXPECT_EQ(screen().text(6, 3, 9), "Mixed.Hex");
    EXPECT_EQ(screen().text(6, 18, 10), "         5");
    // The attributes start at column 56: 3 for the first column, plus 15 for the name and 38 for
    // size, date, time and their gaps.
    EXPECT_EQ(screen().text(7, 56, 10), " Read-Only");
    EXPECT_EQ(message(), "Ende der Liste, weiter mit beliebiger Taste:");
  });
  term().type("x");
  // No star, so the whole directory is listed: ".", ".." and Mixed.Hex come first, which puts
  // ReadOnly in row 9.
  term().type("ASUB");
  term().press(keys::ENTER);
  term().check([&] { EXPECT_EQ(screen().text(9, 56, 20), " Directory Read-Only"); });
  enter_menu(MENU_SREC);
}

// Names as the system writes them (UTF-8): one column a character, a long name cut, a character
// the screen cannot show and a byte that is no UTF-8 as '?', the columns after the name in place.
// The pattern keeps the case typed and still finds names whatever their case.
TEST_F(Listing, Utf8NamesShowTheirCharacters) {
  mkdir("Sub", 0755);
  dir.write_file("Sub/Grüße.txt", "12345");
  dir.write_file("Sub/Übersetzung-für-alle.hex", "1");
  dir.write_file("Sub/Łódź.bin", "");
  dir.write_file("Sub/caf\xe9.hex", "");  // Latin-1, not UTF-8
  term().type("5sub\\*.*");
  term().press(keys::ENTER);
  term().check([&] {
    EXPECT_EQ(screen().text(4, 14, 8), "sub\\*.* ");
    // Rows 6 and 7 belong to "." and "..". The others stand in the order of their characters on
    // the screen: '?' (3FH), 'G' (47H), 'c' (63H), then 'Ü' (9AH in CP437).
    EXPECT_EQ(screen().text(8, 3, 14), "?ód?.bin      ");
    EXPECT_EQ(screen().text(9, 3, 9), "Grüße.txt");
    EXPECT_EQ(screen().text(9, 18, 10), "         5");
    EXPECT_EQ(screen().text(10, 3, 14), "caf?.hex      ");
    EXPECT_EQ(screen().text(11, 3, 15), "Übersetzung-f~ ");
    EXPECT_EQ(screen().text(11, 18, 10), "         1");
    EXPECT_EQ(screen().text(11, 35, 1), ".");  // the date in its columns
    EXPECT_EQ(screen().text(11, 79, 1), "║");
  });
  term().type("x");
  // Each '?' has to stand for one character, not one byte: ü and ß take two bytes each in UTF-8.
  term().type("5SUB\\GR??E.*");
  term().press(keys::ENTER);
  term().check([&] {
    EXPECT_EQ(screen().text(6, 3, 9), "Grüße.txt");
    EXPECT_EQ(screen().text(7, 3, 9), "         ");  // GR??E.* is no other name
  });
  term().type("x");
  enter_menu(MENU_BINARY);
}

TEST_F(Listing, NothingFound) {
  dir.write_file("FILE.HEX", "");
  // Without a star the first two are searched as directories, so FILE.HEX finds nothing although a
  // file of that name exists; "*.BIN" matches no file here.
  for (const char* spec : {"NOSUCH\\DIR", "FILE.HEX", "*.BIN", "C:\\"}) {
    term().type("6");
    term().type(spec);
    term().press(keys::ENTER);
    term().check([&] { EXPECT_EQ(message(), "Keine Dateien gefunden, weiter mit beliebiger Taste:") << spec; });
    term().type("x");
    term().check([&] { EXPECT_EQ(message(), "") << spec; });
    enter_menu(MENU_INTEL);
  }
}

// The pattern is shown again once completed: a control key typed into it (Ctrl-N switches the
// terminal's character set, Ctrl-K moves its cursor) appears as its picture there too.
TEST_F(Listing, ControlCharactersOfThePatternAreShownAsPictures) {
  term().type("6");
  // Drops what painting the menu and the prompt sent, so that the scan below sees just the output
  // from the pattern on.
  term().check([&] { term().take_output(); });
  term().press("A\x0e\x0b");
  term().press(keys::ENTER);
  term().check([&] {
    EXPECT_EQ(screen().text(4, 3, 19), "Directory: A♫♂\\*.* ");
    for (char ch : term().take_output()) {
      // Plain char may be signed; without the cast, UTF-8 bytes from 80H up could be negative and
      // count as control bytes.
      auto b = static_cast<unsigned char>(ch);
      if (b < 0x20 && b != 0x1b && b != '\r' && b != '\n') ADD_FAILURE() << "control byte " << int(b) << " sent";
    }
  });
  enter_menu(MENU_INTEL);
}

}  // namespace
}  // namespace talveros
