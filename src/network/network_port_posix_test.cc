// The network port against servers that misbehave: a fake RFC 2217 server on a loopback port of
// the test, one scripted behaviour per connection. Each case says what the link must report and
// that the next set-up connects again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "io/break_reason.h"
#include "network/network_port.h"
#include "platform/named_port_posix.h"
#include "platform/net_connector.h"
#include "rfc2217_server_session.h"
#include "serial/serial_link.h"

namespace talveros {
namespace {

using namespace std::chrono_literals;

// One accepted connection as the script sees it: the well-behaved server session, and the socket.
struct ServerSide {
  int fd;
  const std::atomic<bool>& stopping;  // the test is done with the server
  fenk::Rfc2217ServerSession session{};
  std::string data{};  // what the client's data bytes were so far

  // Reads for at most limit; false when the client closed or the server stops.
  bool read_for(Millis limit) {
    pollfd p{fd, POLLIN, 0};
    auto end = SerialClock::now() + limit;
    while (SerialClock::now() < end) {
      if (stopping) return false;
      if (poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[4096];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      session.receive(buf, static_cast<size_t>(n));
      data += session.inbound();
      session.inbound().clear();
      flush();
      return true;
    }
    return true;
  }
  void flush() {
    std::string& out = session.outbound();
    if (!out.empty()) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    out.clear();
  }
  // Takes what comes and answers nothing, until the client goes.
  void swallow() {
    pollfd p{fd, POLLIN, 0};
    uint8_t buf[4096];
    while (!stopping) {
      if (poll(&p, 1, 10) > 0 && recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }
  void raw(const std::string& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Serves the negotiation and the answers until the client's data hold text.
  bool serve_until(const std::string& text, Millis limit = 3s) {
    auto end = SerialClock::now() + limit;
    while (data.find(text) == std::string::npos) {
      if (SerialClock::now() >= end || !read_for(50ms)) return false;
    }
    return true;
  }
};

class FakeServer {
 public:
  using Script = std::function<void(ServerSide&)>;
  FakeServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  // The scripts of the next connections, in order.
  void then(Script s) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(std::move(s));
  }
  std::string name() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

 private:
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      Script script;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!scripts_.empty()) {
          script = std::move(scripts_.front());
          scripts_.pop_front();
        }
      }
      ServerSide side{c, stop_};
      if (script) script(side);
      close(c);
    }
  }

  int fd_;
  int port_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::deque<Script> scripts_;
  std::thread thread_;
};

// A well-behaved server that answers "C\r" with "C0*" and then waits for the client to go.
void answers_c(ServerSide& s) {
  s.session.start();
  s.flush();
  if (!s.serve_until("C\r")) return;
  const uint8_t reply[] = {'C', '0', '*'};
  s.session.queue_data(reply, 3);
  s.flush();
  while (s.read_for(100ms)) {
  }
}

class NetworkPortFaults : public ::testing::Test {
 protected:
  NetworkPortFaults() {
    limits.connect = 1000ms;
    limits.negotiation = 300ms;
    limits.settings = 300ms;
    limits.probe_after = 100ms;
    limits.probe_answer = 200ms;
    limits.send = 300ms;
  }
  ~NetworkPortFaults() override { link.use_opener(nullptr); }

  void use(const std::string& name) {
    opener = std::make_unique<PortOpener>(nullptr, [name](int) { return name; }, system_net_connector(), limits);
    link.use_opener(opener.get());
  }
  // Sends "C\r" and reads up to three reply bytes; what came and how the last read ended.
  LinkRead ask_c(std::string* reply) {
    link.install();
    const uint8_t c[] = {'C', '\r'};
    EXPECT_EQ(link.write(c, 2), LinkSend::SENT);
    uint8_t byte = 0;
    LinkRead r = LinkRead::BYTE;
    while (reply->size() < 3 && (r = link.read(byte, {1500ms})) == LinkRead::BYTE) reply->push_back(static_cast<char>(byte));
    link.remove();
    return r;
  }

