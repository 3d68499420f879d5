/*
 * Turns lists of local paths into two clipboard and drag formats and back. Writing puts both
 * bodies into one QMimeData. Reading tries the gnome body first, as that one carries the cut flag,
 * and falls back to the plain URI list. Both parsers share one line splitter and one URI check, so
 * a line that gives no local path is dropped without failing the rest. The own-drag mark is a
 * separate type and plays no part in reading lists.
 */
#include "FileListMime.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

const QString UriListMime = QStringLiteral("text/uri-list");
const QString GnomeCopiedFilesMime = QStringLiteral("x-special/gnome-copied-files");
const QString OwnListDragMime = QStringLiteral("application/x-tallowick-list-drag");

namespace {

// The lines of a body: LF ends a line, a CR before it goes, blanks and "#" lines are skipped.
QList<QByteArray> UriLines(const QByteArray &Bytes) {
  QList<QByteArray> Lines;
  // The size is tested before the split, so an oversized body is never cut into lines; callers see
  // it as an empty one.
  if (Bytes.size() > MaxFileListBytes)
    return Lines;
  for (QByteArray Line : Bytes.split('\n')) {
    Line = Line.trimmed(); // a URI holds no raw white space
    if (!Line.isEmpty() && !Line.startsWith('#'))
      Lines << Line;
  }
  return Lines;
}

QByteArray UriOf(const QString &Path) {
  return QUrl::fromLocalFile(Path).toEncoded();
}

} // namespace

QString LocalPathOfUri(const QByteArray &Uri) {
  const QUrl Url = QUrl::fromEncoded(Uri, QUrl::StrictMode);
  if (!Url.isValid() || Url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
    return QString();
  const QString Host = Url.host();
  if (!Host.isEmpty() && Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
      Host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
    return QString();
  const QString Path = Url.path(QUrl::FullyDecoded);
  if (!Path.startsWith(QLatin1Char('/')) || Path.contains(QChar(0)) || Url.hasQuery() || Url.hasFragment())
    return QString();
  return Path;
}

QByteArray FormatUriList(const QStringList &Paths) {
  QByteArray Out;
  for (const QString &P : Paths)
    Out += UriOf(P) + "\r\n";
  return Out;
}

QByteArray FormatGnomeCopiedFiles(const QStringList &Paths, bool Cut) {
  QByteArray Out = Cut ? "cut" : "copy";
  for (const QString &P : Paths)
    Out += '\n' + UriOf(P);
  return Out;
}

QStringList ParseUriList(const QByteArray &Bytes) {
  QStringList Paths;
  for (const QByteArray &Line : UriLines(Bytes)) {
    const QString P = LocalPathOfUri(Line);
    if (!P.isEmpty())
      Paths << P;
  }
  return Paths;
}

bool ParseGnomeCopiedFiles(const QByteArray &Bytes, TFileList &List) {
  List = TFileList();
  QList<QByteArray> Lines = UriLines(Bytes);
  if (Lines.isEmpty() || (Lines.front() != "copy" && Lines.front() != "cut"))
    return false;
  List.Cut = Lines.takeFirst() == "cut";
  for (const QByteArray &Line : Lines) {
    const QString P = LocalPathOfUri(Line);
    if (!P.isEmpty())
      List.Paths << P;
  }
  // True even when no line gave a local path; ReadFileList tests Paths for that itself.
  return true;
}

void WriteFileList(QMimeData &Data, const QStringList &Paths, bool Cut) {
  Data.setData(UriListMime, FormatUriList(Paths));
  Data.setData(GnomeCopiedFilesMime, FormatGnomeCopiedFiles(Paths, Cut));
}

TFileList ReadFileList(const QMimeData &Data) {
  TFileList List;
  if (Data.hasFormat(GnomeCopiedFilesMime) && ParseGnomeCopiedFiles(Data.data(GnomeCopiedFilesMime), List) &&
      !List.Paths.isEmpty())
    return List;
  // A "cut" body without local paths leaves Cut set, which would otherwise stick to the paths of
  // the URI list.
  List = TFileList();
  if (Data.hasFormat(UriListMime))
    List.Paths = ParseUriList(Data.data(UriListMime));
  return List;
}

bool OffersFileList(const QMimeData &Data) {
  return Data.hasFormat(UriListMime) || Data.hasFormat(GnomeCopiedFilesMime);
}

void MarkOwnListDrag(QMimeData &Data) {
  Data.setData(OwnListDragMime, QByteArray::number(QCoreApplication::applicationPid()));
}

// The type alone is not enough: a drag from another running instance carries it too, but with a
// different process id.
bool IsOwnListDrag(const QMimeData &Data) {
  return Data.hasFormat(OwnListDragMime) &&
         Data.data(OwnListDragMime) == QByteArray::number(QCoreApplication::applicationPid());
}
