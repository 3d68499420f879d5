// The full-screen window: entering and leaving (every frame widget back in place), placement,
// the edge panels, the first-time tip, the save question on close, the GIF keys, the function
// bar and its quick-resize menu.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "GifFrames.h"
#include "ViewerProbe.h"
#include "ViewerFixture.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgProc.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "platform/Translation.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

class FullScreenTest : public TViewerTest {
protected:
  // Shows b of a folder of a, b and c: still PNG pictures, or animated GIFs with Gifs.
  void StartViewer(const std::function<void(TProgramSettings &)> &Adjust = {}, bool Gifs = false) {
    Start([&](TProgramSettings &S) {
      S.FirstTimeInFullScreen = true; // no tip unless a test asks for it
      if (Adjust)
        Adjust(S);
    });
    Win->resize(900, 700);
    Win->show();
    const QString Ext = Gifs ? QStringLiteral(".gif") : QStringLiteral(".png");
    for (const char *Name : {"a", "b", "c"}) {
      if (Gifs)
        ASSERT_TRUE(WriteSolidGifFile(Dir.file(Name + Ext), {.Width = 160, .Height = 120, .Delay = 5}));
      else
        MakeImage(Dir.file(Name + Ext), 160, 120);
    }
    OpenFolder();
    Fr->Rooms().View().SelectAndShowFile(Dir.file("b" + Ext));
    ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("b" + Ext));
  }
  void TearDown() override {
    TMessager::SetAnswerHook(nullptr);
    TViewerTest::TearDown();
  }
  TFullScreenWindow &Enter() {
    Fr->Rooms().Full().ToggleFullScreen();
    EXPECT_TRUE(Fr->IsFullScreen());
    return *Fr->Rooms().Full().FullScreenWindow();
  }
  // Every frame widget's parent, geometry and visibility, and the main window's geometry, once
  // the thumbnails are made and the layouts have settled (two readings alike: a loaded machine
  // runs deferred layouts late).
  QStringList Snapshot() {
    // The thumbnails' progress bar comes and goes in the status bar while they are made.
    for (int Round = 0; Round < 1500 && (Fr->Rooms().ThumbLink().ThumbThread() || Fr->ThumbPBar->isVisible()); ++Round)
      QTest::qWait(20);
    QStringList Last = Reading();
    for (int Round = 0; Round < 200; ++Round) {
      QTest::qWait(20);
      QStringList Now = Reading();
      if (Now == Last)
        return Now;
      Last = std::move(Now);
    }
    return Last;
  }
  QStringList Reading() {
    QApplication::processEvents();
    QStringList S{QStringLiteral("main %1,%2 %3x%4 %5")
                      .arg(Win->x())
                      .arg(Win->y())
                      .arg(Win->width())
                      .arg(Win->height())
                      .arg(int(Win->windowState()))};
    for (QWidget *W : Fr->findChildren<QWidget *>()) {
      // The frame's own (named) widgets; the information panel's inside is laid out the first
      // time it shows, and a hidden widget's size is its layout's business.
      if (W->objectName().isEmpty() || W->objectName().startsWith("qt_") || Fr->Rooms().Info().ImageInfoPanel()->isAncestorOf(W))
        continue;
      QString Line = W->objectName() + QStringLiteral(" in ") +
                     (W->parentWidget() ? W->parentWidget()->objectName() : QString()) +
                     (W->isHidden() ? QStringLiteral(" hidden") : QString());
      if (W->isVisible())
        Line += QStringLiteral(" %1,%2 %3x%4")
                    .arg(W->geometry().x())
                    .arg(W->geometry().y())
                    .arg(W->geometry().width())
                    .arg(W->geometry().height());
      S << Line;
    }
    S.sort(); // children change order as they move
    return S;
  }
};

