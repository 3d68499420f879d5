/*
 * Keeps the rows of the file list in FRows, each a record beside its texts, and answers the views
 * from them. Reads go through Record, which checks the row, and data then picks by role from the
 * record, the texts or the cached icons. Rows are added, removed, replaced or reordered only
 * between the paired begin/end or layout signals, so that attached views and selection models can
 * follow. Icons are looked up on first use and kept, by extension for files and singly for folder
 * and drive.
 */
#include "FileListModel.h"

#include <algorithm>

#include <QFileIconProvider>
#include <QFont>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

namespace {

// The band colour of a file kind: JPEG, PNG, GIF, TIFF, BMP, camera RAW, video, other.
QColor KindColor(const QString &Ext) {
  // Built once, on the first call. The keys are upper case with the dot, so Ext must come in the
  // form UpperExtension returns; an empty or unlisted one gets the grey.
  static const QHash<QString, QColor> Colors = [] {
    QHash<QString, QColor> H;
    for (const char *E : {".JPG", ".JPE", ".JPEG"})
      H.insert(QLatin1String(E), QColor(40, 100, 200));
    H.insert(QStringLiteral(".PNG"), QColor(40, 150, 70));
    H.insert(QStringLiteral(".GIF"), QColor(225, 125, 20));
    for (const char *E : {".TIF", ".TIFF"})
      H.insert(QLatin1String(E), QColor(130, 60, 170));
    H.insert(QStringLiteral(".BMP"), QColor(0, 135, 135));
    for (const char *E :
         {".CRW", ".NEF", ".CR2", ".ORF", ".RAF", ".DNG", ".MRW", ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"})
      H.insert(QLatin1String(E), QColor(140, 90, 40));
    for (const char *E : {".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"})
      H.insert(QLatin1String(E), QColor(200, 40, 40));
    return H;
  }();
  return Colors.value(Ext, QColor(105, 105, 105));
}

// A page with the extension's letters on a band of its kind's colour, 16 and 32 pixels.
QIcon DrawnTypeIcon(const QString &Ext) {
  QIcon Icon;
  // Both sizes are drawn from the same 16-unit coordinates: for 32 the painter scales by 2, which
  // doubles lines, band and letters alike.
  for (const int Size : {16, 32}) {
    QPixmap Pix(Size, Size);
    Pix.fill(Qt::transparent);
    QPainter P(&Pix);
    P.scale(Size / 16.0, Size / 16.0);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QColor(110, 110, 110));
    P.setBrush(Qt::white);
    P.drawPolygon(QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 15), QPoint(2, 15)}));
    P.drawLine(10, 0, 10, 3);
    P.drawLine(10, 3, 13, 3);
    P.fillRect(QRect(0, 7, 16, 7), KindColor(Ext));
    QFont F;
    F.setPixelSize(6);
    F.setBold(true);
    P.setFont(F);
    P.setPen(Qt::white);
    // Skips the dot and keeps three letters at most: ".JPEG" shows as "JPE", and a file without
    // extension gets an empty band.
    P.drawText(QRect(0, 7, 16, 7), Qt::AlignCenter, Ext.mid(1, 3));
    // Painting has to end before the pixmap is shared with the icon.
    P.end();
    Icon.addPixmap(Pix);
  }
  return Icon;
}

} // namespace

const QString TFileListModel::BlankCaption = QStringLiteral("          ");

TFileListModel::TFileListModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TFileListModel::~TFileListModel() = default;

// A valid parent is a cell, and cells have no children. The report's tree view would otherwise
// find the whole list again below every row.
int TFileListModel::rowCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : ColumnCount;
}

// The pointer is borrowed. It dies when SetRows or RemoveRows drops the row, but survives
// ApplyOrder, which moves the owners and leaves the records where they are. An invalid index has
// row -1 and so ends here as nullptr.
TMyMCThumbnail *TFileListModel::Record(int Row) const {
  return Row >= 0 && Row < Count() ? FRows[static_cast<size_t>(Row)].Record.get() : nullptr;
}

