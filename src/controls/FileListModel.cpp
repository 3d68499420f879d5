#include "FileListModel.h"

#include <algorithm>

#include <QFileIconProvider>
#include <QMimeDatabase>

const QString TFileListModel::BlankCaption = QStringLiteral("          ");

TFileListModel::TFileListModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TFileListModel::~TFileListModel() = default;

int TFileListModel::rowCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : ColumnCount;
}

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

void TFileListModel::SetTexts(int Row, const TItemTexts &Texts) {
  if (!Record(Row))
    return;
  FRows[static_cast<size_t>(Row)].Texts = Texts;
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
  for (TFileListRow &Row : FRows)
    if (Row.Record)
      Row.Record->Released = true;
  FRows = std::move(Rows);
  endResetModel();
}

void TFileListModel::AppendRows(std::vector<TFileListRow> Rows) {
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
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  // From the last run of adjacent rows to the first, so earlier positions stay valid.
  for (size_t End = Rows.size(); End > 0;) {
    size_t Begin = End - 1;
    while (Begin > 0 && Rows[Begin - 1] == Rows[Begin] - 1)
      --Begin;
    const int First = Rows[Begin], Last = Rows[End - 1];
    End = Begin;
    if (First < 0 || Last >= Count())
      continue;
    beginRemoveRows(QModelIndex(), First, Last);
    FRows.erase(FRows.begin() + First, FRows.begin() + Last + 1);
    endRemoveRows();
  }
}

bool TFileListModel::ApplyOrder(const std::vector<int> &NewOrder) {
  if (NewOrder.size() != FRows.size())
    return false;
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
  emit layoutChanged();
  return true;
}

void TFileListModel::RecordChanged(int Row) {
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
    if (!R.FolderPath.isEmpty() || R.AbsoluteID.IsNull()) {
      if (FFolderIcon.isNull())
        FFolderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
      return FFolderIcon;
    }
    if (FDriveIcon.isNull())
      FDriveIcon = QFileIconProvider().icon(QFileIconProvider::Drive);
    return FDriveIcon;
  }
  const QString Ext = UpperExtension(R.FileName);
  auto It = FIconsByExtension.constFind(Ext);
  if (It != FIconsByExtension.constEnd())
    return *It;
  static const QMimeDatabase Mime;
  const QMimeType Type = Mime.mimeTypeForFile(R.FileName, QMimeDatabase::MatchExtension);
  QIcon Icon = QIcon::fromTheme(Type.iconName(), QIcon::fromTheme(Type.genericIconName()));
  if (Icon.isNull())
    Icon = QFileIconProvider().icon(QFileIconProvider::File);
  FIconsByExtension.insert(Ext, Icon);
  return Icon;
}
