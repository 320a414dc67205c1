// The link to the FENK as one object: the open port and where ports come from, the receive ring
// with its stop/resume rule, output pacing, and the verdict on the port (whether it still stands,
// and why not). Every wait of the serial layers is a call of read() or wait_for_cts(): a deadline,
// and what a key may do meanwhile. The link neither paints nor reads keys itself; the keys come
// through a KeyWatch, handed in at start-up (the standing one) or by the menu that starts a wait.
//
// When a LineTrace is handed in (use_trace), the link tells it what passes: the port opened and
// closed with its settings, each chunk each way, DTR/RTS and CTS changes, time-outs of the waits
// that name one, keys that end a wait. It only gathers; uart.h marks the end of each exchange,
// where the trace is written.
//
// uart.h gives the byte operations with their line_state outcomes on top of this; the command
// exchange, the list readers, the transfers and the chip-list printout use those.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/key_watch.h"
#include "io/serial_port.h"
#include "serial/line_pacer.h"

namespace talveros {

inline constexpr int RX_RING_SIZE = 1024;
// Below this many free slots the handler drops DTR/RTS (so the 993rd unread byte stops the FENK).
inline constexpr int RX_STOP_FREE = 32;
// The readers raise DTR/RTS again once (read - write) mod 1024 exceeds this (123 or fewer unread).
inline constexpr int RX_RESUME_GAP = 900;

// Time limits of the link. The FENK raises CTS for every byte within about a second and sends
// every reply character within about two; only a function run may take longer.
inline constexpr Millis CTS_WAIT_LIMIT{1000};
inline constexpr Millis REPLY_WAIT_LIMIT{2000};
inline constexpr Millis CTS_POLL_INTERVAL{1};
// The waits without a stated limit (function run, transfer from the FENK) still end: a FENK that
// has said nothing for half an hour is taken as gone.
inline constexpr Millis UNTIMED_WAIT_LIMIT{30 * 60 * 1000};

struct RxRing {
  uint8_t slots[RX_RING_SIZE];  // received bytes; also the staging area of outgoing text
  uint16_t write_pos;           // slot last written by the handler
  uint16_t read_pos;            // slot last taken by a reader
  int16_t rx_stopped;           // -1 while the handler holds DTR/RTS down
};

// A wait without a limit of its own.
inline constexpr Millis NO_LIMIT = Millis::max();

// What a wait is given: how long from its start (counted only once it has to wait), and what a
// key may do meanwhile (watched through watch, or the standing key watch when that is nullptr).
// A wait whose time-out is a failure names what it waits for (the trace shows it); one that
// ends on time as a matter of course (a pause, a look whether the FENK says something) does not.
struct LinkWait {
  Millis limit;
  KeyRule keys = KeyRule::IGNORED;
  KeyWatch* watch = nullptr;
  const char* timeout_event = nullptr;
};

enum class LinkRead {
  BYTE,       // a byte was taken from the ring
  TIMED_OUT,  // the deadline passed
  KEY,        // a key gave the wait up
  BROKEN,     // no port, or the device failed (the port is closed, the reason kept)
};

enum class LinkSend {
  SENT,     // handed to the driver
  NO_CTS,   // CTS did not come before the deadline
  KEY,      // a key ended the wait for CTS
  BROKEN,   // no port, or the device failed
};

class LineTrace;

class SerialLink : private PortEvents {
 public:
  SerialLink();
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Where ports come from (start-up hands in the system's opener; nullptr: none, every open
  // fails). Closes the open port and starts afresh (reset).
  void use_opener(SerialOpener* opener);
  // Back to the state of a link that has never opened a port: the port closed, no break reason,
  // nothing paced, stuck or half received. What is wired in (opener, keys, trace) stays.
  void reset();
  // The keys every wait watches unless it is handed others; nullptr: keys are never looked at.
  void use_keys(KeyWatch* keys) { standing_keys_ = keys; }
  KeyWatch* standing_keys() const { return standing_keys_; }
  // Where the line's events go; nullptr: nowhere.
  void use_trace(LineTrace* trace) { trace_ = trace; }
  LineTrace* trace() const { return trace_; }

  // COM1 for 1, COM2 for anything else; takes effect at the next set_up.
  void select(int com_port) { selected_com_ = com_port == 1 ? 1 : 2; }
  // Opens the selected port when none (or another) is open and sets speed and 7N1. False when
  // there is no usable port; the reason is kept for take_break_reason.
  bool set_up(int baud);
  void close();
  bool is_open() const { return port_ != nullptr; }
  // The speed (bit/s) the open port runs at.
  int speed() const { return speed_; }
  // The port's clock (the in-memory line's virtual one in tests), the steady clock without a port.
  SerialClock::time_point now();

  void set_dtr_rts(bool on);
  // True when the port has no CTS line (bytes may go out in one piece).
  bool cts_always_on() { return port_ && port_->cts_always_on(); }
  // Whether a key is waiting at keys (nullptr: the standing key watch); nothing is consumed.
  bool key_waiting(KeyWatch* keys);
  // Throws away the ring's unread bytes and what the port holds (the trace shows them).
  void discard_input();
  // Waits until everything written has left the PC: the driver's queue, or for paced output the
  // line time of what was handed over.
  void drain();

  // The receiver: while installed, what the port brings in is stored into the ring.
  void install();
  void remove();
  // The handler's step for one received byte: bit 7 cleared, dropped when full, DTR/RTS dropped
  // below RX_STOP_FREE free slots. The port's chunks are traced whole, before their bytes come here.
  void store(uint8_t byte);
  // Takes in what has arrived without waiting; the number of unread bytes in the ring.
  int unread();

  // The one read: the next ring byte, waiting as wait says when the ring is empty.
  LinkRead read(uint8_t& byte, const LinkWait& wait);
  // Waits for nothing but the time (and the keys of wait): the FENK's moment to switch over.
  LinkRead pause_until(const LinkWait& wait);
  // Waits until CTS is on.
  LinkSend wait_for_cts(const LinkWait& wait);
  // Hands bytes to the port, at the line rate where the port cannot tell its queue. NO_CTS when
  // the port took no more for the CTS limit. As a UART sends the rest of a cut record without CTS,
  // nothing handed over is lost then: what the port did not take, and what later writes until the
  // next set_up hand over, waits in order and goes out before anything else once the port takes
  // data again (tried at once by every write; with the CTS limit at the first of an exchange). An
  // exchange whose first write finds that rest still stuck sends nothing of its own. A port that
  // fails takes the rest with it.
  LinkSend write(const uint8_t* data, size_t n);
  // Bytes handed over that the port has not taken yet.
  size_t unsent() const { return unsent_.size(); }

  // Why the last break came from the port itself (cannot open, device gone); cleared by the
  // call, so it is shown once. Empty for a plain time-out.
  std::string take_break_reason();

  RxRing rx_ring{};

 private:
  LinkRead read_ring(uint8_t& byte, const LinkWait& wait);
  LinkRead pause_on_port(const LinkWait& wait);
  LinkSend wait_on_cts(const LinkWait& wait);
  // The outcome of a wait into the trace.
  void trace_wait_end(bool timed_out, bool key, const LinkWait& wait);
  void apply_dtr_rts(bool on);
  void port_event(const std::string& text) override;
  void close_port(const std::string& why);
  // Forgets what belonged to the port before: its output pacing and stuck mark, the stream and
  // the ring. A new port (another device, another clock) starts from nothing.
  void forget_port_state();
  int ring_unread() const;
  // The ring's unread bytes are thrown away (into the trace).
  void drop_unread();
  bool take(uint8_t& byte);
  void resume_check();
  bool pump();
  // True while a stream runs whose characters come few at a time: the reader then naps.
  bool stream_trickles();
  void port_failed(const char* what);
  KeyWatch* watch_of(const LinkWait& wait) const;
  SerialClock::time_point deadline_of(const LinkWait& wait);
  // Looks at the keys as rule says; true when a key gives the wait up.
  bool key_gives_up(KeyWatch* watch, KeyRule rule);
  // One wait of the port; while keys rest (after one that did not end the wait) without them.
  PortWait wait_on_port(Millis limit, bool for_data, KeyWatch* watch, bool keys_rest);
  // Waits for nothing until t (the pacing of output).
  void sleep_until(SerialClock::time_point t);

  SerialOpener* opener_ = nullptr;
  KeyWatch* standing_keys_ = nullptr;
  LineTrace* trace_ = nullptr;
  int speed_ = 0;  // the speed the open port was set to
  int selected_com_ = 1;
  int open_com_ = 0;
  std::unique_ptr<SerialPort> port_;
  bool installed_ = false;
  std::string break_reason_;
  LinePacer pacer_;
  // How output stands since the last set_up: flowing; stuck (a write found no room for the CTS
  // limit: later writes wait behind the rest); refused (the rest of an earlier exchange is still
  // stuck: this exchange's writes are dropped, since their reply would come long after its wait).
  enum class Output { FLOWING, STUCK, REFUSED };
  Output output_ = Output::FLOWING;
  std::string unsent_;  // handed over, not yet taken by the port
  // Hands bytes to the port as they are (paced where the port cannot tell its queue, traced).
  PortWrite hand_over(const uint8_t* data, size_t n, Millis limit, size_t* taken);
  // Puts the waiting rest out as far as the port takes it within limit.
  PortWrite put_out_unsent(Millis limit);
  void keep_unsent(const uint8_t* data, size_t n);
  unsigned refills_ = 0;
  // The stream coming in: characters since the last gap, since when, and when the last came.
  long long stream_chars_ = 0;
  SerialClock::time_point stream_since_{};
  SerialClock::time_point last_data_at_{};
};

// The program's one link.
SerialLink& serial_link();

}  // namespace talveros
