// linkpeer: the other machine of a link, for the link tests. It opens a direct TCP/IP
// link (host or join, on loopback) and answers what the test sends:
//   'E' ...        the message comes back unchanged
//   'B' n(2 bytes) the next n bytes arrive as a block and go back as a block
//   'L' seed(4) frames(4) host(1)  both machines run the lockstep for that many frames from the
//                  timer, each with inputs from the seed; the peer answers 'H' and the
//                  hash of every frame consumed
//   'Q'            the peer closes and ends
// Exit 0 after 'Q', 3 when the link was lost, 4 when it could not be opened, 5 when the
// time limit passed, 2 for bad usage. Every wait is bounded by --seconds (default 20).
#include "link.h"
#include "linkpeer.h"

#include "fatal.h"
#include "mem.h"
#include "thread.h"
#include "timer.h"
#include "../toolusage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: linkpeer host PORT | join ADDRESS PORT [--seconds N] [--rate HZ]\n");
    return TOOL_UsageStatus(to);
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("linkpeer", argc, argv, 1, {{"--seconds", 1}, {"--rate", 1}}) ||
        argc < 3)
        return usage();
    const std::string role = argv[1];
    int seconds = 20, rate = 1000, at = 0;
    std::string address;
    int port = 0;
    if (role == "host") {
        port = std::atoi(argv[2]);
        at = 3;
    } else if (role == "join" && argc >= 4) {
        address = argv[2];
        port = std::atoi(argv[3]);
        at = 4;
    } else {
        return usage();
    }
    for (int i = at; i < argc; i++) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (seconds < 1 || rate < 1 || rate > 1000) return usage();
    initthreads();
    initram();
    fatalreports.store(0);
    inittimer(rate);
    const int opened = role == "host" ? LINK_HostTcp(port) : LINK_JoinTcp(address.c_str(), port);
    if (opened != 1) {
        std::fprintf(stderr, "linkpeer: the link could not be opened (%d)\n", opened);
        LINK_Close();
        killtimer();
        return 4;
    }
    const int result = LINKPEER_Serve(uint32_t(seconds) * uint32_t(rate));
    LINK_Close();
    killtimer();
    return result;
}
