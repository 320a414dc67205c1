// The real program and fenk-sim on a line with modem lines (the modem-line shim, testing/
// modem_line.h): the program sees the FENK's CTS and sends under it byte by byte, its output queue
// is what the FENK has not read yet, and its DTR/RTS hold the FENK's output. These are the paths
// of a real UART, which a plain pty never takes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "model/param_block.h"
#include "testing/fenk_sim_reports.h"
#include "testing/modem_line.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ModemLinesE2E : public ::testing::Test {
 protected:
  ModemLinesE2E() : line(dir.file("modem")) {}

  void start(const ParamBlock& p, std::vector<std::string> sim_options = {}) {
    dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
    std::vector<std::string> sim_args{"--link", "COM1", "--log", "fenk.log", "--modem-lines", line.state_file()};
    sim_args.insert(sim_args.end(), sim_options.begin(), sim_options.end());
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, sim_args, dir.path());
    ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
    {
      testing::ModemLine::Preload shim(line, dir.file("COM1"));
      program = std::make_unique<PtySession>(TALVEROS_BINARY, std::vector<std::string>{"--trace", "trace.txt"},
                                             dir.path());
    }
    ASSERT_TRUE(program->wait_for_text("Auswahl:")) << program->screen().all();
  }
  void sim_command(const std::string& command) {
    sim->send(command + "\r");
    ASSERT_TRUE(sim->wait_for_text("ok " + command)) << sim->screen().all();
  }
  // In the transfer menu: the FENK-RAM start set to 123H, which the FENK must confirm.
  void expect_next_exchange_answered() {
    for (const char* key : {"5", "1", "2", "3", "\r"}) program->send(key);
    EXPECT_TRUE(program->wait_for_text("FENK-RAM-Start 00123", 10s)) << program->screen().all();
  }
  // From the main menu into the transfer menu (which shows range) and the send started.
  void start_send(const std::string& range) {
    program->send("9");
    ASSERT_TRUE(program->wait_for_text(range)) << program->screen().all();
    program->send("1");
    ASSERT_TRUE(program->wait_for_text("(Abbruch mit jeder Taste)", 5s)) << program->screen().all();
  }
  static ParamBlock send_of(int32_t end) {
    ParamBlock p{};
    set_defaults(p);
    p.xfer_send_start = 0;
    p.xfer_send_end = end;
    p.xfer_dev_start = 0;
    return p;
  }

  testing::TempDir dir;
  testing::ModemLine line;
  std::unique_ptr<PtySession> sim;
  std::unique_ptr<PtySession> program;
};

// CTS low when a command is due: the first byte waits out the CTS limit, then the exchange breaks
// off; no command reaches the FENK.
TEST_F(ModemLinesE2E, CtsLowBeforeACommandBreaksAfterTheLimit) {
  ParamBlock p{};
  set_defaults(p);
  ASSERT_NO_FATAL_FAILURE(start(p));
  ASSERT_NO_FATAL_FAILURE(sim_command("cts off"));
  auto asked = Clock::now();
  program->send("1");
  ASSERT_TRUE(program->wait_for_text("REMOTE CONTROL unterbrochen !", 10s)) << program->screen().all();
  EXPECT_GE(Clock::now() - asked, 900ms);
  EXPECT_EQ(dir.read_file("fenk.log"), "");
  EXPECT_EQ(line.pc_dtr_rts(), false);  // as the program leaves them after a send
  std::string trace = dir.read_file("trace.txt");
  EXPECT_NE(trace.find("cts     off"), std::string::npos) << trace;
  EXPECT_NE(trace.find("1000 ms: CTS"), std::string::npos) << trace;
}

