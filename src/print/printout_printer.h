// The printer a printout goes to: the one the settings name, opened for one printout, or the
// message that says why there is none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/param_block.h"
#include "platform/printer_device.h"

namespace talveros {

// Opens printer_name; null after showing "Kein Druckername angegeben." or "Ungueltiger
// Druckername." with the system's reason in parentheses.
std::unique_ptr<PrinterStream> open_printout_printer(const ParamBlock& p);

// "Ungueltiger Druckername." followed by " (why)" when there is a reason, cut to fit the message
// line.
std::string invalid_printer_message(std::string_view why);

}  // namespace talveros
