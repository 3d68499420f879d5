// The list model: rows, captions, texts, and reordering in one step.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QPixmap>

#include "controls/FileListModel.h"
#include "controls/FileListView.h"

namespace {

// Builds one row per name. The size text is the row's position at creation, so the third row gets
// "2KB", and a test can later tell which record a text came with.
std::vector<TFileListRow> Rows(std::initializer_list<const char *> Names) {
  std::vector<TFileListRow> L;
  for (const char *N : Names) {
    TFileListRow R;
    R.Record = std::make_unique<TMyMCThumbnail>();
    R.Record->SetName(N);
    R.Texts.Size = QStringLiteral("%1KB").arg(L.size());
    L.push_back(std::move(R));
  }
  return L;
}

// File names from the top row down, to compare the whole order at once.
QStringList Order(const TFileListModel &M) {
  QStringList L;
  for (const TMyMCThumbnail *R : M.Records())
    L << R->FileName;
  return L;
}

} // namespace

TEST(FileListModel, CaptionsTextsAndHeaders) {
  TFileListModel M;
  M.SetRows(Rows({"a.jpg", "b.jpg"}));
  EXPECT_EQ(M.rowCount(), 2);
  EXPECT_EQ(M.columnCount(), 5);
  EXPECT_EQ(M.index(1, 0).data().toString(), "b.jpg");
  EXPECT_EQ(M.index(1, TFileListModel::colSize).data().toString(), "1KB");
  M.SetBlankCaptions(true);
  // Blank captions are ten spaces, not an empty string.
  EXPECT_EQ(M.index(1, 0).data().toString(), QString(10, ' '));
  // A display name takes the place of the file name in the caption, but shows only once blank
  // captions are off again.
  M.Record(0)->DisplayName = "Volume";
  M.SetBlankCaptions(false);
  EXPECT_EQ(M.index(0, 0).data().toString(), "Volume");
  EXPECT_EQ(M.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Date");
  EXPECT_EQ(M.index(0, TFileListModel::colSize).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  // A row past the end gives null, so callers must check the result.
  EXPECT_EQ(M.Record(5), nullptr);
  EXPECT_FALSE(M.index(0, 0).flags() & Qt::ItemIsEditable);
}

// Selection and current row belong to positions, not records: rows 1 and 3 hold b and d before the
// reversal, c and a after it, and stay selected.
TEST(FileListModel, ReorderIsWholeOrNothingAndSelectionKeepsItsPositions) {
  TFileListView View;
  TFileListModel &M = *View.Model();
  M.SetRows(Rows({"a", "b", "c", "d"}));
  View.SetCurrentRow(1, true);
  View.SelectRow(3, true);
  EXPECT_TRUE(M.ApplyOrder({3, 2, 1, 0}));
  EXPECT_EQ(Order(M), QStringList({"d", "c", "b", "a"}));
  // Row 0 now holds d, which was built fourth and so carries "3KB".
  EXPECT_EQ(M.Texts(0).Size, "3KB"); // texts travel with their records
  EXPECT_EQ(View.SelectedRows(), QList<int>({1, 3}));
  EXPECT_EQ(View.CurrentRow(), 1);
  // A wrong order changes nothing: no record under two rows, none lost.
  for (const std::vector<int> &Bad : {std::vector<int>{0, 0, 1, 2}, std::vector<int>{0, 1, 2}, std::vector<int>{0, 1, 2, 4},
                                      std::vector<int>{-1, 1, 2, 3}}) {
    // The bad orders are, in turn: a duplicate, one entry too few, an index past the last row (4
    // where 3 is the highest), and a negative index.
    EXPECT_FALSE(M.ApplyOrder(Bad));
    EXPECT_EQ(Order(M), QStringList({"d", "c", "b", "a"}));
  }
  // Appending leaves the existing rows and the selection as they are, unlike a fresh SetRows.
  M.AppendRows(Rows({"e"}));
  EXPECT_EQ(Order(M), QStringList({"d", "c", "b", "a", "e"}));
  EXPECT_EQ(View.SelectedRows(), QList<int>({1, 3}));
}

TEST(FileListView, StylesShareOneModelAndSelection) {
  TFileListView View;
  View.resize(600, 400);
  View.Model()->SetRows(Rows({"a", "b", "c"}));
  View.SetCurrentRow(2, true);
  // Each switch changes the active view, yet the current row and the selection must survive it.
  // The loop ends on vsIcon, which the grid checks below rely on.
  for (TViewStyle S : {vsReport, vsList, vsIcon}) {
    View.SetViewStyle(S);
    EXPECT_EQ(View.ViewStyle(), S);
    EXPECT_EQ(View.CurrentRow(), 2);
    EXPECT_EQ(View.SelectedRows(), QList<int>({2}));
    EXPECT_EQ(View.ActiveView()->model(), View.Model());
  }
  // Thumbnails lie on the delegate's grid.
  View.show();
  // Item views put their layout off until later; this forces it now, so the rectangles can be
  // read.
  View.IconView()->doItemsLayout();
  const QRect R = View.RowRect(1);
  EXPECT_EQ(R.size(), QSize(138, 145));
  EXPECT_EQ(View.RowAt(R.center()), 1);
  // Locks are counted: after two locks, the first unlock must leave the view locked.
  View.LockUpdate();
  View.LockUpdate();
  View.UnlockUpdate();
  EXPECT_TRUE(View.Locked());
  View.UnlockUpdate();
  EXPECT_FALSE(View.Locked());
}

TEST(FileListView, SmallIconListGivesNamesTheRoomTheyNeed) {
  TFileListView V;
  V.resize(700, 300);
  V.show();
  V.SetViewStyle(vsList);
  const QString Long = QStringLiteral("a rather long name of a photograph taken in 2021.jpg");
  V.Model()->SetRows(Rows({"a.jpg", "b.png"}));
  std::vector<TFileListRow> More = Rows({"c.gif"});
  // The long name arrives in a later append, so a width worked out from the first rows alone would
  // be too small.
  More[0].Record->SetName(Long);
  V.Model()->AppendRows(std::move(More));
  const QFontMetrics Metrics(V.IconView()->font());
  // The first name does not decide the column: the long one is shown whole.
  const QRect Cell = V.RowRect(2);
  EXPECT_GE(Cell.width(), Metrics.horizontalAdvance(Long) + 16);
  // Cells share one width, so the short name's cell is as wide as the long one's.
  EXPECT_EQ(V.RowRect(0).width(), Cell.width());
  // No wider than the view.
  V.resize(200, 300);
  EXPECT_LE(V.RowRect(2).width(), V.IconView()->viewport()->width());
  // Short names again: narrow columns.
  V.resize(700, 300);
  // The width must follow the present rows, not the widest name seen so far.
  V.Model()->SetRows(Rows({"a.jpg", "b.png"}));
  EXPECT_LT(V.RowRect(0).width(), Metrics.horizontalAdvance(Long));
}

TEST(FileListModel, FileTypesHaveTheirOwnIcons) {
  TFileListModel M;
  M.SetRows(Rows({"a.jpg", "b.png", "c.JPG", "d.tif"}));
  // Icons are compared as rendered 16 x 16 images, since QIcon has no equality operator.
  auto Picture = [&M](int Row) {
    return M.index(Row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  };
  EXPECT_FALSE(Picture(0).isNull());
  EXPECT_NE(Picture(0), Picture(1));
  EXPECT_NE(Picture(1), Picture(3));
  EXPECT_EQ(Picture(0), Picture(2)); // the extension's case does not matter
}
