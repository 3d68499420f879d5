/*
 * Supplies the current time through a replaceable clock and formats dates as fixed English or
 * numeric text. The texts are built from the date and time fields directly, so the user's locale
 * has no effect and no time zone is written.
 */
#include "formats/pdf/DocumentClock.h"

#include <cstdio>

namespace {

// The static inside the function is built on first use, so callers need no set-up.
TDocumentClock &Clock() {
  static TDocumentClock C;
  return C;
}

} // namespace

QDateTime DocumentNow() {
  return Clock() ? Clock()() : QDateTime::currentDateTime();
}

void SetDocumentClock(TDocumentClock Clock_) {
  Clock() = std::move(Clock_);
}

QByteArray PostScriptDateText(const QDateTime &T) {
  // Qt counts Monday as 1, so (1 + 6) % 7 picks entry 0. An invalid date gives 0 for both, which
  // still lands inside the tables.
  static const char *const Days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate D = T.date();
  const QTime Tm = T.time();
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%s %s %02d %02d:%02d:%02d %04d", Days[(D.dayOfWeek() + 6) % 7],
                Months[(D.month() + 11) % 12], D.day(), Tm.hour(), Tm.minute(), Tm.second(), D.year());
  return QByteArray(Buf);
}

QByteArray PDFDateText(const QDateTime &T) {
  const QDate D = T.date();
  const QTime Tm = T.time();
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "D:%04d%02d%02d%02d%02d%02d", D.year(), D.month(), D.day(), Tm.hour(),
                Tm.minute(), Tm.second());
  return QByteArray(Buf);
}
