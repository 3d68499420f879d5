// The batch window's big preview: stepping over the input list's folders and over the source
// list in View Image, the sizes with and without the source's EXIF, the remembered zoom, and the
// two views kept in step.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "ConvertFixture.h"
#include "TestUtils.h"
#include "settings/IOParas.h"
#include "settings/ResizerSettings.h"
#include "batch/AOPreview.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "batch/ViewSync.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"

using namespace twtest;

namespace {

// A batch window with its convert tab built, and a helper that opens the conversion preview on it.
struct TWindow {
  TBatchConvert Window{nullptr, nullptr};
  TBatchConvertTab *Tab;
  TWindow() {
    // Tab is a copy of the pointer, so it is read only after the tab has been built.
    Window.BuildConvertTab();
    Tab = Window.ConvertTab;
  }
  // Opens the conversion preview; Body runs on the shown window after its first display.
  void Open(const std::function<void(TAOPreview &)> &Body) {
    // Runner is a static hook that is handed the preview window, so the test drives it here. The
    // lambda refers to Body by reference and is only valid during this call.
    TAOPreview::Runner() = [&](TAOPreview &P) {
      P.setWindowState(Qt::WindowNoState); // it opens maximised
      P.resize(800, 600);
      P.show();
      // The first display hangs on Timer1. Stopping it and calling its handler directly shows the
      // picture before Body runs, and keeps the timer from firing again in the middle of the
      // checks.
      P.Timer1->stop();
      P.Timer1Timer();
      Body(P);
      P.reject();
    };
    // True is expected although the window was left through reject.
    EXPECT_TRUE(TAOPreview::RunConversionPreview(&Window, "Conversion Preview"));
    // The hook outlives this function, so it is cleared before the references it holds go stale.
    TAOPreview::Runner() = nullptr;
  }
};

} // namespace

TEST(ConversionPreview, StepsOverFoldersAndStopsAtBothEnds) {
  TempDir Dir;
  WriteImage(Dir.file("a.jpg"), 40, 30);
  QDir(Dir.path()).mkdir("sub");
  WriteImage(Dir.file("sub/b.png"), 30, 20);
  WriteImage(Dir.file("sub/c.bmp"), 20, 10);
  TWindow W;
  ASSERT_TRUE(W.Tab->InputList->AddPaths(nullptr, {Dir.file("sub"), Dir.file("a.jpg")}));
  QStringList Files;
  // The expected order comes from ListEntries, the flat order of the input tree, not from the
  // order of the paths added. Folders are entries too and are left out, as the preview shows files
  // only.
  for (const TInputNode *N : TAOPreview::ListEntries(W.Tab->InputList->Root()))
    if (!N->Entry.IsFolder)
      Files << QFileInfo(N->Entry.Path).fileName();
  ASSERT_EQ(Files.size(), 3);
  QStringList Forward, Backward;
  W.Open([&](TAOPreview &P) {
    Forward << P.FShownName;
    // Three steps for three files: the third has nowhere to go and must stay on the last, so
    // Forward holds four names with Files[2] twice.
    for (int I = 0; I < 3; ++I) {
      P.ShowConverted(true);
      Forward << P.FShownName;
    }
    // Going back starts on Files[2], so the steps give Files[1], Files[0] and Files[0] again.
    for (int I = 0; I < 3; ++I) {
      P.ShowConverted(false);
      Backward << P.FShownName;
    }
    EXPECT_FALSE(P.Img->IsEmpty());
    EXPECT_TRUE(P.windowTitle().startsWith("Conversion Preview - "));
  });
  EXPECT_EQ(Forward, (QStringList{Files[0], Files[1], Files[2], Files[2]}));
  EXPECT_EQ(Backward, (QStringList{Files[1], Files[0], Files[0]}));
}

