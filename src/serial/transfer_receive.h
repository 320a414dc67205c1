// The buffer receive: the Intel-hex records the FENK sends after the output line and "X" are
// stored in the PcBuffer at the addresses they carry, until the FENK's end mark '*' or its '!'.
// Bytes addressed at or beyond the buffer are not stored; the loss is reported at the end. A key
// ends a receive whose FENK has fallen silent.
#pragma once

#include "app/param_block.h"

namespace talveros {

void transfer_receive(ParamBlock& p);

}  // namespace talveros
