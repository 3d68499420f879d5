// The windows the commands open: commands of a missing window disabled everywhere and their
// keys idle; each launcher's steps before and after its window; the draw board's undo entry.

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "ViewerFixture.h"
#include "app/MainWin.h"
#include "app/ProgramSettings.h"
#include "app/StubLog.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"

using namespace viewertest;
using TW = TMainFrame::TToolWindow;

namespace {

class ToolLaunchTest : public TViewerTest {
protected:
  // A shown 40 x 30 PNG.
  void StartShowing() {
    MakeImage(Dir.file("a.png"), 40, 30);
    Start();
    Show(Dir.file("a.png"));
    ASSERT_EQ(SizeOf(Fr->Img), "40x30");
  }
  void MarkAllPresent() {
    for (int W = 0; W < int(TW::Count); ++W)
      Fr->SetToolWindowAvailable(TW(W), true);
  }
};

// The frame's state when a window shows.
struct TSeen {
  TW Window;
  QString Detail;
  bool ViewMouseDown, ModalToolOpen, NoReducedLoading, PreloadCleared, BusyPanel;
};

} // namespace

TEST_F(ToolLaunchTest, MissingWindowsDisableTheirCommandsEverywhere) {
  StartShowing();
  Win->ApplyMenuState(false, 1080);
  const struct {
    const char *Item;
    bool Enabled;
  } Items[] = {
      // Built windows.
      {"SetWallpaper1", true},
      {"SetDPI1", true},
      {"BorderEffects1", true},
      {"SoftShadow1", true},
      {"Frame1", true},
      {"BumpMap1", true},
      {"Lens1", true},
      {"Morph1", true},
      {"RedEyeRemoval1", true},
      {"Settings1", true},
      {"Slideshow1", true},
      {"SlideShowBuilder1", true},
      {"ImageProperties1", true},
      {"Histogram1", true},
      {"Print1", true},
      {"Email1", true},
      {"FullScreen1", true},
      {"TextBoard1", true},
      {"CropSelectingBoard1", true},
      {"Acquire1", true},
      {"Rotate1", true},
      {"ResizeResample1", true},
      {"CanvasSize1", true},
      {"EnhanceColor1", true},
      {"SharpenBlur1", true},
      {"DownloadfrmMemoryCard1", true},
      {"CapturetheEntireScreenMenu", true},
      // Commands without a window.
      {"RotateLeft1", true},
      {"JPEGComment1", true},
  };
  for (const auto &I : Items) {
    QAction *A = Win->MenuItem(QString::fromLatin1(I.Item));
    ASSERT_TRUE(A) << I.Item;
    EXPECT_EQ(A->isEnabled(), I.Enabled) << I.Item;
  }
  // A window taken away (as when it is missing): whoever enables its item, it stays off, and its
  // command does nothing.
  Fr->SetToolWindowAvailable(TW::FrameMasks, false);
  QAction *Masks = Win->MenuItem("Frame1");
  Masks->setEnabled(true);
  EXPECT_FALSE(Masks->isEnabled());
  ClearStubCalls();
  Masks->trigger();
  Fr->Frame1Click();
  EXPECT_TRUE(StubCalls().isEmpty());

  // The viewer's context menu disables its copy; the frame's own full-screen items and buttons too.
  Fr->ImagePopUpMenuPopup();
  for (QAction *A : Fr->ImagePopUpMenu->findChildren<QAction *>()) {
    if (A->property("MainName").toString() == "Frame1") {
      EXPECT_FALSE(A->isEnabled());
    }
  }
  // The download window is built: its frame item stays enabled.
  {
    QAction *A = Fr->findChild<QAction *>("DownloadPhotosHere2");
    ASSERT_TRUE(A);
    A->setEnabled(true);
    EXPECT_TRUE(A->isEnabled());
  }
  Fr->FileContextMenuPopup();
  EXPECT_TRUE(Fr->BntEmail->isEnabled());
  EXPECT_TRUE(Fr->BntSettings->isEnabled());
  EXPECT_TRUE(Fr->BntResize->isEnabled());
  EXPECT_TRUE(Fr->BntSlideShow->isEnabled());
  EXPECT_TRUE(Fr->BntCompareImage->isEnabled());
  EXPECT_TRUE(Fr->BntImagePrint->isEnabled());
  EXPECT_TRUE(Fr->BntDownload->isEnabled());
  EXPECT_TRUE(Fr->BntScreen->isEnabled());

  EXPECT_TRUE(Fr->BntTextBoard->isEnabled());
  // Keys: the e-mail window's F6 does nothing.
  int Key = VK_F6;
  Fr->ImgKeyDown(&Fr->Img, Key, TShiftState());
  for (const TStubCall &C : StubCalls())
    EXPECT_FALSE(C.Routine.endsWith("::ShowModal")) << C.Routine.toStdString();

  // A window that arrives enables its items.
  Fr->SetToolWindowAvailable(TW::FrameMasks, true);
  EXPECT_TRUE(Masks->isEnabled());
}