// CTS low for half a second in the middle of a send: the send waits and completes, every byte in
// the FENK's RAM.
TEST_F(ModemLinesE2E, CtsLowForHalfASecondInsideASendOnlyDelaysIt) {
  ASSERT_NO_FATAL_FAILURE(start(send_of(0x7FF), {"--baud", "19200"}));  // some 3 s on the line
  ASSERT_NO_FATAL_FAILURE(start_send("Senden: Puffer 00000 - 007FF"));
  ASSERT_NO_FATAL_FAILURE(sim_command("cts off 500"));
  ASSERT_TRUE(sim->wait_for_text("CTS wieder an", 5s)) << sim->screen().all();
  ASSERT_TRUE(program->wait_for_text("Senden beendet.", 30s)) << program->screen().all();
  EXPECT_EQ(testing::wait_for_ram_report(*sim, 5s), "RAM empfangen: 2048 Bytes") << sim->screen().all();
  EXPECT_EQ(line.queued_output(), 0);
  std::string trace = dir.read_file("trace.txt");
  EXPECT_NE(trace.find("cts     off"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("ms: CTS"), std::string::npos) << trace;
}

// CTS low for good inside a record of a send: the byte that waits out the limit breaks the send
// off; the rest of its record, the line end and the end record still go out, so the FENK keeps
// whole records and its transfer ends. With CTS back the next exchange gets its own answer. (CTS
// low at a line end is waited for without limit, as for a key: that is not this path.)
TEST_F(ModemLinesE2E, CtsLowForGoodEndsTheSendWithTheEndRecord) {
  ASSERT_NO_FATAL_FAILURE(start(send_of(0x3FFF), {"--baud", "19200"}));  // far longer than the test
  ASSERT_NO_FATAL_FAILURE(start_send("Senden: Puffer 00000 - 03FFF"));
  ASSERT_NO_FATAL_FAILURE(sim_command("cts off record"));
  ASSERT_TRUE(sim->wait_for_text("CTS aus im Datensatz", 5s)) << sim->screen().all();
  ASSERT_TRUE(program->wait_for_text("Taste gedrueckt, Senden abgebrochen.", 10s)) << program->screen().all();
  EXPECT_EQ(program->screen().text(2, 3, 27), "PC-Puffer senden/empfangen ");
  std::string said = testing::wait_for_ram_report(*sim, 5s);
  ASSERT_NE(said, "") << sim->screen().all();
  EXPECT_EQ(said.find("abgebrochen"), std::string::npos) << said;
  EXPECT_GT(testing::ram_report_bytes(said), 0u) << said;
  EXPECT_EQ(testing::ram_report_bytes(said) % 16, 0u) << said;  // whole records only
  EXPECT_NE(dir.read_file("trace.txt").find("1000 ms: CTS"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(sim_command("cts on"));
  expect_next_exchange_answered();
}

// A FENK that sends as fast as the pty takes it: the program's ring fills, it drops DTR/RTS and
// raises them again once it has read the ring down, again and again, and nothing is lost. (That
// fenk-sim holds its output meanwhile is shown in sim/fenk_sim_e2e_test.cc: here the program reads
// the ring down far quicker than fenk-sim could notice.)
TEST_F(ModemLinesE2E, TheRingStopsAndResumesTheFenkUnderAFastStream) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_recv_dev_start = 0;
  p.xfer_recv_dev_end = 0xFFFF;  // some 180 KB of records
  p.xfer_recv_buf_start = 0;
  ASSERT_NO_FATAL_FAILURE(start(p));
  program->send("9");
  ASSERT_TRUE(program->wait_for_text("Empfangen: FENK-RAM 00000 - 0FFFF")) << program->screen().all();
  program->send("6");
  ASSERT_TRUE(program->wait_for_text("Empfang beendet.", 30s)) << program->screen().all();
  EXPECT_FALSE(program->screen().contains("Pruefsummenfehler")) << program->screen().all();
  std::string trace = dir.read_file("trace.txt");
  // Once at the end of the receive, the others because the ring was nearly full.
  EXPECT_GE(count_of(trace, "dtr/rts off"), 3u);
  EXPECT_GE(count_of(trace, "dtr/rts on"), count_of(trace, "dtr/rts off") - 1);
  EXPECT_EQ(line.pc_dtr_rts(), false);  // the receive is over
}

}  // namespace
}  // namespace talveros
