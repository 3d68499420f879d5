/*
 * Splits a path's file name at its last dot and expands a name template into a new base name.
 * Expansion runs in a fixed order, "*" first, then the "$" codes, then the counter, each step
 * working on the text the previous one left. Nothing is kept between calls, so the caller advances
 * the counter.
 */
#include "batch/TemplateName.h"

#include <algorithm>

#include "app/ImageFileRoutines.h"
#include "platform/base/OstrelUtils.h"

namespace {

// The result is a view into Path's characters, so the string behind it must outlive it.
QStringView FileNameOf(QStringView Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Padded(int V, int Width) {
  if (V < 0)
    return QStringLiteral("%1").arg(V, Width, 10, QLatin1Char('0'));
  // Digits fill the buffer from its end, then zeros go in front: 7 at width 3 gives "007", while
  // 1234 at width 3 stays whole.
  char16_t Digits[16];
  int N = 0;
  do {
    Digits[15 - N++] = char16_t(u'0' + V % 10);
    V /= 10;
  } while (V > 0);
  QString Result(std::max(Width - N, 0), QLatin1Char('0'));
  return Result.append(QStringView(Digits + 16 - N, N));
}

} // namespace

QString NameWithoutExt(const QString &Path) {
  const QStringView Name = FileNameOf(Path);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return (Dot < 0 ? Name : Name.left(Dot)).toString();
}

// The dot is kept, so NameWithoutExt plus ExtOf gives back the file name.
QString ExtOf(const QString &Path) {
  const QStringView Name = FileNameOf(Path);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? QString() : Name.mid(Dot).toString();
}

QString TemplateBaseName(const QString &Template, int Counter, const QString &NameSource, const QString &DateSource) {
  QString Name = Template;
  if (Name.contains(QLatin1Char('*')))
    Name.replace(QLatin1Char('*'), NameWithoutExt(NameSource));
  // Every other code but "#" starts with "$": most names have none, and a run builds thousands.
  if (Name.contains(QLatin1Char('$'))) {
    static const char *const DateCodes[] = {"$Y", "$M", "$D", "$H", "$N", "$S"};
    bool HasDate = false;
    for (const char *Code : DateCodes)
      HasDate = HasDate || Template.contains(QLatin1String(Code), Qt::CaseInsensitive);
    // Without an existing file the date codes stay in the name as typed.
    if (HasDate && FileExistsNotDir(DateSource)) {
      int Y, Mo, D, H, Mi, S, Ms;
      DecodeDateTime(ImageDateTimeOfFile(DateSource), Y, Mo, D, H, Mi, S, Ms);
      const QString Parts[] = {Padded(Y, 4),  Padded(Mo, 2), Padded(D, 2),
                               Padded(H, 2), Padded(Mi, 2), Padded(S, 2)};
      for (int I = 0; I < 6; ++I)
        Name.replace(QLatin1String(DateCodes[I]), Parts[I], Qt::CaseInsensitive);
    }
    const qsizetype Slash = DateSource.lastIndexOf(QLatin1Char('/'));
    // "/trip/a.jpg" gives "trip"; a file directly under the root gives an empty "$P".
    const QStringView Folder = Slash > 0 ? QStringView(DateSource).left(Slash) : QStringView();
    Name.replace(QLatin1String("$P"), FileNameOf(Folder).toString(), Qt::CaseInsensitive);
  }
  const qsizetype Hash = Name.indexOf(QLatin1Char('#'));
  // Only the first run counts: "Image#####" with counter 7 becomes "Image00007".
  if (Hash >= 0) {
    qsizetype End = Hash;
    while (End < Name.size() && Name[End] == QLatin1Char('#'))
      ++End;
    const QString Number = Padded(Counter, int(End - Hash));
    const QStringView Tail = QStringView(Name).mid(End, 100);
    QString Result;
    Result.reserve(Hash + Number.size() + Tail.size());
    Result.append(QStringView(Name).left(Hash)).append(Number).append(Tail);
    return Result;
  }
  return Name;
}