TEST(FullScreenPlacement, TaskbarRuleKeepsOnlyABottomTaskbarOfThePrimaryMonitor) {
  const QRect Monitor(0, 0, 1280, 1024);
  struct TCase {
    const char *What;
    QRect Taskbar;
    bool Setting, Primary;
    int Height;
  } const Cases[] = {
      {"bottom taskbar", QRect(0, 994, 1280, 30), true, true, 994},
      {"setting off", QRect(0, 994, 1280, 30), false, true, 1024},
      {"not the primary monitor", QRect(0, 994, 1280, 30), true, false, 1024},
      {"taskbar on a side", QRect(0, 0, 60, 1024), true, true, 1024},
      {"taskbar at the top", QRect(0, 0, 1280, 30), true, true, 1024},
      {"no taskbar", QRect(), true, true, 1024},
  };
  for (const TCase &C : Cases) {
    const QRect R = TFullScreenWindow::WindowRectFor(Monitor, C.Taskbar, C.Setting, C.Primary);
    EXPECT_EQ(R, QRect(0, 0, 1280, C.Height)) << C.What;
  }
}

TEST_F(FullScreenTest, CommandLineRectangleSizesTheWindowAndHidesTheMainWindowAbove30) {
  struct TCase {
    QRect Rect;
    bool Used, MainHidden;
  } const Cases[] = {
      {QRect(10, 20, 29, 200), false, false},
      {QRect(10, 20, 30, 30), true, false},
      {QRect(10, 20, 31, 31), true, true},
  };
  StartViewer();
  const QRect Screen = Win->screen()->geometry();
  for (const TCase &C : Cases) {
    Win->show();
    Win->FScreenRect = C.Rect;
    TFullScreenWindow &FS = Enter();
    EXPECT_EQ(FS.geometry(), C.Used ? C.Rect : Screen) << C.Rect.width();
    EXPECT_EQ(Win->isHidden(), C.MainHidden) << C.Rect.width();
    FS.close();
    EXPECT_FALSE(Fr->IsFullScreen());
  }
}

TEST_F(FullScreenTest, LeavingPutsEveryFrameWidgetBackFromBothLayouts) {
  StartViewer();
  for (const bool Browser : {true, false}) {
    if (Fr->IsBrowserView() != Browser)
      Fr->BntTree->click();
    ASSERT_EQ(Fr->IsBrowserView(), Browser);
    const QStringList Before = Snapshot();
    for (int Pass = 0; Pass < 2; ++Pass) {
      TFullScreenWindow &FS = Enter();
      EXPECT_EQ(Fr->ImagePanel->parentWidget(), &FS);
      EXPECT_EQ(Fr->ImageControlPanel->parentWidget(), &FS);
      EXPECT_EQ(Fr->Rooms().ViewInput().NavigatorPanelInner()->parentWidget(), FS.NavigatorPanel);
      EXPECT_TRUE(Fr->ImagePanel->isVisible());
      // The folder tree comes along with its toggle.
      FS.ShowThumbnailPanel();
      FS.ChkFolderTree->SetRolled(true);
      EXPECT_EQ(Fr->DirTree->parentWidget(), FS.FolderTreePanel);
      EXPECT_EQ(FS.FolderTreePanel->pos(), QPoint(0, FS.ShellPanel->height()));
      Fr->Rooms().Full().ToggleFullScreen();
      EXPECT_FALSE(Fr->IsFullScreen());
      EXPECT_FALSE(FS.ChkFolderTree->Rolled());
      const QStringList After = Snapshot();
      for (const QString &Line : After)
        EXPECT_TRUE(Before.contains(Line)) << Line.toStdString() << (Browser ? " browser" : " windowed") << Pass;
      for (const QString &Line : Before)
        EXPECT_TRUE(After.contains(Line)) << "lost " << Line.toStdString() << (Browser ? " browser" : " windowed") << Pass;
    }
    EXPECT_EQ(Fr->IsBrowserView(), Browser);
  }
}

