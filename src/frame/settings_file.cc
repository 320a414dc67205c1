#include "frame/settings_file.h"

#include <cerrno>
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

const char* settings_save_failure_line(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "TALVEROS: PARAME.T21 nicht gespeichert (schreibgeschuetzt), die Datei bleibt wie sie war.\n";
    case EROFS: return "TALVEROS: PARAME.T21 nicht gespeichert (Dateisystem nur lesbar), die Datei bleibt wie sie war.\n";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return "TALVEROS: PARAME.T21 nicht gespeichert (Datentraeger voll), die Datei bleibt wie sie war.\n";
    case EISDIR: return "TALVEROS: PARAME.T21 nicht gespeichert (ein Verzeichnis dieses Namens), es bleibt wie es war.\n";
    case ENOTSUP: return "TALVEROS: PARAME.T21 nicht gespeichert (keine regulaere Datei), sie bleibt wie sie war.\n";
    default: return "TALVEROS: PARAME.T21 nicht gespeichert (Schreibfehler), die Datei bleibt wie sie war.\n";
  }
}

}  // namespace talveros
