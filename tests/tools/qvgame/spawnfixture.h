// Programs of the build run in the install tree for the tests that play over a link: the
// install tree and build folders from the environment, starting a program with its output
// in a file, and reaping it within a bound.
#pragma once

#include "testutil.h"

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

// Starts a program of the build in the install tree (or in the folder cwd), its output to
// out (and errors beside it), with extra environment entries; -1 when it could not start.
inline pid_t spawn(const std::string &name, std::vector<std::string> args, const std::string &out,
                   const std::vector<std::string> &env = {}, const std::string &cwd = "") {
    const std::string program = bin() + "/" + name;
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstrings;
    for (char **e = environ; *e; e++) envstrings.emplace_back(*e);
    // An extra entry takes the place of an inherited one of its name: with both, the
    // program would read the inherited one first.
    for (const std::string &e : env) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(envstrings, [&](const std::string &s) { return s.rfind(name, 0) == 0; });
        envstrings.push_back(e);
    }
    std::vector<char *> envp;
    for (std::string &e : envstrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, (cwd.empty() ? install() : cwd).c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or -1 when the process had to be killed after its wall-time budget for
// `seconds` (qvtest::wallbudget; 0 kills it at once) or never started.
inline int reap(pid_t &pid, int seconds) {
    const pid_t p = pid;
    pid = -1;
    if (p <= 0) return -1;
    for (int i = 0; i < qvtest::wallbudget(seconds) * 100; i++) {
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
                     const std::vector<std::string> &env = {}, const std::string &cwd = "") {
    return Process{spawn("qvgame", std::move(args), out, env, cwd)};
}
inline int reap(Process &r, int seconds) { return reap(r.pid, seconds); }

} // namespace spawntest

namespace spawntest {

// The first line (from 1) where two texts differ, 0 when they are the same; the two lines
// go to a and b.
inline int firstdifference(const std::string &x, const std::string &y, std::string *a,
                           std::string *b) {
    std::istringstream xs(x), ys(y);
    std::string lx, ly;
    for (int line = 1;; line++) {
        const bool gx = bool(std::getline(xs, lx)), gy = bool(std::getline(ys, ly));
        if (!gx && !gy) return 0;
        if (gx != gy || lx != ly) {
            *a = gx ? lx : "(end)";
            *b = gy ? ly : "(end)";
            return line;
        }
    }
}

// The lines of a stretch of a program's output that are not the log's: the net layer's
// threads write their lines ("tcpnet: ...", "link: ...") to the same output as they happen,
// and one may fall among the lines of a box score while it is printed (a stranger calling
// at the door while the game ends). The game's tagged lines ("[FE] typed ...", a line a
// person typed in a menu) are the log's too.
inline std::string withoutlog(const std::string &text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        size_t word = at;
        while (word < end && ((text[word] >= 'a' && text[word] <= 'z') ||
                              (word > at && text[word] >= '0' && text[word] <= '9')))
            word++;
        size_t tag = at + 1;
        while (tag < end && text[tag] >= 'A' && text[tag] <= 'Z') tag++;
        const bool tagged = text[at] == '[' && tag > at + 1 && tag < end && text[tag] == ']';
        if (!(word > at && word < end && text[word] == ':') && !tagged)
            kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

// A program's box score, from the line after its first (which names the seed the machine
// was started with: a joiner takes the host's seed words, not its number) to the blank line
// that ends it; the net layer's lines after it, or among its lines, are left out.
inline std::string boxscore(const std::string &out) {
    const size_t at = out.find('\n');
    if (at == std::string::npos) return "";
    const size_t end = out.find("\n\n", at);
    return withoutlog(out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at));
}

} // namespace spawntest
