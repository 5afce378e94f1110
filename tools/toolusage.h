// The tools' usage text. Asked for with --help (or -h) among the arguments, it goes to
// standard output and the tool ends with status 0; after a mistake in the arguments the same
// text goes to standard error and the tool ends with status 2.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// True when an argument asks for the usage.
inline bool TOOL_HelpAsked(int argc, char **argv) {
    for (int i = 1; i < argc; i++)
        if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0))
            return true;
    return false;
}

// The status a tool ends with after printing its usage to the stream.
inline int TOOL_UsageStatus(std::FILE *to) { return to == stdout ? 0 : 2; }

// An option a tool takes and the number of values that follow it; -1: the arguments up to
// the next option.
struct TOOL_Option {
    const char *name;
    int values;
};

// True when an argument is written as an option: a dash, or two, and a letter. A lone dash
// and negative numbers are values.
inline bool TOOL_IsOption(const char *a) {
    if (!a || a[0] != '-') return false;
    return std::isalpha(static_cast<unsigned char>(a[1] == '-' ? a[2] : a[1])) != 0;
}

// Checks argv[first] .. argv[argc - 1] against the options the tool takes, before the tool
// reads them: an argument written as an option that is none of them, or an option without
// its values, is told on standard error ("TOOL: unknown option --x", "TOOL: missing value
// after --x") and gives false; the tool then prints its usage. The other arguments (files,
// numbers, commands) are the tool's to judge.
inline bool TOOL_CheckOptions(const char *tool, int argc, char **argv, int first,
                              std::initializer_list<TOOL_Option> options) {
    for (int i = first; i < argc; i++) {
        if (!TOOL_IsOption(argv[i])) continue;
        const TOOL_Option *known = nullptr;
        for (const TOOL_Option &o : options)
            if (std::strcmp(o.name, argv[i]) == 0) known = &o;
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
            return false;
        }
        for (int v = 0; v < known->values; v++, i++) {
            if (i + 1 >= argc || TOOL_IsOption(argv[i + 1])) {
                std::fprintf(stderr, "%s: missing value after %s\n", tool, argv[i - v]);
                return false;
            }
        }
    }
    return true;
}

// Names the argument argv[i] a tool refuses, on standard error, in the words of
// TOOL_CheckOptions: an argument where none belongs, an unknown option, an option without its
// value, or an option (known) whose value the tool does not take. The tool then prints its
// usage.
inline void TOOL_SayRefused(const char *tool, int argc, char **argv, int i, bool known) {
    if (i < 0 || i >= argc) return;
    if (!TOOL_IsOption(argv[i]))
        std::fprintf(stderr, "%s: unexpected argument %s\n", tool, argv[i]);
    else if (!known)
        std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
    else if (i + 1 >= argc)
        std::fprintf(stderr, "%s: missing value after %s\n", tool, argv[i]);
    else
        std::fprintf(stderr, "%s: %s does not take %s\n", tool, argv[i], argv[i + 1]);
}
