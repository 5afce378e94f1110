// The gathering service on the real clock: its pulse walks the open services on the
// secondary timer thread while the main thread opens and kills services, hosts, lists,
// joins and ends games, and its waiting calls keep their requests on their own stacks.
// Run under ThreadSanitizer too: the service list's lock keeps the two threads apart.
#include "ipxtest.h"

#include "netgathr.h"
#include "systask.h"

#include <cstdio>

namespace {

int listed = 0;
NETADDRESS listedaddress{};
int ongame(NETSERVICE *, const NETGAMEDESC *, int, const NETADDRESS *address) {
    if (listed++ == 0 && address) listedaddress = *address;
    return 1;
}
int onaccept(NETSERVICE *, const NETPLAYERINFO *, int, int) { return 1; }

int open(NETSERVICE &s, const char *name) {
    return initnetservice(&s, nullptr, &NETID_APPLICATION, &NETID_IPX, 0, name, "QVRNPC");
}

TEST(GatherThreads, ThePulseWalksWhileServicesComeAndGo) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(100);
    ipxtest::uselocalnet();
    ASSERT_NE(registeripxservice("IPX"), nullptr);
    int found = 0, joined = 0;
    for (int round = 0; round < 10; round++) {
        NETSERVICE host{}, client{};
        ASSERT_EQ(open(host, "host"), PKT_MAXPACKET);
        NETGAMEDESC d{};
        std::snprintf(d.name, sizeof d.name, "Round%d", round);
        d.maxplayers = 2;
        ASSERT_EQ(newnetgame(&host, &d, "kite", onaccept), 1);
        ASSERT_EQ(open(client, "client"), PKT_MAXPACKET);
        // Listing and joining wait on the main thread, their requests on this stack, while
        // the pulse runs on its own.
        listed = 0;
        EXPECT_EQ(getnetgames(&client, ongame, 30, nullptr), 1);
        if (listed) {
            found++;
            if (round % 2 == 0 && setnetgame(&client, &listedaddress, "kite") == 1) joined++;
        }
        if (round % 3 == 0) endnetgame(&host);
        threadsleep(round % 4 * 10); // a few pulses with both services open
        killnetservice(&client);
        killnetservice(&host);
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(joined, 0);
    killtimer();
    fatalreports.store(1);
}

} // namespace
