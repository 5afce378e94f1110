// Both sides of the lobby's protocol against arbitrary bytes: the first byte chooses the
// side. The lobby: two clients, one hosting, the other feeding the input in pieces; every
// answer must be a whole message of the protocol. The client: the input as what the lobby
// sent unasked, then the join callbacks it leads to.
#include "lobby.h"
#include "platmsclient.h"

#include <cstring>
#include <vector>

namespace {

void checkreply(const std::vector<uint8_t> &m) {
    if (m.size() < 3 || size_t(m[0] << 8 | m[1]) + 2 != m.size()) __builtin_trap();
    if (m[2] != MSPROTO_REPLY && m[2] != MSPROTO_JOINED) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1) {
        msclientfeed(data + 1, int(size - 1));
        msclientpoll();
        closeMS();
        return 0;
    }
    Lobby lobby([](int, const std::vector<uint8_t> &m) { checkreply(m); },
                [](const std::string &) {});
    const uint8_t ip[4] = {127, 0, 0, 1};
    lobby.connected(1, ip, 0);
    lobby.connected(2, ip, 0);
    // The second client hosts a game of type 4.
    std::vector<uint8_t> host = {0, 2, MSPROTO_HELLO, 'k'};
    std::vector<uint8_t> init(2 + 1 + 8 + 56 + 224, 0);
    init[0] = uint8_t((init.size() - 2) >> 8);
    init[1] = uint8_t(init.size() - 2);
    init[2] = MSPROTO_INIT;
    init[3 + 3] = 56;
    init[3 + 8 + 40] = 4;
    init[3 + 8 + 48] = 2;
    init[3 + 64 + 3] = 10;
    host.insert(host.end(), init.begin(), init.end());
    host.insert(host.end(), {0, 1, MSPROTO_LOGINHOST});
    lobby.received(2, host.data(), int(host.size()), 0);
    // The input in pieces of sizes the input chooses.
    size_t at = 1;
    while (at < size) {
        const size_t piece = 1 + data[at] % 64;
        const size_t n = piece < size - at ? piece : size - at;
        if (!lobby.received(1, data + at, int(n), 0)) {
            lobby.closed(1, "garbage");
            break;
        }
        at += n;
    }
    lobby.closed(2, "end");
    return 0;
}
