#include "testutil.h"
#include "tools/qvgame/userinstall.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

namespace {

// Every test process works in an install tree of its own: the test build's data set, its
// folders reached through links, but for the data folder, which the game and the tests write
// (the options, the language, the home-run records), and the user folder (saves, replays, the
// user's records): those two are this process's own copies, which only it and the programs
// it starts use. Its single instance is named after the process. So no test finds what another
// left in a save slot or a data file, whichever ran first, no test can alter the shared data
// set, and two runs of the suite on one machine, even in one build tree, never meet.
class PrivateInstall {
  public:
    PrivateInstall() {
        // A copy of a test program started by a test (a death test's child, a program that
        // starts itself) shares its parent's tree and name.
        if (std::getenv("QV_TEST_OWNER")) return;
        setenv("QV_TEST_OWNER", std::to_string(getpid()).c_str(), 1);
        if (const char *tag = std::getenv("QV_INSTANCE_TAG"); tag && *tag)
            setenv("QV_INSTANCE_TAG", (std::string(tag) + "-" + std::to_string(getpid())).c_str(), 1);
        const char *shared = std::getenv("QV_INSTALL");
        if (!shared || !*shared || !std::filesystem::exists(std::filesystem::path(shared) / "install.dat"))
            return;
        namespace fs = std::filesystem;
        std::string templ = (fs::temp_directory_path() / "qvinstall-XXXXXX").string();
        if (!mkdtemp(templ.data())) return;
        root_ = templ;
        const fs::path from = shared;
        std::error_code ec;
        for (const fs::directory_entry &e : fs::directory_iterator(from, ec)) {
            const fs::path name = e.path().filename();
            if (name == "install.dat" || name == "user") continue;
            if (name == "data") {
                fs::copy(e.path(), root_ / name, fs::copy_options::recursive, ec);
                if (ec) fail("cannot copy " + e.path().string());
                continue;
            }
            fs::create_directory_symlink(e.path(), root_ / name, ec);
            if (ec) fs::create_symlink(e.path(), root_ / name, ec);
            if (ec) fail("cannot link " + e.path().string());
        }
        if (fs::exists(from / "user")) fs::copy(from / "user", root_ / "user", fs::copy_options::recursive, ec);
        if (ec) fail("cannot copy " + (from / "user").string());
        // The data set's install.dat, but for the user's folders, and with every other folder
        // reached through this tree, as a test that spells a folder from QV_INSTALL expects.
        if (!userinstall(from, root_)) fail("cannot write " + (root_ / "install.dat").string());
        std::string text, target;
        {
            std::ifstream in(root_ / "install.dat");
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("TARGETPATH: ", 0) == 0)
                    target = line.substr(12, line.find_last_not_of("\r ") + 1 - 12);
                text += line + "\n";
            }
        }
        if (target.empty()) fail("no TARGETPATH in " + (from / "install.dat").string());
        std::string paths;
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            const size_t colon = line.find(": ");
            const size_t after = colon + 2 + target.size(); // install.dat's lines end in CR LF
            if (colon != std::string::npos && line.compare(colon + 2, target.size(), target) == 0 &&
                (after == line.size() || line[after] == '/' || line[after] == '\r'))
                line.replace(colon + 2, target.size(), root_.string());
            paths += line + "\n";
        }
        std::ofstream out(root_ / "install.dat");
        out << paths;
        if (!out.flush()) fail("cannot write " + (root_ / "install.dat").string());
        setenv("QV_INSTALL", root_.c_str(), 1);
    }
    ~PrivateInstall() {
        std::error_code ec;
        if (!root_.empty() && std::getenv("QV_TEST_OWNER") == std::to_string(getpid()))
            std::filesystem::remove_all(root_, ec);
    }

  private:
    [[noreturn]] static void fail(const std::string &what) {
        std::fprintf(stderr, "testutil: the test's own install tree: %s\n", what.c_str());
        std::exit(1);
    }
    std::filesystem::path root_;
};

} // namespace

bool owninstall() {
    static const PrivateInstall own;
    return true;
}

struct NotAFile::Guard {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> hung{false};
    std::thread thread;
};

NotAFile::NotAFile(std::filesystem::path path, Kind kind, int seconds)
    : path_(std::move(path)), kind_(kind) {
    std::error_code ec;
    made_ = kind == Pipe ? mkfifo(path_.c_str(), 0600) == 0
                         : std::filesystem::create_directory(path_, ec);
    if (!made_ || kind != Pipe) return;
    guard_ = new Guard;
    guard_->thread = std::thread([g = guard_, file = path_.string(), seconds] {
        std::unique_lock<std::mutex> held(g->lock);
        if (g->wake.wait_for(held, std::chrono::seconds(seconds), [g] { return g->stop; })) return;
        while (!g->stop) {
            // Opens only while a reader has the pipe open, or waits in its open.
            const int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                g->hung.store(true);
                close(fd);
            }
            g->wake.wait_for(held, std::chrono::milliseconds(10), [g] { return g->stop; });
        }
    });
}

NotAFile::~NotAFile() {
    if (guard_) {
        {
            std::lock_guard<std::mutex> held(guard_->lock);
            guard_->stop = true;
        }
        guard_->wake.notify_all();
        guard_->thread.join();
        delete guard_;
    }
    std::error_code ec;
    if (made_) std::filesystem::remove_all(path_, ec);
}

bool NotAFile::hung() const { return guard_ && guard_->hung.load(); }

bool NotAFile::intact() const {
    struct stat st {};
    return made_ && lstat(path_.c_str(), &st) == 0 &&
           (kind_ == Pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
}

RunResult runprogram(const std::vector<std::string> &argv, const std::filesystem::path &cwd,
                     const std::vector<std::string> &env) {
    RunResult result;
    int pipefd[2];
    if (pipe(pipefd) != 0) return result;
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace qvtest
