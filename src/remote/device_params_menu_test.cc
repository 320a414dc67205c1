/*
 * Runs the device parameter menu against a simulated FENK and checks three things together: the
 * commands sent, the texts on the screen and the FENK memory. Keys and checks are queued on the
 * terminal and played when the menu runs. take_commands hands out the commands since its last
 * call, so a test calls it after entry to leave the entry's own exchanges out of the next
 * comparison.
 */
#include "remote/device_params_menu.h"

#include <gtest/gtest.h>

#include "screen/menu_ids.h"
#include "testing/remote_menu_fixture.h"

namespace talveros {
namespace {

class DeviceParams : public testing::RemoteMenuTest {
 protected:
  // The three value texts at column 37 of rows 6 to 8.
  std::string values() {
    return screen().text(6, 37, 3) + "|" + screen().text(7, 37, 3) + "|" + screen().text(8, 37, 3);
  }
};
using Commands = std::vector<std::string>;
namespace keys = testing::keys;

TEST_F(DeviceParams, ValuesFromTheFenkAndTheLineAfterEveryChange) {
  enter_menu(MENU_DEVICE_PARAMS);
  EXPECT_EQ(take_commands(), (Commands{"L", "Y1,071D1,071D3"}));
  EXPECT_EQ(screen().text(2, 3, 17), "Parameter aendern");
  EXPECT_EQ(screen().text(7, 3, 34), "  2 = Autom. Typidentifikation:   ");
  EXPECT_EQ(values(), "ein|ein|ein");
  term().type("2");
  term().check([&] {
    EXPECT_EQ(take_commands(), Commands{"L0,1,0"});
    EXPECT_EQ(values(), "ein|aus|ein");
  });
  // The Vcc limit test goes round in four steps.
  const char* cycle[] = {"aus", " 5%", "10%", "ein"};
  // The text is captured by value, so that a check played after the loop has moved on still
  // compares with its own step.
  for (const char* text : cycle) {
    term().type("3");
    term().check([&, text] { EXPECT_EQ(screen().text(8, 37, 3), text); });
  }
  resume();
  EXPECT_EQ(take_commands(), (Commands{"L0,1,1", "L0,1,2", "L0,1,3", "L0,1,0"}));
  EXPECT_TRUE(fenk.line().sent_by_pc().find("L0,1,2\r") != std::string::npos);
  // The second setting keeps the 1 from key '2' through all four Vcc steps, because each line
  // carries all three digits.
  EXPECT_EQ(fenk.core().memory(0x071D2), 1);
}

TEST_F(DeviceParams, ValuesOutsideTheKnownOnesAndARefusedLine) {
  // Insertion test 2 shows "aus", a Vcc value 5 shows nothing.
  fenk.core().set_memory(0x071D1, 2);
  fenk.core().set_memory(0x071D3, 5);
  enter_menu(MENU_DEVICE_PARAMS);
  EXPECT_EQ(values(), "aus|ein|   ");
  take_commands();
  term().type("1");
  term().check([&] {
    // The FENK refuses the Vcc digit 5; the screen shows the new value all the same.
    EXPECT_EQ(take_commands(), Commands{"L0,0,5"});
    EXPECT_EQ(message(), "Falsche Adresse eingegeben !");
    EXPECT_EQ(values(), "ein|ein|   ");
  });
  // The digit 5 is above 3, so the key takes it to 0. That makes the whole line acceptable, and
  // the insertion digit refused before now reaches the FENK memory as well.
  term().type("3");
  resume();
  EXPECT_EQ(take_commands(), Commands{"L0,0,0"});
  EXPECT_EQ(values(), "ein|ein|ein");
  EXPECT_EQ(fenk.core().memory(0x071D1), 0);
}

TEST_F(DeviceParams, OtherKeysBeepAndEscapeLeaves) {
  enter_menu(MENU_DEVICE_PARAMS);
  take_commands();
  term().type("x");
  term().check([&] { EXPECT_EQ(screen().bells(), 1); });
  term().press(keys::ESC);
  resume();
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(take_commands().at(0), "C");  // with a refresh
}

// With no answer to the first command the entry fails, and the user lands in the main menu, not in
// the parent menu.
TEST_F(DeviceParams, TimeOutLeavesForTheMainMenu) {
  fenk.core().set_silent(true);
  enter_menu(MENU_DEVICE_PARAMS);
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
}

}  // namespace
}  // namespace talveros
