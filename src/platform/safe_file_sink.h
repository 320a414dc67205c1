// A file written as a byte stream through the safe save (safe_file.h): the file gets its new
// content only when finish() succeeds; until then, after any failure and after discard(), the
// old file stays as it was.
#pragma once

#include <memory>

#include "io/byte_stream.h"

namespace talveros {

// The sink of path (in the form SafeFileWriter::begin takes), or null when it cannot be written.
std::unique_ptr<ByteSink> open_safe_file_sink(const char* path);

}  // namespace talveros