TEST_F(FullScreenTest, EdgesBringOutTheirPanels) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  const int W = Fr->ImagePanel->width(), H = Fr->ImagePanel->height();
  ASSERT_EQ(QSize(W, H), FS.size());
  const int BarTop = FS.FunctionBarTop();
  EXPECT_EQ(BarTop, (H - 630) / 2);
  EXPECT_EQ(FS.FunctionBarHeight(), 630);
  auto Move = [&](int X, int Y) { Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, X, Y); };

  Move(0, 0); // the corner belongs to the thumbnail panel
  EXPECT_TRUE(FS.ThumbnailPanelShown());
  EXPECT_EQ(FS.ShellPanel->geometry(), QRect(0, 0, W, FS.ShellPanel->height()));
  EXPECT_FALSE(FS.FunctionBarShown());
  Move(W / 2, H / 2);
  EXPECT_FALSE(FS.ThumbnailPanelShown());
  EXPECT_EQ(FS.ShellPanel->y(), -300);

  Move(4, BarTop + 20);
  EXPECT_TRUE(FS.FunctionBarShown());
  EXPECT_EQ(FS.FunctionBar->pos(), QPoint(0, BarTop));
  Move(W / 2, H / 2);
  EXPECT_EQ(FS.FunctionBar->x(), -300);

  Move(10, H - 1);
  EXPECT_TRUE(FS.ControlPanelOut());
  EXPECT_EQ(Fr->ImageControlPanel->geometry().bottom(), H - 1);
  EXPECT_EQ(FS.NavigatorPanel->geometry().bottom() + 1, Fr->ImageControlPanel->y());
  Move(W / 2, H / 2);
  EXPECT_FALSE(FS.ControlPanelOut());
  EXPECT_EQ(FS.NavigatorPanel->y(), -300);

  Move(W - 2, Fr->Rooms().Info().ImageInfoPanel()->y() + 20);
  EXPECT_TRUE(Fr->Rooms().Info().InfoPanelSlidIn());
  Move(W / 2, H / 2);
  EXPECT_FALSE(Fr->Rooms().Info().InfoPanelSlidIn());
}

TEST_F(FullScreenTest, InfoPanelComesOutBelowTheStripAndFollowsItsToggle) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  TInfoPanel &Info = Fr->Rooms().Info();
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 0, 0);
  ASSERT_TRUE(FS.ThumbnailPanelShown());
  // The "Image Properties" toggle of the strip's status bar slides the panel in below the strip.
  QTest::mouseClick(FS.ChkProWin, Qt::LeftButton, {}, QPoint(20, FS.ChkProWin->height() / 2));
  ASSERT_TRUE(Info.InfoPanelSlidIn());
  EXPECT_EQ(Info.ImageInfoPanel()->y(), FS.ShellPanel->height());
  // I in the strip slides it out and rolls the toggle up; I again brings both back.
  QWidget *Strip = FS.StripView();
  ASSERT_TRUE(Strip);
  QTest::keyClick(Strip, Qt::Key_I);
  EXPECT_FALSE(Info.InfoPanelSlidIn());
  EXPECT_FALSE(FS.ChkProWin->Rolled());
  QTest::keyClick(Strip, Qt::Key_I);
  EXPECT_TRUE(Info.InfoPanelSlidIn());
  EXPECT_TRUE(FS.ChkProWin->Rolled());
  EXPECT_EQ(Info.ImageInfoPanel()->y(), FS.ShellPanel->height());
}

