#include "platinstance.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <system_error>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

static std::atomic<void (*)()> forwardhandler{nullptr};

void plat_setforwardhandler(void (*handler)()) { forwardhandler.store(handler); }

// The address: a leading zero byte (abstract namespace), then the name, the user id and
// an optional tag that lets tests run side by side.
static socklen_t instanceaddress(const char *name, sockaddr_un *addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const char *tag = std::getenv("QV_INSTANCE_TAG");
    int n =
        std::snprintf(addr->sun_path + 1, sizeof addr->sun_path - 1, "quorvane-instance:%s:%u:%s",
                      name, static_cast<unsigned>(getuid()), tag ? tag : "");
    if (n < 0) n = 0;
    const size_t len = 1 + std::min(static_cast<size_t>(n), sizeof addr->sun_path - 2);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len);
}

static void listenloop(int fd) {
    for (;;) {
        int peer = accept(fd, nullptr, nullptr);
        if (peer < 0) {
            if (errno == EINTR) continue;
            return;
        }
        char c = 0;
        ssize_t got = read(peer, &c, 1);
        close(peer);
        if (got == 1 && c == 'F') {
            if (auto handler = forwardhandler.load()) handler();
        }
    }
}

int plat_singleinstance(const char *name) {
    sockaddr_un addr;
    const socklen_t len = instanceaddress(name, &addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0) {
        if (listen(fd, 4) != 0) {
            close(fd);
            return -1;
        }
        // The socket lives as long as the process; the kernel frees the name at exit. With no
        // thread to listen on it (a loaded machine may refuse one) the name is given up and
        // this copy runs without it, as when the check itself fails.
        try {
            std::thread(listenloop, fd).detach();
        } catch (const std::system_error &e) {
            std::fprintf(stderr, "single instance: no thread to listen for later copies (%s)\n", e.what());
            close(fd);
            return -1;
        }
        return 0;
    }
    const int err = errno;
    close(fd);
    if (err != EADDRINUSE) return -1;
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0) {
        const char c = 'F';
        (void)!write(fd, &c, 1);
    }
    close(fd);
    return 1;
}
