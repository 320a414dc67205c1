#include "io/queue_limited_write.h"

#include <thread>

namespace talveros {
namespace {

// How long a full queue is left before the next look: a UART sends a character in well under a
// millisecond at 19200 bit/s.
constexpr Millis QUEUE_LOOK_INTERVAL{1};

}  // namespace

PortWrite write_queue_limited(DriverOutput& driver, bool limit_queue, const uint8_t* data, size_t n, Millis limit,
                              size_t* taken) {
  const auto deadline = SerialClock::now() + limit;
  size_t done = 0;
  PortWrite how = PortWrite::WRITTEN;
  while (done < n) {
    size_t chunk = n - done;
    if (limit_queue) {
      DriverOutput::QueueLook look = driver.look_at_queue();
      if (look.failed) {
        how = *look.failed;
        break;
      }
      if (look.queued && *look.queued > MAX_QUEUED_OUTPUT) {
        if (SerialClock::now() >= deadline) {
          how = PortWrite::BLOCKED;
          break;
        }
        std::this_thread::sleep_for(QUEUE_LOOK_INTERVAL);
        continue;
      }
      chunk = 1;
    }
    size_t moved = 0;
    how = driver.hand_over(data + done, chunk, deadline, &moved);
    done += moved;
    if (how != PortWrite::WRITTEN) break;
    if (moved == 0 && SerialClock::now() >= deadline) {
      how = PortWrite::BLOCKED;
      break;
    }
  }
  if (taken) *taken = done;
  return how;
}

}  // namespace talveros