TEST_F(FullScreenTest, ToolBarLeavesTheTagButtonsSlotOnlyWithTagging) {
  for (const bool Tagging : {false, true}) {
    StartViewer([&](TProgramSettings &S) { S.EnableImageTagging = Tagging; });
    TFullScreenWindow &FS = Enter();
    FS.ShowThumbnailPanel();
    const int T = FS.ShellControl->width();
    EXPECT_EQ(FS.BntExitApp->x(), T - 26);
    EXPECT_EQ(FS.Bnt_90->x(), T - 296);
    const int b = Tagging ? 2 : 1;
    EXPECT_EQ(FS.BntDelete->x(), T - (b + 7) * 28 - 100);
    EXPECT_EQ(FS.BntFolderPrev->x(), T - (b + 15) * 28 - 100);
    EXPECT_EQ(FS.HistroyList->width(), FS.BntFolderPrev->x() - 4 - FS.HistroyList->x());
    // Without tagging Delete sits right beside rotate-left; with it the slot holds the tag button.
    EXPECT_EQ(FS.Bnt_90->x() - FS.BntDelete->x(), Tagging ? 56 : 28);
    EXPECT_EQ(Fr->BntTag->parentWidget(), FS.ShellControl);
    EXPECT_EQ(Fr->BntTag->isVisible(), Tagging);
    Fr->Rooms().Full().ToggleFullScreen();
  }
}

TEST_F(FullScreenTest, ToolBarAndHistoryBoxWorkThroughTheFrame) {
  StartViewer();
  QDir(Dir.path()).mkdir("sub");
  const QString Root = Fr->Rooms().Nav().CurrentFolder(), Sub = Dir.file("sub") + "/";
  const auto WaitFolder = [&](const QString &Folder) {
    EXPECT_TRUE(WaitFor([&] { return Fr->Rooms().Nav().CurrentFolder() == Folder; })) << Folder.toStdString();
  };
  Fr->Rooms().Nav().GoToFolderDeferred(Sub);
  WaitFolder(Sub);
  TFullScreenWindow &FS = Enter();
  FS.ShowThumbnailPanel();
  // Back and forward follow the frame's history, and the window's buttons follow their state.
  EXPECT_TRUE(FS.BntFolderPrev->isEnabled());
  EXPECT_FALSE(FS.BntFolderNext->isEnabled());
  FS.BntFolderPrev->click();
  WaitFolder(Root);
  EXPECT_TRUE(FS.BntFolderNext->isEnabled());
  // A missing folder typed into the box: the message, and the box back to its first entry.
  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Shown << Msg;
    return int(mrOk);
  });
  FS.HistroyList->setEditText(Dir.file("missing"));
  int Key = Qt::Key_Return;
  FS.HistroyListKeyDown(Key, {});
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_EQ(Shown[0], QString("Folder \"%1\" does not exist.").arg(Dir.file("missing")));
  EXPECT_EQ(FS.HistroyList->currentText(), FS.HistroyList->itemText(0));
  // An existing one is opened.
  FS.HistroyList->setEditText(Sub);
  FS.HistroyListKeyDown(Key, {});
  WaitFolder(Sub);
  EXPECT_EQ(Shown.size(), 1);
  Fr->Rooms().Full().ToggleFullScreen();
}

TEST_F(FullScreenTest, NavigatorPanelHeightFollowsItsToggleAndTheScreen) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  FS.NavigatorRollPanel->SetRolled(false);
  EXPECT_EQ(FS.NavigatorPanelHeight(), FS.NavControl->height() + 2);
  EXPECT_FALSE(Settings().UseTWNavigator);
  FS.NavigatorRollPanel->SetRolled(true);
  EXPECT_TRUE(Settings().UseTWNavigator);
  const int Expected = qRound(188.0 * FS.height() / FS.width()) + FS.NavControl->height() +
                       Fr->Rooms().ViewInput().NavBottomPanel()->height() + 2;
  EXPECT_EQ(FS.NavigatorPanelHeight(), Expected);
  EXPECT_EQ(Fr->NavImg.Tag, 1); // turned on: the navigator follows the view
}

