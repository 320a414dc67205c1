// The file services on Windows: names as typed (drive letters, '\' and '/'; the file system
// ignores case itself), read through the Win32 file functions and written through the safe save
// (a file keeps its old content until the new one is whole), the directory search through
// FindFirstFileW/FindNextFileW.
#include <windows.h>


#include "platform/device_names_win32.h"
#include "platform/file_services.h"
#include "platform/safe_file_sink.h"
#include "platform/text_win32.h"
#include "platform/wildcard.h"

namespace talveros {
namespace {

class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(HANDLE h) : handle_(h) {}
  ~HandleSource() override { CloseHandle(handle_); }

 private:
  int refill_and_get() override {
    if (at_end_ || failed_) return END_OF_STREAM;
    DWORD n = 0;
    bool read = ReadFile(handle_, block_, sizeof block_, &n, nullptr);
    if (!read || n == 0) {
      (read ? at_end_ : failed_) = true;
      return END_OF_STREAM;
    }
    pos_ = block_;
    end_ = block_ + n;
    return *pos_++;
  }
  HANDLE handle_;
  uint8_t block_[64 * 1024];
};

// Local time of a file time, with the daylight saving rule of that date.
SYSTEMTIME local_time(const FILETIME& utc) {
  SYSTEMTIME system{}, local{};
  FileTimeToSystemTime(&utc, &system);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &system, &local)) local = system;
  return local;
}

class Win32FileServices final : public FileServices {
 public:
  std::unique_ptr<ByteSource> open_input(std::string_view dos_name) override {
    std::wstring name = wide_from_cp437(dos_name);
    if (name.empty() || names_a_device(name)) return nullptr;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;  // also a directory: opening one needs another flag
    if (GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return nullptr;
    }
    return std::make_unique<HandleSource>(h);
  }

  // Files only: a device name (PRN, COM1, NUL, \\.\...) is refused, so keys are never waited on.
  std::unique_ptr<ByteSink> create_output(std::string_view dos_name, KeyWatch* = nullptr) override {
    std::wstring name = wide_from_cp437(dos_name);
    if (name.empty() || names_a_device(name)) return nullptr;
    return open_safe_file_sink(std::string(dos_name).c_str());
  }

  std::vector<DirectoryEntry> find_entries(std::string_view spec) override {
    std::vector<DirectoryEntry> entries;
    std::wstring wide = wide_from_cp437(spec);
    size_t split = wide.find_last_of(L"\\/:");
    std::wstring dir = split == std::wstring::npos ? L"" : wide.substr(0, split + 1);
    std::string pattern(split == std::wstring::npos ? spec : spec.substr(split + 1));
    if (pattern.empty() || names_a_device(dir)) return entries;
    // Every entry is fetched and matched here with the DOS rules: Windows' own matching would also
    // match the short 8.3 names (*.HEX finding LONGNAME.HEXDUMP through LONGNA~1.HEX).
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
      std::string name = cp437_from_wide(found.cFileName);
      if (!wildcard_match(pattern, name)) continue;
      DirectoryEntry entry;
      entry.name = std::move(name);
      entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.size = entry.directory ? 0 : (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
      SYSTEMTIME t = local_time(found.ftLastWriteTime);
      entry.year = t.wYear;
      entry.month = t.wMonth;
      entry.day = t.wDay;
      entry.hour = t.wHour;
      entry.minute = t.wMinute;
      entry.read_only = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    sort_by_name(entries);
    return entries;
  }
};

Win32FileServices win32_services;

}  // namespace

FileServices& system_file_services() { return win32_services; }
bool file_names_are_case_sensitive() { return false; }

}  // namespace talveros
