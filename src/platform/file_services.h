// The file services the file menus and the directory listing need: opening a file by its DOS name
// for reading or writing, and the directory search. The program uses the system's implementation
// (file_services_posix.cc, file_services_win32.cc); tests may put their own in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "io/key_watch.h"

namespace talveros {

struct DirectoryEntry {
  std::string name;
  uint64_t size = 0;
  // Modification time, local time.
  int year = 0;  // full year, e.g. 1992
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  bool directory = false;
  bool read_only = false;
};

class FileServices {
 public:
  virtual ~FileServices() = default;
  // A readable regular file, or null (missing, a directory, no permission).
  virtual std::unique_ptr<ByteSource> open_input(std::string_view dos_name) = 0;
  // The output of that name, or null. A regular file (or a new one) gets its new content only
  // when finish() succeeds: until then, and after any failure, the old file is untouched. A FIFO
  // or a device is written directly; while it takes no data, a key that keys says gives the wait
  // up ends the write as failed. A system console is never opened.
  virtual std::unique_ptr<ByteSink> create_output(std::string_view dos_name, KeyWatch* keys = nullptr) = 0;
  // The entries matching a search pattern (a directory part and a wildcard pattern),
  // sorted by name; empty when nothing matches or the path is unusable.
  virtual std::vector<DirectoryEntry> find_entries(std::string_view spec) = 0;
};

FileServices& file_services();
// This system's own services, which file_services() gives unless others are set in their place.
FileServices& system_file_services();

// Whether the system tells file names apart by case (POSIX: yes; Windows: no). Where it does, the
// name fields keep the case as typed.
bool file_names_are_case_sensitive();
// Replaces the services (null restores the system's own).
void set_file_services(FileServices* services);

// Puts a listing into the order find_entries returns: by name.
void sort_by_name(std::vector<DirectoryEntry>& entries);

}  // namespace talveros
