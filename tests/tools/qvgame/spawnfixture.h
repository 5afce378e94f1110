// Programs of the build run in the install tree for the tests that play over a link: the
// install tree and build folders from the environment, starting a program with its output
// in a file, and reaping it within a bound.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace spawntest {

inline std::string install() { return std::getenv("QV_INSTALL") ? std::getenv("QV_INSTALL") : ""; }
inline std::string bin() { return std::getenv("QV_BIN") ? std::getenv("QV_BIN") : "."; }

inline std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts a program of the build in the install tree, its output to out (and errors beside
// it), with extra environment entries; -1 when it could not start.
inline pid_t spawn(const std::string &name, std::vector<std::string> args, const std::string &out,
                   const std::vector<std::string> &env = {}) {
    const std::string program = bin() + "/" + name;
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstrings;
    for (char **e = environ; *e; e++) envstrings.emplace_back(*e);
    for (const std::string &e : env) envstrings.push_back(e);
    std::vector<char *> envp;
    for (std::string &e : envstrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, install().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or -1 when the process had to be killed after seconds (or never started).
inline int reap(pid_t &pid, int seconds) {
    const pid_t p = pid;
    pid = -1;
    if (p <= 0) return -1;
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        if (waitpid(p, &status, WNOHANG) == p) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
    return -1;
}

// A qvgame process.
struct Process {
    pid_t pid = -1;
};
inline Process start(std::vector<std::string> args, const std::string &out,
                     const std::vector<std::string> &env = {}) {
    return Process{spawn("qvgame", std::move(args), out, env)};
}
inline int reap(Process &r, int seconds) { return reap(r.pid, seconds); }

} // namespace spawntest
