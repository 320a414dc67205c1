// What the link and the exchanges tell the line trace, on the in-memory line: the events of each
// kind of exchange as the trace's lines, with the line's virtual clock as the trace's.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "model/app_state.h"
#include "serial/command_exchange.h"
#include "serial/line_trace.h"
#include "serial/uart.h"
#include "testing/fresh_state.h"
#include "testing/in_memory_serial.h"
#include "testing/scripted_fenk.h"
#include "testing/test_keys.h"

namespace talveros {
namespace {

using testing::ScriptedFenk;

// One virtual clock drives both sides: the trace stamps events with line.now() minus start, so a
// stamp such as 2001 comes from the waits in the link and not from how long the test really ran.
// Members are built in the order they are declared, and use, fenk, start and trace all draw on
// line, so line has to stay above them.
class LinkTrace : public ::testing::Test {
 public:
  LinkTrace() : use(line), fenk(line) {
    set_defaults(p);
    p.com_port = 1;
    p.baud_rate = 19200;
    testing::start_from_fresh_state();
    serial_link().use_keys(&keys);
    serial_link().use_trace(&trace);
  }
  // The link keeps the addresses of trace and keys, so both are taken back here, before the
  // members themselves are destroyed.
  ~LinkTrace() override {
    serial_link().use_trace(nullptr);
    serial_link().use_keys(nullptr);
  }
  void command(const char* text) { set_field_text(p.command_line, text); }

