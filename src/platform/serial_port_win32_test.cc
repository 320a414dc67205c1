#include "platform/serial_port_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "io/break_reason.h"
#include "platform/comm_calls_win32.h"

namespace talveros {
namespace {

TEST(Win32SerialOpen, AFailureNamesThePortInGerman) {
  struct Case {
    DWORD error;
    int com;
    const char* reason;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 1, "COM1 nicht gefunden (COM7)"},
      {ERROR_PATH_NOT_FOUND, 2, "COM2 nicht gefunden (COM7)"},
      {ERROR_ACCESS_DENIED, 1, "COM1 wird von einem anderen Programm benutzt"},
      {ERROR_SHARING_VIOLATION, 2, "COM2 wird von einem anderen Programm benutzt"},
      {ERROR_INVALID_FUNCTION, 1, "COM1 ist keine Schnittstelle (COM7)"},
      {ERROR_GEN_FAILURE, 1, "COM1 nicht zu oeffnen (COM7)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serial_open_failure(c.error, c.com, "COM7"), c.reason) << c.error;
  }
  // A long device name is cut at its front so that the reason fits on the message line.
  std::string long_name = "USBSER000-" + std::string(60, 'x') + "-END";
  std::string reason = serial_open_failure(ERROR_FILE_NOT_FOUND, 1, long_name);
  EXPECT_LE(reason.size(), BREAK_REASON_WIDTH);
  EXPECT_NE(reason.find("-END)"), std::string::npos) << reason;
}

TEST(Win32SerialOpen, AnAdapterPulledOutIsADeviceGoneAndATimeOutIsNot) {
  for (DWORD gone : {ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND, ERROR_DEVICE_REMOVED, ERROR_OPERATION_ABORTED,
                     ERROR_GEN_FAILURE, ERROR_INVALID_HANDLE})
    EXPECT_TRUE(serial_device_gone(gone)) << gone;
  for (DWORD passing : {DWORD{ERROR_SUCCESS}, DWORD{ERROR_IO_PENDING}, DWORD{ERROR_SEM_TIMEOUT}, DWORD{ERROR_TIMEOUT}})
    EXPECT_FALSE(serial_device_gone(passing)) << passing;
}

// The tests run with COM1 and COM2 mapped to names that do not exist (tools/wine-safe.sh, which
// also covers every /dev/ttyS* by a bind mount in its private mount namespace from unshare -m).
TEST(Win32SerialOpen, APortThatIsNotThereIsReportedAndNotOpened) {
  std::string reason;
  EXPECT_EQ(Win32SerialOpener().open(1, &reason), nullptr);
  EXPECT_EQ(reason, "COM1 nicht gefunden (COM1)");
  EXPECT_EQ(Win32SerialOpener({"", "COM9"}).open(2, &reason), nullptr);
  EXPECT_EQ(reason, "COM2 nicht gefunden (COM9)");
  EXPECT_EQ(Win32SerialOpener({"\\\\.\\NOSUCHPORT", ""}).open(1, &reason), nullptr);
  EXPECT_EQ(reason, "COM1 nicht gefunden (NOSUCHPORT)");
}

// A device as Wine makes of a pty: no modem lines, and a character wait that ends at once, as
// aborted, whether anything came or not. What the driver holds is `arriving`, once the real
// clock has reached `arrives_at`.
class InstantEventDevice final : public CommCalls {
 public:
  std::string arriving;
  std::chrono::steady_clock::time_point arrives_at{};
  std::string queued;
  int event_waits = 0;
  int queue_looks = 0;
  static constexpr int SPIN_SEEN = 1000;

