#include "network/network_port.h"

#include <algorithm>
#include <cctype>

#include "io/break_reason.h"
#include "io/line_speed.h"

namespace talveros {
namespace {

constexpr std::string_view SCHEME = "rfc2217://";
// The longest single wait inside the port, so that its sign-of-life clock is looked at in time.
constexpr Millis LONGEST_SLICE{250};

std::string reason_for(NetFailure failure, const std::string& name) {
  switch (failure) {
    case NetFailure::UNKNOWN_HOST: return reason_with_path("Rechner unbekannt (", name, ")");
    case NetFailure::REFUSED: return reason_with_path("Verbindung abgelehnt (", name, ")");
    case NetFailure::UNREACHABLE:
    case NetFailure::TIMED_OUT: return reason_with_path("Rechner nicht erreichbar (", name, ")");
    default: return reason_with_path("Verbindung zum FENK getrennt (", name, ")");
  }
}

class NetworkPort final : public SerialPort {
 public:
  NetworkPort(std::unique_ptr<NetConnection> connection, std::string name, const NetworkPortLimits& limits)
      : connection_(std::move(connection)), name_(std::move(name)), limits_(limits) {
    last_heard_ = SerialClock::now();
  }
  ~NetworkPort() override {
    if (!broken_) flush(Millis(0));  // what is still queued (DTR/RTS off) goes if it can
    client_.notes().push_back(broken_ ? "Verbindung verloren" : "Verbindung beendet");
    forward_notes();
  }

  // The opening: the offers, then the server's answer to COM-PORT-OPTION. An empty string when
  // the server agreed, else the reason.
  std::string negotiate() {
    client_.notes().push_back("verbunden mit " + name_.substr(SCHEME.size()));
    client_.start();
    auto deadline = SerialClock::now() + limits_.negotiation;
    while (!client_.com_port_agreed()) {
      if (client_.com_port_refused()) return reason_with_path("Server ohne RFC 2217 (", name_, ")");
      if (broken_ || SerialClock::now() >= deadline) break;
      wait_for_server(deadline);
    }
    if (!client_.com_port_agreed()) {
      if (!broken_) client_.notes().push_back("keine Antwort auf COM-PORT-OPTION");
      broken_ = true;
      return reason_with_path("Verbindung zum FENK getrennt (", name_, ")");
    }
    return "";
  }

  bool configure(int baud) override {
    pump();
    if (broken_) return false;
    int speed = serial_speed_for(baud);
    if (!configured_) client_.queue_dtr_rts(dtr_rts_);  // first, so their answers come before the settings'
    client_.queue_settings(speed);
    if (!configured_) {
      // The first time the answers are waited for a moment: they tell what the server is.
      auto deadline = SerialClock::now() + limits_.settings;
      flush(limits_.send);
      while (!broken_ && !client_.settings_confirmed() && SerialClock::now() < deadline) wait_for_server(deadline);
      if (!broken_ && !client_.settings_confirmed()) client_.notes().push_back("Einstellungen nicht (ganz) bestaetigt");
      if (!broken_ && !client_.modem_lines())
        client_.notes().push_back("SET-CONTROL DTR/RTS unbeantwortet: keine Modemleitungen, CTS gilt als an");
      configured_ = true;
      dtr_rts_sent_ = true;
    } else {
      flush(limits_.send);
    }
    forward_notes();
    return !broken_;
  }

  void set_dtr_rts(bool on) override {
    if (dtr_rts_sent_ && on == dtr_rts_) return;
    dtr_rts_ = on;
    if (!configured_) return;  // goes out with the first settings
    client_.queue_dtr_rts(on);
    dtr_rts_sent_ = true;
    flush(limits_.send);
  }
  bool dtr_rts() const override { return dtr_rts_; }

  bool cts() override {
    pump();
    forward_notes();
    return client_.cts();
  }
  bool cts_always_on() override { return !client_.modem_lines(); }
  bool knows_output_queue() override { return false; }
  Millis cts_report_delay() override { return client_.modem_lines() ? limits_.cts_notice_delay : Millis(0); }

