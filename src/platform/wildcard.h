// DOS wildcard matching, as the directory listing and the file services' search use it.
#pragma once

#include <string_view>

namespace talveros {

// Case-insensitive: '*' any run of characters, '?' one character; a pattern ending in ".*" also
// matches names without a dot (so "*.*" matches every name) and one ending in a lone "." matches
// only names without a dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace talveros
