// The full-screen strip: one row over the browser list's model with a selection of its own, the
// selection copied between the two, its cells' captions, and its selection, keys and double
// click against the frame.

#include <gtest/gtest.h>

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

#include "DesktopRecorder.h"
#include "viewer/Viewer.h"
#include "ViewerFixture.h"
#include "controls/FileListModel.h"
#include "controls/MyMCThumbnail.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FileCommands.h"
#include "browser/FolderNav.h"

namespace {

void Fill(TFileListModel &M, int Count) {
  std::vector<TFileListRow> Rows;
  for (int I = 0; I < Count; ++I) {
    TFileListRow R;
    R.Record = std::make_unique<TMyMCThumbnail>();
    R.Record->SetName(QStringLiteral("f%1.jpg").arg(I));
    R.Record->FolderPath = QStringLiteral("/p/");
    Rows.push_back(std::move(R));
  }
  M.SetRows(std::move(Rows));
}

struct TLists {
  TFileListView List;
  TFullScreenStrip Strip{List.Model(), nullptr};
  explicit TLists(int Count = 5) {
    Fill(*List.Model(), Count);
    List.resize(600, 400);
    Strip.resize(600, 170);
  }
};

} // namespace

TEST(FullScreenStrip, SharesTheItemsButNotTheSelection) {
  TLists L;
  EXPECT_EQ(L.Strip.Count(), 5);
  EXPECT_EQ(L.Strip.Model(), L.List.Model());
  L.Strip.SetCurrentRow(3, true);
  EXPECT_EQ(L.Strip.SelectedRows(), QList<int>{3});
  EXPECT_TRUE(L.List.SelectedRows().isEmpty());
  EXPECT_EQ(L.List.CurrentRow(), -1);
  // One row: every cell lies beside the first.
  L.Strip.ApplySettings(TThumbCellSettings{});
  const int Top = L.Strip.RowRect(0).top();
  for (int Row = 1; Row < 5; ++Row) {
    EXPECT_EQ(L.Strip.RowRect(Row).top(), Top);
    EXPECT_GT(L.Strip.RowRect(Row).left(), L.Strip.RowRect(Row - 1).left());
  }
  // Items added to the list appear in the strip.
  std::vector<TFileListRow> More(1);
  More[0].Record = std::make_unique<TMyMCThumbnail>();
  More[0].Record->SetName(QStringLiteral("new.jpg"));
  L.List.Model()->AppendRows(std::move(More));
  EXPECT_EQ(L.Strip.Count(), 6);
}

TEST(FullScreenStrip, SelectionCopiedByRowWithSignalsQuiet) {
  struct TCase {
    const char *Name;
    QList<int> Selected;
    int Focus;
    QList<int> Expected;
    int ExpectedFocus;
  };
  const TCase Cases[] = {
      {"one", {2}, 2, {2}, 2},
      {"several", {0, 3, 4}, 3, {0, 3, 4}, 3},
      {"all", {0, 1, 2, 3, 4}, 1, {0, 1, 2, 3, 4}, 1},
      {"none clears the target", {}, 1, {}, 4},
  };
  for (const TCase &C : Cases) {
    TLists L;
    L.Strip.SetCurrentRow(4, true); // the target's old state
    L.List.ClearSelection();
    for (int Row : C.Selected)
      L.List.SelectRow(Row, true);
    L.List.SetCurrentRow(C.Focus, false);
    QSignalSpy Changed(&L.Strip, &TFileListView::SelectionChanged);
    QSignalSpy Focus(&L.Strip, &TFileListView::CurrentRowChanged);
    CopyListSelection(L.List, L.Strip, false);
    EXPECT_EQ(L.Strip.SelectedRows(), C.Expected) << C.Name;
    EXPECT_EQ(L.Strip.CurrentRow(), C.ExpectedFocus) << C.Name;
    EXPECT_EQ(Changed.count() + Focus.count(), 0) << C.Name;
    EXPECT_FALSE(L.Strip.Locked()) << C.Name;
  }
  // Lists of different lengths: the target is only cleared.
  TLists A(3), B(4);
  A.List.SetCurrentRow(1, true);
  B.List.SetCurrentRow(2, true);
  CopyListSelection(A.List, B.List, true);
  EXPECT_TRUE(B.List.SelectedRows().isEmpty());
}

