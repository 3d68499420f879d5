/*
 * Reads, looks up, writes and combines lists of file names that define a manual sort order, kept
 * as UTF-8 text with one name per line. ReadCustomOrderFile fills a TCustomOrder through Parse,
 * and IndexOf then gives a name's position. KeepCustomOrder and MergeCustomOrder work on plain
 * name lists and reconcile an older order with the names now listed.
 */
#include "CustomOrderFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

// Everything is cleared first and FNames is set only after all lines have passed, so a refused
// input leaves an empty order, not a partial one.
bool TCustomOrder::Parse(const QByteArray &Data) {
  FNames.clear();
  FExact.clear();
  FFolded.clear();
  if (Data.size() > MaxFileSize || Data.contains('\0'))
    return false;
  QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString Text = Decoder(Data);
  if (Decoder.hasError())
    return false;
  QStringList Names;
  for (QStringView Line : QStringView(Text).split(u'\n')) {
    if (Line.endsWith(u'\r'))
      Line.chop(1);
    if (Line.isEmpty())
      continue;
    if (Line.contains(u'/'))
      return false;
    Names.append(Line.toString());
  }
  FNames = std::move(Names);
  for (int I = 0; I < FNames.size(); ++I) {
    // The first spelling wins: for "A.jpg" then "a.jpg" the folded key maps to 0, while FExact
    // keeps 0 and 1 apart.
    const QString Folded = FNames[I].toCaseFolded();
    if (!FFolded.contains(Folded))
      FFolded.insert(Folded, I);
  }
  // A name listed twice keeps its first line.
  for (int I = static_cast<int>(FNames.size()) - 1; I >= 0; --I)
    FExact.insert(FNames[I], I);
  return true;
}

// An exact match goes before a case-insensitive one; -1 means not listed. With those two lines
// "a.jpg" gives 1 and "A.JPG" gives 0.
int TCustomOrder::IndexOf(const QString &Name) const {
  auto It = FExact.constFind(Name);
  if (It != FExact.cend())
    return *It;
  It = FFolded.constFind(Name.toCaseFolded());
  return It == FFolded.cend() ? -1 : *It;
}

TCustomOrderRead ReadCustomOrderFile(const QString &FileName, TCustomOrder &Order) {
  Order.Parse({});
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    return TCustomOrderRead::Missing;
  if (F.size() > TCustomOrder::MaxFileSize)
    return TCustomOrderRead::Damaged;
  // One byte over the limit is requested, so a file that grew after the size check is still
  // refused by Parse.
  const QByteArray Data = F.read(TCustomOrder::MaxFileSize + 1);
  if (F.error() != QFileDevice::NoError)
    return TCustomOrderRead::Missing;
  return Order.Parse(Data) ? TCustomOrderRead::Read : TCustomOrderRead::Damaged;
}

bool WriteCustomOrderFile(const QString &FileName, const QStringList &Names) {
  QByteArray Data;
  for (const QString &N : Names) {
    Data += N.toUtf8();
    Data += "\r\n";
  }
  // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
  // leaves the old order file in place.
  QSaveFile F(FileName);
  if (!F.open(QIODevice::WriteOnly))
    return false;
  if (F.write(Data) != Data.size()) {
    F.cancelWriting();
    return false;
  }
  return F.commit();
}

// Listed a, b, c, d with Old c, x, a, c gives c, a, b, d: old order first, unlisted and repeated
// names dropped, new names last.
QStringList KeepCustomOrder(const QStringList &Listed, const QStringList &Old) {
  const QSet<QString> ListedSet(Listed.begin(), Listed.end());
  QSet<QString> Placed;
  QStringList Out;
  Out.reserve(Listed.size());
  for (const QString &N : Old)
    if (ListedSet.contains(N) && !Placed.contains(N)) {
      Placed.insert(N);
      Out.append(N);
    }
  for (const QString &N : Listed)
    if (!Placed.contains(N))
      Out.append(N);
  return Out;
}

// Takes the order from Listed and carries along unlisted names that still exist, each behind the
// listed name it followed in Old. Listed b, a with Old x, a, y, b, z gives x, b, z, a, y.
QStringList MergeCustomOrder(const QStringList &Listed, const QStringList &Old,
                             const std::function<bool(const QString &Name)> &Exists) {
  const QSet<QString> ListedSet(Listed.begin(), Listed.end());
  // The kept lines by the listed name they follow ("" before the first).
  QHash<QString, QStringList> After;
  QSet<QString> Kept;
  QString Anchor;
  bool AnyKept = false;
  for (const QString &N : Old) {
    if (ListedSet.contains(N)) {
      Anchor = N;
    } else if (!Kept.contains(N) && Exists(N)) {
      Kept.insert(N);
      After[Anchor].append(N);
      AnyKept = true;
    }
  }
  if (!AnyKept)
    return Listed;
  QStringList Out = After.value(QString());
  Out.reserve(Listed.size() + Kept.size());
  for (const QString &N : Listed) {
    Out.append(N);
    const auto It = After.constFind(N);
    if (It != After.cend())
      Out.append(*It);
  }
  return Out;
}
