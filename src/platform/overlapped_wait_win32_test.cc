#include "platform/overlapped_wait_win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/stop_request.h"
#include "platform/wake_handle_win32.h"

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

// A wake source with an event of its own, which counts how often it is asked.
class EventWake final : public WakeSource {
 public:
  EventWake() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~EventWake() override { CloseHandle(event_); }
  void set() { SetEvent(event_); }
  bool signalled() override {
    ++asked;
    return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0;
  }
  std::optional<NativeWaitHandle> native_wait_handle() const override { return native_from_handle(event_); }
  int asked = 0;

 private:
  HANDLE event_;
};

// A wait blocks on the wake source's handle: it is not asked between slices while nothing happens
// (a sliced wait asks every 20 ms), and the moment it is set the wait ends.
TEST(OverlappedWait, AWakeSourceWithAHandleIsWaitedOnNotAsked) {
  {
    EventWake wake;
    auto t0 = Clock::now();
    EXPECT_EQ(wait_overlapped(nullptr, &wake, std::chrono::milliseconds(150)), OverlappedWait::TIMED_OUT);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(150));
    EXPECT_EQ(wake.asked, 0);
  }
  {
    EventWake wake;
    std::thread setter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      wake.set();
    });
    auto t0 = Clock::now();
    EXPECT_EQ(wait_overlapped(nullptr, &wake, std::chrono::seconds(10)), OverlappedWait::WOKEN);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(wake.asked, 1);
    setter.join();
  }
}

// The stop request of a run without the screen gives its waits an event to block on, not yet set.
TEST(OverlappedWait, TheStopRequestHasAnEventToWaitOn) {
  install_stop_request();
  HANDLE stop = wake_handle(stop_key_watch().wake());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_TIMEOUT);
}

}  // namespace
}  // namespace talveros
