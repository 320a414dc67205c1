/*
 * Turns a port-opening failure into German wording, joining it with the device path and trimming
 * that path to fit the message line.
 */
#include "io/break_reason.h"

#include <algorithm>

namespace talveros {

std::string reason_with_path(std::string_view before, std::string_view path, std::string_view after, size_t width) {
  constexpr std::string_view CUT = "...";
  size_t fixed = before.size() + after.size();
  if (fixed + path.size() > width) {
    // Compared before subtracting, since size_t would wrap below zero. Width 45 with 35 fixed
    // bytes keeps 45 - 35 - 3 = 7, "ttyUSB0".
    size_t keep = width > fixed + CUT.size() ? width - fixed - CUT.size() : 0;
    std::string shortened(CUT);
    shortened += path.substr(path.size() - std::min(keep, path.size()));
    std::string r = std::string(before) + shortened + std::string(after);
    // Cuts only when the words and dots alone exceed width: at 20, the 25-byte text loses its end.
    return r.substr(0, width);
  }
  return std::string(before) + std::string(path) + std::string(after);
}

std::string port_open_reason(PortOpenFailure failure, int com_port, std::string_view shown) {
  const std::string com = com_port == 1 ? "COM1" : "COM2";
  switch (failure) {
    case PortOpenFailure::NOT_FOUND: return reason_with_path(com + " nicht gefunden (", shown, ")");
    case PortOpenFailure::NO_ACCESS: return reason_with_path("Kein Zugriff auf ", shown, " (Gruppe dialout?)");
    // Skips the width check: these 44 characters just fit BREAK_REASON_WIDTH, without the path.
    case PortOpenFailure::IN_USE: return com + " wird von einem anderen Programm benutzt";
    case PortOpenFailure::NOT_A_PORT: return reason_with_path(com + " ist keine Schnittstelle (", shown, ")");
    case PortOpenFailure::SYSTEM_CONSOLE: return reason_with_path(com + " ist die Systemkonsole (", shown, ")");
    case PortOpenFailure::OWN_TERMINAL: return reason_with_path(com + " ist das eigene Terminal (", shown, ")");
    case PortOpenFailure::OTHER: break;
  }
  return reason_with_path(com + " nicht zu oeffnen (", shown, ")");
}

}  // namespace talveros
