#pragma once
// TDateTime: days since 1899-12-30 in a double, the fraction being the time of day. Negative
// values count days backwards with a positive time fraction. Local time unless said otherwise.
// A value that names no day (NaN, infinite, beyond about 2^31 years) decodes as 0.

#include <cstdint>

#include <QDateTime>
#include <QString>

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;

// Raise EConvertError on invalid parts; the Try forms answer false.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result);
void DecodeDate(TDateTime DT, int &Year, int &Month, int &Day);
void DecodeTime(TDateTime DT, int &Hour, int &Min, int &Sec, int &MSec);
void DecodeDateTime(TDateTime DT, int &Year, int &Month, int &Day, int &Hour, int &Min, int &Sec, int &MSec);
// 1 Sunday .. 7 Saturday
int DayOfWeek(TDateTime DT);
bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);

TDateTime Now();
TDateTime Date();

QDateTime DateTimeToQDateTime(TDateTime DT, Qt::TimeSpec Zone = Qt::LocalTime);
TDateTime QDateTimeToDateTime(const QDateTime &DT);

// The program's fixed formats: short date "yyyy-mm-dd", long time "hh:mm:ss".
extern const QString ShortDateFormat;
extern const QString LongTimeFormat;

// Formats with the class library's specifiers: y yy yyyy, m mm mmm mmmm, d dd ddd dddd, ddddd
// (short date), h hh, n nn, s ss, z zzz, t tt (long time), am/pm, a/p, ampm, c (date and time),
// / and : separators ("-" and ":"), text in '...' or "..." literally.
QString FormatDateTime(const QString &Format, TDateTime DT);
QString DateToStr(TDateTime DT);
QString TimeToStr(TDateTime DT);
QString DateTimeToStr(TDateTime DT);

// FAT date-time: date in the high 16 bits, time (two-second steps) in the low 16 bits; years
// 1980..2107. Dates before 1980 give 1980-01-01 00:00:00.
int32_t DateTimeToFileDate(TDateTime DT);
// Raises EConvertError when the packed value holds no valid date.
TDateTime FileDateToDateTime(int32_t FileDate);
