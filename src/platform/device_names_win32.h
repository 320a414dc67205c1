// Names that lead to a Windows device instead of a file.
#pragma once

#include <string_view>

namespace talveros {

// A name whose last part is a DOS device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an
// extension, as in NUL.TXT) or that starts with \\.\ leads to a device, not a file: a file menu
// must not send a hex file to the printer or to the FENK's port, and nothing may open such a
// name just to look at it (opening COM1 takes the port).
bool names_a_device(std::wstring_view name);

}  // namespace talveros