TEST_F(FullScreenTest, AnAnimatedGifSendsTheNavigatorAwayAndEmptiesIt) {
  // b.png, then bb.gif (animated) next in the list.
  StartViewer([&](TProgramSettings &S) {
    S.UseTWNavigator = true;
    ASSERT_TRUE(WriteSolidGifFile(Dir.file("bb.gif"), {.Width = 160, .Height = 120, .Delay = 5}));
  });
  TFullScreenWindow &FS = Enter();
  const int H = Fr->ImagePanel->height();
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 10, H - 1); // the bottom edge
  ASSERT_EQ(Fr->NavImg.Tag, 1);
  ASSERT_GE(FS.NavigatorPanel->y(), 0);
  ASSERT_FALSE(Fr->NavImg.IsEmpty());
  QTest::keyClick(&Fr->Img, Qt::Key_Right); // a still image: the key is the view's
  ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("bb.gif"));
  ASSERT_TRUE(Fr->Rooms().View().GetGifPic()->isVisible());
  EXPECT_EQ(FS.NavigatorPanel->y(), -300);
  EXPECT_EQ(Fr->NavImg.Tag, 0);
  EXPECT_TRUE(Fr->NavImg.IsEmpty());
}

TEST_F(FullScreenTest, NewImageLeavesNoSelectionAndTheStripShowsNoFileOverIt) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  QTRY_VERIFY(!Fr->Rooms().View().GetDrawImageTimer()->Enabled()); // the browser's display is done
  QTest::keyClick(&Fr->Img, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
  EXPECT_EQ(Fr->Rooms().Full().FullScreenWindow()->ListView->SelectedCount(), 0);
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 0, 0); // the strip slides in and takes the focus
  ASSERT_TRUE(FS.ThumbnailPanelShown());
  QApplication::processEvents();
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
}

TEST_F(FullScreenTest, FirstTimeTipShowsOnceAndNeverWithTheMainWindowHidden) {
  for (const bool MainShown : {true, false}) {
    StartViewer([](TProgramSettings &S) { S.FirstTimeInFullScreen = false; });
    Win->setVisible(MainShown);
    int Tips = 0;
    TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Tips += Msg.startsWith("This is the first time");
      return mrOk;
    });
    Enter();
    Fr->Rooms().Full().ToggleFullScreen();
    EXPECT_EQ(Tips, MainShown ? 1 : 0);
    EXPECT_EQ(Settings().FirstTimeInFullScreen, MainShown);
    // Back in the browser the main window is shown: the next entry tips once, if not yet.
    EXPECT_TRUE(Win->isVisible());
    Enter();
    Fr->Rooms().Full().ToggleFullScreen();
    EXPECT_EQ(Tips, 1);
  }
}

TEST_F(FullScreenTest, CancelOnTheSaveQuestionKeepsTheWindowAndTheImage) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  Fr->Rooms().Editing().FlipHorizontal1Click();
  ASSERT_TRUE(Fr->HasUnsavedChanges());
  Win->FBackToBrowser = false; // the program would end with full screen: it asks
  int Asked = 0;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Asked += Msg.startsWith("Do you want to save");
    return mrCancel;
  });
  FS.close();
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Fr->IsFullScreen());
  EXPECT_EQ(Fr->ImagePanel->parentWidget(), &FS);
  EXPECT_TRUE(Fr->HasUnsavedChanges());
  // Back to the browser, nothing is asked.
  Win->FBackToBrowser = true;
  FS.close();
  EXPECT_EQ(Asked, 1);
  EXPECT_FALSE(Fr->IsFullScreen());
  EXPECT_TRUE(Fr->HasUnsavedChanges());
}

TEST_F(FullScreenTest, MiddleClickOnAnAnimatedGifWithTheMainWindowHiddenReturnsToTheBrowser) {
  StartViewer({}, true);
  Win->FScreenRect = QRect(10, 20, 400, 300); // started into full screen: the main window hides
  Enter();
  ASSERT_TRUE(Win->isHidden());
  ASSERT_TRUE(Fr->Rooms().View().GetGifPic()->isVisible());
  Win->FBackToBrowser = false; // as after Escape answered with Cancel
  QTest::mouseClick(Fr->Rooms().View().GetGifPic(), Qt::MiddleButton, {}, QPoint(20, 20));
  QTRY_VERIFY(!Fr->IsFullScreen());
  EXPECT_TRUE(Win->FBackToBrowser);
  QTRY_VERIFY(Win->isVisible());
}

