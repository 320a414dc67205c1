/*
 * Maps any baud value, even zero or a negative one, to a listed positive speed.
 */
#include "io/line_speed.h"

namespace talveros {

int serial_speed_for(int baud_rate) {
  switch (baud_rate) {
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200: return baud_rate;
    default: return 19200;
  }
}

}  // namespace talveros
