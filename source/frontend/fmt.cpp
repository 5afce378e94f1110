// Calendar texts and the tenths printer.
#include "fmt.h"

#include "fe.h"
#include "fedraw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int monthlengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char *monthnames[12] = {"JANUARY",   "FEBUARY", "MARCH",    "APRIL",
                                        "MAY",       "JUNE",    "JULY",     "AUGUST",
                                        "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr const char *weekdaynames[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                         "THURSDAY", "FRIDAY", "SATURDAY"};

} // namespace

int FMT_Weekday(int day) { return ((day + 4) % 7 + 7) % 7; }

void FMT_MonthAndDay(int day, int *month, int *dayOfMonth) {
    int rest = (day % 365 + 365) % 365;
    int m = 0;
    while (m < 11 && rest >= monthlengths[m]) rest -= monthlengths[m++];
    *month = m;
    *dayOfMonth = rest + 1;
}

char *FMT_Date(char *text, int day, int withWeekday) {
    int month, dom;
    FMT_MonthAndDay(day, &month, &dom);
    if (FE_settings.bytes[FE_LONGDATE] != 1)
        std::snprintf(text, 32, "%d/%d", month + 1, dom);
    else if (withWeekday)
        std::snprintf(text, 32, "%s, %s %d", weekdaynames[FMT_Weekday(day)], monthnames[month],
                      dom);
    else
        std::snprintf(text, 32, "%s %d", monthnames[month], dom);
    return text;
}

namespace {

// A fixed-point figure of scale 10, 100 or 1000 with its digits after the point: a value
// from 1 to short - 1 prints only the point and its digits (".5", ".09", ".300"), the others
// whole and fraction. A negative figure prints the same digits after one minus sign.
char *fixedpoint(char *text, int value, long long scale, int digits, long long shortBelow) {
    long long v = value;
    char *out = text;
    if (v < 0) {
        *out++ = '-';
        v = -v;
    }
    if (v >= 1 && v < shortBelow)
        std::snprintf(out, 23, ".%0*lld", digits, v);
    else
        std::snprintf(out, 23, "%lld.%0*lld", v / scale, digits, v % scale);
    return text;
}

} // namespace

int FMT_DivMod(int a, int b) { return b == 0 ? 0 : int(int64_t{a} / b); }

char *FMT_Int(char *text, int value) {
    std::snprintf(text, 12, "%d", value);
    return text;
}

char *FMT_Tenths(char *text, int value) { return fixedpoint(text, value, 10, 1, 10); }

char *FMT_Hundredths(char *text, int value) { return fixedpoint(text, value, 100, 2, 10); }

char *FMT_Thousandths(char *text, int value) {
    // Below one the whole part is left out, zero included (".000").
    if (value == 0) {
        std::snprintf(text, 24, ".000");
        return text;
    }
    return fixedpoint(text, value, 1000, 3, 1000);
}

char *FMT_FitText(char *text, const char *name, int width) {
    const size_t n = std::strlen(name);
    std::memmove(text, name, n + 1);
    if (FE_TextWidth(text, 10000) <= width) return text;
    if (const char *blank = std::strchr(name, ' ')) {
        std::string shortened = std::string(1, name[0]) + "." + (blank + 1);
        if (FE_TextWidth(shortened.c_str(), 10000) > width) shortened = blank + 1;
        std::memcpy(text, shortened.c_str(), shortened.size() + 1); // never longer than name
    }
    size_t len = std::strlen(text);
    while (len > 1 && FE_TextWidth(text, 10000) > width) text[--len] = 0;
    return text;
}

void FMT_CopyField(char *to, size_t size, const char *from) {
    if (!to || size == 0) return;
    const size_t n = from ? std::min(std::strlen(from), size - 1) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

char *FMT_UpperCase(char *text) {
    for (char *c = text; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    return text;
}
