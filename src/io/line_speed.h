// The line speeds the program drives a port at: a settings file may hold any baud value, and the
// ports, the pacing of output and the trace all take the speed the port really runs at from here.
#pragma once

namespace talveros {

// The speed for a baud_rate value: the table's entry (300 ... 19200), 19200 for anything else.
int serial_speed_for(int baud_rate);

}  // namespace talveros