TEST(ViewImage, StepsOverFilesOnlyPastMissingOnesAndStopsAtBothEnds) {
  TempDir Dir;
  QDir(Dir.path()).mkpath("src/sub");
  // Each picture has its own size, so the size text shows which file was really loaded.
  const std::pair<const char *, QSize> Made[] = {
      {"a.png", {40, 30}}, {"b.png", {30, 20}}, {"c.png", {20, 10}}, {"d.png", {10, 8}}, {"e.png", {12, 6}}};
  for (const auto &[Name, Size] : Made)
    WriteImage(Dir.file(QString("src/") + Name), Size.width(), Size.height());
  TWindow W;
  W.Tab->OpenSourceFolder(Dir.file("src"));
  TFileListView *List = W.Tab->ShellList;
  ASSERT_EQ(List->Count(), 6); // sub, a … e
  // Gone after listing: stepping goes past them, in both directions.
  for (const char *Gone : {"src/c.png", "src/d.png"})
    ASSERT_TRUE(QFile::remove(Dir.file(Gone)));
  // Row and Number are separate because the list also holds the folder "sub" in row 0, which the
  // counter leaves out.
  struct TStep {
    int Direction; // 0 opens on b, 1 next, -1 previous
    const char *Shown, *Size;
    int Row, Number; // list row, number among the files
  };
  // The steps build on each other. From a.png a step back stays put; from b.png a step on passes
  // the removed c.png and d.png and lands on e.png, row 5, where another step stays. The step back
  // from there passes both again to b.png.
  const TStep Steps[] = {{0, "b.png", "30 x 20", 2, 2},  {-1, "a.png", "40 x 30", 1, 1}, {-1, "a.png", "40 x 30", 1, 1},
                         {1, "b.png", "30 x 20", 2, 2},  {1, "e.png", "12 x 6", 5, 5},   {1, "e.png", "12 x 6", 5, 5},
                         {-1, "b.png", "30 x 20", 2, 2}};
  TAOPreview::Runner() = [&](TAOPreview &P) {
    P.setWindowState(Qt::WindowNoState); // it opens maximised
    P.resize(800, 600);
    P.show();
    P.Timer1->stop();
    P.Timer1Timer();
    EXPECT_FALSE(P.ConversionMode);
    EXPECT_FALSE(P.BntCompare->isVisible());
    for (size_t I = 0; I < std::size(Steps); ++I) {
      const TStep &S = Steps[I];
      SCOPED_TRACE(I);
      // The first entry only checks the opening picture; the others go through the real buttons.
      if (S.Direction != 0)
        (S.Direction > 0 ? P.BntNext : P.BntPrev)->click();
      EXPECT_EQ(P.FShownName, S.Shown);
      EXPECT_EQ(P.FFileIndex, S.Row);
      EXPECT_EQ(P.FFileName, List->Model()->Record(S.Row)->FullPath());
      const QString Text = P.SizeTxt->toolTip(); // the whole text; the label shows what fits
      EXPECT_TRUE(Text.startsWith(QString("%1 (%2 ").arg(S.Shown, S.Size))) << Text.toStdString();
      // The counter counts files only, the listed ones that are gone included.
      EXPECT_TRUE(Text.endsWith(QString("[ %1 / 5 ]").arg(S.Number))) << Text.toStdString();
      EXPECT_TRUE(P.windowTitle().startsWith("View Image - " + QString(S.Shown) + "  ( "));
      // The selection in the source list follows each click, so closing the preview leaves the
      // list on the file last shown.
      if (S.Direction != 0) {
        EXPECT_EQ(List->SelectedRows(), QList<int>{S.Row});
      }
    }
  };
  // Row 2 is b.png, the file the first entry of Steps expects. Open1Click runs the hook before it
  // returns.
  List->SetCurrentRow(2, true);
  W.Tab->Open1Click();
  TAOPreview::Runner() = nullptr;
}

