#include "app/main_loop.h"

namespace talveros {

// The menus of this subsystem are not built yet: they keep the placeholders.
void register_format_menus() {}

}  // namespace talveros
