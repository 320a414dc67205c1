#include <windows.h>

#include <cstring>

#include "io/break_reason.h"
#include "platform/overlapped_wait_win32.h"
#include "platform/text_win32.h"
#include "platform/trace_file.h"

namespace talveros {

namespace {

// The most one write hands over. Windows reports a write only when it has finished, so this is
// the step in which a slow reader's progress shows, and what the system holds beyond the pipe's
// own buffer.
constexpr DWORD WRITE_CHUNK = 4096;
// How long an exit path lets a reader take what is under way before the rest is dropped.
constexpr ULONGLONG EXIT_WAIT_MS = 200;
// How long an exit path lets an append on the run's own thread end (it never waits for the file).
constexpr int EXIT_TURN_MS = 100;

const char* german_reason(unsigned long err) {
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "Datentraeger voll";
    case ERROR_ACCESS_DENIED: return "kein Zugriff";
    case ERROR_WRITE_PROTECT: return "nur lesbar";
    case ERROR_PATH_NOT_FOUND: return "Verzeichnis fehlt";
    case ERROR_FILE_NOT_FOUND:      // a pipe no program has set up (a file would be created)
    case ERROR_BROKEN_PIPE:         // the reader has closed its end
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return "niemand liest";
    case ERROR_IO_PENDING: return "Leser nimmt nichts ab";  // a write the reader never finishes
    default: return nullptr;
  }
}

// A pipe or other device is opened as it is; only a file is created when it is not there.
bool names_a_pipe(const std::string& path) {
  if (path.size() < 9 || path[0] != '\\' || path[1] != '\\' || (path[2] != '.' && path[2] != '?') || path[3] != '\\')
    return false;
  return _strnicmp(path.c_str() + 4, "pipe\\", 5) == 0;
}

}  // namespace

// One overlapped write at a time, from its own copy of the bytes: the text it came from may change
// or go away before the system has finished.
struct TraceFile::Overlapped {
  Overlapped() { ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() {
    if (ov.hEvent) CloseHandle(ov.hEvent);
  }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;

  // Hands as much of data to the system as goes without waiting (until deadline, a GetTickCount64
  // time; 0: not at all): first it finishes the write under way, then it puts the next chunk
  // under way, while the system finishes them at once. Bytes count as taken once under way.
  TraceWrite write_now(HANDLE h, const char* data, size_t n, ULONGLONG deadline) noexcept {
    TraceWrite out;
    for (;;) {
      if (pending) {
        ULONGLONG now = GetTickCount64();
        if (deadline > now) WaitForSingleObject(ov.hEvent, static_cast<DWORD>(deadline - now));
        DWORD done = 0;
        if (!GetOverlappedResult(h, &ov, &done, FALSE)) {
          DWORD err = GetLastError();
          if (err == ERROR_IO_INCOMPLETE) return out;  // the reader is behind
          pending = false;
          size = 0;
          out.error = err;
          return out;
        }
        pending = false;
        if (done == 0 && size > 0) {
          size = 0;
          out.error = ERROR_WRITE_FAULT;
          return out;
        }
        // The rest of a short write goes first.
        std::memmove(copy, copy + done, size - done);
        size -= done;
      }
      if (size == 0) {
        if (out.taken == n) return out;
        size = static_cast<DWORD>(n - out.taken < WRITE_CHUNK ? n - out.taken : WRITE_CHUNK);
        std::memcpy(copy, data + out.taken, size);
        out.taken += size;
      }
      // At the end of the file, whatever else writes it (a pipe has no position).
      ov.Offset = 0xFFFFFFFF;
      ov.OffsetHigh = 0xFFFFFFFF;
      if (!WriteFile(h, copy, size, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) {
        out.error = GetLastError();
        size = 0;
        return out;
      }
      pending = true;
    }
  }

  OVERLAPPED ov{};
  bool pending = false;
  DWORD size = 0;  // bytes of copy not yet written
  char copy[WRITE_CHUNK];
};

TraceFile::TraceFile(std::string path, TraceFileLimits limits)
    : path_(std::move(path)), backlog_(std::move(limits)), write_(std::make_unique<Overlapped>()) {
  // The write right, not the append right alone: for a pipe that one means creating an instance.
  // Every write goes to the end of the file, so nothing there is overwritten.
  std::wstring wide = wide_from_cp437(path_);
  // A read-only file is refused as Windows refuses it (Wine as root would write it).
  DWORD attributes = names_a_pipe(path_) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    open_error_ = ERROR_ACCESS_DENIED;
    return;
  }
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         names_a_pipe(path_) ? OPEN_EXISTING : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    open_error_ = GetLastError();
    return;
  }
  if (!write_->ov.hEvent) {
    open_error_ = GetLastError();
    CloseHandle(h);
    return;
  }
  handle_ = h;
}

TraceFile::~TraceFile() {
  if (!handle_) return;
  // The system must not write from the copy once it is gone.
  if (write_->pending) cancel_overlapped(static_cast<HANDLE>(handle_), write_->ov);
  CloseHandle(static_cast<HANDLE>(handle_));
}

std::string TraceFile::failure(unsigned long error) const {
  const char* reason = german_reason(error);
  return reason_with_path("Protokolldatei nicht beschreibbar: ", path_,
                          " (" + (reason ? std::string(reason) : system_error_text(error)) + ")", TRACE_MESSAGE_WIDTH);
}

std::string TraceFile::append(std::string_view text) {
  if (!handle_) return failure(open_error_);
  // The exit path of a console event (on a thread of its own) is writing the run's last words:
  // what comes now would follow them.
  if (appending_.exchange(true)) return {};
  HANDLE h = static_cast<HANDLE>(handle_);
  TraceBacklog::Outcome out =
      backlog_.append(text, [&](const char* data, size_t n) { return write_->write_now(h, data, n, 0); });
  appending_.store(false);
  if (out.stopped) return failure(ERROR_IO_PENDING);
  return out.error == 0 ? std::string() : failure(out.error);
}

void TraceFile::append_at_exit(std::string_view text) noexcept {
  if (!handle_) return;
  // A console event's thread lets the run's append end first; one that does not end is this
  // thread's own, interrupted (a crash inside it), and its write may be half set up.
  bool turn = !appending_.exchange(true);
  for (int waited = 0; !turn && waited < EXIT_TURN_MS; ++waited) {
    Sleep(1);
    turn = !appending_.exchange(true);
  }
  if (!turn) return;
  HANDLE h = static_cast<HANDLE>(handle_);
  // A reader that is taking gets a moment for the last words; one that takes nothing costs no
  // more than that.
  ULONGLONG deadline = GetTickCount64() + EXIT_WAIT_MS;
  backlog_.write_at_exit(text, false, [&](const char* data, size_t n) { return write_->write_now(h, data, n, deadline); });
  appending_.store(false);
}

}  // namespace talveros
