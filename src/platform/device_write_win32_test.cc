/*
 * Runs write_watching_keys against a named pipe with tiny buffers, whose reader stalls, drains
 * everything or disappears. Each test gets a fresh connected pair from the fixture and expects one
 * of the three results.
 */
#include "platform/device_write_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/test_keys.h"

namespace talveros {
namespace {

// A pipe standing in for a device: the program writes its server end, the test holds the reader.
class StallingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and counter keep the names apart between parallel runs and between tests.
    std::wstring name = L"\\\\.\\pipe\\talveros-device-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++serial_);
    // The 16-byte buffers are far smaller than the 256 KB of data_, so the write stays pending
    // until somebody reads.
    writer_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT,
                               1, 16, 16, 0, nullptr);
    ASSERT_NE(writer_, INVALID_HANDLE_VALUE);
    reader_ = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (reader_ != INVALID_HANDLE_VALUE) CloseHandle(reader_);
    if (writer_ != INVALID_HANDLE_VALUE) CloseHandle(writer_);
  }
  std::string data_ = std::string(256 * 1024, 'P');
  HANDLE writer_ = INVALID_HANDLE_VALUE;
  HANDLE reader_ = INVALID_HANDLE_VALUE;
  static inline int serial_ = 0;
};

TEST_F(StallingDevice, EscGivesUpAWriteTheDeviceDoesNotTake) {
  testing::TestKeys keys;
  // Other keys do not end the wait; the ESC behind them does.
  keys.on_look = [&](int look) {
    // The first two looks find no key, so the write has to keep waiting before 'a' and ESC turn
    // up.
    if (look == 3) keys.pending = {'a', KEY_ESC};
  };
  EXPECT_EQ(write_watching_keys(writer_, data_.data(), data_.size(), &keys), DeviceWrite::GIVEN_UP);
  EXPECT_GE(keys.looks, 3);
  EXPECT_TRUE(keys.pending.empty());
}

TEST_F(StallingDevice, AReaderThatTakesEverythingGetsAllBytes) {
  std::string got;
  // Reading needs its own thread, because the write below returns only once the data has been
  // taken.
  std::thread reader([&] {
    char buf[4096];
    DWORD n = 0;
    while (got.size() < data_.size() && ReadFile(reader_, buf, sizeof buf, &n, nullptr) && n > 0) got.append(buf, n);
  });
  testing::TestKeys keys;
  EXPECT_EQ(write_watching_keys(writer_, data_.data(), data_.size(), &keys), DeviceWrite::WRITTEN);
  // got belongs to the reader thread until the join.
  reader.join();
  EXPECT_EQ(got, data_);
}

TEST_F(StallingDevice, AReaderThatGoesAwayIsADeviceError) {
  CloseHandle(reader_);
  // Keeps TearDown from closing the handle a second time.
  reader_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(write_watching_keys(writer_, data_.data(), data_.size(), nullptr), DeviceWrite::FAILED);
}

}  // namespace
}  // namespace talveros
