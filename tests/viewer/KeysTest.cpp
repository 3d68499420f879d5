// The viewer's key table: exact modifier sets, the zoom and browse keys, the magnifier's
// subset, the temporary mouse modes of Shift and Ctrl, and ModalToolOpen on every path.

#include <QDir>
#include <QFileInfo>

#include <QTest>
#include <QToolButton>

#include "DesktopRecorder.h"
#include "viewer/Viewer.h"
#include "ViewerFixture.h"
#include "browser/FileCommands.h"
#include "viewer/CompareImagesWindow.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgDialogs.h"
#include "browser/CopyMoveFolder.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/Timer.h"
#include "viewer/ZoomLadder.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/multipage/MultipageBuilder.h"
#include "viewer/ViewerInput.h"
#include "editing/Editing.h"

using namespace viewertest;

namespace {

class KeysTest : public TViewerTest {
protected:
  // A folder of three large images (they fit only below 100 %), the middle one shown in the
  // windowed viewer.
  void StartViewer(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Start(Adjust);
    Win->resize(900, 700);
    Win->show();
    for (const char *Name : {"a.png", "b.png", "c.png"})
      MakeImage(Dir.file(Name), 1600, 1200);
    OpenFolder();
    ASSERT_EQ(Fr->ListView->Count(), 3);
    Fr->BntTree->click();
    ASSERT_TRUE(Fr->IsWindowedViewer());
    Fr->Rooms().View().SelectAndShowFile(Dir.file("b.png"));
    ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
    Fit = Fr->GetOpenZoom(&Fr->Img);
    ASSERT_LT(Fit, 100);
    ASSERT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);
  }
  void Press(int Key, TShiftState Shift = {}) {
    int K = Key;
    Fr->Rooms().ViewInput().ImgKeyDown(&Fr->Img, K, Shift);
  }
  void Release(int Key, TShiftState Shift = {}) {
    int K = Key;
    Fr->Rooms().ViewInput().ImgKeyUp(&Fr->Img, K, Shift);
  }
  double Fit = 0;
};

const TShiftState None{};
const TShiftState Ctrl = ssCtrl;
const TShiftState Shift = ssShift;
const TShiftState Alt = ssAlt;
const TShiftState CtrlShift = ssCtrl | ssShift;

} // namespace