TEST(FullScreenStrip, LongCaptionsEndInDotsOnceComputed) {
  TLists L(1);
  TThumbCellSettings S;
  S.ThumbnailWidth = 120;
  S.ThumbnailHeight = 90;
  L.Strip.ApplySettings(S);
  TMyMCThumbnail &R = *L.List.Model()->Record(0);
  R.SetName(QStringLiteral("a very long file name that cannot fit in one cell.jpg"));
  QImage Image(L.Strip.ThumbDelegate()->CellSize(), QImage::Format_RGB32);
  QPainter P(&Image);
  const QFont Font;
  L.Strip.ThumbDelegate()->DrawThumbnailItem(P, Image.rect(), R, 0, false, false, Font);
  ASSERT_TRUE(R.StripCaption.endsWith(QStringLiteral("..."))) << R.StripCaption.toStdString();
  EXPECT_LE(QFontMetrics(Font).horizontalAdvance(R.StripCaption), 120 - 5);
  EXPECT_TRUE(R.CellCaption.isEmpty()); // the browser's own cache is left alone
  // The cached text is drawn from then on.
  R.StripCaption = QStringLiteral("kept");
  L.Strip.ThumbDelegate()->DrawThumbnailItem(P, Image.rect(), R, 0, false, false, Font);
  EXPECT_EQ(R.StripCaption, QStringLiteral("kept"));
  // A short name stays whole.
  R.StripCaption.clear();
  R.SetName(QStringLiteral("a.jpg"));
  L.Strip.ThumbDelegate()->DrawThumbnailItem(P, Image.rect(), R, 0, false, false, Font);
  EXPECT_EQ(R.StripCaption, QStringLiteral("a.jpg"));
}

namespace {

// The strip over a started frame's folder: a subfolder and three images (and a video file the
// folder lists only when asked), with the frame in full screen and the panel out.
class StripFrameTest : public viewertest::TViewerTest {
protected:
  void StartStrip() {
    Start();
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    for (const char *Name : {"a.png", "b.png", "c.png"})
      viewertest::MakeImage(Dir.file(Name), 40, 30);
    QFile Video(Dir.file("d.WMV"));
    ASSERT_TRUE(Video.open(QIODevice::WriteOnly));
    Video.close();
    OpenFolder();
    ASSERT_EQ(Fr->ListView->Count(), 4);
    Fr->Rooms().Full().ToggleFullScreen();
    ASSERT_TRUE(Fr->IsFullScreen());
    Strip = Fr->Rooms().Full().FullScreenWindow()->ListView;
    ASSERT_NE(Strip, nullptr);
    ASSERT_EQ(Strip->Rooms, &Fr->Rooms());
    Strip->SelectedNumberPanel = &Count;
    Strip->PanelOut = [this] { return Out; };
    // The strip took the browser's focused item; the tests start from the folder.
    Strip->SetCurrentRow(RowOf("sub"), false);
    Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
  }
  int RowOf(const QString &Name) const {
    for (int Row = 0; Row < Strip->Count(); ++Row)
      if (Strip->Model()->Record(Row)->FileName == Name)
        return Row;
    return -1;
  }
  bool Key(int K, TShiftState Shift = {}) { return Strip->ListViewKeyDown(K, Shift); }

  TFullScreenStrip *Strip = nullptr;
  QLabel Count;
  bool Out = true;
};

} // namespace

TEST_F(StripFrameTest, SelectionShowsLaterWhilePanelOutAtOnceOtherwise) {
  ASSERT_NO_FATAL_FAILURE(StartStrip());
  // Panel out: the image waits for 30 ms of quiet.
  Strip->SetCurrentRow(RowOf("a.png"), true);
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
  EXPECT_TRUE(Fr->Rooms().View().GetDrawImageTimer()->Enabled());
  EXPECT_EQ(Fr->Rooms().View().GetDrawImageTimer()->Interval(), 30);
  EXPECT_EQ(Fr->GetCurrentIndex(), RowOf("a.png"));
  Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
  // Panel hidden (the viewer's next and previous move the strip): at once.
  Out = false;
  Strip->SetCurrentRow(RowOf("b.png"), true);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  EXPECT_FALSE(Fr->Rooms().View().GetDrawImageTimer()->Enabled());
  // A folder shows nothing.
  Strip->SetCurrentRow(RowOf("sub"), true);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  EXPECT_FALSE(Fr->Rooms().View().GetDrawImageTimer()->Enabled());
  // Nothing while the list is being filled.
  Strip->Tag = 1;
  Strip->SetCurrentRow(RowOf("c.png"), true);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
}

