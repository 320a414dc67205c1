// The safe save on Windows. The new content goes to a temporary file created exclusively
// (CREATE_NEW) beside the file a name leads to (links followed), is flushed to the disk, and
// then takes the file's place: ReplaceFileW for an existing file, which keeps its attributes and
// access rights, MoveFileExW for a new one. ReplaceFileW is given a backup name: without one a
// failed rename can leave the old file gone and the new content under the temporary name; with
// one the old file is at the latest under the backup name, and is put back from there.
// Under Wine the tests run this only through tools/wine-safe.sh (unshare -m, every /dev/ttyS*
// covered by a bind mount), as Wine would open /dev/ttyS* for the COM ports.
#include "platform/safe_file.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/device_names_win32.h"
#include "platform/error_codes_win32.h"
#include "platform/text_win32.h"

namespace talveros {
namespace {

constexpr int MAX_NAME_ATTEMPTS = 100;
// The file name's part in the temporary name, cut so that the whole stays a usable name.
constexpr size_t MAX_BASE_IN_TEMP = 200;

std::atomic<TempNameSource> name_source{nullptr};

uint64_t next_random() {
  if (TempNameSource source = name_source.load()) return source();
  // A save may run on the thread of the console's exit handler beside the program's own thread.
  thread_local std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

int last_errno() { return errno_from_win32(GetLastError()); }

// dir + "." + base + "." + tag + suffix, in the directory of target.
std::wstring name_beside(const std::wstring& target, uint64_t random, const wchar_t* suffix) {
  static constexpr wchar_t DIGITS[] = L"abcdefghijklmnopqrstuvwxyz234567";
  size_t last = target.find_last_of(L"\\/:");
  size_t dir = last == std::wstring::npos ? 0 : last + 1;
  std::wstring name = target.substr(0, dir) + L"." + target.substr(dir, MAX_BASE_IN_TEMP) + L".";
  for (int i = 0; i < 8; ++i) name += DIGITS[(random >> (5 * i)) & 31];
  return name + suffix;
}

bool exists(const std::wstring& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The paths are kept as UTF-8 in the writer's byte buffers.
bool keep_path(char* slot, const std::wstring& path) {
  std::string utf8 = utf8_from_wide(path);
  if (utf8.size() >= SafeFileWriter::MAX_PATH_BYTES) return false;
  std::memcpy(slot, utf8.c_str(), utf8.size() + 1);
  return true;
}

std::wstring kept_path(const char* slot) { return wide_from_utf8(slot); }

struct Existing {
  std::wstring path;  // the file the name leads to, links followed
  DWORD attributes = 0;
};

// 0 with *found set when the name leads to a file, 0 with found->path empty when there is none
// yet, else the errno value of why it cannot be written.
int find_existing(const std::wstring& name, Existing* found) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : errno_from_win32(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_errno();
  int result = 0;
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD length = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (GetFileType(h) != FILE_TYPE_DISK) {
    result = ENOTSUP;
  } else if (!GetFileInformationByHandle(h, &info)) {
    result = last_errno();
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    result = EISDIR;
  } else if (length == 0) {
    found->path = name;  // a file system without final names: the name as given
  } else {
    found->path.assign(length, L'\0');
    length = GetFinalPathNameByHandleW(h, found->path.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    found->path.resize(length);
    if (found->path.empty()) found->path = name;
  }
  found->attributes = info.dwFileAttributes;
  CloseHandle(h);
  return result;
}

// A name that exists neither as a file nor as anything else, for ReplaceFileW's backup.
std::wstring free_name_beside(const std::wstring& target) {
  for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
    std::wstring name = name_beside(target, next_random(), L".bak");
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
      return name;
  }
  return {};
}

}  // namespace

void set_temp_name_source(TempNameSource source) { name_source.store(source); }

bool temp_name_beside(const char* target, uint64_t random, char* out, size_t capacity) {
  std::string name = cp437_from_wide(name_beside(wide_from_cp437(target), random, L".tmp"));
  if (name.size() >= capacity) return false;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

void SafeFileWriter::close_handle() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

void SafeFileWriter::discard() {
  close_handle();
  if (temp_[0]) DeleteFileW(kept_path(temp_).c_str());
  temp_[0] = '\0';
}

bool SafeFileWriter::begin(const char* path) {
  start_over();
  std::wstring name = wide_from_cp437(path ? path : "");
  if (name.empty()) return fail(ENOENT);
  if (names_a_device(name)) return fail(ENOTSUP);
  Existing existing;
  if (int err = find_existing(name, &existing)) return fail(err);
  bool exists = !existing.path.empty();
  // A read-only file is not written, as on DOS (ReplaceFileW would take it all the same).
  if (exists && (existing.attributes & FILE_ATTRIBUTE_READONLY)) return fail(EACCES);
  std::wstring target = exists ? existing.path : name;
  if (!keep_path(target_, target)) return fail(ENAMETOOLONG);

  HANDLE h = INVALID_HANDLE_VALUE;
  std::wstring temp;
  int create_error = ENAMETOOLONG;
  for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
    temp = name_beside(target, next_random(), L".tmp");
    if (temp.size() >= MAX_PATH_BYTES / 3) break;  // fits into temp_ as UTF-8 whatever it holds
    // Exclusive: a name planted by someone else (a file, a link) is never opened.
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    DWORD error = GetLastError();
    create_error = errno_from_win32(error);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    // A folder the user may not create files in, with a file in it the user may write.
    if (exists && create_error == EACCES) {
      h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        in_place_ = true;
        handle_ = reinterpret_cast<intptr_t>(h);
        return true;
      }
    }
    return fail(create_error);
  }
  keep_path(temp_, temp);
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool SafeFileWriter::write(const void* data, size_t size) {
  if (error_ != 0) return false;
  if (handle_ == -1) return fail(EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    DWORD done = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), p, chunk, &done, nullptr)) return fail(last_errno());
    if (done == 0) return fail(ENOSPC);
    p += done;
    size -= done;
    written_ += done;
  }
  return true;
}

