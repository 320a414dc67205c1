// The real program and fenk-sim over a pty linked as COM1: a 2 KiB random image goes from an
// Intel-Hex file through the PC buffer into the FENK RAM (across a 64 KiB segment; the send runs
// at the line rate, as over a real line), comes back to another buffer address and is written
// out again; the two files must be the same byte for byte. A send the FENK refuses is reported.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/param_block.h"
#include "testing/fenk_sim_reports.h"
#include "testing/pty_session.h"
#include "testing/round_trip_settings.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

// The image as the Intel-Hex writer lays it out from file address 0: 16 bytes a line, CR LF.
std::string hex_image(const std::string& bytes) {
  std::string text;
  char buf[8];
  for (size_t at = 0; at < bytes.size(); at += 16) {
    unsigned sum = 16 + ((at >> 8) & 0xFF) + (at & 0xFF);
    std::snprintf(buf, sizeof buf, ":10%04X", static_cast<unsigned>(at & 0xFFFF));
    text += buf;
    text += "00";
    for (size_t i = 0; i < 16; ++i) {
      uint8_t b = static_cast<uint8_t>(bytes[at + i]);
      std::snprintf(buf, sizeof buf, "%02X", b);
      text += buf;
      sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += buf;
  }
  return text + ":00000001FF\r\n";
}

// The run's folder with its settings, fenk-sim on the pty linked as COM1 there, and the program
// at its main menu.
class TransferE2E : public ::testing::Test {
 protected:
  void start(const ParamBlock& p, const std::vector<std::string>& sim_options = {}) {
    dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
    std::vector<std::string> sim_args{"--link", "COM1"};
    sim_args.insert(sim_args.end(), sim_options.begin(), sim_options.end());
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, sim_args, dir.path());
    ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
    program = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{}, dir.path());
    ASSERT_TRUE(program->wait_for_text("Auswahl:")) << program->screen().all();
  }
  // In the transfer menu: the FENK-RAM start set to 123H, which the FENK must confirm.
  void expect_next_exchange_answered(std::chrono::milliseconds wait) {
    for (const char* key : {"5", "1", "2", "3", "\r"}) program->send(key);
    EXPECT_TRUE(program->wait_for_text("FENK-RAM-Start 00123", wait)) << program->screen().all();
  }

  testing::TempDir dir;
  std::unique_ptr<PtySession> sim;
  std::unique_ptr<PtySession> program;
};

TEST_F(TransferE2E, ImageGoesToTheFenkRamAndComesBackToAnotherBufferAddressUnchanged) {
  std::mt19937 random(2026);
  std::string image(0x800, '\0');
  for (char& c : image) c = static_cast<char>(random());
  const std::string hex = hex_image(image);
  dir.write_file("IMAGE.HEX", hex);

  ParamBlock p = testing::image_round_trip_settings();
  ASSERT_NO_FATAL_FAILURE(start(p, {"--log", "fenk.log"}));
  PtySession& t = *program;

  t.send("2");
  ASSERT_TRUE(t.wait_for_text("Intel-Hex-Datei lesen/schreiben"));
  t.send("1");
  ASSERT_TRUE(t.wait_for_text("Einlesen beendet.")) << t.screen().all();
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for_text("HAUPTMENUE"));
  t.send("9");
  ASSERT_TRUE(t.wait_for_text("Senden: Puffer 00000 - 007FF")) << t.screen().all();
  t.send("1");
  ASSERT_TRUE(t.wait_for_text("Senden beendet.", 30s)) << t.screen().all();
  t.send("6");
  ASSERT_TRUE(t.wait_for_text("Empfang beendet.", 30s)) << t.screen().all();
  EXPECT_EQ(t.screen().text(2, 3, 27), "PC-Puffer senden/empfangen ");
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for_text("HAUPTMENUE"));
  t.send("2");
  ASSERT_TRUE(t.wait_for_text("Intel-Hex-Datei lesen/schreiben"));
  t.send("2");
  ASSERT_TRUE(t.wait_for_text("(J/N)"));
  t.send("J");
  ASSERT_TRUE(t.wait_for_text("Hex-Datei geschrieben.")) << t.screen().all();

  EXPECT_TRUE(dir.read_file("BACK.HEX") == hex) << "the image came back changed";
  std::ifstream log(dir.file("fenk.log"));
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("R1,0,0,0\nI1,1,1FC00\nX\nO1,1FC00,203FF,30000\nX\n"), std::string::npos) << all;
}