TEST_F(StripFrameTest, KeysAndDoubleClick) {
  ASSERT_NO_FATAL_FAILURE(StartStrip());
  Out = false;
  EXPECT_FALSE(Key(VK_RETURN)); // the panel is hidden: not the strip's keys
  Out = true;
  EXPECT_TRUE(Key('A', ssCtrl));
  EXPECT_EQ(Strip->SelectedCount(), 4);
  EXPECT_EQ(Count.text(), QStringLiteral("4 Selected"));
  EXPECT_TRUE(Key('F'));
  EXPECT_FALSE(Key('B')); // the browser's best-fit key is not the strip's
  QChar M = u'm', Q = u'q';
  TFullScreenStrip::ListViewKeyPress(M);
  TFullScreenStrip::ListViewKeyPress(Q);
  EXPECT_TRUE(M.isNull());
  EXPECT_EQ(Q, u'q');
  // Enter on a file leaves full screen; on a folder it opens the folder.
  Strip->SetCurrentRow(RowOf("c.png"), false);
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_FALSE(Fr->IsFullScreen());
  Fr->Rooms().Full().ToggleFullScreen();
  ASSERT_TRUE(Fr->IsFullScreen());
  Strip->SetCurrentRow(RowOf("sub"), false);
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_EQ(Fr->Rooms().Nav().RequestedFolder(), Dir.file("sub") + u'/');
}

TEST_F(StripFrameTest, DoubleClickPlaysVideosOnly) {
  ASSERT_NO_FATAL_FAILURE(StartStrip());
  auto Recording = std::make_unique<twtest::TDesktopRecorder>();
  twtest::TDesktopRecorder *Desk = Recording.get();
  SetDesktopBackend(std::move(Recording));
  int Asked = 0;
  TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
    ++Asked;
    return int(mrOk);
  });
  Strip->SetCurrentRow(RowOf("a.png"), false);
  Strip->ListViewDblClick();
  EXPECT_EQ(Desk->Opened.size() + Asked, 0);
  // The player, or the message that there is none.
  std::vector<TFileListRow> Video(1);
  Video[0].Record = std::make_unique<TMyMCThumbnail>();
  Video[0].Record->FolderPath = Dir.path() + u'/';
  Video[0].Record->SetName(QStringLiteral("d.WMV"));
  Fr->ListView->Model()->AppendRows(std::move(Video));
  Strip->SetCurrentRow(RowOf("d.WMV"), false);
  Strip->ListViewDblClick();
  EXPECT_EQ(Desk->Opened.size() + Asked, 1);
  SetDesktopBackend(nullptr);
}

// Ctrl+D on the strip clears the strip's own selection.
TEST_F(StripFrameTest, SelectNoneActsOnTheStrip) {
  ASSERT_NO_FATAL_FAILURE(StartStrip());
  EXPECT_TRUE(Key('A', ssCtrl));
  ASSERT_EQ(Strip->SelectedCount(), 4);
  QTest::keyClick(Strip->ActiveView(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Strip->SelectedCount(), 0);
  EXPECT_EQ(Count.text(), QStringLiteral("0 Selected"));
}

// Select All of the strip's pop-up menus selects the strip's items.
TEST_F(StripFrameTest, MenuSelectAllActsOnTheStrip) {
  ASSERT_NO_FATAL_FAILURE(StartStrip());
  Fr->ListView->SetCurrentRow(0, true);
  for (QMenu *Menu : {Fr->Rooms().Files().FileContextMenu(), Fr->Rooms().Files().Folder_Menu()}) {
    SCOPED_TRACE(Menu->objectName().toStdString());
    Strip->SetCurrentRow(RowOf("a.png"), true);
    for (QAction *A : Menu->actions())
      if (A->objectName().endsWith("_SelectAll"))
        A->trigger();
    EXPECT_EQ(Strip->SelectedCount(), 4);
    EXPECT_EQ(Count.text(), QStringLiteral("4 Selected"));
  }
  EXPECT_EQ(Fr->ListView->SelectedCount(), 1);
}