  NetworkPortLimits limits;
  std::unique_ptr<PortOpener> opener;
  SerialLink link;
};

TEST_F(NetworkPortFaults, ConnectFailuresGiveTheirReasonAndNoPort) {
  int unused_port;
  {
    FakeServer gone;  // a port that was free a moment ago and is closed now
    unused_port = std::stoi(gone.name().substr(gone.name().rfind(':') + 1));
  }
  struct Case {
    std::string name;
    const char* reason;
  } cases[] = {
      {"rfc2217://127.0.0.1:" + std::to_string(unused_port), "Verbindung abgelehnt ("},
      {"rfc2217://nosuchhost.invalid:2217", "Rechner unbekannt ("},
  };
  for (const Case& c : cases) {
    use(c.name);
    link.select(1);
    EXPECT_FALSE(link.set_up(19200)) << c.name;
    // As for a device path: the name cut at its front where the message line has no room.
    EXPECT_EQ(link.take_break_reason(), reason_with_path(c.reason, c.name, ")")) << c.name;
  }
}

TEST_F(NetworkPortFaults, EachFaultBreaksTheLinkWithItsReasonAndTheNextSetUpConnectsAgain) {
  const std::string GONE = "Verbindung zum FENK getrennt (";
  struct Case {
    const char* what;
    FakeServer::Script script;
    bool opens;          // set_up succeeds
    const char* reply;   // what the read gets before it ends
    LinkRead ends;       // how the read ends (BYTE: all three came)
    const char* reason;  // the start of the break reason, "" for none
  } cases[] = {
      {"closed mid-reply",
       [](ServerSide& s) {
         s.session.start();
         s.flush();
         if (!s.serve_until("C\r")) return;
         s.raw("C0");
       },
       true, "C0", LinkRead::BROKEN, "Verbindung zum FENK getrennt ("},
      {"stalled after the settings",
       [](ServerSide& s) {
         s.session.start();
         s.flush();
         s.serve_until("C\r");
         s.swallow();  // answers nothing from now on
       },
       true, "", LinkRead::BROKEN, "Verbindung zum FENK getrennt ("},
      {"silent from the start",
       [](ServerSide& s) { s.swallow(); },
       false, "", LinkRead::BROKEN, "Verbindung zum FENK getrennt ("},
      {"refuses COM-PORT-OPTION",
       [](ServerSide& s) {
         s.raw("\xff\xfe\x2c");  // DONT COM-PORT-OPTION
         s.swallow();
       },
       false, "", LinkRead::BROKEN, "Server ohne RFC 2217 ("},
      {"garbage subnegotiations around the reply",
       [](ServerSide& s) {
         s.session.start();
         s.flush();
         if (!s.serve_until("C\r")) return;
         std::string junk = "\xff\xfa\x2c\x6b";         // a modem state of 300 bytes
         junk += std::string(300, '\x10') + "\xff\xf0";
         junk += "\xff\xfa\x2c\xc8\x01\xff\xf0";        // an unknown answer code
         junk += "\xff\xfa\x2c\x65\x01\xff\xf0";        // a speed of one byte
         junk += "\xff\xfa\x2c\x6b";                    // broken off by a command
         junk += "\xff\xfb\x01";                        // WILL ECHO
         junk += "\xff\xfa\x05\xff\xf0";                // another option's subnegotiation
         s.raw(junk + "C0*");
         while (s.read_for(100ms)) {
         }
       },
       true, "C0*", LinkRead::BYTE, ""},
      {"IAC bytes in the data",
       [](ServerSide& s) {
         s.session.start();
         s.flush();
         if (!s.serve_until("C\r")) return;
         s.raw("\xff\xff" "0*");  // a doubled IAC: one data byte 255, 7Fh on a 7-bit line
         while (s.read_for(100ms)) {
         }
       },
       true, "\x7f" "0*", LinkRead::BYTE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server;
    server.then(c.script);
    server.then(answers_c);
    use(server.name());
    link.select(1);
    std::string reply;
    if (c.opens) {
      ASSERT_TRUE(link.set_up(19200)) << link.take_break_reason();
      EXPECT_EQ(ask_c(&reply), c.ends);
      EXPECT_EQ(reply, c.reply);
    } else {
      EXPECT_FALSE(link.set_up(19200));
    }
    std::string reason = link.take_break_reason();
    if (*c.reason) {
      EXPECT_EQ(reason, reason_with_path(c.reason, server.name(), ")"));
    } else {
      EXPECT_EQ(reason, "");
    }
    // The next command connects again (a new connection where the last one failed).
    link.close();
    ASSERT_TRUE(link.set_up(19200)) << link.take_break_reason();
    reply.clear();
    if (c.opens && c.ends == LinkRead::BYTE) continue;  // the first connection was fine: no second
    EXPECT_EQ(ask_c(&reply), LinkRead::BYTE);
    EXPECT_EQ(reply, "C0*");
  }
}

TEST_F(NetworkPortFaults, OutgoingIacIsDoubledAndTheServerGetsTheSettingsAndDtrRts) {
  FakeServer server;
  std::promise<std::string> seen;
  auto seen_future = seen.get_future();
  server.then([&seen](ServerSide& s) {
    s.session.start();
    s.flush();
    s.serve_until("B");
    fenk::ComLine line = s.session.line();
    seen.set_value(s.data + "|" + std::to_string(line.baud) + " " + std::to_string(line.datasize) + " " +
                   std::to_string(line.parity) + " " + std::to_string(line.stopsize) + (line.dtr ? " dtr" : "") +
                   (line.rts ? " rts" : ""));
    while (s.read_for(100ms)) {
    }
  });
  use(server.name());
  link.select(1);
  ASSERT_TRUE(link.set_up(9600));
  link.install();  // DTR/RTS on
  const uint8_t bytes[] = {'A', 0xFF, 'B'};
  EXPECT_EQ(link.write(bytes, 3), LinkSend::SENT);
  ASSERT_EQ(seen_future.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(seen_future.get(), "A\xff" "B|9600 7 1 1 dtr rts");
}

TEST(NamedNetworkPort, TheCommandLineCheckTakesTheFormAndLooksNothingUp) {
  EXPECT_EQ(named_port_problem("rfc2217://nosuchhost.invalid:4001"), "");  // not resolved before the run
  EXPECT_EQ(named_port_problem("rfc2217://bench"),
            "Die Netz-Schnittstelle rfc2217://bench ist nicht in der Form rfc2217://RECHNER:PORT.");
}

}  // namespace
}  // namespace talveros