QVariant TFileListModel::data(const QModelIndex &Index, int Role) const {
  const TMyMCThumbnail *R = Record(Index.row());
  if (!R)
    return {};
  const TItemTexts &T = FRows[static_cast<size_t>(Index.row())].Texts;
  switch (Role) {
  case Qt::DisplayRole:
    switch (Index.column()) {
    case colFilename:
      if (FBlankCaptions)
        return BlankCaption;
      return R->DisplayName.isEmpty() ? R->FileName : R->DisplayName;
    case colType: return T.Type;
    case colDimension: return T.Dimension;
    case colSize: return T.Size;
    case colDate: return T.Date;
    default: return {};
    }
  case Qt::DecorationRole:
    return Index.column() == colFilename ? QVariant(IconOf(*R)) : QVariant();
  case Qt::TextAlignmentRole:
    if (Index.column() == colDimension || Index.column() == colSize)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  case Qt::ToolTipRole: return InfoTipText(*R); // "@": the hint window places it as a thumbnail hint
  case Qt::AccessibleTextRole: // the name, also where the cell draws it itself
    return Index.column() == colFilename ? QVariant(R->DisplayName.isEmpty() ? R->FileName : R->DisplayName)
                                         : QVariant();
  // Passed as void *, so a reader must cast it back to exactly TMyMCThumbnail *. After changing
  // the record through it, RecordChanged has to be called for the views to notice.
  case RecordRole: return QVariant::fromValue(static_cast<void *>(const_cast<TMyMCThumbnail *>(R)));
  default: return {};
  }
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal)
    return {};
  if (Role == Qt::DisplayRole) {
    static const char *const Titles[] = {"Filename", "Type", "Dimension", "Size", "Date"};
    return Section >= 0 && Section < ColumnCount ? QString::fromLatin1(Titles[Section]) : QVariant();
  }
  if (Role == Qt::TextAlignmentRole && (Section == colDimension || Section == colSize))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &Index) const {
  return Index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QModelIndexList TFileListModel::match(const QModelIndex &Start, int Role, const QVariant &Value, int Hits,
                                      Qt::MatchFlags Flags) const {
  // Changing the role is enough, because data answers AccessibleTextRole with the name whether or
  // not captions are blank. The other columns are still searched by their shown text.
  if (Role == Qt::DisplayRole && Start.column() == colFilename)
    Role = Qt::AccessibleTextRole;
  return QAbstractTableModel::match(Start, Role, Value, Hits, Flags);
}

void TFileListModel::SetTexts(int Row, const TItemTexts &Texts) {
  if (!Record(Row))
    return;
  FRows[static_cast<size_t>(Row)].Texts = Texts;
  // Announces columns 1 to 4 only, so the name measuring in TFileListView, which listens for
  // column 0, is not set off.
  emit dataChanged(index(Row, colType), index(Row, colDate), {Qt::DisplayRole});
}

std::vector<TMyMCThumbnail *> TFileListModel::Records() const {
  std::vector<TMyMCThumbnail *> L;
  L.reserve(FRows.size());
  for (const TFileListRow &Row : FRows)
    L.push_back(Row.Record.get());
  return L;
}

void TFileListModel::SetRows(std::vector<TFileListRow> Rows) {
  beginResetModel();
  // Has to come before the assignment to FRows, which destroys these records.
  for (TFileListRow &Row : FRows)
    if (Row.Record)
      Row.Record->Released = true;
  FRows = std::move(Rows);
  FPictures.Clear(); // the old rows' pictures
  endResetModel();
}

void TFileListModel::AppendRows(std::vector<TFileListRow> Rows) {
  // With nothing to add, the last row announced would lie before the first: for 5 rows, first 5
  // and last 4, a range beginInsertRows does not accept.
  if (Rows.empty())
    return;
  beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(Rows.size()) - 1);
  for (TFileListRow &Row : Rows)
    FRows.push_back(std::move(Row));
  endInsertRows();
}

void TFileListModel::Clear() {
  SetRows({});
}

