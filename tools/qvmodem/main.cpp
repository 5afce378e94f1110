// qvmodem: serial lines for link play between two copies of the game on one machine, made
// of pty pairs whose slave sides appear at the given paths (symlinks).
//
//   qvmodem cable A B [--faults SPEC]
//       a null-modem cable; SPEC "seed,loss,biterror,burst,burstlength,delayms,bytesperslot"
//       (per mille, see platserial.h) applies to both directions (the second's seed + 1).
//   qvmodem modems A B [--number N] [--number-a N] [--guard MS] [--rate R] [--busy]
//                      [--no-answer] [--no-dialtone] [--no-echo] [--noise] [--refuse TEXT]...
//                      [--journal FILE]
//       two Hayes modems on one telephone line, numbered 5551001 (A) and 5551002 (B) unless
//       given. The options after the paths configure the second modem (B): --number gives
//       B's number, --number-a A's; --guard and --rate apply to both.
//
// It prints "ready" once the paths exist and runs until it is interrupted; the paths are
// removed at the end. A modem that loses its call says NO CARRIER to its DTE and, a moment
// later (so that the DTE reads the words first), drops the carrier by closing its pty and
// opening a fresh one at the same path.
#include "modememu.h"

#include "platserial.h"
#include "../toolusage.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;
void onsignal(int) { stopping = 1; }

// One pty whose slave the DTE opens through the symlink.
struct Pty {
    std::string path;
    int master = -1;
    std::string pending; // bytes the master has not taken yet
    int carrier = 0;
    bool reopen = false;
    std::chrono::steady_clock::time_point reopenat{}; // not before the DTE read its words

    bool make() {
        if (master >= 0) ::close(master);
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char *slave = ptsname(master);
        if (!slave) return false;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "qvmodem: %s exists and is not a link\n", path.c_str());
                return false;
            }
            ::unlink(path.c_str());
        }
        if (symlink(slave, path.c_str()) != 0) {
            std::fprintf(stderr, "qvmodem: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        pending.clear();
        return true;
    }
    // 1 while a DTE holds the slave open.
    int dte() const {
        pollfd p{master, POLLIN, 0};
        return poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP) ? 1 : 0;
    }
    int read(void *buffer, int length) {
        const ssize_t n = ::read(master, buffer, size_t(length));
        return n > 0 ? int(n) : 0;
    }
    int write(const void *data, int length) {
        pending.append(static_cast<const char *>(data), size_t(length));
        flush();
        return length;
    }
    void flush() {
        while (!pending.empty()) {
            const ssize_t n = ::write(master, pending.data(), pending.size());
            if (n <= 0) break;
            pending.erase(0, size_t(n));
        }
        if (pending.size() > (1u << 20)) pending.clear(); // nobody reads: drop
    }
};

int ptyread(void *c, void *b, int n) { return static_cast<Pty *>(c)->read(b, n); }
int ptywrite(void *c, const void *d, int n) { return static_cast<Pty *>(c)->write(d, n); }
int ptydtr(void *c) { return static_cast<Pty *>(c)->dte(); }
void ptycarrier(void *c, int on) {
    Pty *p = static_cast<Pty *>(c);
    if (p->carrier && !on) {
        // The DTE sees the hang-up once it has had time to read what was said last.
        p->reopen = true;
        p->reopenat = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    }
    p->carrier = on;
}

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: qvmodem cable A B [--faults SPEC]\n"
                     "       qvmodem modems A B [--number N] [--number-a N] [--guard MS]\n"
                     "               [--rate R] [--busy] [--no-answer] [--no-dialtone] [--no-echo]\n"
                     "               [--noise] [--refuse TEXT]... [--journal FILE]\n");
    return TOOL_UsageStatus(to);
}

void idle(Pty *ptys, int count) {
    std::vector<pollfd> fds;
    for (int i = 0; i < count; i++) fds.push_back({ptys[i].master, POLLIN, 0});
    poll(fds.data(), nfds_t(fds.size()), 5);
    // A pty without its DTE polls as hung up at once: do not spin on it.
    for (const pollfd &p : fds)
        if (p.revents & POLLHUP) {
            usleep(5000);
            break;
        }
}

