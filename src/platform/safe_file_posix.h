// What the POSIX safe file writer shows its tests: how the temporary names are made, so that a
// test can plant files under the names it will try.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talveros {

// The random part of the temporary names; nullptr restores the default (clock, process id and a
// counter mixed).
using TempNameSource = uint64_t (*)();
void set_temp_name_source(TempNameSource source);

// The temporary name tried beside target (a path whose symlinks are already followed) for the
// random value; false when it does not fit into capacity.
bool temp_name_beside(const char* target, uint64_t random, char* out, size_t capacity);

}  // namespace talveros
