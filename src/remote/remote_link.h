// The exchanges the remote-control menus make, each as one call that reports whether the link
// still stands (false only on a time-out, line_state LINE_BREAK): short commands, memory reads
// into a window from index 0, the parameter line, and the readers of the function run.
#pragma once

#include <string_view>

#include "model/param_block.h"

namespace talveros {

// A short command: three reply characters at response[0..2].
bool remote_short(ParamBlock& p, std::string_view command);
// A memory read whose reply fills response[0..last], response[last] cleared first.
bool remote_memory_read(ParamBlock& p, std::string_view command, int last);
// The device-parameter read: the command alone, then response[0..7] without clearing index 7.
bool remote_read_device_params(ParamBlock& p);
// param_line[param_from..param_to]; a rejection shows its message and leaves LINE_FAULT.
bool remote_send_line(ParamBlock& p);
// A command whose reply is read up to the first '!' or '*'.
bool remote_until_mark(ParamBlock& p, std::string_view command);
// A command whose short reply is awaited as long as the FENK needs (the end of a function).
bool remote_short_wait(ParamBlock& p, std::string_view command);

}  // namespace talveros
