// The network port on an in-memory connection whose far end is a scripted RFC 2217 server: what
// CTS the link is given for the servers there are, and the port names.
#include "network/network_port.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <thread>

#include "network/rfc2217_codes.h"
#include "network/telnet_codec.h"
#include "serial/serial_link.h"
#include "testing/in_memory_serial.h"

namespace talveros {
namespace {

using namespace std::chrono_literals;
namespace r = rfc2217;

// What the scripted server does besides agreeing to COM-PORT-OPTION.
struct ServerScript {
  bool answers_settings = true;
  bool answers_dtr_rts = true;
  std::optional<uint8_t> modem_state_after_mask;  // the notice it sends once asked for CTS changes
};

// A server that answers the client's bytes as they are sent.
class ScriptedConnection final : public NetConnection, private telnet::Handler {
 public:
  explicit ScriptedConnection(ServerScript script) : script_(script) {
    telnet::append_negotiation(to_client_, telnet::DO, telnet::OPT_COM_PORT);
  }
  long send_some(const uint8_t* data, size_t n) override {
    decoder_.feed(data, n, *this);
    return static_cast<long>(n);
  }
  long receive_some(uint8_t* buf, size_t cap) override {
    if (closed_ && to_client_.empty()) return -1;
    size_t n = std::min(cap, to_client_.size());
    std::copy(to_client_.begin(), to_client_.begin() + static_cast<long>(n), buf);
    to_client_.erase(0, n);
    return static_cast<long>(n);
  }
  PortWait wait(Millis limit, bool for_input, bool, WakeSource*) override {
    if (for_input && (!to_client_.empty() || closed_)) return PortWait::READY;
    std::this_thread::sleep_for(std::min(limit, Millis(2)));
    return PortWait::TIMED_OUT;
  }
  // The server's side of things, from the test.
  void notify(uint8_t state) { answer(r::NOTIFY_MODEMSTATE, &state, 1); }
  void close() { closed_ = true; }
  void send_data(const std::string& d) {
    telnet::append_escaped(to_client_, reinterpret_cast<const uint8_t*>(d.data()), d.size());
  }
  const std::string& data() const { return data_; }
  int dtr_rts_commands() const { return dtr_rts_commands_; }

 private:
  void data(const uint8_t* b, size_t n) override { data_.append(reinterpret_cast<const char*>(b), n); }
  void negotiation(uint8_t, uint8_t) override {}
  void subnegotiation(uint8_t option, const uint8_t* body, size_t n) override {
    if (option != telnet::OPT_COM_PORT || n == 0) return;
    uint8_t code = body[0];
    bool dtr_rts = code == r::SET_CONTROL && n == 2 && body[1] >= r::CONTROL_DTR_ON && body[1] != r::CONTROL_NO_FLOW;
    if (dtr_rts) ++dtr_rts_commands_;
    if (code == r::SET_MODEMSTATE_MASK) {
      if (script_.modem_state_after_mask) notify(*script_.modem_state_after_mask);
      return;
    }
    if (dtr_rts ? script_.answers_dtr_rts : script_.answers_settings) answer(code, body + 1, n - 1);
  }
  void answer(uint8_t code, const uint8_t* value, size_t n) {
    uint8_t b[8] = {static_cast<uint8_t>(code + r::SERVER_OFFSET)};
    std::copy(value, value + n, b + 1);
    telnet::append_subnegotiation(to_client_, telnet::OPT_COM_PORT, b, n + 1);
  }

