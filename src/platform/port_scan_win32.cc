/*
 * Collects ports from two sources, the present devices of the Ports class and the SERIALCOMM
 * registry key, and merges them into one sorted list. device_ports gathers the raw strings of a
 * device in a PortDeviceRecord, and listed_port_from turns them into an entry or leaves its name
 * empty. merge_port_lists takes the devices first, so that their details win over a bare name. A
 * query that fails leaves its field or its source empty, and the rest still counts.
 */
#include "platform/port_scan_win32.h"

#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <cwctype>
#include <set>

#include "platform/named_port_win32.h"
#include "platform/text_win32.h"

namespace talveros {
namespace {

// GUID_DEVCLASS_PORTS (devguid.h), spelled out so that no GUID library is needed.
constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The four hex digits after key ("VID_", "PID_") in a hardware ID, in lower case; empty if none.
std::string hex_after(std::wstring_view id, std::wstring_view key) {
  // The keys are in upper case, so an upper-case copy makes the search ignore the case of the ID.
  std::wstring upper(id);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  size_t at = upper.find(key);
  // All four digits must fit: "VID_" found at 4 needs an ID of at least 12 characters.
  if (at == std::wstring::npos || at + key.size() + 4 > upper.size()) return {};
  std::string digits;
  for (size_t i = at + key.size(); i < at + key.size() + 4; ++i) {
    if (!std::iswxdigit(upper[i])) return {};
    digits += static_cast<char>(std::towlower(upper[i]));
  }
  return digits;
}

// The adapter's serial number in a USB instance ID (USB\VID_x&PID_y\SERIAL); Windows makes up an
// ID with '&' in it for a device without one.
std::string serial_in(std::wstring_view instance_id) {
  size_t first = instance_id.find(L'\\');
  // If there is no first backslash, npos is carried over, so the next check covers both.
  size_t second = first == std::wstring_view::npos ? first : instance_id.find(L'\\', first + 1);
  if (second == std::wstring_view::npos) return {};
  std::wstring bus(instance_id.substr(0, first));
  for (wchar_t& c : bus) c = static_cast<wchar_t>(std::towupper(c));
  std::wstring_view serial = instance_id.substr(second + 1);
  // "USB\VID_2341&PID_0043\75735353" gives "75735353"; "5&2B3C&0&2" in the last part gives
  // nothing, nor does any ID of another bus such as FTDIBUS.
  if (bus != L"USB" || serial.empty() || serial.find_first_of(L"&\\") != std::wstring_view::npos) return {};
  return cp437_from_wide(serial);
}

std::wstring registry_property(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  // The buffer is zeroed and the call is told of one character less, so the text ends in a zero
  // even if the stored value has none. A value that does not fit makes the call fail and counts as
  // absent.
  wchar_t buffer[512] = {};
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, reinterpret_cast<BYTE*>(buffer),
                                         sizeof buffer - sizeof buffer[0], nullptr))
    return {};
  return buffer;  // a multi-string (the hardware IDs) gives its first entry
}

std::wstring port_name_of(HDEVINFO set, SP_DEVINFO_DATA* device) {
  HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  // This call reports failure with INVALID_HANDLE_VALUE, not with a null key.
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  DWORD size = sizeof name - sizeof name[0];
  DWORD type = 0;
  bool ok = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
            type == REG_SZ;
  RegCloseKey(key);
  return ok ? name : L"";
}

std::vector<ListedPort> device_ports() {
  std::vector<ListedPort> ports;
  HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return ports;
  SP_DEVINFO_DATA device{};
  // SetupAPI refuses the structure unless its size is set before the first call.
  device.cbSize = sizeof device;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    PortDeviceRecord record;
    record.port_name = port_name_of(set, &device);
    record.friendly = registry_property(set, &device, SPDRP_FRIENDLYNAME);
    record.hardware_id = registry_property(set, &device, SPDRP_HARDWAREID);
    record.service = registry_property(set, &device, SPDRP_SERVICE);
    wchar_t instance[512] = {};
    if (SetupDiGetDeviceInstanceIdW(set, &device, instance, sizeof instance / sizeof instance[0] - 1, nullptr))
      record.instance_id = instance;
    ListedPort port = listed_port_from(record);
    // Printer ports and devices without a port name come back with an empty name and are dropped.
    if (!port.name.empty()) ports.push_back(std::move(port));
  }
  // The device data is valid only with its set, so the set is released after the last query.
  SetupDiDestroyDeviceInfoList(set);
  return ports;
}

std::vector<std::string> serialcomm_ports() {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return names;
  for (DWORD i = 0;; ++i) {
    wchar_t value_name[256];
    // RegEnumValueW overwrites both sizes with the lengths it found, so they are set anew for each
    // entry. The name's size counts characters, the data's size bytes.
    DWORD value_size = sizeof value_name / sizeof value_name[0];
    wchar_t data[64] = {};
    DWORD data_size = sizeof data - sizeof data[0];
    DWORD type = 0;
    LONG result = RegEnumValueW(key, i, value_name, &value_size, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                &data_size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    // An entry that is no string or fails to read is passed over, and the loop goes on with the
    // next index.
    if (result == ERROR_SUCCESS && type == REG_SZ) names.push_back(cp437_from_wide(data));
  }
  RegCloseKey(key);
  return names;
}

}  // namespace

ListedPort listed_port_from(const PortDeviceRecord& device) {
  ListedPort port;
  // Checked first, as an empty name is how callers recognise a device that is no COM port.
  std::optional<std::string> name = dos_port_name(cp437_from_wide(device.port_name));
  if (!name) return port;
  port.name = *name;
  port.driver = cp437_from_wide(device.service);
  std::string vendor = hex_after(device.hardware_id, L"VID_");
  std::string product = hex_after(device.hardware_id, L"PID_");
  // Both halves or none, so a partial ID is never shown.
  if (!vendor.empty() && !product.empty()) port.usb_id = vendor + ":" + product;
  port.description = cp437_from_wide(device.friendly);
  port.serial = serial_in(device.instance_id);
  return port;
}

std::vector<ListedPort> merge_port_lists(std::vector<ListedPort> devices, const std::vector<std::string>& serialcomm) {
  std::vector<ListedPort> ports;
  std::set<std::string> seen;
  // insert copies the name before the port is moved from; of two devices with one name the first
  // stays.
  for (ListedPort& port : devices)
    if (seen.insert(port.name).second) ports.push_back(std::move(port));
  for (const std::string& entry : serialcomm) {
    std::optional<std::string> name = dos_port_name(entry);
    // The normalised name is compared, so "\\.\COM1" and "COM1" are one port, and a name repeated
    // in SERIALCOMM is added once.
    if (!name || !seen.insert(*name).second) continue;
    ListedPort port;
    port.name = *name;
    ports.push_back(std::move(port));
  }
  // Ports known only to SERIALCOMM were appended at the end, so sorting comes last: COM3 moves
  // ahead of COM10.
  std::sort(ports.begin(), ports.end(), [](const ListedPort& a, const ListedPort& b) { return natural_less(a.name, b.name); });
  return ports;
}

std::vector<ListedPort> list_serial_ports() { return merge_port_lists(device_ports(), serialcomm_ports()); }

}  // namespace talveros
