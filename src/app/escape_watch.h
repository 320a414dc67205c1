// The keyboard as the waits for a slow printer or output device watch it: ESC gives the wait up.
#pragma once

#include "platform/key_watch.h"

namespace talveros {

// Watches the console's keys; any other key typed during such a wait is dropped.
KeyWatch& escape_key_watch();

}  // namespace talveros
