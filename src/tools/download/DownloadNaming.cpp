#include "DownloadNaming.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "platform/base/OstrelUtils.h"

namespace {

// Delphi-style pieces of a path: the name after the last "/", its extension from the last "."
// (with the dot) and the name without it.
QString NamePart(const QString &Path) {
  return Path.mid(Path.lastIndexOf(u'/') + 1);
}

QString ExtPart(const QString &Path) {
  const QString Name = NamePart(Path);
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot);
}

QString BasePart(const QString &Path) {
  const QString Name = NamePart(Path);
  return Name.left(Name.size() - ExtPart(Name).size());
}

const char *const DefaultWanted[] = {
    ".JPG", ".JPE", ".JPEG", ".BMP", ".GIF", ".TIF", ".TIFF", ".CUR", ".ICO", ".PNG", ".PCX", ".JP2",
    ".J2K", ".TGA", ".PPM", ".WMF", ".PSD", ".CRW", ".NEF", ".CR2", ".ORF", ".RAF", ".DNG", ".MRW",
    ".PEF", ".SRF", ".ARW", ".RW2", ".X3F", ".AVI", ".MPEG", ".MPG", ".WMV", ".MOV", ".THM"};
const char *const DefaultExcluded[] = {".INI", ".TXT", ".DAT", ".EXE", ".HTM", ".HTML", ".DLL", ".INFO", ".BAT"};

} // namespace

bool TExtensionLists::Accepts(const QString &UpperExt) const {
  if (!FilterUsed)
    return !Excluded.contains(UpperExt);
  return All || Wanted.contains(UpperExt);
}

TExtensionLists BuildExtensionLists(bool UseFilter, const QString &Filter) {
  TExtensionLists L;
  const QString Text = Filter.trimmed();
  if (UseFilter && !Text.isEmpty()) {
    L.FilterUsed = true;
    L.All = Text == u"*.*";
    QString T = Text;
    T.replace(u';', u'+').remove(u'*').replace(u',', u'+').remove(u' ');
    for (const QString &E : T.split(u'+', Qt::SkipEmptyParts))
      L.Wanted << E.toUpper();
    return L;
  }
  for (const char *E : DefaultWanted)
    L.Wanted << QString::fromLatin1(E);
  for (const char *E : DefaultExcluded)
    L.Excluded << QString::fromLatin1(E);
  return L;
}

QString MakeDestinationFolder(const TDownloadOptions &Options, const TMCOject &Item) {
  const QString &B = Options.Base;
  if (!Options.FixedDest.isEmpty())
    return B;
  auto F = [&Item](const char *Format) { return FormatDateTime(QString::fromLatin1(Format), Item.FileDate) + u'/'; };
  switch (Options.SubFolderScheme) {
  case 0: return B + F("yyyy") + F("mm");
  case 1: return B + F("yyyy") + F("mm") + F("yyyy-mm-dd");
  case 2: return B + F("yyyy") + F("mm") + F("dd");
  case 3: return B + F("yyyy") + F("yyyy-mm-dd");
  case 4: return B + F("yyyy-mm");
  case 5: return B + F("yyyy-mm-dd");
  default: return B;
  }
}

QString SubFolderPattern(int Scheme) {
  static const char *const Patterns[] = {
      "YYYY / MM", "YYYY / MM / YYYY-MM-DD", "YYYY / MM / DD", "YYYY / YYYY-MM-DD", "YYYY-MM", "YYYY-MM-DD"};
  return Scheme >= 0 && Scheme < 6 ? QString::fromLatin1(Patterns[Scheme]) : QString();
}

QString MakeNewFileName(const TDownloadOptions &Options, const TMCOject &Item, int N, bool Example) {
  const QString Ext = ExtPart(Item.SourceName);
  if (!Example && !Options.Rename) {
    if (N <= 0)
      return NamePart(Item.SourceName);
    return BasePart(Item.SourceName) + u'_' + QString::number(N) + Ext;
  }
  const QString Stamp = FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Item.FileDate);
  QString T = Options.Template.trimmed();
  const std::pair<const char *, QString> Codes[] = {
      {"$Y", Stamp.mid(0, 4)},  {"$M", Stamp.mid(4, 2)},  {"$D", Stamp.mid(6, 2)}, {"$H", Stamp.mid(8, 2)},
      {"$N", Stamp.mid(10, 2)}, {"$S", Stamp.mid(12, 2)}, {"$F", BasePart(Item.SourceName)}};
  for (const auto &[Code, Value] : Codes)
    T.replace(QLatin1String(Code), Value, Qt::CaseInsensitive);
  if (const qsizetype First = T.indexOf(u'#'); First >= 0) {
    qsizetype End = First;
    while (End < T.size() && T[End] == u'#')
      ++End;
    const int Run = int(End - First);
    const QString Number =
        Options.SNMode == 4 ? Item.SeqNumber : IntToStrZeroPad(Item.SeqNumber.trimmed().toLongLong(), Run);
    T = T.left(First) + Number + T.mid(End, 100);
  }
  if (N > 0)
    T += u'_' + QString::number(N);
  switch (Options.ExtCase) {
  case 1: return T + Ext.toLower();
  case 2: return T + Ext.toUpper();
  default: return T + Ext;
  }
}

QString TrailingDigits(const QString &Name, int Width) {
  const QString Base = BasePart(Name);
  qsizetype End = Base.size();
  while (End > 0 && !Base[End - 1].isDigit())
    --End;
  qsizetype Start = End;
  while (Start > 0 && Base[Start - 1].isDigit())
    --Start;
  const QString Run = Base.mid(Start, End - Start);
  return Run.isEmpty() && Width > 0 ? QStringLiteral("0") : Run;
}

int64_t TNextNumbers::NextNumberInFolder(const QString &Folder) {
  auto It = FNext.find(Folder);
  if (It != FNext.end())
    return ++*It;
  int64_t Largest = 0;
  const QFileInfoList Entries =
      QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &E : Entries) {
    const QString Run = TrailingDigits(E.fileName(), 15);
    if (Run.size() > 18) // beyond a 64-bit number
      continue;
    Largest = std::max<int64_t>(Largest, Run.toLongLong());
  }
  FNext.insert(Folder, Largest + 1);
  return Largest + 1;
}

QString CleanCameraName(const QString &Name) {
  QString R;
  R.reserve(Name.size());
  for (QChar C : Name)
    if (C != u'/' && C.unicode() >= 0x20 && C.unicode() != 0x7F && C.category() != QChar::Other_Control)
      R += C;
  return R == u"." || R == u".." ? QString() : R;
}

int ReadDialogPosValue(const QString &Text, int K, int ScreenWidth) {
  qsizetype Pos = 0;
  for (int I = 0; I < K; ++I) {
    const qsizetype Comma = Text.indexOf(u',', Pos);
    if (Comma < 0)
      return 0;
    Pos = Comma + 1;
  }
  QString Field = Text.mid(Pos, K > 0 ? 100 : -1);
  if (const qsizetype Comma = Field.indexOf(u','); Comma >= 0)
    Field.truncate(Comma);
  bool Ok = false;
  const qlonglong V = Field.trimmed().toLongLong(&Ok);
  return Ok && V >= 0 && V <= ScreenWidth ? int(V) : 0;
}