TEST_F(ToolLaunchTest, LaunchersRunTheirStepsAroundTheWindow) {
  StartShowing();
  MarkAllPresent();
  QList<TSeen> Seen;
  Fr->ToolWindowRunner = [&](TW W, const QStringList &Detail) {
    Seen << TSeen{W,
                  Detail.join('\n'),
                  Fr->ViewMouseDown,
                  Fr->ModalToolOpen,
                  Fr->NoReducedLoading,
                  Fr->PreloadedFile.isEmpty() && Fr->PreloadRequestFile.isEmpty(),
                  !Fr->InnerProcessingPanel->isHidden()};
    return int(mrOk);
  };
  const struct {
    std::function<void()> Launch;
    TW Window;
    bool MouseDown, Modal, Busy;
  } Cases[] = {
      {[&] { Fr->ImageRotate1Click(); }, TW::RotateWindow, false, false, false},
      {[&] { Fr->BntResizeClick(); }, TW::ResizeImage, true, false, false},
      {[&] { Fr->ImageCanvasSizeClick(); }, TW::ExpandCanvas, true, false, false},
      {[&] { Fr->BntCropClick(); }, TW::CropBoard, false, true, true},
      {[&] { Fr->SoftShadow1Click(); }, TW::DropShadow, false, false, false},
      {[&] { Fr->BumpMap2Click(); }, TW::BumpMap, false, false, false},
      {[&] { Fr->Lens2Click(); }, TW::Lens, false, false, false},
      {[&] { Fr->Morph2Click(); }, TW::Morph, false, false, false},
      {[&] { Fr->RedEyeRemoval1Click(); }, TW::RedEyeRemoval, false, false, false},
      {[&] { Fr->BntSetDPIClick(); }, TW::SetDPI, false, false, false},
      {[&] { Fr->EnhanceColors1Click(); }, TW::EnhanceColors, false, false, true},
      {[&] { Fr->SharpenBlur1Click(); }, TW::SharpBlur, false, false, true},
      {[&] { Fr->BorderEffects1Click(); }, TW::BorderEffects, false, false, false},
      {[&] { Fr->Frame1Click(); }, TW::FrameMasks, false, false, false},
  };
  for (const auto &C : Cases) {
    Seen.clear();
    Fr->PreloadedFile = Fr->PreloadRequestFile = Dir.file("b.png");
    C.Launch();
    ASSERT_EQ(Seen.size(), 1) << int(C.Window);
    const TSeen &S = Seen[0];
    SCOPED_TRACE(int(C.Window));
    EXPECT_EQ(S.Window, C.Window);
    EXPECT_EQ(S.ViewMouseDown, C.MouseDown);
    EXPECT_EQ(S.ModalToolOpen, C.Modal);
    EXPECT_EQ(S.NoReducedLoading, C.Modal);
    EXPECT_EQ(S.PreloadCleared, C.Modal);
    EXPECT_EQ(S.BusyPanel, C.Busy);
    // Everything is undone after the window.
    EXPECT_FALSE(Fr->ViewMouseDown || Fr->ModalToolOpen || Fr->NoReducedLoading);
    EXPECT_TRUE(Fr->InnerProcessingPanel->isHidden());
  }

  // The draw board shows over the busy panel, which is hidden afterwards.
  {
    bool Busy = false;
    twtest::TModalForms Board(int(mrCancel), [&](QDialog *) { Busy = !Fr->InnerProcessingPanel->isHidden(); });
    Fr->BntTextBoardClick();
    EXPECT_EQ(Board.Shown, QStringList{"DrawBoard"});
    EXPECT_TRUE(Busy);
    EXPECT_TRUE(Fr->InnerProcessingPanel->isHidden());
  }

  // A window that raises still clears the flags.
  Fr->ToolWindowRunner = [](TW, const QStringList &) -> int { throw std::runtime_error("window"); };
  Fr->CropSelecting2Click();
  EXPECT_FALSE(Fr->ModalToolOpen || Fr->NoReducedLoading);
  EXPECT_TRUE(Fr->InnerProcessingPanel->isHidden());
}

