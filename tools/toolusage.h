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

// True when an argument is written as a long option: two dashes and a letter.
inline bool TOOL_IsLongOption(const char *a) { return TOOL_IsOption(a) && a[1] == '-'; }

// The option of the list that an argument names; null when it names none.
inline const TOOL_Option *TOOL_FindOption(const char *a,
                                          std::initializer_list<TOOL_Option> options) {
    for (const TOOL_Option &o : options)
        if (a && std::strcmp(o.name, a) == 0) return &o;
    return nullptr;
}

// Checks argv[first] .. argv[argc - 1] against the options the tool takes, before the tool
// reads them: an argument written as an option that is none of them, or an option without
// its values, is told on standard error ("TOOL: unknown option --x", "TOOL: missing value
// after --x") and gives false; the tool then prints its usage. A value is missing only at
// the end of the arguments or where one of the tool's own options stands in its place: a
// value that begins with a dash ("-name", "-5") is the value, and a word of two dashes there
// that is none of the tool's options is told as an unknown option. The other arguments
// (files, numbers, commands) and the values are the tool's to judge.
inline bool TOOL_CheckOptions(const char *tool, int argc, char **argv, int first,
                              std::initializer_list<TOOL_Option> options) {
    for (int i = first; i < argc; i++) {
        if (!TOOL_IsOption(argv[i])) continue;
        const TOOL_Option *known = TOOL_FindOption(argv[i], options);
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
            return false;
        }
        for (int v = 0; v < known->values; v++, i++) {
            if (i + 1 >= argc || TOOL_FindOption(argv[i + 1], options)) {
                std::fprintf(stderr, "%s: missing value after %s\n", tool, argv[i - v]);
                return false;
            }
            if (TOOL_IsLongOption(argv[i + 1])) {
                std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i + 1]);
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