  ParamBlock p{};
  InMemorySerialDevice line;
  InstalledSerialOpener use;
  ScriptedFenk fenk;
  testing::TestKeys keys;
  SerialClock::time_point start = line.now();
  std::vector<std::string> writes;
  LineTrace trace{"TALVEROS", [this] { return std::chrono::duration_cast<Millis>(line.now() - start); },
                  [this](std::string_view t) {
                    // Copied into a string of its own, so the checks do not depend on the trace's
                    // buffer after the call.
                    writes.emplace_back(t);
                    return std::string();
                  },
                  nullptr};
};

TEST_F(LinkTrace, EachKindOfExchangeReadsAsItsEvents) {
  struct Case {
    const char* what;
    // Takes the fixture as a parameter because the table's lambdas capture nothing; its members
    // must stay public for that, since protected ones cannot be reached through a LinkTrace& from
    // the derived test class.
    std::function<void(LinkTrace&)> run;
    std::string lines;
  };
  const Case cases[] = {
      {"a short command answered",
       [](LinkTrace& t) {
         t.fenk.replies = {"S0*"};
         t.command("S");
         exchange_short(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "       0 recv    S0*\n"
       "       0 dtr/rts off\n"
       "       0 verdict ok\n"},
      {"a late answer still waiting in the port: thrown away before the command, in the trace",
       [](LinkTrace& t) {
         // Queued before the exchange starts, so it is already there when the command is due.
         // Taken as the reply it would make the response begin with C0*, which the check below
         // tells apart from S0*.
         t.line.send_to_pc_ignoring_flow("C0*\r\n");
         t.fenk.replies = {"S0*"};
         t.command("S");
         exchange_short(t.p);
         EXPECT_EQ(std::string(t.p.response, 3), "S0*");
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 verworfen C0*<CR><LF>\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "       0 recv    S0*\n"
       "       0 dtr/rts off\n"
       "       0 verdict ok\n"},
      {"8-bit bytes from the port: shown as they came, taken with bit 7 cleared",
       [](LinkTrace& t) {
         // Bit 7 cleared turns D3 into 53 (S), B0 into 30 (0) and AA into 2A (*), so the response
         // is the same S0* as in the first case.
         t.fenk.replies = {"\xD3\xB0\xAA"};
         t.command("S");
         exchange_short(t.p);
         EXPECT_EQ(std::string(t.p.response, 3), "S0*");
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "       0 recv    <D3=S><B0=0><AA=*>\n"
       "       0 dtr/rts off\n"
       "       0 verdict ok\n"},
      {"a FENK that stays silent",
       [](LinkTrace& t) {
         // No reply is scripted, so the wait runs its full 2000 ms of virtual time and the events
         // after it carry 2001.
         t.command("S");
         exchange_short(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "    2001 timeout 2000 ms: Antwort\n"
       "    2001 dtr/rts off\n"
       "    2001 verdict unterbrochen\n"},
      {"a report up to its mark, at another speed and on COM2",
       [](LinkTrace& t) {
         // One scripted reply, but three recv lines: the trace ends a line at each LF, and the
         // mark stands alone because no line end follows it.
         t.fenk.replies = {"E1\r\nE2\r\n*"};
         t.p.com_port = 2;
         t.p.baud_rate = 9600;
         t.command("F");
         send_command(t.p);
         receive_until_mark(t.p);
       },
       "       0 open    COM2 in-memory line 9600 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    F<CR>\n"
       "       0 dtr/rts on\n"
       "       0 recv    E1<CR><LF>\n"
       "       0 recv    E2<CR><LF>\n"
       "       0 recv    *\n"
       "       0 dtr/rts off\n"
       "       0 verdict ok\n"},
      {"a parameter line the FENK refuses: one verdict, the refusal",
       [](LinkTrace& t) {
         t.fenk.replies = {"P1!"};
         uart_select_port(t.p);
         // Nine bytes with the CR and without the terminating zero. The range set below counts its
         // end in: 0 to 8 sends all nine.
         std::memcpy(t.p.param_line, "1,0,FFFF\r", 9);
         t.p.param_from = 0;
         t.p.param_to = 8;
         send_param_line(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    1,0,FFFF<CR>\n"
       "       0 dtr/rts on\n"
       "       0 recv    P1!\n"
       "       0 dtr/rts off\n"
       "       0 verdict Adresse abgelehnt '!'\n"},
      {"CTS that does not come",
       [](LinkTrace& t) {
         // The command's one byte in the trace comes after the timeout and has no CR behind it,
         // and DTR/RTS are not raised, since no reply is awaited.
         t.line.set_cts(false);
         t.command("S");
         send_command(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     off\n"
       "    1000 timeout 1000 ms: CTS\n"
       "    1000 send    S\n"
       "    1000 verdict unterbrochen\n"},
      {"ESC during the wait for the reply",
       [](LinkTrace& t) {
         // The key is there before the wait begins, so the wait ends at time 0 with a taste line
         // in place of a timeout.
         t.keys.pending = {KEY_ESC};
         t.command("S");
         exchange_short(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "       0 taste   Warten durch Taste beendet\n"
       "       0 dtr/rts off\n"
       "       0 verdict unterbrochen\n"},
      {"a port that cannot be opened",
       [](LinkTrace& t) {
         t.use.fail_with("COM1 nicht gefunden (/dev/ttyUSB0)");
         t.command("S");
         exchange_short(t.p);
       },
       "       0 open    COM1 nicht moeglich: COM1 nicht gefunden (/dev/ttyUSB0)\n"
       "       0 verdict unterbrochen\n"},
      {"the device pulled during the reply",
       [](LinkTrace& t) {
         // Runs when the link looks for a key, which here falls in the wait for the reply: the
         // send line is already in the trace when the device goes.
         t.keys.on_look = [&t](int) { t.line.unplug(); };
         t.command("S");
         exchange_short(t.p);
       },
       "       0 open    COM1 in-memory line 19200 Bd 7N1\n"
       "       0 dtr/rts off\n"
       "       0 cts     on\n"
       "       0 send    S<CR>\n"
       "       0 dtr/rts on\n"
       "       0 close   COM1: Verbindung zum FENK getrennt (in-memory line)\n"
       "       0 verdict unterbrochen\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case because a case may change them, as the one on COM2 at 9600 does.
    set_defaults(p);
    p.com_port = 1;
    p.baud_rate = 19200;
    // The virtual clock runs on from case to case; moving start lets every case count from 0.
    start = line.now();
    writes.clear();
    trace.flush();  // the header, or whatever the case before left
    writes.clear();
    c.run(*this);
    EXPECT_EQ(trace.pending(), "") << "written at the end of the exchange";
    std::string all;
    // Joined before comparing, because a long wait splits the events over several writes, and
    // where the cuts fall is not what is tested here.
    for (const std::string& w : writes) all += w;
    EXPECT_EQ(all, c.lines);
    // The next case starts on a closed port with nothing queued.
    serial_link().close();
    trace.flush();
    line.drop_queued_for_pc();
    line.plug_in();
    line.set_cts(true);
    use.fail_with("");
    fenk.replies.clear();
    keys.pending.clear();
    keys.on_look = nullptr;
    // line_state lives outside the fixture and keeps the break of a case that broke off, so it is
    // reset by hand between cases.
    line_state = LINE_OK;
  }
}

// A wait for a FENK that does not answer: what led to it reaches the writer within the flush delay,
// not only when the wait ends two seconds later.
TEST_F(LinkTrace, WhatLedToALongWaitIsWrittenWithinTheFlushDelay) {
  // Runs parallel to writes: entry i is the virtual time at which writes[i] was handed over.
  std::vector<Millis> written_at;
  LineTrace timed{"TALVEROS", [this] { return std::chrono::duration_cast<Millis>(line.now() - start); },
                  [&](std::string_view t) {
                    writes.emplace_back(t);
                    written_at.push_back(std::chrono::duration_cast<Millis>(line.now() - start));
                    return std::string();
                  },
                  nullptr};
  serial_link().use_trace(&timed);
  command("S");
  exchange_short(p);
  EXPECT_EQ(line_state, LINE_BREAK);
  ASSERT_GE(writes.size(), 2u);
  // The delay is 100 ms and the command goes out at about 0. A link that slept through the whole
  // wait would write first at about 2001 and fail here.
  EXPECT_LE(written_at[0], LineTrace::FLUSH_DELAY);
  // Searched for and not compared whole, since the first write also carries the header and the
  // events of the opening.
  EXPECT_NE(writes[0].find("send    S<CR>"), std::string::npos) << writes[0];
  EXPECT_NE(writes.back().find("timeout 2000 ms: Antwort"), std::string::npos) << writes.back();
  // timed ends with this test body, before the fixture's destructor runs, so the link must let go
  // of it here.
  serial_link().use_trace(&trace);
}

}  // namespace
}  // namespace talveros