TEST_F(KeysTest, RowsReachTheirRoutinesByTheExactModifierSet) {
  StartViewer();
  // The launchers hand their tool windows the shown file, the contact sheet every file.
  const QString B = Dir.file("b.png"), All = QStringList{Dir.file("a.png"), B, Dir.file("c.png")}.join('\n');
  for (TMyMCThumbnail *R : Fr->ListView->Model()->Records())
    R->ThumbReady = true;
  // Keys that open nothing here (the others are checked below and in their windows' tests).
  const std::pair<int, TShiftState> Idle[] = {
      {'9', CtrlShift}, {'R', CtrlShift | Alt}, {'Q', None},
      {'P', None},      // compares only in the browser
      {VK_F6, Ctrl},    {'Z', Ctrl}, {'Y', Ctrl}, // nothing to undo
      {VK_OEM_5, None}, // tagging is off
      {VK_F1, None},    // help only in full screen
  };
  auto Recording = std::make_unique<twtest::TDesktopRecorder>();
  twtest::TDesktopRecorder *Desk = Recording.get();
  SetDesktopBackend(std::move(Recording));
  struct TRestore {
    ~TRestore() { SetDesktopBackend(nullptr); }
  } Restore;
  for (int I = 0; I < 3; ++I)
    Win->ExPrograms().push_back({QStringLiteral("P%1").arg(I), "/bin/sh", -1, AnsiString(QStringLiteral("(filename) -%1").arg(I))});
  using TStart = twtest::TDesktopRecorder::TStart;
  {
    twtest::TModalForms Nothing;
    for (const auto &[K, S] : Idle)
      Press(K, S);
    EXPECT_TRUE(Nothing.Shown.isEmpty()) << Nothing.Shown.join(", ").toStdString();
  }
  EXPECT_TRUE(Desk->Started.isEmpty());
  for (const auto &[Shift, Form] : {std::pair{Ctrl, "WallPaperWindow"}, std::pair{Alt, "WallpaperAnywhere"}}) {
    twtest::TModalForms Wallpaper;
    Press('W', Shift);
    EXPECT_EQ(Wallpaper.Shown, QStringList{Form});
  }
  {
    twtest::TModalForms Board;
    Press('D');
    EXPECT_EQ(Board.Shown, QStringList{"DrawBoard"});
  }
  {
    twtest::TModalForms Editor;
    Press('T');
    EXPECT_EQ(Editor.Shown, QStringList{"EditJPEGComment"});
  }
  {
    twtest::TModalForms Dialogs;
    const std::pair<int, TShiftState> Keys[] = {{'L', Ctrl}, {'R', Ctrl}, {'R', Alt}, {'K', Ctrl}, {'E', Ctrl}};
    for (const auto &[K, S] : Keys)
      Press(K, S);
    EXPECT_EQ(Dialogs.Shown,
              (QStringList{"SharpBlur", "ResizeImage", "RotateWindow", "ExpandCanvas", "EnhanceColors"}));
  }
  {
    twtest::TModalForms Print;
    Press('P', Ctrl);
    EXPECT_EQ(Print.Shown, QStringList{"PrintWindow"});
  }
  {
    twtest::TModalForms Email;
    Press(VK_F6);
    EXPECT_EQ(Email.Shown, QStringList{"EmailImagesWindow"});
  }
  // The contact sheet takes every file of the list.
  {
    QStringList Files;
    twtest::TModalForms Sheet(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TContactSheet *>(D))
        for (const TSheetItem &I : W->FEngine->Items)
          Files << I.FullPath();
    });
    Press('C', Alt);
    EXPECT_EQ(Files.join('\n'), All);
  }
  // The multi-page and strip builders take the shown file.
  for (const int Key : {int('M'), int('P')}) {
    QStringList Files;
    twtest::TModalForms Builder(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TMultipageBuilder *>(D))
        Files = W->FFileList;
    });
    Press(Key, Alt);
    EXPECT_EQ(Builder.Shown, QStringList{"MultipageBuilder"});
    EXPECT_EQ(Files, QStringList{B});
  }
  // Ctrl+S opens the Save As dialog (cancelled here).
  {
    QStringList Titles;
    TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
      Titles << D.Title;
      return false;
    });
    Press('S', Ctrl);
    TImgFileDialog::SetTestHook(nullptr);
    EXPECT_EQ(Titles, QStringList{"Save As"});
  }
  Press('3', Alt);
  Press('E', None);
  const QString Shown = Dir.file("b.png");
  EXPECT_EQ(Desk->Started, (QList<TStart>{{"/bin/sh", {Shown, "-2"}}, {"/bin/sh", {Shown, "-0"}}}));
  // The lossless turns ask before they change the selection (answered No).
  Fr->Rooms().Files().SetLosslessTool(Dir.file("a.png")); // never run
  for (int Key : {int('R'), int(VK_OEM_COMMA), int('V'), int('H')}) {
    twtest::TModalForms Asked;
    Press(Key, CtrlShift);
    EXPECT_EQ(Asked.Shown, QStringList{"MessageWithNoMorebox"}) << Key;
  }
  // C and M offer the shown file to the copy/move dialog; Alt+Delete asks to delete it.
  {
    QStringList Titles, Asked;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      static_cast<TCopyMoveFolder *>(D)->FormShow();
      Titles << D->windowTitle();
    });
    TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Asked << Msg;
      return mrNo;
    });
    Press('C', None);
    Press('M', None);
    Press(VK_DELETE, Alt);
    TMessager::SetAnswerHook(nullptr);
    EXPECT_EQ(Titles, QStringList({"Copy \"b.png\" to Folder", "Move \"b.png\" to Folder"}));
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains("b.png"));
    EXPECT_TRUE(QFileInfo::exists(Dir.file("b.png")));
  }
  // In the browser the same keys act on the selected files.
  Fr->BntTree->click();
  ASSERT_TRUE(Fr->IsBrowserView());
  Desk->Started.clear();
  Fr->Rooms().Files().SetExProgramPauseMs(0);
  Fr->ListView->ClearSelection();
  Fr->ListView->SelectRow(0, true);
  Press('E', None);
  EXPECT_EQ(Desk->Started, (QList<TStart>{{"/bin/sh", {Fr->ListView->Model()->Record(0)->FullPath(), "-0"}}}));
  // Compare takes the selected files in list order.
  for (int Row = 0; Row < int(Fr->ListView->Model()->Records().size()); ++Row)
    if (Fr->ListView->Model()->Record(Row)->FullPath() == B)
      Fr->ListView->SelectRow(Row, true);
  {
    QStringList Compared;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TCompareImagesWindow *>(D))
        Compared = W->FFiles;
    });
    Press('P', None);
    EXPECT_EQ(Compared, (QStringList{Dir.file("a.png"), B}));
  }

  // "\" tags the selection, Shift+"\" selects the untagged files, Ctrl+Shift+"\" untags all.
  Settings().EnableImageTagging = true;
  TFileListModel *M = Fr->ListView->Model();
  for (TMyMCThumbnail *R : M->Records())
    R->ThumbReady = true;
  Fr->ListView->SetCurrentRow(1, true);
  Press(VK_OEM_5, None);
  EXPECT_TRUE(M->Record(1)->IsTagged);
  Press(VK_OEM_5, Shift);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({0, 2}));
  Press(VK_OEM_5, CtrlShift);
  EXPECT_FALSE(M->Record(1)->IsTagged);
}

