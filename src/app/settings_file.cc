#include "app/settings_file.h"

#include <cstring>

#include "platform/safe_file.h"

namespace talveros {

void load_settings(ParamBlock& p) {
  std::memset(&p, 0, sizeof p);
  // A directory, a FIFO or a device of that name is not opened at all: it counts as missing, as
  // on DOS, where such a name cannot be opened as a file either.
  if (read_regular_file(SETTINGS_FILE, &p, sizeof p) < 0) set_defaults(p);
}

int save_settings(const ParamBlock& p) { return write_file_safely(SETTINGS_FILE, &p, sizeof p); }

}  // namespace talveros