// The window opens maximised; narrowed, the size text keeps left of the buttons.
TEST(ViewImage, OpensMaximisedAndTheSizeTextStaysLeftOfTheButtons) {
  TempDir Dir;
  QDir(Dir.path()).mkpath("src");
  WriteImage(Dir.file("src/a-picture-with-a-rather-long-name-for-its-text.png"), 40, 30);
  TWindow W;
  W.Tab->OpenSourceFolder(Dir.file("src"));
  // The checks sit inside the hook; without this flag the test would pass if the hook were never
  // called.
  bool Ran = false;
  TAOPreview::Runner() = [&](TAOPreview &P) {
    Ran = true;
    EXPECT_TRUE(P.windowState() & Qt::WindowMaximized);
    P.show();
    P.Timer1->stop();
    P.Timer1Timer();
    for (const int Width : {1000, 800}) {
      P.setWindowState(Qt::WindowNoState);
      P.resize(Width, 400);
      // Starts at the window's width and drops to the left edge of the leftmost visible button,
      // the limit for the size text.
      int Left = Width;
      for (QWidget *B : P.skSkinPanel1->findChildren<QPushButton *>())
        if (B->isVisible())
          Left = std::min(Left, B->x());
      EXPECT_LE(P.SizeTxt->geometry().right(), Left) << Width;
      const QString Shown = P.SizeTxt->text();
      // The label may shorten its text to fit, while the tooltip keeps the whole of it, counter
      // included.
      EXPECT_LE(P.SizeTxt->fontMetrics().horizontalAdvance(Shown), P.SizeTxt->width()) << Width;
      EXPECT_TRUE(P.SizeTxt->toolTip().endsWith("[ 1 / 1 ]")) << P.SizeTxt->toolTip().toStdString();
    }
  };
  TAOPreview::RunViewImage(&W.Window, 0, W.Tab->ShellList->Model()->Record(0)->FullPath());
  TAOPreview::Runner() = nullptr;
  EXPECT_TRUE(Ran);
}

TEST(ViewImage, KeepsTheScrollPositionAndShowsNothingForAFileThatDoesNotLoad) {
  TempDir Dir;
  QDir(Dir.path()).mkpath("src");
  WriteImage(Dir.file("src/a.png"), 400, 300);
  WriteImage(Dir.file("src/b.png"), 400, 300);
  // Listed by its extension like the others, but it fails only when it is loaded.
  ASSERT_TRUE(WriteFile(Dir.file("src/c.png"), "not a picture"));
  WriteImage(Dir.file("src/d.png"), 20, 10);
  TWindow W;
  W.Window.previewZ0_100 = true;
  W.Tab->OpenSourceFolder(Dir.file("src"));
  ASSERT_EQ(W.Tab->ShellList->Count(), 4);
  TAOPreview::Runner() = [&](TAOPreview &P) {
    P.setWindowState(Qt::WindowNoState); // it opens maximised
    P.resize(300, 250);
    P.show();
    P.Timer1->stop();
    P.Timer1Timer();
    // At 100 % a 400 x 300 picture is larger than the 300 x 250 window, which leaves room to
    // scroll to 50, 40.
    ASSERT_EQ(P.Img->Zoom(), 100);
    P.Img->SetViewXY(50, 40);
    P.StepFile(true); // same size at 100 %: the same part stays in view
    EXPECT_EQ(P.FShownName, "b.png");
    EXPECT_EQ(P.Img->ViewX(), 50);
    EXPECT_EQ(P.Img->ViewY(), 40);
    P.StepFile(true);
    EXPECT_EQ(P.FShownName, "c.png");
    EXPECT_TRUE(P.Img->IsEmpty()); // never b's picture under c's name
    EXPECT_TRUE(P.SizeTxt->toolTip().startsWith("c.png (0 x 0")) << P.SizeTxt->toolTip().toStdString();
    EXPECT_FALSE(P.ProcessMsg->isVisible());
    // The empty view must not change the remembered 100 % setting.
    EXPECT_TRUE(W.Window.previewZ0_100);
    // A failed file must not block stepping: the next one loads, and the width of 20 proves it is
    // d.png.
    P.StepFile(true);
    EXPECT_EQ(P.FShownName, "d.png");
    EXPECT_EQ(P.Img->PxBitmap()->GetWidth(), 20);
  };
  TAOPreview::RunViewImage(&W.Window, 0, W.Tab->ShellList->Model()->Record(0)->FullPath());
  TAOPreview::Runner() = nullptr;
}

