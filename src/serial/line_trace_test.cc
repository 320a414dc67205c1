#include "serial/line_trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace talveros {
namespace {

using std::chrono::milliseconds;

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A trace on a clock the test sets and a writer that keeps what it is given.
struct TraceFixture {
  milliseconds now{0};
  std::vector<std::string> writes;
  std::string write_failure;  // what the writer answers
  std::vector<std::string> reports;
  std::vector<std::string> exit_text_in_writer;  // what an exit path would have seen meanwhile
  LineTrace trace{"TALVEROS 1.0, Mitschnitt ab 2025-03-01 10:15:00", [this] { return now; },
                  [this](std::string_view t) {
                    writes.emplace_back(t);
                    exit_text_in_writer.emplace_back(trace.exit_text());
                    return write_failure;
                  },
                  [this](const std::string& m) { reports.push_back(m); }};
  void send(const std::string& s) { trace.sent(bytes_of(s), s.size()); }
  void recv(const std::string& s) { trace.received(bytes_of(s), s.size()); }
};

// How a fresh trace shows bytes sent (or received) alone: its line without the stamp and the tag.
std::string shown(const std::string& bytes, bool received = false) {
  TraceFixture f;
  f.trace.flush();  // the header out of the way
  if (received) {
    f.recv(bytes);
  } else {
    f.send(bytes);
  }
  std::string line = f.trace.pending();
  constexpr size_t STAMP_AND_TAG = 17;  // "%8d %-7s "
  if (line.size() < STAMP_AND_TAG) return line;
  line.erase(0, STAMP_AND_TAG);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

TEST(LineTrace, BytesAsReadableText) {
  const std::pair<std::string, std::string> cases[] = {
      {"S\r", "S<CR>"},
      {"\r\n", "<CR><LF>"},
      {"a b~ 09AZ,", "a b~ 09AZ,"},
      {std::string("\x1b\x00\x7f\xff\x80", 5), "<1B><00><7F><FF><80>"},
      {"<CR>", "<3C>CR>"},  // a real '<' cannot pass for a control byte
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown(in), out) << out;
}

TEST(LineTrace, AnExchangeReadsAsOneEventALine) {
  TraceFixture f;
  f.trace.port_opened("COM1", "/dev/ttyUSB0", 19200);
  f.trace.dtr_rts(true);
  f.now = milliseconds(1);
  f.send("C\r");
  f.now = milliseconds(24);
  f.recv("AM27C256\r\n");
  f.trace.dtr_rts(false);
  EXPECT_TRUE(f.writes.empty());  // nothing written before a flush point or the flush delay
  f.now = milliseconds(1025);
  f.trace.timed_out(milliseconds(1000), "Antwort");
  EXPECT_EQ(f.writes.size(), 1u) << "the events before had waited longer than the flush delay";
  f.trace.verdict("REMOTE CONTROL unterbrochen !");
  f.trace.flush();
  ASSERT_EQ(f.writes.size(), 2u);
  EXPECT_EQ(f.writes[0] + f.writes[1],
            "=== TALVEROS 1.0, Mitschnitt ab 2025-03-01 10:15:00 ===\n"
            "       0 open    COM1 /dev/ttyUSB0 19200 Bd 7N1\n"
            "       0 dtr/rts on\n"
            "       1 send    C<CR>\n"
            "      24 recv    AM27C256<CR><LF>\n"
            "      24 dtr/rts off\n"
            "    1025 timeout 1000 ms: Antwort\n"
            "    1025 verdict REMOTE CONTROL unterbrochen !\n");
  EXPECT_EQ(f.trace.pending(), "");
  f.trace.flush();
  EXPECT_EQ(f.writes.size(), 2u);  // nothing new, nothing written
  f.writes.clear();
  f.now = milliseconds(123456789);
  f.trace.port_closed("COM1");
  f.trace.port_open_failed("COM2", "Permission denied: /dev/ttyS1");
  f.trace.speed_set(9600);
  f.trace.key_ended_wait();
  f.trace.port_closed("COM2", "Verbindung zum FENK getrennt (/dev/pts/3)");
  f.trace.flush();
  ASSERT_EQ(f.writes.size(), 1u);
  EXPECT_EQ(f.writes[0],
            "123456789 close   COM1\n"
            "123456789 open    COM2 nicht moeglich: Permission denied: /dev/ttyS1\n"
            "123456789 speed   9600 Bd 7N1\n"
            "123456789 taste   Warten durch Taste beendet\n"
            "123456789 close   COM2: Verbindung zum FENK getrennt (/dev/pts/3)\n");
}

TEST(LineTrace, ChunksContinueUntilLfACommandsCrDirectionOrAnotherEvent) {
  TraceFixture f;
  f.trace.flush();  // the header out of the way
  for (char c : std::string("Y1,0")) f.send(std::string(1, c));  // byte by byte under CTS control
  f.now = milliseconds(7);
  f.send("7\r");
  f.send("S\r");     // the next command stands on a line of its own
  f.send(":00\r");   // a record's CR LF handed over in two pieces stays together
  f.send("\n");
  f.recv("!");
  f.recv("01:FF\r\n:00");
  f.trace.cts(false);
  f.send("A");
  f.trace.flush();
  f.send("B");
  f.trace.flush();
  ASSERT_EQ(f.writes.size(), 3u);
  EXPECT_EQ(f.writes[1],
            "       0 send    Y1,07<CR>\n"
            "       7 send    S<CR>\n"
            "       7 send    :00<CR><LF>\n"
            "       7 recv    !01:FF<CR><LF>\n"
            "       7 recv    :00\n"
            "       7 cts     off\n"
            "       7 send    A\n");
  EXPECT_EQ(f.writes[2], "       7 send    B\n");
}

// The wire as it was: a byte with bit 7 set shows as it came and as the program takes it; bytes
// thrown away unread are an event of their own; a chunk continues a line only while the line is
// young, so parts that came apart carry their own time.
TEST(LineTrace, ReceivedBytesShowTheirEighthBitThrownAwayOnesAndWhenEachPartCame) {
  const std::pair<std::string, std::string> received[] = {
      {"\xC1\xB2", "<C1=A><B2=2>"},
      {"\x8D\x8A", "<8D=<CR>><8A=<LF>>"},
      {"\xBC\xFF\x80", "<BC=<3C>><FF=<7F>><80=<00>>"},
      {"S0*\x1b", "S0*<1B>"},
  };
  for (const auto& [in, out] : received) EXPECT_EQ(shown(in, true), out) << out;
  EXPECT_EQ(shown("\xC1"), "<C1>");  // what the program sends is never 8-bit

  TraceFixture f;
  f.trace.flush();
  f.recv("AM27");
  f.now = milliseconds(30);
  f.recv("C2");  // within the line's first 50 ms: the same line
  f.now = milliseconds(80);
  f.recv("56\xB2\r\n");  // later: a line of its own with its own time
  f.now = milliseconds(90);
  f.trace.discarded(bytes_of("\r\nS0*"), 5);
  f.trace.discarded(bytes_of("x"), 1);
  f.trace.flush();
  ASSERT_EQ(f.writes.size(), 2u);
  EXPECT_EQ(f.writes[1],
            "       0 recv    AM27C2\n"
            "      80 recv    56<B2=2><CR><LF>\n"
            "      90 verworfen <CR><LF>\n"
            "      90 verworfen S0*x\n");
}

// What is pending reaches the writer once it has waited the flush delay: the link asks how long
// that is before it waits, and an event that finds older ones pending that long writes them all.
TEST(LineTrace, PendingEventsAreWrittenOnceTheyHaveWaitedTheFlushDelay) {
  TraceFixture f;
  f.trace.flush();
  EXPECT_EQ(f.trace.flush_due_in(), milliseconds::max());  // nothing pending
  f.now = milliseconds(1000);
  f.send("S\r");
  EXPECT_EQ(f.trace.flush_due_in(), LineTrace::FLUSH_DELAY);
  f.now = milliseconds(1060);
  f.trace.dtr_rts(true);
  EXPECT_EQ(f.trace.flush_due_in(), milliseconds(40));  // counted from the oldest pending event
  EXPECT_EQ(f.writes.size(), 1u);
  f.now = milliseconds(1100);
  EXPECT_EQ(f.trace.flush_due_in(), milliseconds(0));
  f.recv("S");
  ASSERT_EQ(f.writes.size(), 2u);
  EXPECT_EQ(f.writes[1],
            "    1000 send    S<CR>\n"
            "    1060 dtr/rts on\n"
            "    1100 recv    S\n");
  // A chunk cut by the write goes on in a line of its own.
  f.now = milliseconds(1101);
  f.recv("0*");
  EXPECT_EQ(f.trace.pending(), "    1101 recv    0*");

  // A stream too fast for the delay is written once it has piled up, however young.
  f.trace.flush();
  std::string big(LineTrace::PENDING_LIMIT / 4, 'e');
  for (int i = 0; i < 5 && f.writes.size() == 3; ++i) f.recv(big);
  EXPECT_EQ(f.writes.size(), 4u);
  EXPECT_LE(f.trace.pending().size(), LineTrace::PENDING_LIMIT);
}

// The last line of a run a signal ends, made without the heap (inside the handler).
TEST(LineTrace, TheExitLineSaysWhatEndedTheRun) {
  TraceFixture f;
  f.now = milliseconds(5321);
  char line[128];
  size_t n = f.trace.exit_line("Signal 15 (SIGTERM)", line, sizeof line);
  EXPECT_EQ(std::string(line, n), "    5321 ende    Lauf beendet durch Signal 15 (SIGTERM)\n");
  n = f.trace.exit_line("Signal 15 (SIGTERM)", line, 10);  // cut to what fits
  EXPECT_EQ(std::string(line, n), "    5321 e");
  f.now = milliseconds(123456789);
  n = f.trace.exit_line("Signal 9", line, sizeof line);
  EXPECT_EQ(std::string(line, n), "123456789 ende    Lauf beendet durch Signal 9\n");
}

TEST(LineTrace, CtsOnlyWhenItChangesAndAfreshAfterEachOpen) {
  TraceFixture f;
  f.trace.flush();
  for (bool on : {true, true, false, false, true}) f.trace.cts(on);
  f.trace.port_opened("COM2", "/dev/pts/3", 9600);
  f.trace.cts(true);
  f.trace.flush();
  EXPECT_EQ(f.writes[1],
            "       0 cts     on\n"
            "       0 cts     off\n"
            "       0 cts     on\n"
            "       0 open    COM2 /dev/pts/3 9600 Bd 7N1\n"
            "       0 cts     on\n");
}

TEST(LineTrace, AFailedWriteIsReportedOnceAndSwitchesTheTraceOff) {
  TraceFixture f;
  f.write_failure = "No space left on device: trace.txt";
  f.send("S\r");
  f.trace.flush();
  EXPECT_FALSE(f.trace.enabled());
  EXPECT_EQ(f.reports, std::vector<std::string>{"No space left on device: trace.txt"});
  f.send("C\r");
  f.trace.verdict("ok");
  EXPECT_EQ(f.trace.pending(), "");  // nothing gathers any more
  f.trace.flush();
  EXPECT_EQ(f.writes.size(), 1u);
  EXPECT_EQ(f.reports.size(), 1u);
}

// What a signal handler may write: the pending text while nothing is changing it, never a text in
// the middle of a flush, nothing once the trace is off.
TEST(LineTrace, TheExitTextIsThePendingTextWhenItIsWhole) {
  TraceFixture f;
  f.send("S\r");
  EXPECT_EQ(f.trace.exit_text(), f.trace.pending());
  EXPECT_NE(f.trace.exit_text().find("send    S<CR>"), std::string_view::npos);
  f.write_failure = "No space left on device: trace.txt";
  f.trace.flush();
  EXPECT_EQ(f.exit_text_in_writer, std::vector<std::string>{""});
  f.trace.verdict("ok");
  EXPECT_TRUE(f.trace.exit_text().empty());  // off after the failed write
}

TEST(LineTrace, TheRunClockStartsAtZero) {
  auto clock = run_clock();
  EXPECT_GE(clock().count(), 0);
  EXPECT_LT(clock().count(), 60000);
}

}  // namespace
}  // namespace talveros
