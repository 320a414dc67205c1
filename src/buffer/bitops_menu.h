// Menu 7: byte operations over the working range (F2-F10) and the block COPY (F1), with the
// operator byte and the COPY operands kept in the settings record.
#pragma once

namespace talveros {

struct Menu;
extern const Menu bitops_menu;

}  // namespace talveros