void TFileListModel::RemoveRows(std::vector<int> Rows) {
  // Sorting and dropping duplicates lets the loop find runs by comparing neighbours: 7, 2, 3, 3
  // becomes 2, 3, 7, and is removed as 7 first, then 2 to 3 in one step.
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  // From the last run of adjacent rows to the first, so earlier positions stay valid.
  for (size_t End = Rows.size(); End > 0;) {
    size_t Begin = End - 1;
    while (Begin > 0 && Rows[Begin - 1] == Rows[Begin] - 1)
      --Begin;
    const int First = Rows[Begin], Last = Rows[End - 1];
    End = Begin;
    // A run that reaches outside the model is passed over as a whole, since beginRemoveRows needs
    // rows that exist.
    if (First < 0 || Last >= Count())
      continue;
    beginRemoveRows(QModelIndex(), First, Last);
    FRows.erase(FRows.begin() + First, FRows.begin() + Last + 1);
    endRemoveRows();
  }
}

bool TFileListModel::ApplyOrder(const std::vector<int> &NewOrder, bool WithRows) {
  if (NewOrder.size() != FRows.size())
    return false;
  // Equal length, every number in range and none seen twice together prove that each row is named
  // once. This is settled before anything moves, because a row taken twice would be left without
  // its record the second time: 0, 0, 2 is refused for three rows.
  std::vector<bool> Seen(FRows.size(), false);
  for (int Old : NewOrder) {
    if (Old < 0 || Old >= Count() || Seen[static_cast<size_t>(Old)])
      return false;
    Seen[static_cast<size_t>(Old)] = true;
  }
  emit layoutAboutToBeChanged();
  std::vector<TFileListRow> Moved;
  Moved.reserve(FRows.size());
  for (int Old : NewOrder)
    Moved.push_back(std::move(FRows[static_cast<size_t>(Old)]));
  FRows = std::move(Moved);
  if (WithRows) {
    // NewOrder tells which old row lands at a position; persistent indexes need the reverse, where
    // an old row went. NewOrder 2, 0, 1 gives NewRow 1, 2, 0, so a selection on old row 2 moves to
    // row 0. Without WithRows the indexes are left alone and stay with the positions.
    std::vector<int> NewRow(NewOrder.size());
    for (size_t I = 0; I < NewOrder.size(); ++I)
      NewRow[static_cast<size_t>(NewOrder[I])] = static_cast<int>(I);
    const QModelIndexList From = persistentIndexList();
    QModelIndexList To;
    for (const QModelIndex &I : From)
      To << index(NewRow[static_cast<size_t>(I.row())], I.column());
    changePersistentIndexList(From, To);
  }
  emit layoutChanged();
  return true;
}

void TFileListModel::RecordChanged(int Row) {
  // No role list means that every role may have changed. Starting at column 0 also makes the
  // small-icon list measure the name again.
  if (Record(Row))
    emit dataChanged(index(Row, 0), index(Row, ColumnCount - 1));
}

void TFileListModel::SetBlankCaptions(bool Blank) {
  if (FBlankCaptions == Blank)
    return;
  FBlankCaptions = Blank;
  if (!FRows.empty())
    emit dataChanged(index(0, colFilename), index(Count() - 1, colFilename), {Qt::DisplayRole});
}

QIcon TFileListModel::IconOf(const TMyMCThumbnail &R) const {
  if (R.IsFolder) {
    // Only a folder record with an empty path and a non-null AbsoluteID gets the drive icon.
    if (!R.FolderPath.isEmpty() || R.AbsoluteID.IsNull()) {
      if (FFolderIcon.isNull())
        FFolderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
      return FFolderIcon;
    }
    if (FDriveIcon.isNull())
      FDriveIcon = QFileIconProvider().icon(QFileIconProvider::Drive);
    return FDriveIcon;
  }
  // The first file of an extension settles the icon for all later ones; files without extension
  // share the empty key. MatchExtension goes by the name alone, so no file is opened here.
  const QString Ext = UpperExtension(R.FileName);
  auto It = FIconsByExtension.constFind(Ext);
  if (It != FIconsByExtension.constEnd())
    return *It;
  // The icon theme's own icon for the type; where it has none (most have only a generic picture
  // icon), one drawn here, so that the types stay apart.
  static const QMimeDatabase Mime;
  const QMimeType Type = Mime.mimeTypeForFile(R.FileName, QMimeDatabase::MatchExtension);
  const QIcon Icon =
      QIcon::hasThemeIcon(Type.iconName()) ? QIcon::fromTheme(Type.iconName()) : DrawnTypeIcon(Ext);
  FIconsByExtension.insert(Ext, Icon);
  return Icon;
}
