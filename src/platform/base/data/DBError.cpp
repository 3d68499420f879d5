/*
 * Fills message templates and throws them as EDatabaseError, giving callers one-line ways to
 * report a failure.
 */
#include "DBError.h"

QString FormatText(const QString &Format, std::initializer_list<QString> Args) {
  QString R;
  R.reserve(Format.size() + 32);
  auto Arg = Args.begin();
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format[I];
    if (C == u'%' && I + 1 < Format.size()) {
      const QChar N = Format[I + 1];
      if (N == u'%') {
        R += u'%';
        ++I;
        continue;
      }
      if (N == u's' || N == u'd') {
        // With no argument left the placeholder is dropped; surplus arguments are ignored.
        // Inserted text is not scanned again, so a '%s' inside an argument stays.
        if (Arg != Args.end())
          R += *Arg++;
        ++I;
        continue;
      }
    }
    R += C;
  }
  return R;
}

void DatabaseError(const QString &Message) {
  throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const QString &Format, std::initializer_list<QString> Args) {
  throw EDatabaseError(FormatText(Format, Args));
}
