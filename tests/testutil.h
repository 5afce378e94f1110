// Helpers shared by the test programs: temporary folders and running our own programs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qvtest {

// A fresh folder under the system's temporary folder, removed again at the end.
class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void writefile(const std::filesystem::path &file, const std::string &bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// The file's bytes (none when it cannot be read), copied by the stream's buffer a block at a
// time: a character at a time, through the test's own unoptimised code, a data set's 175 MB
// speech bank took half a minute under the sanitizers.
inline std::string readfile(const std::filesystem::path &file) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    return std::move(bytes).str();
}

// Names this process's single instance (QV_INSTANCE_TAG) after `what` and the process id, for
// the copies of the program it starts too: two runs of the suite on one machine, or two
// tests of one run, never take each other's copy for the one already running.
inline void instancetag(const std::string &what) {
    setenv("QV_INSTANCE_TAG", (what + "-" + std::to_string(getpid())).c_str(), 1);
}

// Gives this process an install tree of its own (see testutil.cpp), once, before main: every
// program that includes this header does so.
bool owninstall();
inline const bool ownedinstall = owninstall();

// The wall time a test grants a program it starts before killing it: `seconds`, set for an
// unloaded machine, times QV_TEST_TIME_SCALE (3 when unset; at least 1), so that a loaded
// machine does not stop a run that would pass. CTest's own time-out bounds the test as a whole.
inline int wallbudget(int seconds) {
    const char *scale = std::getenv("QV_TEST_TIME_SCALE");
    const int times = scale && std::atoi(scale) > 0 ? std::atoi(scale) : 3;
    return seconds * times;
}

// The folder of the built programs, given to every test by CTest.
inline std::filesystem::path bindir() {
    const char *bin = std::getenv("QV_BIN");
    return bin ? std::filesystem::path(bin) : std::filesystem::path();
}

// Something other than a file in a file's place: a pipe or a folder. A program that opens a
// pipe for reading waits there until something opens it for writing; while this lives, a
// reader still waiting after `seconds` is let go (the pipe is opened for writing, again and
// again until the end) and hung() turns true, so that a test of a hang fails instead of
// hanging. The destructor removes what it made.
class NotAFile {
  public:
    enum Kind { Pipe, Folder };
    NotAFile(std::filesystem::path path, Kind kind, int seconds = 10);
    ~NotAFile();
    NotAFile(const NotAFile &) = delete;
    NotAFile &operator=(const NotAFile &) = delete;
    bool made() const { return made_; }
    bool hung() const;
    // Whether it is still the pipe or the folder it was made as.
    bool intact() const;
    static const char *name(Kind kind) { return kind == Pipe ? "a pipe" : "a folder"; }

  private:
    struct Guard;
    std::filesystem::path path_;
    Kind kind_;
    bool made_ = false;
    Guard *guard_ = nullptr;
};

struct RunResult {
    int status = -1;    // exit status, or -1 when the program did not exit normally
    std::string output; // standard output and standard error together
};

// Runs a program in a folder with extra environment entries ("NAME=value").
RunResult runprogram(const std::vector<std::string> &argv, const std::filesystem::path &cwd,
                     const std::vector<std::string> &env = {});

} // namespace qvtest
