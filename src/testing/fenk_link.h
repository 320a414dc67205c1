// The simulated FENK in-process, on the far end of an in-memory serial line, installed as the
// link's port for COM1 and COM2 while it lives. A test wires it like this:
//
//   fenk::FenkLink fenk;                 // FenkCore with default options, opener installed
//   fenk.core().set_chip_inserted(false);  // shape the situation
//   ... run exchanges or menus (ScreenTest) ...
//   EXPECT_EQ(fenk.core().commands(), (std::vector<std::string>{"C", "Y1,07248,07287", ...}));
//
// The FENK's replies travel only while the PC holds DTR/RTS on, so the ring's stop/resume rule
// works against it as against the real device; the line has no clock (a silent FENK times out at
// once, see InMemorySerialDevice).
#pragma once

#include "fenk_core.h"
#include "run_timer.h"
#include "testing/in_memory_serial.h"

namespace fenk {

class FenkLink : public talveros::SerialPeer {
 public:
  explicit FenkLink(FenkOptions options = {});
  ~FenkLink() override;

  FenkCore& core() { return core_; }
  talveros::InMemorySerialDevice& line() { return line_; }
  talveros::InstalledSerialOpener& opener() { return opener_; }

  void on_byte(uint8_t byte) override;
  bool cts() const override { return core_.cts(); }
  // A function run's answer goes out once its run time has passed on the line's clock; a send
  // from the FENK RAM is formatted as the PC takes it, so more goes out whenever the PC waits.
  void on_time(talveros::SerialClock::time_point now) override;
  std::optional<talveros::SerialClock::time_point> next_due() const override { return run_timer_.due(); }

 private:
  FenkCore core_;
  talveros::InMemorySerialDevice line_;
  talveros::InstalledSerialOpener opener_;
  RunTimer<talveros::SerialClock::time_point> run_timer_;
};

}  // namespace fenk
