/*
 * Gives a port name from the command line its verdict: an empty string, or a German sentence with
 * the reason. Network names go to their own check; other names are looked up with stat, and that
 * one result decides existence, then type, then whether port_refusal objects.
 */
#include "platform/named_port_posix.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "network/network_port.h"
#include "platform/serial_port_posix.h"
#include "platform/system_console_posix.h"

namespace talveros {

std::string named_port_problem(const std::string& name, const char* consoles_file) {
  if (is_network_port_name(name)) return network_port_name_problem(name);
  struct stat st;
  // stat follows links, so a link is judged by the device behind it and a dangling one gives
  // ENOENT.
  if (stat(name.c_str(), &st) != 0) {
    // ENOTDIR comes from a path that goes on below a plain file.
    if (errno == ENOENT || errno == ENOTDIR) return "Die Schnittstelle " + name + " gibt es nicht.";
    return name + ": " + std::strerror(errno);
  }
  if (!S_ISCHR(st.st_mode)) return name + " ist keine serielle Schnittstelle.";
  switch (port_refusal(st, consoles_file)) {
    case PortRefusal::NONE: return "";
    case PortRefusal::CONSOLE: return name + " ist die Systemkonsole und wird nicht benutzt.";
    case PortRefusal::OWN_TERMINAL: return name + " ist das eigene Terminal und wird nicht benutzt.";
    case PortRefusal::PTY_MASTER: return name + " ist keine serielle Schnittstelle.";
  }
  return "";
}

std::string named_port_problem(const std::string& name) { return named_port_problem(name, nullptr); }

std::string port_rules_text() {
  return "Schnittstellen:\n"
         "  COM1 ist das mit --com1 genannte Geraet, sonst der Eintrag COM1 im aktuellen\n"
         "  Verzeichnis (z. B. ein Link auf /dev/ttyUSB0), sonst /dev/ttyS0; COM2 ebenso\n"
         "  --com2, COM2 oder /dev/ttyS1. PORT ist ein Geraetename wie /dev/ttyUSB0 oder\n"
         "  /dev/serial/by-id/... (siehe --list-ports). Die Systemkonsole (/dev/console,\n"
         "  die Geraete in /proc/consoles, unter welchem Namen auch immer) und das eigene\n"
         "  Terminal (/dev/tty) werden nie geoeffnet. rfc2217://RECHNER:PORT ist eine\n"
         "  Netz-Schnittstelle (RFC 2217, z. B. ser2net, gestartet mit eigener\n"
         "  Konfiguration: ser2net -c DATEI), auch als Ziel des Links COM1.\n";
}

}  // namespace talveros
