// The write policy of the OS ports on a made-up driver: a pty gets everything in one go, a UART
// one byte at a time and only while its queue is short, and every way the write ends counts what
// went in.
#include "io/queue_limited_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talveros {
namespace {

// A driver whose output queue empties by a byte whenever it is looked at (the UART sends
// meanwhile), which takes at most take_at_most bytes a call and stops taking (blocked_after) or
// can no longer be asked (broken_after) once so many bytes went in.
class MadeUpDriver final : public DriverOutput {
 public:
  size_t queued = 0;
  bool queue_known = true;
  size_t take_at_most = SIZE_MAX;
  size_t blocked_after = SIZE_MAX;
  size_t broken_after = SIZE_MAX;

  std::vector<size_t> chunks;  // the size of each hand-over
  size_t fullest_at_hand_over = 0;
  size_t taken = 0;

  QueueLook look_at_queue() override {
    if (taken >= broken_after) return {std::nullopt, PortWrite::BROKEN};
    if (queued > 0) --queued;
    if (!queue_known) return {};
    return {queued, std::nullopt};
  }
  PortWrite hand_over(const uint8_t*, size_t n, SerialClock::time_point, size_t* moved) override {
    chunks.push_back(n);
    fullest_at_hand_over = std::max(fullest_at_hand_over, queued);
    if (taken >= blocked_after) return PortWrite::BLOCKED;
    *moved = std::min({n, take_at_most, blocked_after - taken});
    taken += *moved;
    queued += *moved;
    return PortWrite::WRITTEN;
  }
};

TEST(QueueLimitedWrite, AUartGetsOneByteAtATimeWhileItsQueueIsShort) {
  const uint8_t data[10] = {};
  struct Case {
    const char* what;
    bool limit_queue;
    MadeUpDriver driver;
    Millis limit;
    PortWrite outcome;
    size_t taken;
    std::vector<size_t> chunks;
  };
  auto driver = [](auto set) {
    MadeUpDriver d;
    set(d);
    return d;
  };
  const std::vector<size_t> one_by_one(10, 1);
  Case cases[] = {
      {"a pty: everything in one go", false, {}, Millis(100), PortWrite::WRITTEN, 10, {10}},
      {"a pty that takes a part a call", false, driver([](MadeUpDriver& d) { d.take_at_most = 4; }), Millis(100),
       PortWrite::WRITTEN, 10, {10, 6, 2}},
      {"a UART", true, {}, Millis(1000), PortWrite::WRITTEN, 10, one_by_one},
      {"a UART with a full queue waits for it to drain", true, driver([](MadeUpDriver& d) { d.queued = 8; }),
       Millis(1000), PortWrite::WRITTEN, 10, one_by_one},
      {"a UART whose queue stays full past the limit", true, driver([](MadeUpDriver& d) { d.queued = 100; }),
       Millis(0), PortWrite::BLOCKED, 0, {}},
      {"a UART that cannot tell its queue", true, driver([](MadeUpDriver& d) { d.queue_known = false; }),
       Millis(1000), PortWrite::WRITTEN, 10, one_by_one},
      {"a UART that is gone after three bytes", true, driver([](MadeUpDriver& d) { d.broken_after = 3; }),
       Millis(1000), PortWrite::BROKEN, 3, {1, 1, 1}},
      {"a pty whose reader stopped after seven bytes", false, driver([](MadeUpDriver& d) { d.blocked_after = 7; }),
       Millis(1000), PortWrite::BLOCKED, 7, {10, 3}},
      {"a driver that takes nothing by the limit", false, driver([](MadeUpDriver& d) { d.take_at_most = 0; }),
       Millis(0), PortWrite::BLOCKED, 0, {10}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t taken = 99;
    EXPECT_EQ(write_queue_limited(c.driver, c.limit_queue, data, sizeof data, c.limit, &taken), c.outcome);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(c.driver.chunks, c.chunks);
    if (c.limit_queue) {
      EXPECT_LE(c.driver.fullest_at_hand_over, MAX_QUEUED_OUTPUT);
    }
  }
}

}  // namespace
}  // namespace talveros
