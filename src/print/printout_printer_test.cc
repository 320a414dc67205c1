/*
 * Checks the message text alone, without opening a printer.
 */
#include "print/printout_printer.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(InvalidPrinterMessage, TheReasonFollowsInParenthesesAndFitsTheMessageLine) {
  EXPECT_EQ(invalid_printer_message(""), "Ungueltiger Druckername.");
  EXPECT_EQ(invalid_printer_message("kein Druckdienst: lp fehlt"), "Ungueltiger Druckername. (kein Druckdienst: lp fehlt)");
  std::string long_reason = "kein Zugriff auf /dev/serial/by-id/usb-Prolific_Technology_PL2303-if00-port0";
  std::string message = invalid_printer_message(long_reason);
  // The fixed text takes 24 columns, blank and parentheses 3, leaving 49 for the reason: "..." and
  // its last 46 characters.
  EXPECT_EQ(message.size(), 76u);
  EXPECT_EQ(message.rfind("Ungueltiger Druckername. (...", 0), 0u) << message;
  EXPECT_EQ(message.substr(message.size() - 7), "-port0)") << message;
}

}  // namespace
}  // namespace talveros
