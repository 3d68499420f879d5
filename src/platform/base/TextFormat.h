#pragma once
// Texts made from values for the user: message placeholders and file sizes. Numbers use ","
// between thousands and "." before decimals whatever the locale. Thread-safe.

#include <cstdint>

#include <QString>

// Text with every "%1%" replaced by Arg1 (also when empty), then "%2%".."%4%" by Arg2..Arg4,
// each only when its argument is not empty (an empty argument leaves its placeholder).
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
