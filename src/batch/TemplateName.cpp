#include "batch/TemplateName.h"

#include "app/ImageFileRoutines.h"
#include "platform/base/OstrelUtils.h"

namespace {

QString FileNameOf(const QString &Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Padded(int V, int Width) {
  return QStringLiteral("%1").arg(V, Width, 10, QLatin1Char('0'));
}

} // namespace

QString NameWithoutExt(const QString &Path) {
  const QString Name = FileNameOf(Path);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? Name : Name.left(Dot);
}

QString ExtOf(const QString &Path) {
  const QString Name = FileNameOf(Path);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? QString() : Name.mid(Dot);
}

QString TemplateBaseName(const QString &Template, int Counter, const QString &NameSource, const QString &DateSource) {
  QString Name = Template;
  Name.replace(QLatin1Char('*'), NameWithoutExt(NameSource));
  static const char *const DateCodes[] = {"$Y", "$M", "$D", "$H", "$N", "$S"};
  bool HasDate = false;
  for (const char *Code : DateCodes)
    HasDate = HasDate || Template.contains(QLatin1String(Code), Qt::CaseInsensitive);
  if (HasDate && FileExistsNotDir(DateSource)) {
    int Y, Mo, D, H, Mi, S, Ms;
    DecodeDateTime(ImageDateTimeOfFile(DateSource), Y, Mo, D, H, Mi, S, Ms);
    const QString Parts[] = {Padded(Y, 4), Padded(Mo, 2), Padded(D, 2), Padded(H, 2), Padded(Mi, 2), Padded(S, 2)};
    for (int I = 0; I < 6; ++I)
      Name.replace(QLatin1String(DateCodes[I]), Parts[I], Qt::CaseInsensitive);
  }
  const qsizetype Slash = DateSource.lastIndexOf(QLatin1Char('/'));
  const QString Folder = Slash > 0 ? DateSource.left(Slash) : QString();
  Name.replace(QLatin1String("$P"), FileNameOf(Folder), Qt::CaseInsensitive);
  const qsizetype Hash = Name.indexOf(QLatin1Char('#'));
  if (Hash >= 0) {
    qsizetype End = Hash;
    while (End < Name.size() && Name[End] == QLatin1Char('#'))
      ++End;
    Name = Name.left(Hash) + Padded(Counter, int(End - Hash)) + Name.mid(End, 100);
  }
  return Name;
}