TEST_F(FullScreenTest, KeysOverAnAnimatedGif) {
  StartViewer({}, true);
  TFullScreenWindow &FS = Enter();
  ASSERT_TRUE(Fr->Rooms().View().GetGifPic()->isVisible()); // b.gif plays
  auto Key = [&](int K, TShiftState Shift = {}) { return FS.FormKeyDown(K, Shift); };
  // Browsing keys are taken and move in their direction (b.gif is shown: back and forth).
  struct TCase {
    int Key;
    TShiftState Shift;
    bool Taken, Backward;
  } const Cases[] = {
      {VK_LEFT, {}, true, true},   {VK_RIGHT, {}, true, false}, {VK_BACK, {}, true, true},
      {VK_SPACE, {}, true, false}, {VK_PRIOR, {}, true, true},  {VK_NEXT, {}, true, false},
      {'Q', {}, false, false},     {VK_LEFT, ssShift, false, false},
  };
  for (const TCase &C : Cases) {
    const QString Before = Fr->GetCurrentFile();
    EXPECT_EQ(Key(C.Key, C.Shift), C.Taken) << C.Key;
    if (C.Taken)
      EXPECT_EQ(Fr->GetCurrentFile(), Dir.file(Before == Dir.file("b.gif") ? "a.gif" : "b.gif")) << C.Key;
    else
      EXPECT_EQ(Fr->GetCurrentFile(), Before) << C.Key;
    EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->isVisible()) << C.Key;
  }
  // I and Ctrl+I: the information panel and the negative.
  EXPECT_TRUE(Key('I'));
  EXPECT_TRUE(Fr->Rooms().Info().InfoPanelSlidIn());
  EXPECT_TRUE(Key('I', ssCtrl));
  EXPECT_TRUE(Fr->HasUnsavedChanges());
  Fr->Rooms().Editing().ClearUndoRedo();
  // With the thumbnail panel out the keys go on to the focused control.
  FS.ShowThumbnailPanel();
  EXPECT_FALSE(Key(VK_RIGHT));
  FS.HideThumbnailPanel();
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_FALSE(Fr->IsFullScreen());
  // Escape leaves whatever is shown; Alt+X ends the program with full screen.
  Enter();
  int Esc = VK_ESCAPE;
  EXPECT_TRUE(FS.FormKeyDown(Esc, {}));
  EXPECT_FALSE(Fr->IsFullScreen());
  EXPECT_TRUE(Win->FBackToBrowser);
  Enter();
  int X = 'X';
  EXPECT_TRUE(FS.FormKeyDown(X, ssAlt));
  EXPECT_FALSE(Fr->IsFullScreen());
  EXPECT_FALSE(Win->FBackToBrowser);
}

TEST_F(FullScreenTest, FunctionBarShowsEveryCommandsShortCut) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  FS.ShowFunctionBar();
  QStringList Shown;
  for (const QLabel *L : FS.FunctionBar->findChildren<QLabel *>())
    if (L->isVisible())
      Shown << L->text().split(QStringLiteral(", "));
  for (const char *Key : {"Ctrl+O", "Ctrl+S", "Ctrl+C", "Ctrl+P", "S", "E", "H,V", "L,R", "Ctrl+R", "X", "D",
                          "Ctrl+K", "Ctrl+H", "Ctrl+E", "Ctrl+L", "Ctrl+Z", "Ctrl+Y"})
    EXPECT_TRUE(Shown.contains(QLatin1String(Key))) << Key;
}