  ServerScript script_;
  telnet::Decoder decoder_;
  std::string to_client_;
  std::string data_;
  bool closed_ = false;
  int dtr_rts_commands_ = 0;
};

NetworkPortLimits short_limits() {
  NetworkPortLimits l;
  l.negotiation = 50ms;
  l.settings = 30ms;
  return l;
}

// Opens a port on a scripted connection; *server is that connection, owned by the port.
std::unique_ptr<SerialPort> open_scripted(ServerScript script, ScriptedConnection** server) {
  NetConnector connect = [&](const std::string&, const std::string&, Millis, NetFailure*) -> std::unique_ptr<NetConnection> {
    auto c = std::make_unique<ScriptedConnection>(script);
    *server = c.get();
    return c;
  };
  std::string reason;
  auto port = open_network_port("rfc2217://fenk-bench:4001", connect, short_limits(), &reason);
  EXPECT_TRUE(port) << reason;
  if (port) {
    EXPECT_TRUE(port->configure(19200));
  }
  return port;
}

TEST(NetworkPort, CtsFollowsTheServerThatHasModemLinesAndCountsAsOnWhereItHasNone) {
  struct Case {
    const char* server;
    ServerScript script;
    bool cts;           // after the set-up
    bool always_on;     // no modem lines
    Millis cts_delay;   // what a CTS wait allows more
  } cases[] = {
      // ser2net (ser2net -c FILE, a configuration of its own) in front of a pty: DTR/RTS
      // unanswered and CTS reported off all the same.
      {"without modem lines", {true, false, uint8_t{0x00}}, true, true, 0ms},
      {"with modem lines, CTS off", {true, true, uint8_t{0x01}}, false, false, 1000ms},
      {"with modem lines, CTS on", {true, true, uint8_t{0x11}}, true, false, 1000ms},
      {"with modem lines, no notice ever", {true, true, std::nullopt}, true, false, 1000ms},
      {"answering nothing", {false, false, std::nullopt}, true, true, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    ScriptedConnection* server = nullptr;
    auto port = open_scripted(c.script, &server);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->cts(), c.cts);
    EXPECT_EQ(port->cts_always_on(), c.always_on);
    EXPECT_EQ(port->cts_report_delay(), c.cts_delay);
    EXPECT_FALSE(port->knows_output_queue());  // the link paces the output itself
  }
}

TEST(NetworkPort, ModemStateNoticesChangeCtsAndAClosedConnectionIsNoLongerAlive) {
  ScriptedConnection* server = nullptr;
  auto port = open_scripted({true, true, uint8_t{0x10}}, &server);
  ASSERT_TRUE(port);
  EXPECT_TRUE(port->cts());
  server->notify(0x01);  // CTS went off
  EXPECT_FALSE(port->cts());
  server->notify(0x11);
  EXPECT_TRUE(port->cts());
  EXPECT_TRUE(port->alive());
  server->close();
  EXPECT_FALSE(port->alive());
  EXPECT_EQ(port->wait(10ms, true, nullptr), PortWait::BROKEN);
}

// The last bytes before the server closes are data like any other: a wait hands them over and
// only the next one reports the end.
TEST(NetworkPort, BytesThatCameBeforeTheCloseAreDeliveredFirst) {
  struct Sink : ReceiveSink {
    std::string got;
    void take(uint8_t b) override { got.push_back(static_cast<char>(b)); }
    size_t room() const override { return 1; }  // a ring with room for one byte at a time
  } sink;
  ScriptedConnection* server = nullptr;
  auto port = open_scripted({}, &server);
  ASSERT_TRUE(port);
  server->send_data("C0*");
  server->close();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(port->wait(10ms, true, nullptr), PortWait::READY) << i;
    EXPECT_TRUE(port->receive(sink));
  }
  EXPECT_EQ(sink.got, "C0*");
  EXPECT_EQ(port->wait(10ms, true, nullptr), PortWait::BROKEN);
  EXPECT_FALSE(port->receive(sink));
}

TEST(NetworkPort, DataGoOutEscapedAndDtrRtsOnlyWhenTheyChange) {
  ScriptedConnection* server = nullptr;
  auto port = open_scripted({}, &server);
  ASSERT_TRUE(port);
  int at_set_up = server->dtr_rts_commands();
  EXPECT_EQ(at_set_up, 2);  // DTR and RTS with the first settings
  port->set_dtr_rts(true);
  port->set_dtr_rts(true);
  EXPECT_EQ(server->dtr_rts_commands(), at_set_up + 2);
  const uint8_t bytes[] = {'X', 0xFF, '\r'};
  size_t taken = 0;
  EXPECT_EQ(port->write(bytes, 3, 0ms, &taken), PortWrite::WRITTEN);
  EXPECT_EQ(taken, 3u);
  EXPECT_EQ(server->data(), "X\xff\r");  // the server's decoder undid the doubling
}

// A port that hears of CTS changes a second late, over the in-memory line and its virtual clock.
class LateCtsPort final : public SerialPort {
 public:
  explicit LateCtsPort(std::unique_ptr<SerialPort> line) : line_(std::move(line)) {}
  bool configure(int baud) override { return line_->configure(baud); }
  bool gone() override { return line_->gone(); }
  void set_dtr_rts(bool on) override { line_->set_dtr_rts(on); }
  bool dtr_rts() const override { return line_->dtr_rts(); }
  bool cts() override { return line_->cts(); }
  bool cts_always_on() override { return false; }
  bool knows_output_queue() override { return false; }
  PortWrite write(const uint8_t* d, size_t n, Millis limit, size_t* taken) override { return line_->write(d, n, limit, taken); }
  void drain() override { line_->drain(); }
  void discard_input() override { line_->discard_input(); }
  PortWait wait(Millis limit, bool for_data, WakeSource* wake) override { return line_->wait(limit, for_data, wake); }
  bool receive(ReceiveSink& sink) override { return line_->receive(sink); }
  std::string name() const override { return "rfc2217://late:1"; }
  SerialClock::time_point now() override { return line_->now(); }
  Millis cts_report_delay() override { return 1000ms; }