TEST(ConversionPreview, AFileThatDoesNotConvertShowsNoStalePictures) {
  TempDir Dir;
  WriteImage(Dir.file("a.png"), 40, 30);
  ASSERT_TRUE(WriteFile(Dir.file("b.png"), "not a picture"));
  TWindow W;
  ASSERT_TRUE(W.Tab->InputList->AddPaths(nullptr, {Dir.file("a.png"), Dir.file("b.png")}));
  W.Open([&](TAOPreview &P) {
    ASSERT_EQ(P.FShownName, "a.png");
    EXPECT_FALSE(P.Img->IsEmpty());
    // The step must move on to the broken file and empty both views; otherwise a.png's pictures
    // would stand under b.png's name.
    P.ShowConverted(true);
    EXPECT_EQ(P.FShownName, "b.png");
    EXPECT_TRUE(P.Img->IsEmpty());
    EXPECT_TRUE(P.Img2->IsEmpty());
    EXPECT_TRUE(P.Label4->text().startsWith("After:    0 x 0    ")) << P.Label4->text().toStdString();
    EXPECT_TRUE(P.Label1->text().startsWith("Before:    0 x 0    ")) << P.Label1->text().toStdString();
    EXPECT_FALSE(P.ProcessMsg->isVisible());
  });
}

TEST(ConversionPreview, SizesCountTheSourceExifOnlyWhenKept) {
  TempDir Dir;
  // The last argument gives the picture EXIF data, without which the two sizes could not differ.
  WriteImage(Dir.file("e.jpg"), 64, 48, true);
  TWindow W;
  ASSERT_TRUE(W.Tab->InputList->AddPaths(nullptr, {Dir.file("e.jpg")}));
  int64_t Kept = 0, Dropped = 0;
  QString Label;
  // The option is set before the window opens, because the preview converts while it is opening.
  W.Window.Settings->IOPara()->JPEGKeepEXIF = true;
  W.Open([&](TAOPreview &P) {
    Kept = P.FNewSize;
    Label = P.Label4->text();
    EXPECT_EQ(P.OldHW->text(), "64 x 48");
    EXPECT_EQ(P.NewHW->text(), "64 x 48");
  });
  W.Window.Settings->IOPara()->JPEGKeepEXIF = false;
  W.Open([&](TAOPreview &P) { Dropped = P.FNewSize; });
  // Dropped starts at 0, so without this check a second preview that converted nothing would still
  // pass the comparison below.
  EXPECT_GT(Dropped, 0);
  EXPECT_GT(Kept, Dropped);
  EXPECT_TRUE(Label.startsWith("After:    64 x 48    ")) << Label.toStdString();
  EXPECT_TRUE(Label.endsWith(" KB"));
}

TEST(ConversionPreview, ReopensAtTheZoomItClosedWithUpTo5000) {
  TempDir Dir;
  WriteImage(Dir.file("z.jpg"), 64, 48);
  TWindow W;
  ASSERT_TRUE(W.Tab->InputList->AddPaths(nullptr, {Dir.file("z.jpg")}));
  // The zoom on closing is remembered as it is, 6000 included; the limit of 5000 applies on
  // reopening.
  for (const auto &[Closed, Reopened] : {std::pair{150.0, 150.0}, {6000.0, 5000.0}}) {
    // Z copies the value because a structured binding cannot be captured by reference before
    // C++20.
    W.Open([&, Z = Closed](TAOPreview &P) { P.Img->SetZoom(Z); });
    EXPECT_EQ(W.Window.LastConvZoom, Closed);
    double Seen = 0;
    W.Open([&](TAOPreview &P) { Seen = P.Img->Zoom(); });
    EXPECT_EQ(Seen, Reopened);
  }
}

