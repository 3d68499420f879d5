/*
 * Keeps the conversion progress list as ready-made strings and serves them to Qt table views.
 * AddRow appends a row while its file is pending, and FinishRow later overwrites that row by its
 * index with the final names, status and sizes. Numbers are formatted on writing, so data only
 * looks texts up. Changes to the rows are announced through the model's signals, which keeps
 * attached views in step.
 */
#include "batch/ConvertRowsModel.h"

#include <cmath>

#include "platform/base/TextFormat.h"

TConvertRowsModel::TConvertRowsModel(QObject *Parent) : QAbstractTableModel(Parent) {}

int TConvertRowsModel::rowCount(const QModelIndex &Parent) const {
  // Cells have no children; a non-zero answer here would turn the table into a tree.
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TConvertRowsModel::columnCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : colCount;
}

QVariant TConvertRowsModel::data(const QModelIndex &Index, int Role) const {
  if (!Index.isValid() || Index.row() >= rowCount())
    return {};
  if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
    return Text(Index.row(), Index.column());
  if (Role == Qt::TextAlignmentRole) {
    if (Index.column() == colInformation)
      return QVariant::fromValue(Qt::AlignCenter);
    // Relies on the order of TColumn: the figures start at colOldSize and run to the end.
    if (Index.column() >= colOldSize)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant TConvertRowsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  static const char *const Titles[colCount] = {"No.",      "Input Filename", "Output Filename", "Information",
                                               "Old Size", "New Size",       "Ratio (%)",       "Save (KB)"};
  if (Orientation == Qt::Horizontal && Section >= 0 && Section < colCount) {
    if (Role == Qt::DisplayRole)
      return QString::fromLatin1(Titles[Section]);
    if (Role == Qt::TextAlignmentRole && Section >= colOldSize)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

void TConvertRowsModel::AddRow(int Number, const QString &Source, const QString &Target, const QString &Status) {
  const int Row = rowCount();
  // Must come before the row is stored; the new index is the old row count.
  beginInsertRows({}, Row, Row);
  TRow R;
  R.Cells[colNo] = QString::number(Number);
  R.Cells[colInput] = Source;
  R.Cells[colOutput] = Target;
  R.Cells[colInformation] = Status;
  FRows.push_back(std::move(R));
  endInsertRows();
}

void TConvertRowsModel::FinishRow(int Row, const QString &Source, int64_t NewSize, int64_t OldSize,
                                  const QString &Status, const QString &Target) {
  // An index that no longer exists, for instance after Clear, is ignored.
  if (Row < 0 || Row >= rowCount())
    return;
  TRow &R = FRows[static_cast<size_t>(Row)];
  R.Cells[colInput] = Source;
  R.Cells[colOutput] = Target;
  R.Cells[colInformation] = Status;
  R.Cells[colOldSize] = OldSize != 0 ? FormatFileSizeKB(OldSize, QStringLiteral(" ")) : QString();
  R.Cells[colNewSize] = NewSize != 0 ? FormatFileSizeKB(NewSize, QStringLiteral(" ")) : QString();
  if (NewSize != 0 && OldSize != 0) {
    // New size as a percentage of the old: 250000 against 1000000 gives "25 %". The saving below
    // is negative when the output grew.
    R.Cells[colRatio] = QString::number(std::nearbyint(double(NewSize) * 100 / double(OldSize))) + QStringLiteral(" %");
    R.Cells[colSave] = FormatFileSizeKB(OldSize - NewSize, QStringLiteral(" "));
  } else {
    // Wipes figures left by an earlier FinishRow on the same row.
    R.Cells[colRatio].clear();
    R.Cells[colSave].clear();
  }
  emit dataChanged(index(Row, 0), index(Row, colCount - 1));
}

void TConvertRowsModel::Clear() {
  beginResetModel();
  FRows.clear();
  endResetModel();
}

QString TConvertRowsModel::Text(int Row, int Column) const {
  if (Row < 0 || Row >= rowCount() || Column < 0 || Column >= colCount)
    return {};
  return FRows[static_cast<size_t>(Row)].Cells[Column];
}
