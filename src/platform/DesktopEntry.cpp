/*
 * Turns an application's details into the text of a desktop entry and stores it. WriteDesktopEntry
 * asks DesktopEntryText for the whole text, which passes each value through EscapeDesktopValue;
 * the program path goes through QuoteExecArgument first. The file is touched only when its bytes
 * would change.
 */
#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString QuoteExecArgument(const QString &Argument) {
  // Quoting is always allowed; plain paths stay bare.
  static const QString Plain = QStringLiteral("/._+,=:@%-");
  bool Quote = Argument.isEmpty();
  for (const QChar C : Argument)
    Quote = Quote || !(C.isLetterOrNumber() || Plain.contains(C));
  QString R;
  for (const QChar C : Argument) {
    if (Quote && (C == u'"' || C == u'`' || C == u'$' || C == u'\\'))
      R += u'\\';
    if (C == u'%')
      R += u'%';
    R += C;
  }
  return Quote ? u'"' + R + u'"' : R;
}

QString EscapeDesktopValue(const QString &Value) {
  QString R;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const QChar C = Value[I];
    if (C == u'\\')
      R += QStringLiteral("\\\\");
    else if (C == u'\n')
      R += QStringLiteral("\\n");
    else if (C == u'\t')
      R += QStringLiteral("\\t");
    else if (C == u'\r')
      R += QStringLiteral("\\r");
    else if (C == u' ' && I == 0)
      R += QStringLiteral("\\s");
    else
      R += C;
  }
  return R;
}

QString DesktopEntryText(const TDesktopEntry &E) {
  QString T = QStringLiteral("[Desktop Entry]\nType=Application\n");
  const auto Add = [&T](const char *Key, const QString &Value) {
    if (!Value.isEmpty())
      T += QString::fromLatin1(Key) + u'=' + Value + u'\n';
  };
  const auto List = [](const QStringList &L) {
    QString R;
    // The semicolon is escaped after the other characters; the other way round its backslash would
    // be doubled. "a;b" gives "a\;b;", and an empty list gives no text, so Add leaves the key out.
    for (const QString &S : L)
      R += EscapeDesktopValue(S).replace(u';', QStringLiteral("\\;")) + u';';
    return R;
  };
  Add("Name", EscapeDesktopValue(E.Name));
  Add("Comment", EscapeDesktopValue(E.Comment));
  Add("Icon", EscapeDesktopValue(E.Icon));
  QString Exec = QuoteExecArgument(E.Program);
  if (!E.FieldCode.isEmpty())
    Exec += u' ' + E.FieldCode;
  // Two layers: the quoting for the command line, then the escaping for the file. A program "/a$b"
  // becomes "/a\$b" within quotes, stored with two backslashes.
  Add("Exec", EscapeDesktopValue(Exec));
  Add("TryExec", EscapeDesktopValue(E.Program));
  T += QStringLiteral("Terminal=false\n");
  Add("MimeType", List(E.MimeTypes));
  Add("Categories", List(E.Categories));
  if (E.NoDisplay)
    T += QStringLiteral("NoDisplay=true\n");
  return T;
}

bool WriteDesktopEntry(const QString &FileName, const TDesktopEntry &Entry) {
  const QByteArray Text = DesktopEntryText(Entry).toUtf8();
  {
    QFile Old(FileName);
    if (Old.open(QIODevice::ReadOnly) && Old.readAll() == Text)
      return true;
  }
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QSaveFile F(FileName);
  // Without a commit the temporary file is dropped, so a failed write leaves the old entry as it
  // was.
  return F.open(QIODevice::WriteOnly) && F.write(Text) == Text.size() && F.commit();
}
