/*
 * Writes the template from param_line's start, CR included, appending no NUL.
 */
#include "protocol/replies.h"

#include <algorithm>

namespace talveros {

void put_line_template(ParamBlock& p, std::string_view line_template) {
  std::copy(line_template.begin(), line_template.end(), p.param_line);
}

}  // namespace talveros
