// The launchers of the viewer's windows: each launcher's steps before and after its window, what
// stops it before the window, and the draw board's undo entry.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "editing/Editing.h"

using namespace viewertest;

namespace {

// Gives each test a main window whose viewer shows a real file, since the launchers read the
// viewer's image, file type and preload state.
class ToolLaunchTest : public TViewerTest {
protected:
  // A shown 40 x 30 PNG.
  void StartShowing() {
    MakeImage(Dir.file("a.png"), 40, 30);
    Start();
    Show(Dir.file("a.png"));
    ASSERT_EQ(SizeOf(Fr->Img), "40x30");
  }
};

// The frame's state when a window shows.
struct TSeen {
  // Filled while the window is open, because the launchers put the flags back before they return
  // and a look afterwards would find nothing.
  QString Window;
  bool ViewMouseDown, ModalToolOpen, NoReducedLoading, PreloadCleared, BusyPanel;
};

} // namespace

TEST_F(ToolLaunchTest, LaunchersRunTheirStepsAroundTheWindow) {
  StartShowing();
  QList<TSeen> Seen;
  // Runs inside the window's modal loop. PreloadCleared needs both names to be empty, the loaded
  // file and the requested one. The panel is asked with isHidden, which tells its own state even
  // if a parent isn't visible.
  const auto Record = [&](QDialog *D) {
    Seen << TSeen{D->objectName(),
                  Fr->Rooms().ViewInput().ViewMouseDown(),
                  Fr->Rooms().Editing().ModalToolOpen(),
                  Fr->Rooms().View().GetNoReducedLoading(),
                  Fr->GetPreloadedFile().isEmpty() && Fr->Rooms().View().GetPreloadRequestFile().isEmpty(),
                  !Fr->Rooms().View().GetProcessingPanel()->isHidden()};
  };
  // The three flags are what the frame must show while the window is open: resizing and canvas
  // size set the mouse flag, the crop board the modal flag, and the two colour and sharpness
  // windows the busy panel.
  const struct {
    std::function<void()> Launch;
    const char *Window;
    bool MouseDown, Modal, Busy;
  } Cases[] = {
      {[&] { Fr->Rooms().Editing().ImageRotate1Click(); }, "RotateWindow", false, false, false},
      {[&] { Fr->Rooms().Editing().BntResizeClick(); }, "ResizeImage", true, false, false},
      {[&] { Fr->Rooms().Editing().ImageCanvasSizeClick(); }, "ExpandCanvas", true, false, false},
      {[&] { Fr->Rooms().Editing().BntCropClick(); }, "CropBoard", false, true, false},
      {[&] { Fr->Rooms().Editing().SoftShadow1Click(); }, "DropShadowWindow", false, false, false},
      {[&] { Fr->Rooms().Editing().BumpMap2Click(); }, "BumpMapEffect", false, false, false},
      {[&] { Fr->Rooms().Editing().Lens2Click(); }, "LensEffect", false, false, false},
      {[&] { Fr->Rooms().Editing().Morph2Click(); }, "MorphEffect", false, false, false},
      {[&] { Fr->Rooms().Editing().RedEyeRemoval1Click(); }, "RedEyeRemoval", false, false, false},
      {[&] { Fr->Rooms().Editing().BntSetDPIClick(); }, "SetDPI", false, false, false},
      {[&] { Fr->Rooms().Editing().EnhanceColors1Click(); }, "EnhanceColors", false, false, true},
      {[&] { Fr->Rooms().Editing().SharpenBlur1Click(); }, "SharpBlur", false, false, true},
      {[&] { Fr->Rooms().Editing().BorderEffects1Click(); }, "BorderEffectsWin", false, false, false},
      {[&] { Fr->Rooms().Editing().Frame1Click(); }, "FrameMarks", false, false, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Window);
    Seen.clear();
    // Both names are filled again before each launch, so finding them empty proves that this
    // launcher cleared them. The file b.png is never made; only its name matters.
    TViewerProbe::PreloadedFile(Fr->Rooms().View()) = TViewerProbe::PreloadRequestFile(Fr->Rooms().View()) = Dir.file("b.png");
    {
      // Answers the window with Cancel and hands it to Record. The inner block ends its life
      // before the checks and before the next case installs its own.
      twtest::TModalForms Forms(int(mrCancel), Record);
      C.Launch();
    }
    // Guards Seen[0] below and also catches a launcher that opens a second window.
    ASSERT_EQ(Seen.size(), 1);
    const TSeen &S = Seen[0];
    EXPECT_EQ(S.Window, QString::fromLatin1(C.Window));
    EXPECT_EQ(S.ViewMouseDown, C.MouseDown);
    EXPECT_EQ(S.ModalToolOpen, C.Modal);
    // The modal flag, the ban on reduced loading and the emptied preload go together, so one
    // column of the table stands for all three.
    EXPECT_EQ(S.NoReducedLoading, C.Modal);
    EXPECT_EQ(S.PreloadCleared, C.Modal);
    EXPECT_EQ(S.BusyPanel, C.Busy);
    // Everything is undone after the window.
    EXPECT_FALSE(Fr->Rooms().ViewInput().ViewMouseDown() || Fr->Rooms().Editing().ModalToolOpen() || Fr->Rooms().View().GetNoReducedLoading());
    EXPECT_TRUE(Fr->Rooms().View().GetProcessingPanel()->isHidden());
  }

  // The draw board shows over the busy panel, which is hidden afterwards.
  {
    // Read from inside the callback, since the panel is hidden again by the time BntTextBoardClick
    // returns.
    bool Busy = false;
    twtest::TModalForms Board(int(mrCancel), [&](QDialog *) { Busy = !Fr->Rooms().View().GetProcessingPanel()->isHidden(); });
    Fr->Rooms().Editing().BntTextBoardClick();
    EXPECT_EQ(Board.Shown, QStringList{"DrawBoard"});
    EXPECT_TRUE(Busy);
    EXPECT_TRUE(Fr->Rooms().View().GetProcessingPanel()->isHidden());
  }

  // A window that raises still clears the flags.
  {
    // Nothing here catches the exception, so it must not come out of CropSelecting2Click; if it
    // did, the test would fail before it reached the flags.
    twtest::TModalForms Failing(int(mrCancel), [](QDialog *) { throw std::runtime_error("window"); });
    Fr->Rooms().Editing().CropSelecting2Click();
  }
  EXPECT_FALSE(Fr->Rooms().Editing().ModalToolOpen() || Fr->Rooms().View().GetNoReducedLoading());
  EXPECT_TRUE(Fr->Rooms().View().GetProcessingPanel()->isHidden());
}

