// DOS file names on a POSIX file system. Names come as typed (the name fields keep their case)
// or in upper case from an older settings file, and DOS users separate directories with '\', so
// a typed name is mapped to an existing path by trying each component exactly and then without
// regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talveros {

// The typed name with '\' turned into '/'.
std::string posix_name(std::string_view dos_name);

// The existing path the name refers to: each component exactly if it exists, otherwise the first
// (in byte order) entry of its directory that matches it without regard to case.
std::optional<std::string> find_existing_path(std::string_view dos_name);

// The path to create or overwrite: the file of exactly that name if there is one; for a file name
// without lower-case letters (DOS style) an existing file matching without regard to case;
// otherwise the name as typed (in a directory found the same way as for reading).
std::string path_for_writing(std::string_view dos_name);

}  // namespace talveros
