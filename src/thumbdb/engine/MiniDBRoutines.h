#pragma once
// Text, pattern and date routines shared by the engine's storage, file creator and filters.
// Comparisons are locale-independent so that an index's order on disk never depends on the
// user's locale. Dates follow the engine's fixed conventions: month/day/year, "." before
// milliseconds, "AM"/"PM" markers, two-digit years in a 50-year window.

#include <cstdint>

#include <QString>

#include "platform/base/DateTime.h"

// True when Text is not empty and has no character below 32 (space allowed).
bool IsValidObjectName(const QString &Text);

// -1, 0 or 1; with Partial only the first Length characters of each text take part.
int CompareLocaleText(const QString &Left, const QString &Right, bool Partial, bool CaseInsensitive,
                      int Length);

// "%" any run (also none), "_" exactly one character; once Text is used up only a single
// trailing "%" still matches (so "abc%" matches "abc", "abc%%" does not).
bool MatchLikePattern(const QString &Text, const QString &Pattern, bool CaseSensitive);

// True when the whole text is a 32-bit integer (optional sign, decimal digits).
bool IsIntegerConstant(const QString &Text);

// month/day/year; the whole text must be used.
bool TryParseDate(const QString &Text, TDateTime &Value);
// [AM|PM] h[:m[:s[.ms]]] [AM|PM]; trailing spaces allowed.
bool TryParseTime(const QString &Text, TDateTime &Value);
// A date, a date followed by a time, or a time alone.
bool TryParseDateTime(const QString &Text, TDateTime &Value);

// Count bytes, each Low + a uniform random number in 0 .. High - Low.
void FillRandomBytes(void *Buffer, int Count, int Low, int High);

// The year of the local date, or the year set for tests (0 restores the clock).
int CurrentYear();
void SetCurrentYearForTesting(int Year);