int runcable(Pty *ptys, const PLATSERIALFAULTS *faults) {
    if (faults) {
        PLATSERIALFAULTS back = *faults;
        back.seed++;
        plat_serialfaults("qvmodem-cable", 0, faults);
        plat_serialfaults("qvmodem-cable", 1, &back);
    }
    PLATSERIAL *end[2] = {plat_serialopenpath("virtual:qvmodem-cable"),
                          plat_serialopenpath("virtual:qvmodem-cable")};
    if (!end[0] || !end[1]) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char buf[4096];
    while (!stopping) {
        idle(ptys, 2);
        for (int i = 0; i < 2; i++) {
            const int n = ptys[i].read(buf, sizeof buf);
            if (n > 0) plat_serialwrite(end[i], buf, n);
        }
        // What pty i sent went into end i and comes out of the other end.
        for (int i = 0; i < 2; i++) {
            for (int n; (n = plat_serialread(end[i], buf, sizeof buf)) > 0;) ptys[i].write(buf, n);
            ptys[i].flush();
        }
    }
    plat_serialclose(end[0]);
    plat_serialclose(end[1]);
    return 0;
}

int runmodems(Pty *ptys, EMUCONFIG *cfg, const char *journal) {
    EMULINE *line = emu_newline();
    EMUMODEM *modem[2];
    for (int i = 0; i < 2; i++)
        modem[i] = emu_newmodem(line, cfg[i], EMUPORT{&ptys[i], ptyread, ptywrite, ptydtr, ptycarrier});
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stopping) {
        idle(ptys, 2);
        emu_service(modem[0]);
        for (int i = 0; i < 2; i++) {
            Pty &p = ptys[i];
            p.flush();
            if (p.reopen && p.pending.empty() && std::chrono::steady_clock::now() >= p.reopenat) {
                p.reopen = false;
                if (!p.make()) stopping = 1;
            }
        }
    }
    if (journal) {
        if (FILE *f = std::fopen(journal, "w")) {
            for (int i = 0; i < 2; i++)
                for (const std::string &e : emu_journal(modem[i])) std::fprintf(f, "%c %s\n", 'A' + i, e.c_str());
            std::fclose(f);
        }
    }
    emu_freeline(line);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("qvmodem", argc, argv, 1,
                           {{"--faults", 1}, {"--number", 1}, {"--number-a", 1}, {"--guard", 1},
                            {"--rate", 1}, {"--busy", 0}, {"--no-answer", 0},
                            {"--no-dialtone", 0}, {"--no-echo", 0}, {"--noise", 0},
                            {"--refuse", 1}, {"--journal", 1}}) ||
        argc < 4)
        return usage();
    const std::string kind = argv[1];
    if (kind != "cable" && kind != "modems") return usage();
    Pty ptys[2];
    ptys[0].path = argv[2];
    ptys[1].path = argv[3];
    PLATSERIALFAULTS faults{};
    bool withfaults = false;
    EMUCONFIG cfg[2];
    cfg[0].number = "5551001";
    cfg[1].number = "5551002";
    const char *journal = nullptr;
    for (int i = 4; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--faults" && more && kind == "cable") {
            if (!plat_serialparsefaults(argv[++i], &faults)) {
                std::fprintf(stderr, "qvmodem: bad fault list \"%s\"\n", argv[i]);
                return 2;
            }
            withfaults = true;
        } else if (kind != "modems") {
            return usage();
        } else if (a == "--number" && more) {
            cfg[1].number = argv[++i];
        } else if (a == "--number-a" && more) {
            cfg[0].number = argv[++i];
        } else if (a == "--guard" && more) {
            cfg[0].guardms = cfg[1].guardms = std::atoi(argv[++i]);
        } else if (a == "--rate" && more) {
            cfg[0].rate = cfg[1].rate = std::atoi(argv[++i]);
        } else if (a == "--busy") {
            cfg[1].busy = 1;
        } else if (a == "--no-answer") {
            cfg[1].noanswer = 1;
        } else if (a == "--no-dialtone") {
            cfg[1].nodialtone = 1;
        } else if (a == "--no-echo") {
            cfg[1].noecho = 1;
        } else if (a == "--noise") {
            cfg[1].noise = 1;
        } else if (a == "--refuse" && more) {
            cfg[1].refuse.push_back(argv[++i]);
        } else if (a == "--journal" && more) {
            journal = argv[++i];
        } else {
            return usage();
        }
    }
    std::signal(SIGINT, onsignal);
    std::signal(SIGTERM, onsignal);
    std::signal(SIGPIPE, SIG_IGN);
    int rc = 1;
    if (ptys[0].make() && ptys[1].make())
        rc = kind == "cable" ? runcable(ptys, withfaults ? &faults : nullptr) : runmodems(ptys, cfg, journal);
    for (Pty &p : ptys) {
        struct stat st;
        if (!p.path.empty() && lstat(p.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(p.path.c_str());
        if (p.master >= 0) ::close(p.master);
    }
    return rc;
}