TEST(ViewSync, EqualSizesShareTheScrollOtherwiseTheCentreFractionCarries) {
  TImgView A, B;
  for (TImgView *V : {&A, &B}) {
    // Without scroll bars both views show the same 100 x 100 area, so their scroll positions and
    // centres can be compared.
    V->SetScrollBars(ivsbNone);
    V->resize(100, 100);
    V->show();
  }
  QApplication::processEvents();
  A.PxBitmap()->Allocate(400, 400, pxRGB24);
  B.PxBitmap()->Allocate(400, 400, pxRGB24);
  A.Update();
  B.Update();
  TViewSync Sync;
  A.SetZoom(100);
  A.SetViewXY(120, 80);
  // The 1 names the side that drives; Follow checks it against Syncing.
  Sync.Follow(A, B, 1);
  EXPECT_EQ(B.Zoom(), 100);
  EXPECT_EQ(B.ViewX(), 120);
  EXPECT_EQ(B.ViewY(), 80);
  // Half-size follower: the point under the centre lands at half the coordinates.
  B.PxBitmap()->Allocate(200, 200, pxRGB24);
  B.Update();
  // A is scrolled to 120, 80 in a 100 pixel view, so its centre is near 170, 130 and B's should
  // land near 85, 65. The tolerance of 1 covers rounding.
  Sync.Follow(A, B, 1);
  int AX, AY, BX, BY;
  ViewCentrePoint(A, AX, AY);
  ViewCentrePoint(B, BX, BY);
  EXPECT_NEAR(BX, AX / 2, 1);
  EXPECT_NEAR(BY, AY / 2, 1);
  // The other side driving meanwhile does nothing.
  Sync.Syncing = 2;
  A.SetViewXY(0, 0);
  Sync.Follow(A, B, 1);
  // B stood at about 35. Following A to its corner would have taken it to 0, so any other value
  // shows that the call left it alone.
  EXPECT_NE(B.ViewX(), 0);
}

TEST(ConversionPreview, OpenedFromTheOptionsWindowGivesTheFocusBackToTheTextView) {
  TempDir Dir;
  WriteImage(Dir.file("a.jpg"), 40, 30);
  TWindow W;
  W.Tab->InputList->AddPaths(nullptr, {Dir.file("a.jpg")});
  TAdvancedOptionsWindow *O = W.Tab->AdvancedOptionsWindow();
  O->show();
  O->activateWindow();
  // A widget only reports focus while its window is active, so the focus check at the end depends
  // on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(O));
  QTabBar *Tabs = O->Pages->tabBar();
  QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(TAdvancedOptionsWindow::pgText).center());
  // A click toggles the box, so it is made only when the box is clear. The point 8 pixels from the
  // left edge aims at the tick mark, not at empty space beside the caption.
  if (!O->ChkApplyText->isChecked())
    QTest::mouseClick(O->ChkApplyText, Qt::LeftButton, {}, QPoint(8, O->ChkApplyText->height() / 2));
  // The focus starts in the memo, so finding it on ImgView1 at the end shows that it was moved
  // there.
  O->MemoText->setFocus();
  QTest::keyClicks(O->MemoText, "Hello");
  ASSERT_TRUE(O->ImgView1->isVisible());
  bool Ran = false;
  // The hook only notes the call and returns, so the preview counts as closed at once and control
  // goes back to the options window.
  TAOPreview::Runner() = [&](TAOPreview &) { Ran = true; };
  QTest::mouseClick(O->BntPreview, Qt::LeftButton);
  TAOPreview::Runner() = nullptr;
  EXPECT_TRUE(Ran);
  EXPECT_TRUE(O->ImgView1->hasFocus());
  O->hide();
}
