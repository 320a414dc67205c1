// This system's TCP connections (BSD sockets on POSIX, Winsock on Windows) for the network serial
// ports.
#pragma once

#include "network/net_connection.h"

namespace talveros {

NetConnector system_net_connector();

}  // namespace talveros
