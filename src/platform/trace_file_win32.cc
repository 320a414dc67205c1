#include <windows.h>

#include "platform/text_win32.h"
#include "platform/trace_file.h"
#include "serial/break_reason.h"

namespace talveros {
namespace {

const char* german_reason(unsigned long err) {
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "Datentraeger voll";
    case ERROR_ACCESS_DENIED: return "kein Zugriff";
    case ERROR_WRITE_PROTECT: return "nur lesbar";
    case ERROR_PATH_NOT_FOUND: return "Verzeichnis fehlt";
    default: return nullptr;
  }
}

// Writes all of text; 0 or the error code of the failure.
unsigned long write_whole(HANDLE h, const char* data, size_t n) {
  while (n > 0) {
    DWORD chunk = n > 0x10000000 ? 0x10000000 : static_cast<DWORD>(n);
    DWORD done = 0;
    if (!WriteFile(h, data, chunk, &done, nullptr)) return GetLastError();
    if (done == 0) return ERROR_WRITE_FAULT;
    data += done;
    n -= done;
  }
  return 0;
}

}  // namespace

TraceFile::TraceFile(std::string path, TraceFileLimits) : path_(std::move(path)) {
  HANDLE h = CreateFileW(wide_from_cp437(path_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    open_error_ = GetLastError();
    return;
  }
  handle_ = h;
}

TraceFile::~TraceFile() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

std::string TraceFile::failure(unsigned long error) const {
  const char* reason = german_reason(error);
  return reason_with_path("Protokolldatei nicht beschreibbar: ", path_,
                          " (" + (reason ? std::string(reason) : system_error_text(error)) + ")", TRACE_MESSAGE_WIDTH);
}

std::string TraceFile::append(std::string_view text) {
  if (!handle_) return failure(open_error_);
  unsigned long err = write_whole(static_cast<HANDLE>(handle_), text.data(), text.size());
  return err == 0 ? std::string() : failure(err);
}

void TraceFile::append_at_exit(std::string_view text) noexcept {
  if (handle_) write_whole(static_cast<HANDLE>(handle_), text.data(), text.size());
}

}  // namespace talveros