// 0-FF to FENK RAM 3FFF0: the FENK (256 KiB of RAM) refuses the second record. The send reports
// its break-off instead of "Senden beendet.", and the next exchange gets its own answer.
TEST_F(TransferE2E, ASendTheFenkRefusesHalfwayIsReportedAndTheLinkGoesOn) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_send_start = 0;
  p.xfer_send_end = 0xFF;
  p.xfer_dev_start = 0x3FFF0;
  ASSERT_NO_FATAL_FAILURE(start(p));
  PtySession& t = *program;
  t.send("9");
  ASSERT_TRUE(t.wait_for_text("Senden: Puffer 00000 - 000FF"));
  t.send("1");
  ASSERT_TRUE(t.wait_for_text("Senden abgebrochen, (FENK-Interrupt oder -Fehler) !", 10s)) << t.screen().all();
  expect_next_exchange_answered(5s);
}

// CTS held low by the FENK during a send: the pty fills up (some 20 KB, about ten seconds at
// 19200 bit/s), and a second later the send ends with the message of a missing CTS; the menu
// stays, the line stays open and the FENK, once it takes data again, first gets the rest of the
// cut record, its line end and the end record, and then the next exchange, which it answers.
TEST_F(TransferE2E, AFenkThatHoldsCtsLowEndsTheSendAfterTheCtsLimit) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_send_start = 0;
  p.xfer_send_end = 0x7FFF;  // some 90 KB of records: far more than the pty holds
  p.xfer_dev_start = 0;
  ASSERT_NO_FATAL_FAILURE(start(p, {"--log", "fenk.log"}));
  PtySession& t = *program;
  t.send("9");
  ASSERT_TRUE(t.wait_for_text("Senden: Puffer 00000 - 07FFF"));
  t.send("1");
  ASSERT_TRUE(t.wait_for_text("(Abbruch mit jeder Taste)", 5s)) << t.screen().all();
  sim->send("cts off\r");
  ASSERT_TRUE(sim->wait_for_text("ok cts off")) << sim->screen().all();
  ASSERT_TRUE(t.wait_for_text("Taste gedrueckt, Senden abgebrochen.", 30s)) << t.screen().all();
  EXPECT_EQ(t.screen().text(2, 3, 27), "PC-Puffer senden/empfangen ");
  EXPECT_FALSE(t.wait_for_text("REMOTE CONTROL unterbrochen", 100ms)) << t.screen().all();

  sim->send("cts on\r");
  ASSERT_TRUE(sim->wait_for_text("ok cts on")) << sim->screen().all();
  expect_next_exchange_answered(10s);
  // The FENK's transfer ended with whole records and the end record, not with the next command.
  std::string said = testing::wait_for_ram_report(*sim, 5s);
  ASSERT_NE(said, "") << sim->screen().all();
  EXPECT_EQ(said.find("abgebrochen"), std::string::npos) << said;
  EXPECT_GT(testing::ram_report_bytes(said), 0u) << said;
  EXPECT_EQ(testing::ram_report_bytes(said) % 16, 0u) << said;  // whole records only
  std::string log = dir.read_file("fenk.log");
  EXPECT_TRUE(log.ends_with("X\nI1,1,00123\n")) << log;
}

TEST_F(TransferE2E, StartStopOnThePacedFenkBreaksOffAReceiveAndTheLinkGoesOn) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_recv_dev_start = 0;
  p.xfer_recv_dev_end = 0x3FFF;  // about 21 s at 19200 bit/s
  p.xfer_recv_buf_start = 0;
  ASSERT_NO_FATAL_FAILURE(start(p, {"--baud", "19200"}));
  PtySession& t = *program;
  t.send("9");
  ASSERT_TRUE(t.wait_for_text("Empfangen: FENK-RAM 00000 - 03FFF"));
  t.send("6");
  ASSERT_TRUE(t.wait_for_text("(Abbruch mit FENK-Taste: START/STOP)"));
  sim->send("startstop\r");
  ASSERT_TRUE(t.wait_for_text("Empfang abgebrochen (FENK-Interrupt) !", 5s)) << t.screen().all();

  // The FENK's verdict on the next line comes through: nothing of the broken-off send is left on
  // the line to pass for its reply (40000H lies beyond the 256 KiB RAM).
  for (const char* key : {"5", "4", "0", "0", "0", "0", "\r"}) t.send(key);
  ASSERT_TRUE(t.wait_for_text("Eingegebene FENK-RAM-Startadr. war groesser als FENK-RAM-Ausbau !", 5s))
      << t.screen().all();
  expect_next_exchange_answered(5s);
}

}  // namespace
}  // namespace talveros
