// The set-up that make runs first, over stand-ins of the package manager (its lock files, a
// dpkg-query that reads the missing packages from a file, an apt-get that logs its calls):
// another install holding the lock is waited for and the set-up goes on, installing what is
// still missing or nothing when the other install put it in; a lock still held at the end
// of the wait fails the set-up naming the lock and its holder; apt-get refused by a lock
// taken meanwhile is run again.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Setup : public ::testing::Test {
  protected:
    void SetUp() override {
        lock = (dir / "lock").string();
        qvtest::writefile(dir / "missing", "sox\nxdotool\n");
        // dpkg-query -W -f=... PACKAGE: installed unless the file names it.
        qvtest::writefile(dir / "query", "#!/bin/sh\ngrep -qx \"$3\" \"" +
                                             (dir / "missing").string() +
                                             "\" || printf 'install ok installed'\n");
        // apt-get -o OPTION COMMAND ...: logged; an install takes its packages off the
        // missing list. With the file "refuse" present, the next call fails as apt-get does
        // on a lock another holds.
        qvtest::writefile(
            dir / "apt",
            "#!/bin/sh\ncd \"" + dir.path().string() +
                "\"\nif [ -e refuse ]; then rm refuse; echo \"E: Could not get lock "
                "lists/lock. It is held by process 1 (apt-get)\"; exit 100; fi\n"
                "shift 2; echo \"$*\" >> apt.log\n"
                "[ \"$1\" = install ] && for p in \"$@\"; do grep -vxF -e \"$p\" missing "
                "> m; mv m missing; done\nexit 0\n");
        fs::permissions(dir / "query", fs::perms::owner_all);
        fs::permissions(dir / "apt", fs::perms::owner_all);
        qvtest::writefile(lock, "");
    }

    // Starts the set-up with the stand-ins and the wait's bound; its output and status come
    // back through the pipe.
    FILE *start(int wait) {
        const std::string command =
            "QV_SETUP_LOCKS='" + (dir / "other").string() + " " + lock + "' QV_SETUP_APT='" +
            (dir / "apt").string() + "' QV_SETUP_QUERY='" + (dir / "query").string() +
            "' QV_SETUP_WAIT=" + std::to_string(wait) +
            " bash " QV_SOURCE_DIR "/scripts/setup.sh 2>&1; echo \"status $?\"";
        return popen(command.c_str(), "r");
    }
    // Reads the set-up's output up to its end, or up to the line that holds `until`.
    static std::string read(FILE *from, const char *until = nullptr) {
        std::string text;
        char line[1024];
        while (std::fgets(line, sizeof line, from)) {
            text += line;
            if (until && std::strstr(line, until)) break;
        }
        return text;
    }
    // Holds the stand-in lock as dpkg does (fcntl) or as flock does; -1 when it cannot.
    int hold(bool posix) const {
        const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        if (fd >= 0 && (posix ? fcntl(fd, F_SETLK, &range) : flock(fd, LOCK_EX | LOCK_NB)) == 0)
            return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
    std::string held() const {
        return lock + " is held by process " + std::to_string(getpid()) + " (";
    }

    qvtest::TempDir dir;
    std::string lock;
};

TEST_F(Setup, WaitsForAnotherInstallAndGoesOnWithWhatIsStillMissing) {
    for (const bool posix : {true, false}) {
        for (const bool otherinstalled : {false, true}) {
            SCOPED_TRACE(std::string(posix ? "a dpkg lock" : "a flock lock") +
                         (otherinstalled ? ", the other install puts everything in" : ""));
            qvtest::writefile(dir / "missing", "sox\nxdotool\n");
            fs::remove(dir / "apt.log");
            const int fd = hold(posix);
            ASSERT_GE(fd, 0);
            FILE *setup = start(600);
            ASSERT_NE(setup, nullptr);
            const std::string waiting = read(setup, "setup: waiting");
            EXPECT_NE(
                waiting.find("setup: waiting (up to 600 s) for the package manager: " + held()),
                std::string::npos)
                << waiting;
            EXPECT_FALSE(fs::exists(dir / "apt.log")) << "apt-get ran while the lock was held";
            if (otherinstalled) qvtest::writefile(dir / "missing", "");
            close(fd);
            const std::string rest = read(setup);
            pclose(setup);
            EXPECT_NE(rest.find("status 0"), std::string::npos) << waiting << rest;
            if (otherinstalled) {
                EXPECT_NE(rest.find("setup: the other install put in what was missing"),
                          std::string::npos)
                    << rest;
                EXPECT_FALSE(fs::exists(dir / "apt.log"));
            } else {
                EXPECT_NE(rest.find("setup: installing sox xdotool"), std::string::npos) << rest;
                EXPECT_EQ(qvtest::readfile(dir / "apt.log"),
                          "update -qq\ninstall -y -qq --no-install-recommends sox xdotool\n");
            }
        }
    }
}

TEST_F(Setup, GivesUpNamingTheLockAndItsHolderWhenTheWaitRunsOut) {
    const int fd = hold(true);
    ASSERT_GE(fd, 0);
    FILE *setup = start(1);
    ASSERT_NE(setup, nullptr);
    const std::string text = read(setup);
    pclose(setup);
    close(fd);
    EXPECT_NE(text.find("setup: gave up after 1 s waiting for the package manager: " + held()),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("run make again once it is done (still missing: sox xdotool)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("status 1"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir / "apt.log")) << "apt-get ran while the lock was held";
}

TEST_F(Setup, AptGetRefusedByALockTakenMeanwhileIsRunAgain) {
    qvtest::writefile(dir / "refuse", "");
    FILE *setup = start(600);
    ASSERT_NE(setup, nullptr);
    const std::string text = read(setup);
    pclose(setup);
    EXPECT_NE(text.find("Could not get lock"), std::string::npos) << text;
    EXPECT_NE(text.find("status 0"), std::string::npos) << text;
    EXPECT_EQ(qvtest::readfile(dir / "apt.log"),
              "update -qq\ninstall -y -qq --no-install-recommends sox xdotool\n");
}

} // namespace
