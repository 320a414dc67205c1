// Writing a file so that a failure never costs the old one, and reading a small file without
// opening anything that is not a regular file.
//
// A write goes to a temporary file in the directory of the real file (of a symlink's final
// target); it is synced and renamed over the real file on commit, so the name holds either the
// old content or the whole new one. A symlink stays a symlink and leads to the new content; the
// file's mode is kept. A read-only file (no write bit for the user, see read_only_posix.h; the
// read-only attribute on Windows) is not replaced. A writable existing file in a directory the
// user may not write to is written in place, as there is no other way: there a failed write can
// leave it cut off. FIFOs and devices are not written through this class.
//
// On Linux the temporary file has no name until it is complete (O_TMPFILE): it is linked under
// the real name (a new file) or under a temporary name that is at once renamed over the old file,
// so that not even a kill -9 leaves anything behind. Where the system has no unnamed files, the
// temporary file is created exclusively under a name of its own, and the exit signal handlers
// remove it (safe_file_posix.h). The POSIX version uses no heap and only async-signal-safe calls,
// so a signal handler may save with it. On Windows a path is in the program's code page (437), as names are typed; the file is
// replaced with ReplaceFileW, which keeps its attributes and access rights (a read-only file is
// not replaced), and a new one is moved into place with MoveFileExW.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talveros {

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  // A write that was not committed is given up (discard).
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Starts writing path. False when it cannot be written, error() then says why (ENOTSUP for a
  // FIFO or a device).
  bool begin(const char* path);
  // Appends the bytes; false once anything has failed.
  bool write(const void* data, size_t size);
  // Makes the written bytes the file's content. False when that fails: the old file is then as it
  // was (written in place: as far as the failure allows) and nothing is left behind.
  bool commit();
  // Gives the write up: the temporary file is removed and the old file stays as it was.
  void discard();

  // The reason of the first failure as an errno value; 0 while everything has worked.
  int error() const { return error_; }

  static constexpr size_t MAX_PATH_BYTES = 4096;

 private:
  bool fail(int err);
  // Gives up a write begun before and clears what it left: the start of every begin.
  void start_over();
  void close_handle();

  intptr_t handle_ = -1;  // the open temporary (or in-place) file
  int error_ = 0;
  bool in_place_ = false;
  bool unnamed_ = false;  // POSIX: the file has no name yet (O_TMPFILE), it gets one at commit
  uint64_t written_ = 0;
  char target_[MAX_PATH_BYTES] = {};
  char temp_[MAX_PATH_BYTES] = {};
};

// For tests that plant files under the names the writer will try: the random part of the
// temporary names (nullptr restores the default), and the temporary name tried beside target (a
// path whose links are already followed) for a random value; false when it does not fit into
// capacity.
using TempNameSource = uint64_t (*)();
void set_temp_name_source(TempNameSource source);
bool temp_name_beside(const char* target, uint64_t random, char* out, size_t capacity);

// Writes the whole content through a SafeFileWriter: 0 when saved, else the errno value of the
// failure (the old file then stays whole).
int write_file_safely(const char* path, const void* data, size_t size);

// Reads at most capacity bytes of path into buffer. Only a regular file (also behind a symlink)
// is opened; a missing file, a directory, a FIFO or a device gives -1 without being opened.
// Otherwise the number of bytes read (a read error ends the reading, what was read counts).
long read_regular_file(const char* path, void* buffer, size_t capacity);

}  // namespace talveros
