// The main of the test programs that hold the tests of several source files (one program for
// each folder of tests/). --qv_test_file=<source> runs only the tests written in that file, as
// its own program would: CTest runs each file so, one process each. Any --gtest_filter still
// applies within the file (a death test's child process is started with one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// GoogleTest's wildcards: '*' any run of characters, '?' any one.
bool matchespattern(const char *pattern, const char *name) {
    for (;; pattern++, name++) {
        if (*pattern == '*') {
            for (const char *rest = name;; rest++) {
                if (matchespattern(pattern + 1, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (!*pattern || *pattern == ':') return !*name;
        if (!*name || (*pattern != '?' && *pattern != *name)) return false;
    }
}

bool matcheslist(const std::string &patterns, const std::string &name) {
    for (size_t at = 0;;) {
        if (matchespattern(patterns.c_str() + at, name.c_str())) return true;
        at = patterns.find(':', at);
        if (at == std::string::npos) return false;
        at++;
    }
}

// A filter is positive patterns, then '-' and negative ones; no positive pattern means all.
bool passesfilter(const std::string &filter, const std::string &name) {
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    if (!matcheslist(positive.empty() ? std::string("*") : positive, name)) return false;
    return dash == std::string::npos || !matcheslist(filter.substr(dash + 1), name);
}

// Whether a test written in `written` (its __FILE__) is of the source file `file`: the same
// path, or, for a file the compiler cache handed to the compiler by a path relative to the
// build folder, the same path below the leading "../" steps.
bool samefile(const std::string &file, const char *written) {
    std::string tail = written ? written : "";
    if (file == tail) return true;
    if (tail.rfind("../", 0) != 0) return false;
    while (tail.rfind("../", 0) == 0) tail.erase(0, 3);
    return file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0 &&
           file[file.size() - tail.size() - 1] == '/';
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const char *option = "--qv_test_file=";
    std::string file;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0) {
            file = argv[i] + std::strlen(option);
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (!file.empty()) {
        const std::string filter = GTEST_FLAG_GET(filter);
        const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
        std::string names;
        int infile = 0;
        for (int s = 0; s < unit.total_test_suite_count(); s++) {
            const testing::TestSuite &suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); t++) {
                const testing::TestInfo &info = *suite.GetTestInfo(t);
                if (!samefile(file, info.file())) continue;
                infile++;
                const std::string name = std::string(suite.name()) + "." + info.name();
                if (passesfilter(filter, name)) names += (names.empty() ? "" : ":") + name;
            }
        }
        if (infile == 0) {
            std::fprintf(stderr, "%s: no tests of %s in this program\n", argv[0], file.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, names.empty() ? std::string("-*") : names);
    }
    return RUN_ALL_TESTS();
}