TEST_F(KeysTest, DigitsZoomAndFit) {
  StartViewer();
  TImgView &Img = Fr->Img;
  Press('8');
  EXPECT_EQ(Img.Zoom(), 800);
  Press('8'); // already 800 %: back to the fit
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
  Press(VK_NUMPAD3); // keypad digits count as digits
  EXPECT_EQ(Img.Zoom(), 300);
  Press('8', Shift);
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
  Press('2');
  Press('0');
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
  Press(VK_OEM_PLUS);
  EXPECT_EQ(Img.Zoom(), zoomladder::NextZoomInLevel(Fit, Fit));
  Press(VK_SUBTRACT);
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
  Press(VK_DIVIDE);
  EXPECT_EQ(Img.Zoom(), 100);
  Press(VK_MULTIPLY, Ctrl);
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
  Press('5', Ctrl); // no row
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);

  // Arrows without ArrowKeysForScroll: Up and Down zoom, Ctrl scrolls.
  Settings().ArrowKeysForScroll = false;
  Press(VK_UP);
  EXPECT_EQ(Img.Zoom(), zoomladder::NextZoomInLevel(Fit, Fit));
  Press(VK_DOWN);
  EXPECT_DOUBLE_EQ(Img.Zoom(), Fit);
}

TEST_F(KeysTest, ArrowsBrowseWhenFittedAndScrollWhenZoomed) {
  StartViewer();
  TImgView &Img = Fr->Img;
  ASSERT_TRUE(Settings().ArrowKeysForScroll);
  Press(VK_RIGHT);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  Press(VK_LEFT);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));

  // Up below the fit-to-height zoom and below 100 % jumps to 100 % in the windowed viewer.
  Press(VK_UP);
  EXPECT_EQ(Img.Zoom(), 100);
  Img.SetViewXY(200, 200);
  Press(VK_RIGHT);
  EXPECT_EQ(Img.ViewX(), 260);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  Press(VK_UP);
  EXPECT_EQ(Img.ViewY(), 140);
  Press(VK_DOWN);
  EXPECT_EQ(Img.ViewY(), 200);
  Press(VK_NEXT, Shift);
  EXPECT_EQ(Img.ViewY(), Img.ZoomedHeight() - Img.ClientHeight()); // clamped
  Press(VK_HOME, Ctrl);
  EXPECT_EQ(Img.ViewY(), 0);
  EXPECT_EQ(Img.ViewX(), 260);
  Press(VK_END, Shift);
  EXPECT_EQ(Img.ViewY(), Img.ZoomedHeight() - Img.ClientHeight());
  Press(VK_LEFT, Alt); // Alt always browses
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.png"));
  Press(VK_END);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  Press(VK_HOME);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.png"));

  // In the browser's preview Up does not jump to 100 %.
  Fr->BntTree->click();
  Fr->ZoomBestFit(true);
  const double Zoom = Img.Zoom();
  ASSERT_LT(Zoom, 100);
  Press(VK_UP);
  EXPECT_DOUBLE_EQ(Img.Zoom(), Zoom);
}

TEST_F(KeysTest, SpaceRestoresTheOpenZoomThenBrowses) {
  StartViewer();
  Press('3');
  ASSERT_EQ(Fr->Img.Zoom(), 300);
  Press(VK_SPACE);
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  Press(VK_SPACE);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  // Keeping the zoom on open (5): Space only browses.
  Settings().BestFitWhenOpen = 5;
  Press('3');
  Press(VK_SPACE, Ctrl);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png")); // the end, no wrap
  Press(VK_BACK, Alt);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
}

