// The tools' usage text. Asked for with --help (or -h) among the arguments, it goes to
// standard output and the tool ends with status 0; after a mistake in the arguments the same
// text goes to standard error and the tool ends with status 2.
#pragma once

#include <cstdio>
#include <cstring>

// True when an argument asks for the usage.
inline bool TOOL_HelpAsked(int argc, char **argv) {
    for (int i = 1; i < argc; i++)
        if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0))
            return true;
    return false;
}

// The status a tool ends with after printing its usage to the stream.
inline int TOOL_UsageStatus(std::FILE *to) { return to == stdout ? 0 : 2; }