// Full screen stays on top: a window the main window owned would open hidden behind it.
TEST_F(ToolLaunchTest, WindowsOpenOverFullScreen) {
  StartShowing();
  Fr->Rooms().Full().ToggleFullScreen();
  ASSERT_TRUE(Fr->IsFullScreen());
  // Collects the names of windows with the wrong owner or type, so one check at the end covers
  // them all and a failure lists the culprits.
  QStringList Behind;
  twtest::TModalForms Forms(int(mrCancel), [&](QDialog *D) {
    // A dialog of that window: the window manager keeps it above its owner.
    if (D->parentWidget() != Fr->Rooms().Full().FullScreenWindow() || D->windowType() != Qt::Dialog)
      Behind << D->objectName();
    // On the draw board the user picks the rectangle and opens its drop shadow's settings.
    if (D->objectName() == u"DrawBoard")
      twtest::InItsModalLoop(D, [D] {
        // The order counts: the rectangle is picked first, then the settings of its shadow are
        // opened.
        for (const char *Button : {"BntRectangle1", "BntRectShadowSettings"}) {
          auto *B = D->findChild<QToolButton *>(QLatin1String(Button));
          ASSERT_TRUE(B && B->isVisible()) << Button;
          // The click goes to the dialog's native window, so the button's centre has to be
          // translated into the dialog's coordinates.
          QTest::mouseClick(D->windowHandle(), Qt::LeftButton, Qt::NoModifier, B->mapTo(D, B->rect().center()));
        }
      });
  });
  // The four keys open the crop board, the draw board, the colour window and the sharpness window.
  // Five names are expected because the shadow settings open from within the draw board, right
  // after it.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> Keys[] = {
      {Qt::Key_X, {}}, {Qt::Key_D, {}}, {Qt::Key_E, Qt::ControlModifier}, {Qt::Key_L, Qt::ControlModifier}};
  for (const auto &[Key, Modifiers] : Keys)
    QTest::keyClick(Fr->Img.viewport(), Key, Modifiers);
  EXPECT_EQ(Forms.Shown,
            QStringList({"CropBoard", "DrawBoard", "ShadowSettings", "EnhanceColors", "SharpBlur"}));
  EXPECT_TRUE(Behind.isEmpty()) << Behind.join(", ").toStdString();
  Fr->Rooms().Full().ToggleFullScreen();
}

