/*
 * Converts text between UTF-16 and byte code pages, and turns Windows error codes into CP437 text.
 * Both directions ask Windows for the needed length first, then fill a string of that size; if the
 * length call fails, the result is empty. system_error_text passes the system's UTF-16 message
 * through the same conversion and falls back to the bare number.
 */
#include "platform/text_win32.h"

#include <windows.h>

#include <cstdio>

namespace talveros {
namespace {

std::wstring to_wide(unsigned code_page, std::string_view text) {
  // The Windows call treats a zero length as an error, so empty text returns before it.
  if (text.empty()) return {};
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::wstring wide_from_cp437(std::string_view text) { return to_wide(PROGRAM_CODE_PAGE, text); }
std::wstring wide_from_utf8(std::string_view text) { return to_wide(CP_UTF8, text); }

std::string cp437_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(PROGRAM_CODE_PAGE, 0, text.data(), size, nullptr, 0, "?", nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(PROGRAM_CODE_PAGE, 0, text.data(), size, narrow.data(), n, "?", nullptr);
  return narrow;
}

std::string system_error_text(unsigned long error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast,
  // and the block has to go back through LocalFree. IGNORE_INSERTS leaves markers such as %1
  // alone, as no arguments are passed for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0)
    n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result;
  if (n > 0 && text) {
    std::wstring_view message(text, n);
    // Trims a view into the system's block, which must therefore outlive the conversion below:
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
      message.remove_suffix(1);
    result = cp437_from_wide(message);
  }
  if (text) LocalFree(text);
  if (result.empty()) {
    char number[32];
    std::snprintf(number, sizeof number, "Fehler %lu", error);
    result = number;
  }
  return result;
}

}  // namespace talveros
