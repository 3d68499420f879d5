#pragma once
// TConvertRowsModel: the rows of the conversion progress list, one per file in the order the
// run reports them: number, input, output, information, old and new size, ratio and saving.
// GUI thread.

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

class TConvertRowsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { colNo, colInput, colOutput, colInformation, colOldSize, colNewSize, colRatio, colSave, colCount };

  explicit TConvertRowsModel(QObject *Parent = nullptr);

  int rowCount(const QModelIndex &Parent = {}) const override;
  int columnCount(const QModelIndex &Parent = {}) const override;
  QVariant data(const QModelIndex &Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

  // A new row captioned Number, its sizes still empty.
  void AddRow(int Number, const QString &Source, const QString &Target, const QString &Status);
  // Completes row Row: sizes in whole kilobytes (empty when 0), and the ratio and the saving when
  // both sizes are above 0.
  void FinishRow(int Row, const QString &Source, int64_t NewSize, int64_t OldSize, const QString &Status,
                 const QString &Target);
  void Clear();
  // The cell's text.
  QString Text(int Row, int Column) const;

private:
  struct TRow {
    QString Cells[colCount];
  };
  std::vector<TRow> FRows;
};