  PortWrite write(const uint8_t* data, size_t n, Millis, size_t* taken) override {
    if (taken) *taken = 0;
    if (broken_) return PortWrite::BROKEN;
    client_.queue_data(data, n);
    // The network takes the bytes; only a connection that takes nothing for a long time, with a
    // full queue, is a stalled server.
    if (!flush(client_.outbound().size() > OUTBOUND_LIMIT ? limits_.send : Millis(0))) return PortWrite::BROKEN;
    if (client_.outbound().size() > OUTBOUND_LIMIT) {
      broken_ = true;
      return PortWrite::BROKEN;
    }
    if (taken) *taken = n;
    return PortWrite::WRITTEN;
  }

  void drain() override { flush(limits_.send); }

  void discard_input() override {
    pump();
    client_.inbound().clear();
    forward_notes();
  }

  PortWait wait(Millis limit, bool for_data, WakeSource* wake) override {
    auto start = SerialClock::now();
    auto deadline = limit >= ENDLESS ? SerialClock::time_point::max() : start + limit;
    for (;;) {
      pump();
      forward_notes();
      // What came before the connection ended is handed over first: the next wait says BROKEN.
      if (for_data && !client_.inbound().empty()) return PortWait::READY;
      if (broken_) return PortWait::BROKEN;
      if (!flush(Millis(0))) return PortWait::BROKEN;
      if (!check_life()) return PortWait::BROKEN;
      auto now = SerialClock::now();
      if (now >= deadline) return PortWait::TIMED_OUT;
      Millis slice = std::min<Millis>(LONGEST_SLICE, std::chrono::ceil<Millis>(deadline - now));
      bool room = client_.inbound().size() < INBOUND_LIMIT;
      PortWait w = connection_->wait(slice, room, !client_.outbound().empty(), wake);
      if (w == PortWait::WOKEN) return PortWait::WOKEN;
      if (w == PortWait::BROKEN) broken_ = true;
    }
  }

  bool receive(ReceiveSink& sink) override {
    pump();
    forward_notes();
    std::string& in = client_.inbound();
    size_t n = std::min(in.size(), sink.room());
    for (size_t i = 0; i < n; ++i) sink.take(static_cast<uint8_t>(in[i]) & 0x7F);
    in.erase(0, n);
    return !(broken_ && in.empty() && n == 0);
  }

  std::string name() const override { return name_; }
  SerialClock::time_point now() override { return SerialClock::now(); }

  // A configure that failed on a connection the server closed or that stalled: gone, as a pulled
  // adapter is.
  bool gone() override { return !alive(); }

  bool alive() override {
    pump();
    forward_notes();
    return !broken_;
  }

  void report_events_to(PortEvents* events) override {
    events_ = events;
    forward_notes();
  }

 private:
  // A wait this long counts as one without end (the time point would overflow).
  static constexpr Millis ENDLESS{24LL * 3600 * 1000};

  // Takes in what the connection holds now, as far as the inbound data has room.
  void pump() {
    if (broken_) return;
    uint8_t buf[INBOUND_LIMIT];
    for (;;) {
      size_t room = INBOUND_LIMIT - std::min(INBOUND_LIMIT, client_.inbound().size());
      if (room == 0) return;
      long got = connection_->receive_some(buf, room);
      if (got < 0) {
        broken_ = true;
        return;
      }
      if (got == 0) return;
      last_heard_ = SerialClock::now();
      probe_sent_ = false;
      client_.receive(buf, static_cast<size_t>(got));
      if (static_cast<size_t>(got) < room) return;
    }
  }

  // Sends what is queued; waits at most limit for the connection to take all of it. False when
  // the connection failed.
  bool flush(Millis limit) {
    std::string& out = client_.outbound();
    auto deadline = SerialClock::now() + limit;
    while (!out.empty() && !broken_) {
      long sent = connection_->send_some(reinterpret_cast<const uint8_t*>(out.data()), out.size());
      if (sent < 0) {
        broken_ = true;
        break;
      }
      out.erase(0, static_cast<size_t>(sent));
      if (out.empty()) break;
      auto now = SerialClock::now();
      if (now >= deadline) break;
      if (connection_->wait(std::chrono::ceil<Millis>(deadline - now), false, true, nullptr) == PortWait::BROKEN)
        broken_ = true;
    }
    return !broken_;
  }

