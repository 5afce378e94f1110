// The IPX transport and the gathering protocol against arbitrary datagrams, from a script
// read from the input: op 0 sends a datagram to the endpoint over loopback and reads it
// back selectively (WINIPXRecv), op 1 offers it as a service response (ipxsapresponse),
// op 2 and 3 hand it as a message to a host and to a client (netgamemessage), op 4 flushes.
// Nothing the protocol answers leaves the machine: every datagram sent while messages are
// handled is dropped by the sockets' fault seam.
#include "ipx.h"
#include "netgathr.h"

#include "fatal.h"
#include "mem.h"
#include "platsock.h"
#include "thread.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

struct World {
    IPXSOCKET *e = nullptr;
    int raw = -1;
    uint16_t rawport = 0;
    NETSERVICE host{}, client{};
    NETSRVR *game = nullptr;
    World() {
        setenv("QV_IPXNET", "127.0.0.1", 1);
        initthreads();
        initram();
        fatalreports.store(0);
        ipxstartup();
        e = ipxopensocket(0);
        raw = plat_sockdatagram();
        const uint8_t lo[4] = {127, 0, 0, 1};
        plat_sockbind(raw, lo, 0);
        plat_sockname(raw, nullptr, &rawport);
        for (NETSERVICE *s : {&host, &client}) {
            s->ops = &gatherservice;
            s->endpoint = e;
            s->open = 1;
            ipxlocaladdress(e, &s->ownaddress);
        }
        const int size = int(offsetof(NETSRVR, slots) + 3 * sizeof(GATHERSLOT));
        game = static_cast<NETSRVR *>(reservememadr("NETSRVR", size, 0));
        std::memset(game, 0, size_t(size));
        game->service = &host;
        game->desc.maxplayers = 4;
        std::strcpy(game->password, "pw");
        makegameid(&NETID_APPLICATION, game->gameid);
        host.hostedgame = game;
    }
};

int listing(NETSERVICE *, const NETGAMEDESC *d, int, const NETADDRESS *) {
    if (strnlen(d->name, sizeof d->name) >= sizeof d->name) __builtin_trap();
    return 1;
}
int players(NETSERVICE *, const NETPLAYERINFO *p, int, int) {
    if (strnlen(p->name, sizeof p->name) >= sizeof p->name) __builtin_trap();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static World w;
    const PLATDGRAMFAULTS silent = {1, 100, 0, 0, 0};
    size_t at = 0;
    while (at + 3 <= size) {
        const int op = data[at] % 5;
        const int n = int(data[at + 1] | (data[at + 2] & 1) << 8);
        at += 3;
        const int length = n < int(size - at) ? n : int(size - at);
        const uint8_t *bytes = data + at;
        at += size_t(length);
        NETADDRESS from;
        const uint8_t lo[4] = {127, 0, 0, 1};
        ipxmakeaddress(&from, lo, w.rawport);
        if (op == 0) {
            plat_sockdgramfaults(nullptr);
            plat_socksendto(w.raw, bytes, length, lo, uint16_t(ipxlocalport(w.e)));
            uint8_t buffer[400];
            NETADDRESS a = from;
            uint32_t tag = length >= 4 ? uint32_t(bytes[0]) << 24 | bytes[3] : 0;
            const int got = WINIPXRecv(w.e, &a, &tag, buffer, length % 300);
            if (got < 0 || got > 284 || got > length % 300) __builtin_trap();
            continue;
        }
        plat_sockdgramfaults(&silent);
        if (op == 1) {
            std::strcpy(w.e->filter, "VXGAME.x");
            NETADDRESS sap;
            ipxmakeaddress(&sap, lo, ipxsapport());
            ipxsapresponse(w.e, &sap, bytes, length);
            w.e->filter[0] = 0;
        } else if (op == 2 || op == 3) {
            if (length < 4) continue;
            const uint32_t tag = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                 uint32_t(bytes[2]) << 8 | bytes[3];
            NETREQUEST req{};
            req.service = op == 2 ? &w.host : &w.client;
            req.number = bytes[3] & 1;
            req.listing = (bytes[3] & 2) ? listing : nullptr;
            req.players = players;
            w.client.hostaddress = from;
            netgamemessage(&req, &from, tag, bytes + 4, length - 4);
            if (std::popcount(w.game->mask) > 3) __builtin_trap();
        } else {
            WINIPXFlush(w.e, length && (bytes[0] & 1) ? &from : nullptr, ipxtag("dat"));
        }
    }
    plat_sockdgramfaults(nullptr);
    return 0;
}
