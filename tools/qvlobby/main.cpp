// qvlobby: our lobby server for games found through the master-server service.
//   qvlobby [--port N] [--idle SECONDS]
// Hosts log in with their game record and are listed; players list the hosted games of
// their type and select one; the lobby tells the host and stops listing its game. One log
// line per event on standard output; --port 0 takes a port of the system's choice and
// prints it ("qvlobby: listening on port N"). SIGTERM or SIGINT end it (exit 0).
// A caller must say hello within five seconds. One address holds at most 16 connections:
// a further caller from it takes the place of one of them; when the lobby holds 256, a
// caller takes the place of one of all. The one to go is the longest silent of those that
// have not logged in, else of those logged in but silent for 30 seconds, else, of the live
// hosts and players (a waiting host renews its listing every few seconds), the newest
// log-in of the address that holds the most: a flood takes its places from itself. A caller
// from an address whose clients are all waiting hosts and players comes in on trial: at its
// log-in a player of that address goes (never a listed host; nor, for a newcomer player, a
// player within a minute of his log-in: he is choosing a game), unless the caller is one the
// lobby closed for that address's room that came back, or none can go: then it goes itself.
// A player whose search record names a game is listed only the games of that name.
// One game name is listed once, and one address lists at most 4 games. The log names each
// client closed, what it was and which rule chose it; in a flood it writes at most 100
// lines each about callers, games and clients closed to make room every 5 seconds, sums up
// the rest in one line, and stops at 32 MiB.
#include "lobby.h"
#include "platsock.h"
#include "../toolusage.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;
void onsignal(int) { stopping = 1; }

int64_t nowms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: qvlobby [--port N] [--idle SECONDS]\n");
    return TOOL_UsageStatus(to);
}

constexpr int HELLOMS = 5000;
constexpr size_t MAXOUTPUT = 64 * 1024; // a client that reads nothing is dropped past this

struct Connection {
    int socket;
    std::vector<uint8_t> output;
};

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("qvlobby", argc, argv, 1, {{"--port", 1}, {"--idle", 1}}))
        return usage();
    int port = MSPROTO_PORT, idle = 600;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idle = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (port < 0 || port > 65535 || idle < 1) return usage();
    std::signal(SIGTERM, onsignal);
    std::signal(SIGINT, onsignal);
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = plat_sockstream();
    const uint8_t any[4] = {0, 0, 0, 0};
    uint16_t bound = 0;
    if (listener < 0 || plat_sockreuse(listener) != 0 ||
        plat_sockbind(listener, any, uint16_t(port)) != 0 || plat_socklisten(listener, 16) != 0 ||
        plat_sockoptions(listener) != 0 || plat_sockname(listener, nullptr, &bound) != 0) {
        std::fprintf(stderr, "qvlobby: cannot listen on port %d: %s\n", port,
                     plat_sockerrorname(plat_sockerror()));
        return 1;
    }
    std::printf("qvlobby: listening on port %u\n", bound);
    std::fflush(stdout);

    std::map<int, Connection> connections;
    int nextid = 1;
    Lobby lobby(
        [&](int id, const std::vector<uint8_t> &bytes) {
            auto it = connections.find(id);
            if (it != connections.end())
                it->second.output.insert(it->second.output.end(), bytes.begin(), bytes.end());
        },
        [](const std::string &line) {
            std::printf("qvlobby: %s\n", line.c_str());
            std::fflush(stdout);
        });
    auto drop = [&](int id, const char *why) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        plat_sockclose(it->second.socket);
        connections.erase(it);
        lobby.closed(id, why);
    };

    while (!stopping) {
        std::vector<PLATSOCKPOLL> set;
        std::vector<int> ids;
        set.push_back({listener, PLATSOCK_READ, 0});
        ids.push_back(0);
        for (auto &[id, c] : connections) {
            set.push_back({c.socket, PLATSOCK_READ | (c.output.empty() ? 0 : PLATSOCK_WRITE), 0});
            ids.push_back(id);
        }
        if (plat_sockpoll(set.data(), int(set.size()), 200) < 0) continue;
        const int64_t now = nowms();
        lobby.tick(now);
        if (set[0].revents & PLATSOCK_READ) {
            uint8_t ip[4];
            uint16_t from = 0;
            const int s = plat_sockaccept(listener, ip, &from);
            if (s >= 0) {
                plat_sockoptions(s);
                const LobbyRoom room = lobby.makeroom(ip, LOBBY_PERADDRESS, LOBBY_MOST, now);
                if (room.id > 0) drop(room.id, room.why);
                const int id = nextid++;
                connections[id] = {s, {}};
                lobby.connected(id, ip, now);
            }
        }
        for (size_t i = 1; i < set.size(); i++) {
            const int id = ids[i];
            auto it = connections.find(id);
            if (it == connections.end()) continue;
            Connection &c = it->second;
            if (set[i].revents & PLATSOCK_READ) {
                uint8_t buffer[2048];
                const int n = plat_sockrecv(c.socket, buffer, int(sizeof buffer), 0);
                if (n == 0 || (n < 0 && plat_sockerror() != PLATSOCK_WOULDBLOCK)) {
                    drop(id, "the client closed");
                    continue;
                }
                if (n > 0 && !lobby.received(id, buffer, n, now)) {
                    drop(id, "garbage");
                    continue;
                }
                for (const LobbyRoom &r : lobby.closing()) drop(r.id, r.why);
                if (connections.find(id) == connections.end()) continue;
            }
            if (!c.output.empty()) {
                const int n = plat_socksend(c.socket, c.output.data(), int(c.output.size()));
                if (n > 0)
                    c.output.erase(c.output.begin(), c.output.begin() + n);
                else if (n < 0 && plat_sockerror() != PLATSOCK_WOULDBLOCK) {
                    drop(id, "send failed");
                    continue;
                }
                if (c.output.size() > MAXOUTPUT) drop(id, "reads nothing");
            }
        }
        for (int id : lobby.unheard(now, HELLOMS)) drop(id, "no hello within 5 seconds");
        for (int id : lobby.idle(now, int64_t(idle) * 1000)) drop(id, "idle");
    }
    while (!connections.empty()) drop(connections.begin()->first, "the lobby ends");
    plat_sockclose(listener);
    std::printf("qvlobby: stopped\n");
    return 0;
}
