/*
 * Matches a name against a DOS pattern: wildcard_match first settles the two dot endings that
 * plain globbing would treat differently, then glob walks pattern and name together.
 */
#include "platform/wildcard.h"

#include <cctype>

namespace talveros {
namespace {

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Iterative glob with one back-track point: linear in practice, never exponential.
bool glob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same_letter(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // Let the last star swallow one more character and retry: "*ab" on "aab" fails at the second
      // a, then matches from index 1.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  bool has_dot = name.find('.') != std::string_view::npos;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && !has_dot)
    return glob(pattern.substr(0, pattern.size() - 2), name);
  // "READ." is matched as "READ" against dotless names; a pattern ending in two dots goes to the
  // plain glob.
  if (!pattern.empty() && pattern.back() == '.' && (pattern.size() < 2 || pattern[pattern.size() - 2] != '.'))
    return !has_dot && glob(pattern.substr(0, pattern.size() - 1), name);
  return glob(pattern, name);
}

}  // namespace talveros