// With German short-cut names the function bar names Ctrl as the menus do.
TEST_F(FullScreenTest, FunctionBarShortCutsInGerman) {
  StartViewer();
  SetGermanShortCutNames(true);
  TFullScreenWindow &FS = Enter();
  SetGermanShortCutNames(false);
  FS.ShowFunctionBar();
  QStringList Shown;
  for (const QLabel *L : FS.ShortCutLabels)
    Shown << L->text().split(QStringLiteral(", "));
  for (const char *Key : {"Strg+O", "Strg+S", "Strg+C", "Strg+P", "Strg+R", "Strg+E", "Strg+L", "Strg+H", "Strg+Z",
                          "Strg+Y", "S", "H,V"})
    EXPECT_TRUE(Shown.contains(QString::fromUtf8(Key))) << Key;
  EXPECT_FALSE(Shown.contains(QStringLiteral("Ctrl+O")));
}

// Leaving full screen, the browser's preview is fitted without scroll bars; the windowed viewer
// gets both.
TEST_F(FullScreenTest, LeavingFitsThePreviewWithoutScrollBars) {
  StartViewer();
  for (const bool Browser : {true, false}) {
    if (Fr->BntTree->isChecked() != Browser)
      Fr->BntTree->click();
    TFullScreenWindow &FS = Enter();
    FS.close();
    ASSERT_FALSE(Fr->IsFullScreen());
    EXPECT_EQ(Fr->Img.ScrollBars(), Browser ? ivsbNone : ivsbBoth) << Browser;
    EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fr->GetOpenZoom(&Fr->Img)) << Browser;
  }
}

TEST_F(FullScreenTest, FunctionBarChecksTheImageAndGreysMissingWindows) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  QStringList Said;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Said << Msg;
    return mrOk;
  });
  FS.ShowFunctionBar();
  // A still image: "Negative" stays, "Save As ..." slides the bar away first.
  EXPECT_TRUE(FS.RunFunctionCommand("Negative"));
  EXPECT_TRUE(Fr->HasUnsavedChanges());
  EXPECT_TRUE(FS.FunctionBarShown());
  TViewerProbe::EditableImageShown(Fr->Rooms().View()) = false; // as while a GIF or a video plays
  EXPECT_FALSE(FS.RunFunctionCommand("Sepia"));
  EXPECT_EQ(Said, QStringList{"Animated gif or video format cannot be processed."});
  EXPECT_TRUE(FS.FunctionBarShown());
  EXPECT_FALSE(FS.RunFunctionCommand("Histogram"));
  EXPECT_FALSE(FS.FunctionBarShown());
  TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
}

TEST_F(FullScreenTest, FunctionBarUndoAndRedoFollowTheStacks) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  FS.ShowFunctionBar();
  QLabel *Undo = FS.findChild<QLabel *>(QStringLiteral("Left_Undo"));
  QLabel *Redo = FS.findChild<QLabel *>(QStringLiteral("Left_Redo"));
  QLabel *Negative = FS.findChild<QLabel *>(QStringLiteral("Left_Negative"));
  ASSERT_TRUE(Undo && Redo && Negative);
  const TPxPixelBGR24 Before = Fr->Img.PxBitmap()->GetPixelAsRGB(5, 5);
  EXPECT_FALSE(Undo->isEnabled());
  EXPECT_FALSE(Redo->isEnabled());

  QTest::mouseClick(Negative, Qt::LeftButton);
  ASSERT_NE(Fr->Img.PxBitmap()->GetPixelAsRGB(5, 5).r, Before.r);
  EXPECT_TRUE(Undo->isEnabled());
  EXPECT_FALSE(Redo->isEnabled());

  QTest::mouseClick(Undo, Qt::LeftButton);
  EXPECT_EQ(Fr->Img.PxBitmap()->GetPixelAsRGB(5, 5).r, Before.r);
  EXPECT_FALSE(Undo->isEnabled());
  EXPECT_TRUE(Redo->isEnabled());

  // A greyed command does nothing when clicked.
  QTest::mouseClick(Undo, Qt::LeftButton);
  EXPECT_EQ(Fr->Img.Proc()->RedoCount(), 1);
  QTest::mouseClick(Redo, Qt::LeftButton);
  EXPECT_NE(Fr->Img.PxBitmap()->GetPixelAsRGB(5, 5).r, Before.r);
  EXPECT_TRUE(Undo->isEnabled());
  EXPECT_FALSE(Redo->isEnabled());
}

