// The dial-up library the TCP/IP services bind at start: this machine has no dial-up
// connections, so the enumeration lists none and no connection has a projection.
#include <cstdint>

extern "C" {

// (connections out, bytes of room in/out, count out) -> 0: no connection is listed.
__attribute__((visibility("default"))) uint32_t RasEnumConnectionsA(void *connections,
                                                                    uint32_t *bytes,
                                                                    uint32_t *count) {
    (void)connections;
    (void)bytes;
    if (count) *count = 0;
    return 0;
}

// (connection, projection kind, record out, bytes in/out) -> 6 (no such connection).
__attribute__((visibility("default"))) uint32_t RasGetProjectionInfoA(void *connection,
                                                                      int kind, void *record,
                                                                      uint32_t *bytes) {
    (void)connection;
    (void)kind;
    (void)record;
    (void)bytes;
    return 6;
}
}