TEST_F(ToolLaunchTest, EmptyImagesAndUnsupportedTypesStopBeforeTheWindow) {
  StartShowing();
  twtest::TModalForms Forms;
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrOk);
  });
  // DPI only below type 18.
  TViewerProbe::InfoFileType(Fr->Rooms().View()) = 18;
  Fr->Rooms().Editing().SetDPI1Click();
  EXPECT_TRUE(Forms.Shown.isEmpty());
  EXPECT_EQ(Messages, QStringList{"Does not support DPI modification for this format!"});

  // 1 x 2 is not empty; 1 x 1 is.
  TViewerProbe::InfoFileType(Fr->Rooms().View()) = 4;
  // Two pixels are enough for the rotate window to open, which shows that the later silence comes
  // from the 1 x 1 size and not from the file type, already set to 4 and so below the limit.
  Fr->Img.PxBitmap()->Allocate(1, 2, pxRGB24);
  Fr->Rooms().Editing().ImageRotate1Click();
  EXPECT_EQ(Forms.Shown, QStringList{"RotateWindow"});
  Forms.Shown.clear();
  Fr->Img.PxBitmap()->Allocate(1, 1, pxRGB24);
  // Switched on beforehand so that the last check proves Canvas Size turned it off for the empty
  // image.
  Settings().ExpandCanvasMode = true;
  Fr->Rooms().Editing().ImageRotate1Click();
  Fr->Rooms().Editing().Frame1Click();
  Fr->Rooms().Editing().CropSelecting2Click();
  Fr->Rooms().Editing().EnhanceColors1Click();
  Fr->Rooms().Editing().SetDPI1Click();
  Fr->Rooms().Editing().OpenDrawBoard();
  EXPECT_TRUE(Forms.Shown.isEmpty());
  // EnhanceColors1Click shows the busy panel around its window; when it stops early the panel must
  // not be left standing.
  EXPECT_TRUE(Fr->Rooms().View().GetProcessingPanel()->isHidden());
  // Canvas Size opens anyway, in its non-expand mode.
  Fr->Rooms().Editing().ImageCanvasSizeClick();
  EXPECT_EQ(Forms.Shown, QStringList{"ExpandCanvas"});
  EXPECT_FALSE(Settings().ExpandCanvasMode);
}

TEST_F(ToolLaunchTest, DrawBoardReopensOnTheEntryOfItsKey) {
  // Undo captions newest first, the key asked, and the entry found.
  const struct {
    QStringList Captions;
    QString Key;
    // The entry found is the one just newer than the marked caption: a mark at index 1 gives 0, a
    // mark at index 2 gives 1. -1 means that no entry fits.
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
  // Leaves room for every caption list below, so no entry is pushed out of the history while it is
  // filled.
  View.Proc()->SetUndoLimit(10);
  const auto Fill = [&](const QStringList &NewestFirst) {
    View.Proc()->ClearUndo();
    // The newest entry has index 0, so the list is saved from its end; the last save then puts
    // NewestFirst[0] at index 0. An empty list saves nothing.
    for (int I = int(NewestFirst.size()) - 1; I >= 0; --I)
      View.Proc()->SaveUndoWithCaption(NewestFirst[I], 1);
  };
  for (const auto &C : Finds) {
    Fill(C.Captions);
    EXPECT_EQ(TEditing::FindDrawBoardUndoEntry(&View, C.Key), C.Expected)
        << C.Captions.join('|').toStdString();
  }

  // The key is the newest caption up to "*", when it begins with "17688_" and is kept.
  const struct {
    // In the first row "17688_9 *Rotate" is cut at the star and loses its trailing space, and the
    // mark at index 2 gives entry 1. A leading space is not forgiven: " 17688_9" gives no key.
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
    // Starts with a value that no row expects, so a call that finds no key has to empty it.
    QString Key = "stale";
    QStringList Asked;
    const int Entry = TEditing::DrawBoardUndoEntry(
        &View,
        [&](const QString &K) {
          Asked << K;
          return C.Kept;
        },
        Key);
    SCOPED_TRACE(C.Captions.join('|').toStdString());
    EXPECT_EQ(Entry, C.Entry);
    EXPECT_EQ(Key, C.Key);
    // The callback is asked once when there is a key, and not at all without one. A key that isn't
    // kept is still handed back, together with entry -1.
    EXPECT_EQ(Asked, C.Key.isEmpty() ? QStringList() : QStringList{C.Key});
  }
}