TEST_F(FullScreenTest, CropButtonPutsThePoppedOutPanelAwayBeforeTheBoardOpens) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  Fr->Rooms().ViewInput().ImgMouseMove(&Fr->Img, {}, 10, Fr->ImagePanel->height() - 1);
  ASSERT_TRUE(FS.ControlPanelOut());
  int Opened = 0;
  bool OutMeanwhile = true;
  SetModalFormHook([&](QDialog *) {
    ++Opened;
    OutMeanwhile = FS.ControlPanelOut();
    return int(mrCancel);
  });
  QTest::mouseClick(Fr->BntCrop, Qt::LeftButton);
  SetModalFormHook(nullptr);
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(OutMeanwhile);
}

TEST_F(FullScreenTest, QuickResizeMenuShowsSizesInTheImagesOrientation) {
  StartViewer();
  MakeImage(Dir.file("tall.png"), 90, 160);
  TFullScreenWindow &FS = Enter();
  Fr->ShowImageFile(Dir.file("tall.png"), 0, 0, 0, 0, 0, false, {}, 0, 0, true, false, false, true);
  ASSERT_EQ(Fr->Rooms().View().GetFullWidth(), 90);
  Settings().LastUsedFastResizeCaption = AnsiString(QStringLiteral("300 x 200"));
  FS.PopupMenuRunner = [](QMenu *, const QPoint &) {};
  FS.Left_FastResizeClick();
  FS.FastResizeMenuPopup();
  QStringList Captions;
  for (QAction *A : FS.FastResizeMenu->actions())
    if (!A->isSeparator())
      Captions << A->text();
  const QString Seen = QStringLiteral("As Seen on Screen (%1 x %2)")
                           .arg(qRound(90 * Fr->Img.Zoom() / 100))
                           .arg(qRound(160 * Fr->Img.Zoom() / 100));
  EXPECT_EQ(Captions.mid(0, 3), QStringList({"200 x 300", "Screen Size", Seen})); // the last size turns too
  EXPECT_EQ(Captions.at(3), "90 x 120");
  EXPECT_EQ(Captions.at(17), "1536 x 2048");
  EXPECT_EQ(Captions.mid(18), QStringList({"50%", "200%", "300%"}));
  // Choosing the 640 x 480 entry resizes to fit 480 x 640.
  QAction *Item = FS.FastResizeMenu->actions().at(10);
  ASSERT_EQ(Item->text(), "480 x 640");
  FS.ScreenSize1Click(Item);
  EXPECT_EQ(Settings().LastUsedFastResizeCaption.str(), "480 x 640");
}

} // namespace

TEST_F(FullScreenTest, ExternalProgramMenuKeepsNoRemovedItems) {
  StartViewer();
  TFullScreenWindow &FS = Enter();
  // Programs without icons are rebuilt on every opening.
  Win->ExPrograms() = {{"One", "/none/one", -1, {}}, {"Two", "/none/two", -1, {}}};
  for (int Opening = 0; Opening < 3; ++Opening)
    FS.EditWithMenuPopup();
  const QList<QAction *> Shown = FS.EditWithMenu->actions();
  EXPECT_EQ(Shown.size(), 4);
  QStringList Orphans;
  for (QAction *A : FS.EditWithMenu->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
    if (!Shown.contains(A) && A != FS.EditWithMenu->menuAction())
      Orphans << A->text();
  EXPECT_TRUE(Orphans.isEmpty()) << Orphans.join(", ").toStdString();
  Fr->Rooms().Full().ToggleFullScreen();
}
