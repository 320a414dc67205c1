// The remote-control functions at a terminal: TALVEROS and fenk-sim in one temporary directory,
// over a real pty linked as COM1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;

class RemoteFunctionsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1"},
                                       dir.path());
    ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
    t = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, dir.path());
    ASSERT_TRUE(t->wait_for_text("Auswahl:")) << t->screen().all();
    t->send("1");
    ASSERT_TRUE(t->wait_for_text("Typ-Adressbereich: 00000 - 07FFF")) << t->screen().all();
  }
  // Sends keys and waits for text; the screen goes into the failure message.
  void step(std::string_view keys, std::string_view text) {
    t->send(keys);
    ASSERT_TRUE(t->wait_for_text(text)) << keys << " -> " << text << "\n" << t->screen().all();
  }
  void control(const std::string& line) {
    sim->send(line + "\r");
    ASSERT_TRUE(sim->wait_for_text("ok " + line)) << sim->screen().all();
  }
  std::string message() { return t->screen().text(21, 3, 50); }

  testing::TempDir dir;
  std::unique_ptr<PtySession> sim, t;
};

TEST_F(RemoteFunctionsE2E, SelectDefineProgramVerifyAndSums) {
  // A type from the full list.
  step("1", "Automatische Typidentifikation");
  step("1", "A = SGS-THOMSON");
  step("A", "3 = M27128");
  step("3", "Schaltkreisauswahl ausgefuehrt !");
  EXPECT_EQ(t->screen().text(23, 22, 6), "M27128");
  EXPECT_EQ(t->screen().text(24, 22, 13), "00000 - 03FFF");

  // A new user list with one entry, then that entry chosen from the user list.
  step("3", "Neue Anwenderliste erstellen !");
  step("2", "9 = HITACHI");
  step("1", "Definition Typ");
  step("0", "Schaltkreis-Typ in Anwenderliste gespeichert !");
  step("2", "0 = AT28C16");
  EXPECT_EQ(t->screen().text(2, 3, 25), "Typwahl aus Anwenderliste");
  step("0", "Schaltkreisauswahl ausgefuehrt !");
  EXPECT_EQ(t->screen().text(23, 22, 7), "AT28C16");

  // Program a blank chip with the FENK RAM's FFh, then verify a chip that holds data.
  step("8", "Splitt-Funktion:  BYTE-WISE");
  EXPECT_EQ(t->screen().text(8, 35, 5), "007FF");
  step("1", "Funktion ausgefuehrt !");
  control("chip programmed");
  step("6", "Erlaubte Auswahl");
  step("1", "Datenvergleichsfehler !");
  // The box comes after the message: its values after one more read from the FENK.
  ASSERT_TRUE(t->wait_until([](auto& v) { return v.text(19, 61, 14) == " 00      00000"; }))
      << t->screen().all();
  EXPECT_EQ(t->screen().text(17, 60, 19), "Daten:   Adresse:  ");
  EXPECT_EQ(t->screen().text(18, 61, 14), " FF      00000");
  step("\x1b", "ESC = Hauptmenue");
  EXPECT_EQ(t->screen().text(20, 42, 1), "═");
  EXPECT_EQ(t->screen().text(17, 60, 6), "      ");

  // Both checksums of the programmed chip.
  unsigned add = 0;
  for (unsigned i = 0; i < 0x800; ++i) add += static_cast<uint8_t>(i * 7 + (i >> 8));
  char expected[32];
  std::snprintf(expected, sizeof expected, "Additive  Summe =  %04X", add & 0xFFFF);
  step("A", "Additive Summe");
  t->send("1");
  ASSERT_TRUE(t->wait_for_text(expected)) << expected << "\n" << t->screen().all();
  step("B", "Zyklische Summe");
  step("1", "Zyklische Summe =  ");
  auto four_hex_digits = [](const testing::VtermScreen& v) {
    std::string sum = v.text(21, 22, 4);
    return sum.find_first_not_of("0123456789ABCDEF") == std::string::npos && v.bold(21, 22);
  };
  EXPECT_TRUE(t->wait_until(four_hex_digits)) << t->screen().all();
}

TEST_F(RemoteFunctionsE2E, EscapeEndsAFunctionThatNeverFinishes) {
  control("hang on");
  step("7", "Erase");
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("Funktion wird ausgefuert")) << t->screen().all();
  t->send("\x1b");
  ASSERT_TRUE(t->wait_for_text("REMOTE CONTROL unterbrochen !")) << t->screen().all();
  EXPECT_EQ(t->screen().text(2, 3, 10), "HAUPTMENUE");
}

}  // namespace
}  // namespace talveros
