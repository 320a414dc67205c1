/*
 * Judges by the spelling of a name alone, without opening it, whether it leads to a device.
 */
#include "platform/device_names_win32.h"

#include <cwctype>
#include <string>

namespace talveros {

bool names_a_device(std::wstring_view name) {
  if (name.starts_with(L"\\\\.\\") || name.starts_with(L"//./")) return true;
  size_t last = name.find_last_of(L"\\/:");
  std::wstring_view base = last == std::wstring_view::npos ? name : name.substr(last + 1);
  // Cut at the first dot, then stripped of trailing spaces: "NUL .TAR.GZ" becomes "NUL".
  base = base.substr(0, base.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  std::wstring upper(base);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
    if (upper == device) return true;
  // COM10 fails the length test and COM0 the digit range.
  return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
         upper[3] <= L'9';
}

}  // namespace talveros
