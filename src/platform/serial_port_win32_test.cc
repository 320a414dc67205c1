#include "platform/serial_port_win32.h"

#include <gtest/gtest.h>

#include "serial/break_reason.h"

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

}  // namespace
}  // namespace talveros