bool SafeFileWriter::commit() {
  if (error_ != 0) return fail(error_);
  if (handle_ == -1) return fail(EBADF);
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  if (in_place_) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(written_);
    if (!SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return fail(last_errno());
  }
  if (!FlushFileBuffers(h)) return fail(last_errno());
  handle_ = -1;
  if (!CloseHandle(h)) return fail(last_errno());
  if (in_place_) return true;

  std::wstring target = kept_path(target_);
  std::wstring temp = kept_path(temp_);
  DWORD old_attributes = GetFileAttributesW(target.c_str());
  if (old_attributes != INVALID_FILE_ATTRIBUTES) {
    std::wstring backup = free_name_beside(target);
    if (backup.empty()) return fail(EEXIST);
    if (ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      temp_[0] = '\0';
      DeleteFileW(backup.c_str());
      // Windows carries the attributes over itself; Wine's ReplaceFileW does not.
      constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
      DWORD now = GetFileAttributesW(target.c_str());
      if (now != INVALID_FILE_ATTRIBUTES && (now & KEPT) != (old_attributes & KEPT)) {
        DWORD wanted = (now & ~KEPT) | (old_attributes & KEPT);
        SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
      }
      return true;
    }
    DWORD error = GetLastError();
    // The old file may have gone to the backup name before the failure: it comes back. A backup
    // beside a file that is still there stays, as nothing tells which of the two is whole.
    if (!exists(target) && exists(backup)) MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    // The file vanished meanwhile: the new content is moved into place as for a new file.
    if (error != ERROR_FILE_NOT_FOUND || exists(target)) return fail(errno_from_win32(error));
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(last_errno());
  temp_[0] = '\0';
  return true;
}

long read_regular_file(const char* path, void* buffer, size_t capacity) {
  std::wstring name = wide_from_cp437(path ? path : "");
  if (name.empty() || names_a_device(name)) return -1;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return -1;
  }
  auto* dst = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < capacity) {
    size_t left = capacity - got;
    DWORD done = 0;
    if (!ReadFile(h, dst + got, static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30)), &done, nullptr) ||
        done == 0)
      break;
    got += done;
  }
  CloseHandle(h);
  return static_cast<long>(got);
}

}  // namespace talveros
