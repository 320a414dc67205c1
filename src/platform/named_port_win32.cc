/*
 * Decides which names count as serial ports here and turns them into device paths. dos_port_name
 * does the parsing for both of its callers: serial_device_path puts the prefix back in front of
 * the result, and named_port_problem asks the system whether that device exists. An empty problem
 * string means no objection was found.
 */
#include "platform/named_port_win32.h"

#include <windows.h>

#include <cctype>

#include "network/network_port.h"
#include "platform/named_port.h"
#include "platform/text_win32.h"

namespace talveros {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// COM in either case plus one to three digits, the first not zero: com7 and COM999 pass; COM,
// COM0, COM01 and COM1000 do not.
bool is_com_name(std::string_view name) {
  if (name.size() < 4 || name.size() > 6) return false;
  for (size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  if (name[3] == '0') return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::optional<std::string> dos_port_name(std::string_view name) {
  if (is_com_name(name)) return upper(name);
  if (!name.starts_with(kDevicePrefix)) return std::nullopt;
  std::string_view device = name.substr(kDevicePrefix.size());
  // Only a single name may follow the prefix: \\.\a\b gives nothing.
  if (device.empty() || device.find_first_of("\\/:") != std::string_view::npos) return std::nullopt;
  // Only COMn is put into capitals; another device name keeps its spelling.
  return is_com_name(device) ? upper(device) : std::string(device);
}

std::string serial_device_path(int com_port, const PortNames& names) {
  // Without a usable name for this run the default applies: COM1 for 1, COM2 for any other number.
  std::optional<std::string> named = dos_port_name(names.of(com_port));
  return std::string(kDevicePrefix) + (named ? *named : com_port == 1 ? "COM1" : "COM2");
}

std::string named_port_problem(const std::string& name) {
  if (is_network_port_name(name)) return network_port_name_problem(name);
  std::optional<std::string> device = dos_port_name(name);
  if (!device) return name + " ist keine serielle Schnittstelle (Namen wie COM7).";
  // The device is looked up in the system's list of DOS devices; it is not opened.
  wchar_t target[1024];
  if (QueryDosDeviceW(wide_from_cp437(*device).c_str(), target, sizeof target / sizeof target[0]) == 0) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "Die Schnittstelle " + name + " gibt es nicht.";
    // A target too long for the buffer still proves that the name exists.
    if (error != ERROR_INSUFFICIENT_BUFFER) return name + ": " + system_error_text(error);
  }
  return "";
}

std::string port_rules_text() {
  return "Schnittstellen:\n"
         "  COM1 ist die mit --com1 genannte Schnittstelle, sonst \\\\.\\COM1; COM2 ebenso\n"
         "  --com2 oder \\\\.\\COM2. PORT ist ein Name wie COM7 (siehe --list-ports oder den\n"
         "  Geraete-Manager) oder ein Geraetepfad wie \\\\.\\COM7, oder rfc2217://RECHNER:PORT,\n"
         "  eine Netz-Schnittstelle (RFC 2217, z. B. ser2net, gestartet mit eigener\n"
         "  Konfiguration: ser2net -c DATEI).\n";
}

}  // namespace talveros