TEST_F(KeysTest, NothingBeforeTheFrameIsBuiltAndOnlyNavigationUnderTheLens) {
  StartViewer();
  Win->FReady = false;
  Press('3');
  Press(VK_NEXT);
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  Win->FReady = true;

  // A press on the fitted picture opens the lens; while it is held only navigation acts.
  QWidget *Port = Fr->Img.viewport();
  QTest::mousePress(Port, Qt::LeftButton, {}, Port->rect().center());
  ASSERT_TRUE(Fr->Rooms().ViewInput().MagnifierShown());
  Press('3');
  Press('H', None);
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);
  Press(VK_NEXT);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.png"));
  EXPECT_FALSE(Fr->Rooms().Editing().ModalToolOpen());
  Press(VK_HOME);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.png"));
  Press(VK_SPACE);
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  QTest::mouseRelease(Port, Qt::LeftButton, {}, Port->rect().center());
  EXPECT_FALSE(Fr->Rooms().ViewInput().MagnifierShown());
}

TEST_F(KeysTest, ModalToolOpenComesBackWhenTheCommandRaises) {
  StartViewer();
  // Leaving an edited image asks first; an answer that raises ends the command.
  Fr->Img.Proc()->SaveUndo(1);
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) -> int { throw Exception("gone"); });
  for (bool Before : {false, true}) {
    Fr->Rooms().Editing().SetModalToolOpen(Before);
    Press(VK_NEXT);
    EXPECT_EQ(Fr->Rooms().Editing().ModalToolOpen(), Before);
    Press(VK_BACK);
    EXPECT_EQ(Fr->Rooms().Editing().ModalToolOpen(), Before);
  }
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
}

TEST_F(KeysTest, ShiftAndCtrlStartMouseModesTheirReleaseEnds) {
  StartViewer();
  TImgView &Img = Fr->Img;
  // Pan mode: Ctrl makes a zoom rectangle; Shift zooms with the buttons.
  Press(VK_CONTROL, Ctrl);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miSelectZoom));
  EXPECT_EQ(Img.CursorNumber(), 1780);
  Release(VK_CONTROL);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miScroll));
  Press(VK_SHIFT, Shift);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miZoom));
  EXPECT_EQ(Img.CursorNumber(), 1228);
  Release(VK_SHIFT);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miScroll));
  // Click to browse: Shift only shows whether a press would magnify.
  Settings().LeftRightForNextPrev = true;
  Press(VK_SHIFT, Shift);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miScroll));
  EXPECT_EQ(Img.CursorNumber(), 1226);
  Settings().LeftRightForNextPrev = false;

  // Select mode: the kind's selection while Ctrl is held; Ctrl+A selects all only here.
  Press('A', Ctrl);
  EXPECT_FALSE(Img.Selected());
  Fr->Rooms().Editing().SetPanSelectMode(2);
  Press(VK_CONTROL, Ctrl);
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miSelectCircle));
  Release(VK_CONTROL);
  EXPECT_TRUE(Fr->Rooms().ViewInput().CtrlUpInSelectModeTimer()->Enabled());
  EXPECT_EQ(Fr->Rooms().ViewInput().CtrlUpInSelectModeTimer()->Interval(), 10);
  // A selection being drawn keeps the mode when the timer fires.
  Fr->Rooms().ViewInput().ImgSelectionChanging();
  Fr->Rooms().ViewInput().CtrlUpInSelectModeTimerTimer(Fr->Rooms().ViewInput().CtrlUpInSelectModeTimer());
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miSelectCircle));
  Release(VK_CONTROL); // clears SelectionChanging
  Fr->Rooms().ViewInput().CtrlUpInSelectModeTimerTimer(Fr->Rooms().ViewInput().CtrlUpInSelectModeTimer());
  EXPECT_FALSE(Fr->Rooms().ViewInput().CtrlUpInSelectModeTimer()->Enabled());
  EXPECT_EQ(Img.MouseInteract(), TPxMouseInteract(miScroll));
  Press('A', Ctrl);
  EXPECT_TRUE(Img.Selected());
}

TEST_F(KeysTest, EnterSwitchesLayoutsByLaunchMode) {
  StartViewer();
  Settings().LaunchMode = 2;
  Press(VK_RETURN);
  EXPECT_TRUE(Fr->IsBrowserView());
  Press(VK_RETURN, Ctrl);
  EXPECT_TRUE(Fr->IsWindowedViewer());
  Settings().LaunchMode = 1;
  Press(VK_RETURN);
  EXPECT_TRUE(Fr->IsFullScreen());
  Press(VK_RETURN, Ctrl);
  EXPECT_FALSE(Fr->IsFullScreen());
}
