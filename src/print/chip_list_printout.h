// Printing the FENK's chip lists: keys 2 and 3 of the print menu send the commands that make the
// FENK put out its full list or its user list for a printer, and the text it sends is forwarded
// to the printer as it arrives.
#pragma once

#include "io/key_watch.h"
#include "model/param_block.h"
#include "platform/printer_device.h"

namespace talveros {

enum class ChipList { FULL, USER };

// The whole printout of one list, messages included. The printer is opened before anything is
// sent, so a missing or unusable printer leaves the FENK untouched. Returns false when the link
// broke (line_state LINE_BREAK): the caller then goes to the main menu, which reports it.
bool print_device_chip_list(ParamBlock& p, ChipList list);

// Forwards the list text that "X" has started, up to its end mark, to printer, and closes the
// printer. Leaves line_state LINE_END after a complete list, LINE_BREAK after a time-out. A key
// pressed meanwhile (looked for at keys), or a printer error, stops the printing but not the
// reading of the list.
void print_chip_list(ParamBlock& p, PrinterStream& printer, KeyWatch& keys);

}  // namespace talveros
