#pragma once
// The one clock of the PostScript and PDF writers' creation dates, replaceable by tests, and the
// C-locale date texts they write (English day and month names).

#include <functional>

#include <QByteArray>
#include <QDateTime>

using TDocumentClock = std::function<QDateTime()>;

// The local time now, or the installed clock's time. An empty clock restores the real one.
QDateTime DocumentNow();
void SetDocumentClock(TDocumentClock Clock);

// "ddd mmm dd hh:nn:ss yyyy", as "Mon Dec 14 09:05:03 2026".
QByteArray PostScriptDateText(const QDateTime &T);
// "D:yyyymmddhhmmss".
QByteArray PDFDateText(const QDateTime &T);