  BOOL get_modem_status(DWORD*) override {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  BOOL escape_function(DWORD) override { return TRUE; }
  BOOL set_timeouts(COMMTIMEOUTS*) override { return TRUE; }
  BOOL set_mask(DWORD) override { return TRUE; }
  BOOL get_state(DCB*) override { return TRUE; }
  BOOL set_state(DCB*) override { return TRUE; }
  BOOL clear_error(DWORD* errors, COMSTAT* stat) override {
    ++queue_looks;
    if (!arriving.empty() && std::chrono::steady_clock::now() >= arrives_at) {
      queued += arriving;
      arriving.clear();
    }
    *errors = 0;
    *stat = COMSTAT{};
    stat->cbInQue = static_cast<DWORD>(queued.size());
    return TRUE;
  }
  BOOL write(const void*, DWORD n, DWORD* wrote, OVERLAPPED*) override {
    *wrote = moved_ = n;
    return TRUE;
  }
  BOOL read(void* data, DWORD n, DWORD* got, OVERLAPPED*) override {
    moved_ = std::min<DWORD>(n, static_cast<DWORD>(queued.size()));
    std::copy_n(queued.data(), moved_, static_cast<char*>(data));
    queued.erase(0, moved_);
    *got = moved_;
    return TRUE;
  }
  BOOL wait_event(DWORD* mask, OVERLAPPED* ov) override {
    ++event_waits;
    event_ov_ = ov;
    *mask = 0;
    // After many, the wait stays pending: a port that arms it in a loop then fails the test
    // instead of spinning in it for ever.
    if (event_waits < SPIN_SEEN) SetEvent(ov->hEvent);
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  BOOL overlapped_result(OVERLAPPED* ov, DWORD* moved, BOOL) override {
    if (ov == event_ov_) {
      *moved = 0;
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    *moved = moved_;
    return TRUE;
  }
  BOOL cancel(OVERLAPPED*) override { return TRUE; }
  BOOL flush_buffers() override { return TRUE; }
  BOOL purge(DWORD) override { return TRUE; }

 private:
  OVERLAPPED* event_ov_ = nullptr;
  DWORD moved_ = 0;
};

struct KeyAfter final : WakeSource {
  std::chrono::steady_clock::time_point at;
  bool signalled() override { return std::chrono::steady_clock::now() >= at; }
};

class Collected final : public ReceiveSink {
 public:
  std::string bytes;
  void take(uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  size_t room() const override { return 256; }
};

// A wait for a busy FENK on such a device sleeps: the character wait is not armed again and again
// (each one ends at once), the queue is looked at between short sleeps, and data or a key still end
// the wait soon after they come.
TEST(Win32SerialWait, ACharacterWaitThatEndsAtOnceIsNotArmedInALoop) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    bool data_comes;
    bool key_comes;
    Millis limit;
    PortWait outcome;
  };
  const Case cases[] = {
      {"nothing comes", false, false, Millis(300), PortWait::TIMED_OUT},
      {"the reply comes", true, false, Millis(5000), PortWait::READY},
      {"a key comes", false, true, Millis(5000), PortWait::WOKEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owned = std::make_unique<InstantEventDevice>();
    InstantEventDevice& device = *owned;
    auto port = make_win32_serial_port(std::move(owned), "COM7");
    ASSERT_NE(port, nullptr);
    const auto t0 = Clock::now();
    if (c.data_comes) {
      device.arriving = "S0*";
      device.arrives_at = t0 + Millis(100);
    }
    KeyAfter key;
    key.at = c.key_comes ? t0 + Millis(100) : Clock::time_point::max();
    EXPECT_EQ(port->wait(c.limit, true, &key), c.outcome);
    const auto waited = Clock::now() - t0;
    if (c.outcome == PortWait::TIMED_OUT) {
      EXPECT_GE(waited, c.limit);
    } else {
      EXPECT_GE(waited, Millis(100));
      EXPECT_LT(waited, c.limit);
    }
    // Two character waits that end empty are the sign; after them only the looks at the queue,
    // one a sleep (a spinning wait makes thousands of either).
    EXPECT_LE(device.event_waits, 2);
    auto sleeps = std::chrono::duration_cast<Millis>(waited).count() / 10;
    EXPECT_LE(device.queue_looks, 2 * sleeps + 10);
    if (c.data_comes) {
      Collected got;
      EXPECT_TRUE(port->receive(got));
      EXPECT_EQ(got.bytes, "S0*");
    }
  }
}

}  // namespace
}  // namespace talveros
