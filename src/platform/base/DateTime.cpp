/*
 * Converts day-count doubles to and from calendar parts, QDateTime, text and packed FAT dates.
 * Decoding goes through SplitDateTime, which yields whole days and milliseconds; the days are then
 * shifted to Julian day numbers so that QDate does the calendar work. Encoding checks the ranges
 * of its parts before computing. FormatDateTime decodes once, walks the format by runs of equal
 * letters and calls itself for the composite specifiers, and the ToStr functions only choose a
 * format for it.
 */
#include "DateTime.h"

#include <cmath>

#include "Exceptions.h"

namespace {

// Added to a day count to get a Julian day number: 1900-01-01 is Julian day 2415021 and therefore
// value 2.
constexpr qint64 JulianDayOfZero = 2415019; // 1899-12-30

const char *const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char *const LongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};

// Splits into whole days and milliseconds of the day (the time fraction taken positive). A value
// that names no day of the calendar (NaN, infinite, beyond QDate's range of about 2^31 years)
// counts as 0.
void SplitDateTime(TDateTime DT, qint64 &Days, qint64 &MSecs) {
  constexpr double DayLimit = 7.8e11;
  // Written as a negated "less than" because comparisons with NaN are false, so NaN is caught as
  // well.
  if (!(std::fabs(DT) < DayLimit))
    DT = 0;
  Days = static_cast<qint64>(std::trunc(DT));
  // The fraction counts forward even for negative values: -1.25 gives day -1 and 21600000 ms,
  // which is 1899-12-29 06:00.
  MSecs = std::llround(std::fabs(DT - std::trunc(DT)) * MSecsPerDay);
  // Rounding can reach a full day: 1.999999999999 gives 86400000 ms, which becomes day 2 with 0
  // ms. Without the carry the time of day would be 24:00.
  if (MSecs >= static_cast<qint64>(MSecsPerDay)) {
    MSecs -= static_cast<qint64>(MSecsPerDay);
    Days += DT < 0 ? -1 : 1;
  }
}

QString Pad(int V, int Width) {
  return QString::number(V).rightJustified(Width, u'0');
}

} // namespace

const QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
const QString LongTimeFormat = QStringLiteral("hh:mm:ss");

// Leap years are 2024 and 2000, but not 1900.
bool IsLeapYear(int Year) {
  return (Year % 4 == 0) && ((Year % 100 != 0) || (Year % 400 == 0));
}

int DaysInMonth(int Year, int Month) {
  static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index in range; 0 tells the caller that there is no such month.
  if (Month < 1 || Month > 12)
    return 0;
  return Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

// Result is left untouched when the answer is false.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
    return false;
  Result = static_cast<double>(QDate(Year, Month, Day).toJulianDay() - JulianDayOfZero);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime R = 0;
  if (!TryEncodeDate(Year, Month, Day, R))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return R;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    return false;
  // The factors are doubles, so nothing is cut off: 18:00 is 64800000 ms, or 0.75.
  Result = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime R = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, R))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return R;
}

void DecodeDate(TDateTime DT, int &Year, int &Month, int &Day) {
  qint64 Days = 0, MSecs = 0;
  SplitDateTime(DT, Days, MSecs);
  const QDate D = QDate::fromJulianDay(Days + JulianDayOfZero);
  Year = D.year();
  Month = D.month();
  Day = D.day();
}

void DecodeTime(TDateTime DT, int &Hour, int &Min, int &Sec, int &MSec) {
  qint64 Days = 0, MSecs = 0;
  SplitDateTime(DT, Days, MSecs);
  // For 0.75 the 64800000 ms give hour 18; the modulo steps below drop the units already counted.
  Hour = static_cast<int>(MSecs / 3600000);
  Min = static_cast<int>(MSecs / 60000 % 60);
  Sec = static_cast<int>(MSecs / 1000 % 60);
  MSec = static_cast<int>(MSecs % 1000);
}

// Both calls split the same value with the same rounding, so a time that rounds up to midnight
// shows the next day's date together with 00:00.
void DecodeDateTime(TDateTime DT, int &Year, int &Month, int &Day, int &Hour, int &Min, int &Sec, int &MSec) {
  DecodeDate(DT, Year, Month, Day);
  DecodeTime(DT, Hour, Min, Sec, MSec);
}