TEST_F(ToolLaunchTest, EmptyImagesAndUnsupportedTypesStopBeforeTheWindow) {
  StartShowing();
  MarkAllPresent();
  QList<TW> Shown;
  Fr->ToolWindowRunner = [&](TW W, const QStringList &) {
    Shown << W;
    return int(mrOk);
  };
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrOk);
  });
  // DPI only below type 18.
  Fr->InfoFileType = 18;
  Fr->SetDPI1Click();
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_EQ(Messages, QStringList{"Does not support DPI modification for this format!"});

  // 1 x 2 is not empty; 1 x 1 is.
  Fr->InfoFileType = 4;
  Fr->Img.PxBitmap()->Allocate(1, 2, pxRGB24);
  Fr->ImageRotate1Click();
  EXPECT_EQ(Shown, QList<TW>{TW::RotateWindow});
  Shown.clear();
  Fr->Img.PxBitmap()->Allocate(1, 1, pxRGB24);
  Settings().ExpandCanvasMode = true;
  Fr->ImageRotate1Click();
  Fr->Frame1Click();
  Fr->CropSelecting2Click();
  Fr->EnhanceColors1Click();
  Fr->SetDPI1Click();
  Fr->OpenDrawBoard();
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_TRUE(Fr->InnerProcessingPanel->isHidden());
  // Canvas Size opens anyway, in its non-expand mode.
  Fr->ImageCanvasSizeClick();
  EXPECT_EQ(Shown, QList<TW>{TW::ExpandCanvas});
  EXPECT_FALSE(Settings().ExpandCanvasMode);
}

TEST_F(ToolLaunchTest, DrawBoardReopensOnTheEntryOfItsKey) {
  // Undo captions newest first, the key asked, and the entry found.
  const struct {
    QStringList Captions;
    QString Key;
    int Expected;
  } Finds[] = {
      {{"17688_9"}, "17688_9", -1},
      {{"17688_9", "Rotate*17688_9", "Resize"}, "17688_9", 0},
      {{"17688_9", "Resize", "Sepia*17688_9"}, "17688_9", 1},
      {{"17688_9", "Resize", "Sepia*17688_8"}, "17688_9", -1},
      {{"x*17688_9", "17688_9"}, "17688_9", -1},          // entry 0 is never looked at
      {{"17688_9", "17688_9", "17688_9"}, "17688_9", -1}, // the key alone is no mark
  };
  TImgView View;
  View.PxBitmap()->Allocate(8, 8, pxRGB24);
  View.Proc()->SetUndoLimit(10);
  const auto Fill = [&](const QStringList &NewestFirst) {
    View.Proc()->ClearUndo();
    for (int I = int(NewestFirst.size()) - 1; I >= 0; --I)
      View.Proc()->SaveUndoWithCaption(NewestFirst[I], 1);
  };
  for (const auto &C : Finds) {
    Fill(C.Captions);
    EXPECT_EQ(TMainFrame::FindDrawBoardUndoEntry(&View, C.Key), C.Expected)
        << C.Captions.join('|').toStdString();
  }

  // The key is the newest caption up to "*", when it begins with "17688_" and is kept.
  const struct {
    QStringList Captions;
    bool Kept;
    int Entry;
    QString Key;
  } Keys[] = {
      {{"17688_9 *Rotate", "Resize", "Sepia*17688_9"}, true, 1, "17688_9"},
      {{"17688_9", "Resize", "Sepia"}, true, 2, "17688_9"}, // unmarked: the oldest entry
      {{"17688_9", "Resize*17688_9"}, false, -1, "17688_9"},
      {{"Rotate*17688_9", "17688_9"}, true, -1, ""},
      {{" 17688_9"}, true, -1, ""},
      {{}, true, -1, ""},
  };
  for (const auto &C : Keys) {
    Fill(C.Captions);
    QString Key = "stale";
    QStringList Asked;
    const int Entry = TMainFrame::DrawBoardUndoEntry(
        &View,
        [&](const QString &K) {
          Asked << K;
          return C.Kept;
        },
        Key);
    SCOPED_TRACE(C.Captions.join('|').toStdString());
    EXPECT_EQ(Entry, C.Entry);
    EXPECT_EQ(Key, C.Key);
    EXPECT_EQ(Asked, C.Key.isEmpty() ? QStringList() : QStringList{C.Key});
  }
}