 private:
  std::unique_ptr<SerialPort> line_;
};

class LateCtsOpener final : public SerialOpener {
 public:
  explicit LateCtsOpener(InMemorySerialDevice& line) : line_(line) {}
  std::unique_ptr<SerialPort> open(int, std::string*) override { return std::make_unique<LateCtsPort>(line_.open_port()); }

 private:
  InMemorySerialDevice& line_;
};

// CTS comes on this long after the wait started.
struct CtsAfter : SerialPeer {
  SerialClock::time_point on_at;
  void on_byte(uint8_t) override {}
  bool cts() const override { return now >= on_at; }
  void on_time(SerialClock::time_point t) override { now = t; }
  SerialClock::time_point now{};
};

TEST(NetworkPort, ACtsWaitAllowsTheServersReportDelayOnTopOfItsLimit) {
  for (Millis comes_after : {1500ms, 2500ms}) {
    SCOPED_TRACE(comes_after.count());
    InMemorySerialDevice line;
    CtsAfter peer;
    line.attach(&peer);
    LateCtsOpener opener(line);
    SerialLink link;
    link.use_opener(&opener);
    ASSERT_TRUE(link.set_up(19200));
    const auto start = link.now();
    peer.now = start;
    peer.on_at = start + comes_after;
    LinkSend s = link.wait_for_cts({CTS_WAIT_LIMIT});
    // The limit of one second counts from what the server can have told: one second later.
    EXPECT_EQ(s, comes_after < CTS_WAIT_LIMIT + 1000ms ? LinkSend::SENT : LinkSend::NO_CTS);
    if (s == LinkSend::NO_CTS) {
      EXPECT_GE(link.now() - start, CTS_WAIT_LIMIT + 1000ms);
      EXPECT_LT(link.now() - start, CTS_WAIT_LIMIT + 1100ms);
    }
    link.use_opener(nullptr);
  }
}

TEST(NetworkPortName, OnlyTheFullFormIsANetworkPort) {
  struct Case {
    const char* name;
    const char* host;  // nullptr: not usable
    const char* port;
  } cases[] = {
      {"rfc2217://bench:4001", "bench", "4001"},
      {"RFC2217://10.0.0.7:2217", "10.0.0.7", "2217"},
      {"rfc2217://[::1]:7000", "::1", "7000"},
      {"rfc2217://bench", nullptr, nullptr},
      {"rfc2217://bench:0", nullptr, nullptr},
      {"rfc2217://bench:65536", nullptr, nullptr},
      {"rfc2217://:4001", nullptr, nullptr},
      {"rfc2217://a b:1", nullptr, nullptr},
      {"rfc2217://bench:40x1", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto a = parse_network_port_name(c.name);
    EXPECT_TRUE(is_network_port_name(c.name)) << c.name;
    if (!c.host) {
      EXPECT_FALSE(a) << c.name;
      EXPECT_NE(network_port_name_problem(c.name), "") << c.name;
      continue;
    }
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(network_port_name_problem(c.name), "");
  }
  EXPECT_FALSE(is_network_port_name("/dev/ttyUSB0"));
  EXPECT_FALSE(is_network_port_name("COM7"));
}

}  // namespace
}  // namespace talveros