int DayOfWeek(TDateTime DT) {
  qint64 Days = 0, MSecs = 0;
  SplitDateTime(DT, Days, MSecs);
  // QDate counts Monday 1 to Sunday 7; the modulo turns Sunday into 1 and Saturday into 7.
  return QDate::fromJulianDay(Days + JulianDayOfZero).dayOfWeek() % 7 + 1;
}

// Zone says how the clock reading is to be understood; the reading itself is not shifted.
QDateTime DateTimeToQDateTime(TDateTime DT, Qt::TimeSpec Zone) {
  qint64 Days = 0, MSecs = 0;
  SplitDateTime(DT, Days, MSecs);
  return QDateTime(QDate::fromJulianDay(Days + JulianDayOfZero),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(MSecs)), Zone);
}

TDateTime QDateTimeToDateTime(const QDateTime &DT) {
  const double Days = static_cast<double>(DT.date().toJulianDay() - JulianDayOfZero);
  const double Frac = DT.time().msecsSinceStartOfDay() / MSecsPerDay;
  // Before day 0 the time is subtracted, the reverse of SplitDateTime: 1899-12-29 06:00 gives -1 -
  // 0.25 = -1.25.
  return Days >= 0 ? Days + Frac : Days - Frac;
}

TDateTime Now() {
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date() {
  return std::trunc(Now());
}

QString FormatDateTime(const QString &Format, TDateTime DT) {
  int Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(DT, Y, Mo, D, H, Mi, S, Ms);
  const int N = static_cast<int>(Format.size());
  // Whether an "h" is followed by am/pm, which makes the hour 12-hour.
  auto HasAmPmAfter = [&](int From) {
    for (int I = From; I < N; ++I) {
      const QString Rest = Format.mid(I, 5).toLower();
      if (Rest.startsWith(u"am/pm") || Rest.startsWith(u"a/p") || Rest.startsWith(u"ampm"))
        return true;
    }
    return false;
  };
  QString R;
  // Tells minutes from months: after an hour, "m" and "mm" mean minutes, so hh:mm prints minutes
  // while yyyy-mm prints the month.
  bool LastWasHour = false;
  int I = 0;
  while (I < N) {
    const QChar C = Format[I];
    const QChar L = C.toLower();
    // Length of the run of the same letter, ignoring case; it selects the form of each specifier.
    int Run = 1;
    while (I + Run < N && Format[I + Run].toLower() == L)
      ++Run;
    if (C == u'\'' || C == u'"') {
      const int End = Format.indexOf(C, I + 1);
      // Quoted text is copied without its quotes; if the closing quote is missing, the rest of the
      // format is taken.
      R += Format.mid(I + 1, (End < 0 ? N : End) - I - 1);
      I = End < 0 ? N : End + 1;
      continue;
    }
    // The marker's first letter sets the case for am/pm and a/p, while ampm gives capitals. An "a"
    // that starts no marker is copied as it stands.
    if (L == u'a') {
      const QString Rest = Format.mid(I, 5);
      const bool Pm = H >= 12;
      if (Rest.toLower().startsWith(u"am/pm")) {
        const QString T = Pm ? QStringLiteral("pm") : QStringLiteral("am");
        R += Rest[0].isUpper() ? T.toUpper() : T;
        I += 5;
      } else if (Rest.toLower().startsWith(u"a/p")) {
        QString T = Pm ? QStringLiteral("p") : QStringLiteral("a");
        R += Rest[0].isUpper() ? T.toUpper() : T;
        I += 3;
      } else if (Rest.toLower().startsWith(u"ampm")) {
        R += Pm ? QStringLiteral("PM") : QStringLiteral("AM");
        I += 4;
      } else {
        R += C;
        ++I;
      }
      continue;
    }
    switch (L.unicode()) {
    // One or two letters give the last two digits, 2024 as 24; longer runs give four.
    case u'y': R += Run <= 2 ? Pad(Y % 100, 2) : Pad(Y, 4); break;
    case u'm':
      if (LastWasHour && Run <= 2) {
        R += Run == 1 ? QString::number(Mi) : Pad(Mi, 2);
      } else if (Run == 1) {
        R += QString::number(Mo);
      } else if (Run == 2) {
        R += Pad(Mo, 2);
      } else {
        const QString Name = QString::fromLatin1(LongMonthNames[Mo - 1]);
        R += Run == 3 ? Name.left(3) : Name;
      }
      break;
    // One or two letters give the number, three or four the weekday name, and longer runs the
    // short date. ShortDateFormat has no run that long, so the recursion ends.
    case u'd':
      if (Run == 1)
        R += QString::number(D);
      else if (Run == 2)
        R += Pad(D, 2);
      else if (Run == 3 || Run == 4) {
        const QString Name = QString::fromLatin1(LongDayNames[DayOfWeek(DT) - 1]);
        R += Run == 3 ? Name.left(3) : Name;
      } else
        R += FormatDateTime(ShortDateFormat, DT);
      break;
    case u'h': {
      int Hour = H;
      if (HasAmPmAfter(I + Run)) {
        // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        Hour = H % 12;
        if (Hour == 0)
          Hour = 12;
      }
      R += Run == 1 ? QString::number(Hour) : Pad(Hour, 2);
      break;
    }
    case u'n': R += Run == 1 ? QString::number(Mi) : Pad(Mi, 2); break;
    case u's': R += Run == 1 ? QString::number(S) : Pad(S, 2); break;
    // Short runs print the plain number, 7 as 7; three or more pad it to 007.
    case u'z': R += Run >= 3 ? Pad(Ms, 3) : QString::number(Ms); break;
    case u't': R += FormatDateTime(Run == 1 ? QStringLiteral("hh:nn") : LongTimeFormat, DT); break;
    case u'c':
      R += FormatDateTime(ShortDateFormat, DT);
      // At exactly midnight the date stands alone.
      if (H || Mi || S || Ms)
        R += u' ' + FormatDateTime(LongTimeFormat, DT);
      break;
    case u'/': R += QString(Run, u'-'); break;
    default: R += QString(Run, C); break;
    }
    // Blanks and colons keep the hour state, so "hh : mm" still means minutes; other run
    // characters clear it. Quoted text and am/pm markers never get here and leave it unchanged.
    if (L == u'h')
      LastWasHour = true;
    else if (L != u' ' && L != u':')
      LastWasHour = false;
    I += Run;
  }
  return R;
}

QString DateToStr(TDateTime DT) {
  return FormatDateTime(ShortDateFormat, DT);
}
QString TimeToStr(TDateTime DT) {
  return FormatDateTime(LongTimeFormat, DT);
}
QString DateTimeToStr(TDateTime DT) {
  return FormatDateTime(QStringLiteral("c"), DT);
}

int32_t DateTimeToFileDate(TDateTime DT) {
  int Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(DT, Y, Mo, D, H, Mi, S, Ms);
  if (Y < 1980)
    return static_cast<int32_t>(((1u << 5) | 1u) << 16);
  // The year field has seven bits, 0 to 127 counted from 1980.
  if (Y > 2107)
    Y = 2107;
  const uint32_t DatePart = static_cast<uint32_t>(((Y - 1980) << 9) | (Mo << 5) | D);
  // Seconds are halved to fit five bits, so 45 is stored as 22 and comes back as 44.
  const uint32_t TimePart = static_cast<uint32_t>((H << 11) | (Mi << 5) | (S / 2));
  return static_cast<int32_t>((DatePart << 16) | TimePart);
}

TDateTime FileDateToDateTime(int32_t FileDate) {
  // Years from 2044 set the top bit and make the packed value negative; unsigned shifts keep the
  // sign out of the fields.
  const uint32_t V = static_cast<uint32_t>(FileDate);
  const int D = V >> 16 & 0x1F, Mo = V >> 21 & 0x0F, Y = static_cast<int>(V >> 25) + 1980;
  const int S = (V & 0x1F) * 2, Mi = V >> 5 & 0x3F, H = V >> 11 & 0x1F;
  TDateTime DPart = 0, TPart = 0;
  // The bit fields can hold impossible parts: 0 has month 0 and day 0, and a seconds field of 30
  // means 60. Both are refused.
  if (!TryEncodeDate(Y, Mo, D, DPart) || !TryEncodeTime(H, Mi, S, 0, TPart))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return DPart + TPart;
}