  // One wait for the server, at most until deadline.
  void wait_for_server(SerialClock::time_point deadline) {
    flush(Millis(0));
    auto now = SerialClock::now();
    if (now >= deadline) return;
    if (connection_->wait(std::chrono::ceil<Millis>(deadline - now), true, !client_.outbound().empty(), nullptr) ==
        PortWait::BROKEN)
      broken_ = true;
    pump();
  }

  // The sign of life of a silent server. False when it has not come in time.
  bool check_life() {
    if (!client_.settings_answered_once()) return true;  // a server that never answers is not asked
    auto now = SerialClock::now();
    if (probe_sent_) {
      if (now - probe_at_ < limits_.probe_answer) return true;
      client_.notes().push_back("Server antwortet nicht mehr");
      forward_notes();
      broken_ = true;
      return false;
    }
    if (now - last_heard_ >= limits_.probe_after) {
      client_.queue_speed_query();
      probe_sent_ = true;
      probe_at_ = now;
      return flush(Millis(0));
    }
    return true;
  }

  void forward_notes() {
    auto& notes = client_.notes();
    if (events_)
      for (const std::string& n : notes) events_->port_event(n);
    notes.clear();
  }

  std::unique_ptr<NetConnection> connection_;
  std::string name_;
  NetworkPortLimits limits_;
  Rfc2217Client client_;
  PortEvents* events_ = nullptr;
  bool broken_ = false;
  bool configured_ = false;
  bool dtr_rts_ = false;
  bool dtr_rts_sent_ = false;
  SerialClock::time_point last_heard_;
  bool probe_sent_ = false;
  SerialClock::time_point probe_at_{};
};

bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_network_port_name(std::string_view name) {
  if (name.size() < SCHEME.size()) return false;
  for (size_t i = 0; i < SCHEME.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != SCHEME[i]) return false;
  return true;
}

std::optional<NetworkAddress> parse_network_port_name(std::string_view name) {
  if (!is_network_port_name(name)) return std::nullopt;
  std::string_view rest = name.substr(SCHEME.size());
  size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, colon);
  std::string_view port = rest.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || host.find_first_of("[]/ ") != std::string_view::npos) return std::nullopt;
  if (!digits_only(port) || port.size() > 5) return std::nullopt;
  int number = std::stoi(std::string(port));
  if (number < 1 || number > 65535) return std::nullopt;
  return NetworkAddress{std::string(host), std::to_string(number)};
}

std::string network_port_name_problem(const std::string& name) {
  if (parse_network_port_name(name)) return "";
  return "Die Netz-Schnittstelle " + name + " ist nicht in der Form rfc2217://RECHNER:PORT.";
}

std::unique_ptr<SerialPort> open_network_port(const std::string& name, const NetConnector& connect,
                                              const NetworkPortLimits& limits, std::string* reason) {
  auto fail = [&](std::string why) -> std::unique_ptr<SerialPort> {
    if (reason) *reason = std::move(why);
    return nullptr;
  };
  auto address = parse_network_port_name(name);
  if (!address) return fail(reason_with_path("Kein Netzname (", name, ")"));
  NetFailure failure = NetFailure::OTHER;
  std::unique_ptr<NetConnection> connection = connect ? connect(address->host, address->port, limits.connect, &failure) : nullptr;
  if (!connection) return fail(reason_for(failure, name));
  auto port = std::make_unique<NetworkPort>(std::move(connection), name, limits);
  std::string why = port->negotiate();
  if (!why.empty()) return fail(why);
  return port;
}

PortOpener::PortOpener(std::unique_ptr<SerialOpener> devices, NameOf name_of, NetConnector connect,
                       NetworkPortLimits limits)
    : devices_(std::move(devices)), name_of_(std::move(name_of)), connect_(std::move(connect)), limits_(limits) {}

std::unique_ptr<SerialPort> PortOpener::open(int com_port, std::string* reason) {
  std::string name = name_of_ ? name_of_(com_port) : std::string();
  if (is_network_port_name(name)) return open_network_port(name, connect_, limits_, reason);
  if (!devices_) {
    if (reason) *reason = "Keine Schnittstelle eingerichtet";
    return nullptr;
  }
  return devices_->open(com_port, reason);
}

}  // namespace talveros
