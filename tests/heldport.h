// A loopback port for a host that a test starts: found by binding port 0 and held by that
// socket until the test process exits, so that no other program on the machine is given it
// between its choice and the host's start. The host binds beside the hold (both reuse the
// address) and only the host listens. The hold is on every address, as the host's own bind
// is: a hold on loopback alone could be given a port that a socket on another of the
// machine's addresses has, and the host's bind would then fail with the address in use.
#pragma once

#include "platsock.h"

#include <cstdint>

namespace qvtest {

// The port, or 0 when none could be had.
inline int heldport() {
    const int s = plat_sockstream();
    if (s < 0) return 0;
    const uint8_t any[4] = {0, 0, 0, 0};
    uint16_t port = 0;
    if (plat_sockreuse(s) != 0 || plat_sockbind(s, any, 0) != 0 ||
        plat_sockname(s, nullptr, &port) != 0) {
        plat_sockclose(s);
        return 0;
    }
    return port;
}

} // namespace qvtest
