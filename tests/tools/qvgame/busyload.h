// A loaded machine for the soaks of linked games: while a BusyLoad lives, busy loops run
// beside the game processes, one for each of the machine's cores unless QV_SOAK_LOAD gives
// another count (0: none). Each loop is a child process that ends by itself after the given
// seconds (an alarm) and with the test process (its parent's death kills it); the BusyLoad
// kills them all when it goes. Two linked machines meet at every pitch and in every menu:
// whatever one of them does by the clock, a frame count or the order messages arrive in,
// rather than by the game's ticks, shows when their time is cut into uneven slices.
#pragma once

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvtest {

class BusyLoad {
  public:
    explicit BusyLoad(int seconds) {
        int count = int(std::thread::hardware_concurrency());
        if (const char *n = std::getenv("QV_SOAK_LOAD")) count = std::atoi(n);
        const pid_t parent = getpid();
        for (int i = 0; i < count && i < 256; i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) _exit(0);
                alarm(unsigned(seconds > 0 ? seconds : 1));
                for (;;) __asm__ volatile("");
            }
            if (pid > 0) loops.push_back(pid);
        }
    }
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;
    ~BusyLoad() {
        for (pid_t pid : loops) kill(pid, SIGKILL);
        for (pid_t pid : loops) waitpid(pid, nullptr, 0);
    }
    int count() const { return int(loops.size()); }

  private:
    std::vector<pid_t> loops;
};

} // namespace qvtest
