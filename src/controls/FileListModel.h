#pragma once
// TFileListModel: the browser's file list, one row per TMyMCThumbnail record (owned), with the
// four report texts that travel with it. Column 0 is the item (caption, icon, record); columns
// 1-4 are Type, Dimension, Size and Date. Every view of the list (thumbnails, small icons,
// report, the full-screen strip) shows this one model. GUI thread.

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include "controls/FolderScan.h"
#include "controls/ThumbPictures.h"

struct TFileListRow {
  std::unique_ptr<TMyMCThumbnail> Record;
  TItemTexts Texts;
};

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum { RecordRole = Qt::UserRole + 1 };
  enum TColumn { colFilename, colType, colDimension, colSize, colDate, ColumnCount };
  // The caption of every item while captions are blank: ten blanks.
  static const QString BlankCaption;

  explicit TFileListModel(QObject *Parent = nullptr);
  ~TFileListModel() override;

  int rowCount(const QModelIndex &Parent = {}) const override;
  int columnCount(const QModelIndex &Parent = {}) const override;
  QVariant data(const QModelIndex &Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  // A search of the captions (the views' type-ahead) looks at the names, also while the
  // captions are blank.
  QModelIndexList match(const QModelIndex &Start, int Role, const QVariant &Value, int Hits = 1,
                        Qt::MatchFlags Flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

  int Count() const { return static_cast<int>(FRows.size()); }
  // The row's record; nullptr outside the rows.
  TMyMCThumbnail *Record(int Row) const;
  const TItemTexts &Texts(int Row) const { return FRows.at(static_cast<size_t>(Row)).Texts; }
  void SetTexts(int Row, const TItemTexts &Texts);
  // The records in row order.
  std::vector<TMyMCThumbnail *> Records() const;

  // Replaces every row (a model reset); the old records are freed.
  void SetRows(std::vector<TFileListRow> Rows);
  // Adds rows after the last; selection and current item stay.
  void AppendRows(std::vector<TFileListRow> Rows);
  void Clear();
  // Removes the given rows (any order; their records freed); the other rows keep selection
  // and current item.
  void RemoveRows(std::vector<int> Rows);
  // Reorders the rows in one layout change: NewOrder[i] is the row that moves to position i and
  // must name every row once (otherwise nothing changes and false comes back). Selection and
  // current item stay with the positions, or with the rows when WithRows is set.
  bool ApplyOrder(const std::vector<int> &NewOrder, bool WithRows = false);
  // Tells the views that a row's record changed (thumbnail, texts, tag).
  void RecordChanged(int Row);
  // The decoded thumbnails of the rows near the screen: every reader of a row's picture asks here.
  TThumbPictures &Pictures() const { return FPictures; }

  // Captions: BlankCaption for every item, or the display name (else the file name).
  bool BlankCaptions() const { return FBlankCaptions; }
  void SetBlankCaptions(bool Blank);

private:
  QIcon IconOf(const TMyMCThumbnail &R) const;

  std::vector<TFileListRow> FRows;
  mutable TThumbPictures FPictures;
  bool FBlankCaptions = false;
  mutable QHash<QString, QIcon> FIconsByExtension; // looked up once per extension
  mutable QIcon FFolderIcon, FDriveIcon;
};
