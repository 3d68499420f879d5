#pragma once
// Texts made from values for the user: message placeholders and file sizes. Numbers use ","
// between thousands and "." before decimals whatever the locale. Thread-safe.

#include <cstdint>

#include <QString>

#include "DateTime.h"

// Text with every "%1%" replaced by Arg1 (also when empty) and "%2%".."%4%" by Arg2..Arg4, each
// only when its argument is not empty (an empty argument leaves its placeholder). One pass over
// Text: the arguments go in verbatim, a placeholder inside an argument stays as it is.
QString FillMessageArgs(const QString &Text, const QString &Arg1, const QString &Arg2 = {},
                        const QString &Arg3 = {}, const QString &Arg4 = {});

// The integer with "," between groups of three digits.
QString FormatThousands(int64_t Value);

// Size in "Bytes" below 1024 (negative sizes too), in KB from 1024, in MB from 1048576, with
// 2, 1 or 0 decimals by magnitude (floored; the KB range 100 KB..1 MB rounds up), Separator
// between number and unit: 1023 "1023 Bytes", 1024 "1.00 KB", 102401 "101 KB".
QString FormatFileSize(int64_t Size, const QString &Separator);

// Size / 1024 rounded up, with thousands separators, Separator, "KB": 0 "0KB", 1 and 1024
// "1KB", 1025 "2KB" (Separator empty).
QString FormatFileSizeKB(int64_t Size, const QString &Separator);

// Empty when DateTime is not above 0 or Kind is outside 1..7; else the date-time as
// "yyyy-mm-dd hh:nn" (1), "yyyy" (2), "mm" (3), "dd" (4), "hh" (5), "nn" (6) or "ss" (7).
QString FormatDatePart(int Kind, TDateTime DateTime);
// "yyyy:mm:dd hh:nn:ss" read by position (separators ignored); 0 when a part does not convert
// or encode.
TDateTime ExifDateToDateTime(const QString &Text);
// Value in fixed notation with Digits decimals, read back and written in general notation with
// Precision digits, so trailing zeros drop: 5.60 "5.6", 4.00 "4".
QString FloatToTrimmedStr(int Precision, int Digits, double Value);
// From the start of Text to its first "*" when Text begins with "17688_" and holds a "*";
// otherwise empty.
QString ExtractTaggedPrefix(const QString &Text);

// The draw board's drop-shadow settings: four integers stored as "second,third,first,fourth".
struct TShadowParams {
  int First = 4, Second = 3, Third = 3, Fourth = 80;
  friend bool operator==(const TShadowParams &, const TShadowParams &) = default;
};
QString ShadowParamsToText(const TShadowParams &Params);
// Starts from the defaults; each of the first three numbers is taken only when a comma follows
// it, one that does not convert reads as 3; the rest after the third comma is the fourth (3 when
// it does not convert).
TShadowParams TextToShadowParams(const QString &Text);

// (Seconds / 60 + Minutes) / 60 + Degrees, negative for the reference "S" or "W" (trimmed, any
// case).
double GpsToDegrees(const QString &Reference, double Degrees, double Minutes, double Seconds);
// True when Text converts to a 32-bit integer.
bool IsIntegerText(const QString &Text);
