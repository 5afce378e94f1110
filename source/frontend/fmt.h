// The texts of the season and statistics screens: weekdays and dates of a season day number
// (day 0 is 1 January, a Thursday; the year has no 29 February), integers and fixed-point
// figures, fitted names and capitals.
#pragma once

#include <cstddef>

// (day + 4) mod 7, 0 being Sunday; any day number, negative ones included.
int FMT_Weekday(int day);
// Writes the date of a day number 0..364 (other numbers wrap into the year): with the
// long-date byte of the settings at 1 "%s, %s %d" (weekday, month, day) when withWeekday is set, else "%s %d";
// without it "%d/%d" (month, day). Returns text, which needs 32 bytes.
char *FMT_Date(char *text, int day, int withWeekday);
// Month 0..11 and day of the month 1..31 of a day number (wrapping into the year).
void FMT_MonthAndDay(int day, int *month, int *dayOfMonth);
// a / b truncated toward zero; 0 when b is 0.
int FMT_DivMod(int a, int b);
// "%d" of the value; text holds 12.
char *FMT_Int(char *text, int value);
// Per-mille and other tenths: 1..9 print ".%d", 0 and 10 or more "%d.%d"; text holds 24.
// A negative figure prints as its magnitude after one minus sign ("-0.5" is "-.5").
char *FMT_Tenths(char *text, int value);

// Hundredths and thousandths: 1..9 hundredths print ".%02d", 0 and 10 or more "%d.%02d";
// thousandths below 1000 print ".%03d", from 1000 on "%d.%03d". Text holds 24. Negative
// figures as for tenths ("-3.45", "-.300").
char *FMT_Hundredths(char *text, int value);
char *FMT_Thousandths(char *text, int value);
// Copies a text into a fixed field of size bytes, cut to fit and always terminated.
void FMT_CopyField(char *to, size_t size, const char *from);
// A name fitted to a width in pixels of the current font (text holds the name): the whole
// name when it fits, else "A.SURNAME" from "ANN SURNAME", else the part after the first
// blank, then cut from the end while too wide and more than one character is left.
char *FMT_FitText(char *text, const char *name, int width);
// Capitals for the letters a..z in place; every other byte stays. Returns text.
char *FMT_UpperCase(char *text);
