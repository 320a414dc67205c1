#include "platform/safe_file.h"

namespace talveros {

// The parts of the writer that are the same on every system; the file work is in
// safe_file_posix.cc and safe_file_win32.cc.
SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::fail(int err) {
  if (error_ == 0) error_ = err;
  discard();
  return false;
}

void SafeFileWriter::start_over() {
  discard();
  error_ = 0;
  in_place_ = false;
  unnamed_ = false;
  written_ = 0;
}

int write_file_safely(const char* path, const void* data, size_t size) {
  SafeFileWriter writer;
  if (writer.begin(path) && writer.write(data, size) && writer.commit()) return 0;
  return writer.error();
}

}  // namespace talveros
