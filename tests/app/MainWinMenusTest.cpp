/*
 * Triggers the main window's menu actions directly and checks what they open, change or refuse,
 * and how their ticks, keys and enabled states follow the program's state. Outside effects are
 * caught on the way: hooks answer file dialogs, message boxes and the input box, TModalForms
 * records modal windows, and a replaced desktop backend records program starts, opened links and
 * wallpapers. Hooks and backends are installed for the whole process and refer to a test's locals,
 * so they are taken out again before those locals go away. CreateMainWin gives a window whose
 * frame is not built yet, StartedWin one with the frame in place.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>

#include "MainWinTestUtils.h"
#include "ViewerProbe.h"
#include "DesktopRecorder.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "app/InputBox.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "browser/FileCommands.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ImgDialogs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"

using namespace twtest;

namespace {

// Gives the viewer a small image, selected whole or not.
void SetViewerSelection(TMainFrame &F, bool Selected) {
  // An image that is already loaded is kept; the blank 8 by 8 one is made just so that SelectAll
  // has pixels to select.
  if (F.Img.IsEmpty()) {
    F.Img.PxBitmap()->Allocate(8, 8, pxRGB24);
    F.Img.Update();
  }
  if (Selected)
    F.Img.SelectAll();
  else
    F.Img.DeSelect();
}

// Launch mode 0 brings the window up in the browser layout, which ViewCommandsDriveTheBrowser
// asserts before it switches to the viewer.
std::unique_ptr<TMainWin> StartedWin() {
  return StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
}

// Replaces the list's rows with a single selected record. The model takes over the record with the
// moved vector. Its name has no folder and belongs to no file on disk, which is enough for
// commands that depend only on a selection.
void SelectOneFile(TMainFrame &Fr) {
  std::vector<TFileListRow> Rows;
  Rows.push_back({std::make_unique<TMyMCThumbnail>(), {}});
  Rows[0].Record->SetName(QStringLiteral("a.jpg"));
  Rows[0].Record->ThumbReady = true;
  Fr.ListView->Model()->SetRows(std::move(Rows));
  Fr.ListView->SelectRow(0, true);
}

} // namespace

// Runs one table of commands twice on the same window, first without the frame and then with it.
// Without the frame a command must open no file dialog; with it, each row names the effect
// expected. The second half checks commands whose result is a changed setting or viewer state.
TEST(MainWinMenus, EveryCommandReachesItsRoutineOnlyOnceTheFrameExists) {
  // Routine says how a row is checked: "modal:" is followed by the form name TModalForms records,
  // "dialog:" by the title of a file dialog, and "quiet" asks only that the command returns.
  struct TRow {
    const char *Item, *Routine, *Detail;
    bool NeedsFrame;
  };
  // clang-format off
  const TRow Rows[] = {
    {"SaveAs1", "dialog:Save As", "", true},
    {"Email1", "modal:EmailImagesWindow", "", true},
    {"DownloadfrmMemoryCard1", "modal:DownloadMemoryCard", "", true},
    {"CaptureForegroundWIndowMenu", "quiet", "", true},
    {"CaptureAwindowOrObjectMenu", "quiet", "", true},
    {"CaptureRectangleMenu", "modal:RectangleCapture", "", true},
    {"CaptureFreeHandMenu", "modal:CaptureFreeHand", "", true},
    {"CapturetheEntireScreenMenu", "quiet", "", true},
    {"SetDPI1", "modal:SetDPI", "", true},
    {"BorderEffects1", "modal:BorderEffectsWin", "", true},
    {"SoftShadow1", "modal:DropShadowWindow", "", true},
    {"Frame1", "modal:FrameMarks", "", true},
    {"BumpMap1", "modal:BumpMapEffect", "", true},
    {"Lens1", "modal:LensEffect", "", true},
    {"Morph1", "modal:MorphEffect", "", true},
    {"RedEyeRemoval1", "modal:RedEyeRemoval", "", true},
    {"SavetoFile1", "dialog:Save Selection As", "", true},
    {"FileProperties1", "file manager", "", true},
    {"SetWallpaper1", "modal:WallPaperWindow", "", true},
    {"SetWallpaperAnywhere1", "modal:WallpaperAnywhere", "", true},
    {"FullScreen1", "full screen", "", true},
    // The main window's own windows open without the frame.
  };
  // clang-format on
  auto Win = CreateMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    S.ScreenCaptureDestionation = 1; // captures to the clipboard keep the viewer's image
  });
  // File Properties asks the file manager for the selected file.
  struct TFake : TDesktopBackend {
    QList<QStringList> Asked;
    bool CallFileManager(const QString &, const QStringList &Paths) override {
      Asked << Paths;
      return true;
    }
  };
  auto Owned = std::make_unique<TFake>();
  // Ownership passes to SetDesktopBackend, so a plain pointer is kept for reading the calls. It is
  // not used after the backend is reset below the loop.
  TFake *Fake = Owned.get();
  SetDesktopBackend(std::move(Owned));
  TempDir D;
  const QString ShownFile = D.file("shown.png");
  QImage Pattern(40, 30, QImage::Format_RGB32);
  Pattern.fill(Qt::darkGreen);
  ASSERT_TRUE(Pattern.save(ShownFile));
  // The round without the frame has to come first, because the second round builds the frame in
  // the same window.
  for (bool WithFrame : {false, true}) {
    if (WithFrame) {
      // Calls the timer's handler directly instead of waiting for the event loop; MainFrame() is
      // fetched only after it has run.
      Win->LoadingTimerTimer(Win->LoadingTimer);
      TMainFrame *F = Win->MainFrame();
      SelectOneFile(*F);
      // A shown image with a selection made in a select mode.
      F->ShowImageFile(ShownFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, true, true);
      // A select mode has to be on first: in pan mode the selection commands are disabled, as the
      // "pan mode" case of the next test shows, and a QAction that was disabled explicitly ignores
      // trigger().
      Win->MenuItem("SelectRectangle1")->trigger();
      F->Img.SelectAll();
    }
    for (const TRow &R : Rows) {
      QAction *A = Win->MenuItem(R.Item);
      ASSERT_TRUE(A) << R.Item;
      // The mouse on the menu bar sets the items' states before one is clicked.
      if (WithFrame)
        MouseOverMenuBar(*Win);
      Fake->Asked.clear();
      QStringList Dialogs;
      // Returning false answers the dialog as cancelled, so only its title is noted and nothing is
      // saved.
      TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
        Dialogs << QStringLiteral("dialog:") + D.Title;
        return false;
      });
      // Made anew for each row, so Shown holds only the forms this one command opened.
      TModalForms Modal;
      A->trigger();
      // The hook refers to Dialogs, which ends with this pass of the loop, so it is removed right
      // after the trigger and before any continue.
      TImgFileDialog::SetTestHook(nullptr);
      if (QString::fromLatin1(R.Routine).startsWith(QLatin1String("modal:")) && WithFrame) {
        // mid(6) cuts off "modal:", so "modal:SetDPI" is compared as "SetDPI". Comparing with a
        // list of one also fails when a second form opens.
        EXPECT_EQ(Modal.Shown, QStringList{QString::fromLatin1(R.Routine).mid(6)}) << R.Item;
        continue;
      }
      if (R.Routine == QLatin1String("quiet") && WithFrame) {
        continue;
      }
      if (R.Routine == QLatin1String("disabled")) {
        EXPECT_NE(A->isEnabled(), WithFrame) << R.Item;
        continue;
      }
      if (R.Routine == QLatin1String("file manager")) {
        // The listed record is no file on disk: the file manager is not asked.
        EXPECT_TRUE(Fake->Asked.isEmpty());
        continue;
      }
      // Modal and quiet rows arrive here too in the round without the frame, as their own branches
      // apply only with it.
      if (!WithFrame && R.NeedsFrame) {
        EXPECT_TRUE(Dialogs.isEmpty()) << R.Item;
        continue;
      }
      if (R.Routine == QLatin1String("full screen")) {
        TMainFrame *F = Win->MainFrame();
        EXPECT_TRUE(F->IsFullScreen()) << R.Item;
        // Leaves full screen again, since the checks after the loop go on with the same frame.
        F->Rooms().Full().ToggleFullScreen();
        continue;
      }
      if (QString::fromLatin1(R.Routine).startsWith(QLatin1String("dialog:"))) {
        EXPECT_EQ(Dialogs, QStringList{R.Routine}) << R.Item;
        continue;
      }
      // Reached when a row's Routine matches none of the branches, so a misspelt entry in the
      // table fails instead of passing unchecked.
      ADD_FAILURE() << R.Item << ": no check for " << R.Routine;
    }
  }

  SetDesktopBackend(nullptr);

  // Routines that keep their state in the frame or the settings.
  TMainFrame *Fr = Win->MainFrame();
  // Starts without a selection, so that Selected() below can only come from All1. The mouse over
  // the menu bar then refreshes the items' states before the trigger.
  SetViewerSelection(*Fr, false);
  MouseOverMenuBar(*Win);
  Win->MenuItem("All1")->trigger();
  EXPECT_TRUE(Fr->Img.Selected());
  Win->MenuItem("SelectCircleMode1")->trigger();
  EXPECT_FALSE(Fr->Rooms().ViewInput().PanMode());
  // The select kinds used in these tests are 1 for rectangle, 2 for circle and 3 for freehand.
  EXPECT_EQ(Fr->Rooms().ViewInput().SelectKind(), 2);
  Win->MenuItem("DragMode1")->trigger();
  EXPECT_TRUE(Fr->Rooms().ViewInput().PanMode());
  Win->MenuItem("PopupMenuToFile")->trigger();
  // Destination 2 is the file; 1 is the clipboard, as the tagging case of the next test shows.
  EXPECT_EQ(Win->ProgramSettings()->ScreenCaptureDestionation, 2);
  // The old value is read first and the check is for a change, so it holds whichever way the
  // switch starts. The tagging check below works alike.
  const bool Rolled = Fr->PreviewSwitch->Rolled();
  Win->MenuItem("MenuPreview")->trigger();
  EXPECT_NE(Fr->PreviewSwitch->Rolled(), Rolled);
  const bool Tagging = Win->ProgramSettings()->EnableImageTagging;
  Win->MenuItem("AllowImageTagging1")->trigger();
  EXPECT_NE(Win->ProgramSettings()->EnableImageTagging, Tagging);
  EXPECT_EQ(Win->MenuItem("AllowImageTagging1")->isChecked(), !Tagging);
  Win->MenuItem("Rectangle1")->trigger();
  EXPECT_EQ(Win->ProgramSettings()->MagnifierShape, 0);
  Win->MenuItem("Full1")->trigger();
  EXPECT_EQ(Fr->Rooms().ViewInput().MagnifierSizePx(), 0);

  // Without a selection: File Properties shows the shown file's; selection-bound commands stop.
  Fr->ListView->ClearSelection();
  SetViewerSelection(*Fr, false);
  // The probe hands out a reference to the viewer's file name, so the viewer claims a shown file
  // without loading one.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = QStringLiteral("/x.jpg");
  if (Fr->BntTree->isChecked())
    Fr->BntTree->click(); // windowed viewer: tagging works on the shown image
  // No expectation follows: each command only has to return when it finds nothing to work on.
  for (const char *Item : {"FileProperties1", "BatchConvertSelectedImages1", "BatchRenameSelectedImages1", "LosslessRotateLeft1",
                           "InvertSelection1", "ZoomtoWindow1"})
    Win->MenuItem(Item)->trigger();

  // Opening the magnifier submenu ticks its items through the frame.
  Win->MenuItem("Full1")->setChecked(false);
  // Full1 was unticked by hand just before, while the magnifier size is still 0 from the earlier
  // trigger. The tick can therefore only come back through the submenu's aboutToShow handler.
  emit Win->SubMenu("MagnifierSettings1")->aboutToShow();
  EXPECT_TRUE(Win->MenuItem("Full1")->isChecked());

  // Compare and split refuse one plain file with their boxes; Clear removes the wallpaper.
  QStringList Shown;
  // Answers each box with OK at once, so the commands do not wait for a user, and keeps the text
  // for the checks below.
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Shown << Text;
    return int(mrOk);
  });
  SelectOneFile(*Fr);
  Fr->ListView->SetCurrentRow(0, true);
  MouseOverMenuBar(*Win);
  for (const char *Item : {"CompareSelectedImages1", "SplitMultiPageTIFFFile1"})
    Win->MenuItem(Item)->trigger();
  TMessager::SetAnswerHook(nullptr);
  // An assertion rather than an expectation, because the next lines index both entries.
  ASSERT_EQ(Shown.size(), 2);
  EXPECT_TRUE(Shown[0].startsWith("To perform image comparison"));
  EXPECT_EQ(Shown[1], "The selected image is not a multi-page file.");
  const twtest::TRecordedDesktop Desk;
  Win->MenuItem("Clear1")->trigger();
  EXPECT_EQ(Desk->Wallpapers, QStringList{QString()});
}

// Each case prepares a fresh window, calls ApplyMenuState and compares single properties of single
// actions. The end checks that the key swap can be undone and that a window without its frame is
// left alone.
TEST(MainWinMenus, StateFollowsTheViewerTheBrowserAndTheSettings) {
  // Clipboard and Monitor go straight to ApplyMenuState, so the results do not depend on the
  // clipboard or the screen of the machine running the test.
  struct TCase {
    const char *What;
    std::function<void(TMainWin &, TMainFrame &)> Setup;
    bool Clipboard;
    int Monitor;
    std::vector<std::tuple<const char *, const char *, QString>> Expect; // item, property, value
  };
  // These match QString::number() of a bool, which gives "1" or "0", so all properties can be
  // compared as text.
  const QString On = "1", Off = "0";
  // Two pairs of items share a key. Ctrl+C is on Copy1 without a selection and on Copy2 with one;
  // Ctrl+V is on Paste2 in the case with an image on the clipboard and on Paste1 in the pan mode
  // case. Only one of a pair may hold the key at a time, because Qt treats a key held by two
  // enabled actions in one context as ambiguous and triggers neither.
  const TCase Cases[] = {
      {"pan mode",
       [](TMainWin &, TMainFrame &F) { F.Rooms().ViewInput().SetPanMode(true); },
       false,
       1024,
       {{"DragMode1", "checked", On},
        {"SelectRectangle1", "checked", Off},
        {"All1", "enabled", Off},
        {"Copy2", "enabled", Off},
        {"Copy1", "keys", "Ctrl+C"},
        {"Copy2", "keys", ""},
        {"Paste1", "keys", "Ctrl+V"},
        {"Paste2", "keys", ""},
        {"Paste1", "enabled", Off}}},
      {"rectangle select, no selection, image on the clipboard",
       [](TMainWin &, TMainFrame &F) {
         F.Rooms().ViewInput().SetPanMode(false);
         F.Rooms().ViewInput().SetSelectKind(1);
       },
       true,
       1024,
       {{"DragMode1", "checked", Off},
        {"SelectRectangle1", "checked", On},
        {"All1", "enabled", On},
        {"None1", "enabled", Off},
        {"Crop1", "enabled", Off},
        {"Paste2", "enabled", On},
        {"Paste1", "enabled", On},
        {"Copy1", "keys", "Ctrl+C"},
        {"Paste2", "keys", "Ctrl+V"},
        {"Paste1", "keys", ""}}},
      {"circle select with a selection in an unchanged JPEG",
       [](TMainWin &, TMainFrame &F) {
         F.Rooms().ViewInput().SetPanMode(false);
         F.Rooms().ViewInput().SetSelectKind(2);
         SetViewerSelection(F, true);
         // File type 3 stands for JPEG in these cases. With the name and the selection set too,
         // the lossless crop has all it needs.
         TViewerProbe::InfoFileType(F.Rooms().View()) = 3;
         TViewerProbe::CurrentFile(F.Rooms().View()) = "/a.jpg";
       },
       false,
       1024,
       {{"SelectCircleMode1", "checked", On},
        {"None1", "enabled", On},
        {"Copy2", "enabled", On},
        {"SaveSelectionusingJPEGLosslessCrop1", "enabled", On},
        {"Paste2", "enabled", Off},
        {"Copy2", "keys", "Ctrl+C"},
        {"Copy1", "keys", ""}}},
      {"a selection in an unchanged JPEG without the lossless tool",
       [](TMainWin &, TMainFrame &F) {
         F.Rooms().ViewInput().SetPanMode(false);
         SetViewerSelection(F, true);
         TViewerProbe::InfoFileType(F.Rooms().View()) = 3;
         TViewerProbe::CurrentFile(F.Rooms().View()) = "/a.jpg";
         // Type, name and selection are as in the case before; a tool path that does not exist
         // turns off the lossless crop while the ordinary copy stays available.
         F.Rooms().Files().SetLosslessTool("/nonexistent/jpegtran");
       },
       false,
       1024,
       {{"Copy2", "enabled", On}, {"SaveSelectionusingJPEGLosslessCrop1", "enabled", Off}}},
      {"freehand select in a changed JPEG",
       [](TMainWin &, TMainFrame &F) {
         F.Rooms().ViewInput().SetPanMode(false);
         F.Rooms().ViewInput().SetSelectKind(3);
         SetViewerSelection(F, true);
         // Saving an undo step makes the image count as changed, so what is shown no longer
         // matches the JPEG on disk.
         F.Img.Proc()->SaveUndo(1);
         TViewerProbe::InfoFileType(F.Rooms().View()) = 3;
         TViewerProbe::CurrentFile(F.Rooms().View()) = "/a.jpg";
       },
       false,
       1024,
       {{"SelectFreehand1", "checked", On}, {"SaveSelectionusingJPEGLosslessCrop1", "enabled", Off}}},
      {"a shown file, files selected, browser layout",
       [](TMainWin &, TMainFrame &F) {
         TViewerProbe::CurrentFile(F.Rooms().View()) = "/a.jpg";
         SelectOneFile(F);
         F.ListView->SetViewStyle(vsReport);
       },
       false,
       1024,
       {{"Reload1", "enabled", On},
        {"BatchConvertSelectedImages1", "enabled", On},
        {"JPEGLosslessRotate1", "enabled", On},
        {"SetasWallpaper1", "enabled", On},
        {"BrowserView1", "enabled", On},
        {"Folder_ReportView", "checked", On},
        {"Folder_ThumbnailView", "checked", Off},
        {"MenuPreview", "enabled", On}}},
      {"windowed viewer, nothing selected",
       [](TMainWin &, TMainFrame &F) {
         // The button is a toggle: clicking it when it is already up would go back to the browser
         // layout.
         if (F.BntTree->isChecked())
           F.BntTree->click(); // the windowed viewer
       },
       false,
       1024,
       {{"Reload1", "enabled", Off},
        {"BatchConvertSelectedImages1", "enabled", Off},
        {"CompareSelectedImages1", "enabled", Off},
        {"BrowserView1", "enabled", Off},
        {"MenuPreview", "enabled", Off}}},
      {"windowed launch mode swaps the layout keys",
       [](TMainWin &W, TMainFrame &) { W.ProgramSettings()->LaunchMode = 2; },
       false,
       1024,
       {{"FullScreen1", "keys", "F"}, {"ShowFolderBrowserMenu", "keys", "Return, Enter"}}},
      {"tagging on, capture to the clipboard, tagged files only",
       [](TMainWin &W, TMainFrame &F) {
         W.ProgramSettings()->EnableImageTagging = true;
         // Moves the tick from PopupMenuToViewer, which has it in the case below where nothing is
         // set, to PopupMenuToClipboard.
         W.ProgramSettings()->ScreenCaptureDestionation = 1;
         F.Rooms().List().SetTaggedOnly(true);
       },
       false,
       1024,
       {{"AllowImageTagging1", "checked", On},
        {"TagUntag1", "enabled", On},
        {"SelectUntagged1", "enabled", On},
        {"ShowTaggedFilesOnly1", "checked", On},
        {"PopupMenuToClipboard", "checked", On},
        {"PopupMenuToViewer", "checked", Off}}},
      {"a 600-pixel monitor, no favourites",
       [](TMainWin &, TMainFrame &) {},
       false,
       600,
       {{"SetDPI1", "visible", Off},
        {"CountColors1", "visible", Off},
        {"N27", "visible", Off},
        {"TagUntag1", "enabled", Off},
        {"PopupMenuToViewer", "checked", On}}},
      {"a 601-pixel monitor, one favourite",
       [](TMainWin &W, TMainFrame &) {
         // The entry goes straight into the list, so the menus have to be rebuilt by hand.
         // Together with the case before, this one fixes the height limit: 600 hides SetDPI1 and
         // CountColors1, 601 shows them.
         W.Favorites().push_back({"Pics", "/", -1, {}});
         W.RebuildFavoritesMenus();
       },
       false,
       601,
       {{"SetDPI1", "visible", On}, {"CountColors1", "visible", On}, {"N27", "visible", On}}},
  };
  for (const TCase &C : Cases) {
    // A new window for each case keeps the modes, settings and selections of one case out of the
    // next.
    auto Win = StartedWin();
    TMainFrame &Fr = *Win->MainFrame();
    C.Setup(*Win, Fr);
    // Setup changes only the state behind the menus; this call carries it over to the actions.
    Win->ApplyMenuState(C.Clipboard, C.Monitor);
    for (const auto &[Item, Property, Value] : C.Expect) {
      QAction *A = Win->MenuItem(Item);
      const QString P = QString::fromLatin1(Property);
      // Any property name other than "keys", "enabled" or "checked" is read as visibility.
      const QString Got = P == "keys"      ? Keys(A)
                          : P == "enabled" ? QString::number(A->isEnabled())
                          : P == "checked" ? QString::number(A->isChecked())
                                           : QString::number(A->isVisible());
      EXPECT_EQ(Got, Value) << C.What << ": " << Item << ' ' << Property;
    }
  }

  // The swap goes back with the launch mode; nothing changes before the frame exists.
  auto Win = StartedWin();
  // Mode 2 gives Return and Enter to ShowFolderBrowserMenu and F to FullScreen1. Going back to 0
  // must return both to their first keys, so the keys have to follow the mode each time and not
  // just be swapped once.
  Win->ProgramSettings()->LaunchMode = 2;
  Win->ApplyMenuState(false, 1024);
  Win->ProgramSettings()->LaunchMode = 0;
  Win->ApplyMenuState(false, 1024);
  EXPECT_EQ(Keys(Win->MenuItem("FullScreen1")), "Return, Enter");
  EXPECT_EQ(Keys(Win->MenuItem("ShowFolderBrowserMenu")), "Ctrl+Return, Ctrl+Enter");
  // No frame has been built here. An image on the clipboard enables Paste1 in the rectangle case
  // above, yet here the item has to stay disabled.
  auto Early = CreateMainWin();
  Early->ApplyMenuState(true, 1024);
  EXPECT_FALSE(Early->MenuItem("Paste1")->isEnabled());
}

// Fills the program list, opens the submenu by emitting its signal, and follows texts, keys, icons
// and starts. Eleven programs are used so that the list runs past the last one that gets a key.
TEST(MainWinMenus, ExternalProgramsSubmenu) {
  TempDir D;
  auto Win = StartedWin();
  // A reference to the window's own list: the test edits it in place and the submenu picks the
  // changes up the next time it opens.
  std::vector<TExProgram> &Programs = Win->ExPrograms();
  for (int I = 0; I < 11; ++I) {
    const QString Path = D.file(QStringLiteral("prog%1").arg(I));
    ASSERT_TRUE(WriteFile(Path, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An ImageIndex of -1 means that no icon has been found yet; opening the submenu looks for one
    // and stores its index here.
    Programs.push_back({QStringLiteral("Program %1").arg(I), Path, -1, {}});
  }
  QMenu *Menu = Win->EditWith1;
  // Emitting aboutToShow fills the submenu as opening it would, without putting a popup on the
  // screen.
  emit Menu->aboutToShow();
  QList<QAction *> Items = Menu->actions();
  // Eleven programs and the two fixed entries that stay at the end.
  ASSERT_EQ(Items.size(), 13);
  // The first program gets E and the next eight get Alt with their position, so index 1 has Alt+2
  // and index 8 has Alt+9. Indexes 9 and 10 get no key.
  const QStringList ExpectedKeys = {"E",     "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6",
                                    "Alt+7", "Alt+8", "Alt+9", "",      ""};
  for (int I = 0; I < 11; ++I) {
    EXPECT_EQ(Items[I]->text(), QStringLiteral("Program %1").arg(I));
    EXPECT_EQ(Keys(Items[I]), ExpectedKeys[I]) << I;
    // Tag is the program's index in the list.
    EXPECT_EQ(Items[I]->property("Tag").toInt(), I);
    // An index above the folder icon's means the file got an icon of its own; both -1 and the
    // plain folder icon would fail.
    EXPECT_GT(Programs[static_cast<size_t>(I)].ImageIndex, TMainFrame::FolderIconIndex);
    EXPECT_FALSE(Items[I]->icon().isNull());
  }
  EXPECT_EQ(Items[11]->objectName(), "N2");
  EXPECT_EQ(Items[12]->objectName(), "AddRemovePrograms1");

  // Every icon found: opening again rebuilds nothing.
  emit Menu->aboutToShow();
  // Compares the action pointers, so even a rebuild with the same texts would fail.
  EXPECT_EQ(Menu->actions(), Items);

  // The main menu runs a program on the selection in the browser, else on the shown file; the
  // frame's own menu on the shown file.
  auto Recording = std::make_unique<twtest::TDesktopRecorder>();
  twtest::TDesktopRecorder *Desk = Recording.get();
  SetDesktopBackend(std::move(Recording));
  TMainFrame *Fr = Win->MainFrame();
  // The viewer is given only a name; the next line creates a real file under it, at the path
  // GetCurrentFile() returns.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = D.file("shown.jpg");
  ASSERT_TRUE(WriteFile(Fr->GetCurrentFile(), "x"));
  Items[3]->trigger();
  using TStart = twtest::TDesktopRecorder::TStart;
  const QList<TStart> OnShown{{Programs[3].Location, {Fr->GetCurrentFile()}}};
  // Nothing is selected in the list, so in the browser layout no program may start; in the viewer,
  // program 3 gets the shown file.
  EXPECT_EQ(Desk->Started, Fr->IsBrowserView() ? QList<TStart>() : OnShown);
  // Emptied so that the next check sees only the start made from the frame's menu.
  Desk->Started.clear();
  QMenu *FrameMenu = Fr->EditWith1;
  emit FrameMenu->aboutToShow();
  ASSERT_EQ(FrameMenu->actions().size(), 13);
  FrameMenu->actions()[2]->trigger();
  EXPECT_EQ(Desk->Started, (QList<TStart>{{Programs[2].Location, {Fr->GetCurrentFile()}}}));
  SetDesktopBackend(nullptr);

  // A program whose file is missing keeps no icon and the submenu is rebuilt on every opening.
  Programs.resize(2);
  Programs.push_back({"Gone", D.file("missing"), -1, {}});
  emit Menu->aboutToShow();
  Items = Menu->actions();
  // Programs 0 and 1 remain, "Gone" is the third, and the two fixed entries make five.
  ASSERT_EQ(Items.size(), 5);
  EXPECT_EQ(Items[2]->text(), "Gone");
  EXPECT_EQ(Programs[2].ImageIndex, -1);
  emit Menu->aboutToShow();
  // A different first action shows that the submenu was rebuilt. The old pointers are only
  // compared, not followed, since a rebuild may have deleted their actions.
  EXPECT_NE(Menu->actions().first(), Items.first());
  EXPECT_EQ(Menu->actions().size(), 5);
}

// Checks that the main menu and the frame's popup list the same favourites with the same keys,
// that an unchanged list is not rebuilt, and that choosing an entry takes the browser to its
// folder.
TEST(MainWinMenus, FavouritesMenuAndItsPopUpMirror) {
  TempDir D;
  auto Win = StartedWin();
  for (int I = 0; I < 10; ++I)
    Win->Favorites().push_back({QStringLiteral("Fav %1").arg(I), D.file(QString::number(I)), -1, {}});
  Win->RebuildFavoritesMenus();
  QMenu *Popup = Win->MainFrame()->FavoritePopupMenu;
  const QList<QAction *> Main = Win->Favorites1->actions(), Pop = Popup->actions();
  ASSERT_EQ(Main.size(), 13);
  ASSERT_EQ(Pop.size(), 13);
  EXPECT_EQ(Pop[0]->objectName(), "AddtoFavorites1");
  EXPECT_TRUE(Pop[2]->isSeparator());
  for (int I = 0; I < 10; ++I) {
    // The first nine get Ctrl+Alt and their position: I = 0 gives Ctrl+Alt+1 and I = 8 gives
    // Ctrl+Alt+9. The tenth gets none.
    const QString Key = I < 9 ? QStringLiteral("Ctrl+Alt+%1").arg(I + 1) : QString();
    for (QAction *A : {Main[I + 3], Pop[I + 3]}) {
      EXPECT_EQ(A->text(), QStringLiteral("Fav %1").arg(I));
      EXPECT_EQ(Keys(A), Key) << I;
      EXPECT_EQ(A->property("Tag").toInt(), I);
      EXPECT_EQ(A->property("ImageIndex").toInt(), TMainFrame::FolderIconIndex);
    }
  }
  // Up to date: nothing is rebuilt.
  Win->RebuildFavoritesMenus();
  EXPECT_EQ(Win->Favorites1->actions(), Main);

  // The favourites so far name folders that do not exist; the one about to be opened has to be
  // real.
  ASSERT_TRUE(QDir().mkpath(D.file("2")));
  // Index 5 is favourite 2 after the three fixed entries.
  Main[5]->trigger();
  EXPECT_EQ(Win->MainFrame()->HistroyList->currentText(), D.file("2") + '/');
  QElapsedTimer T;
  T.start();
  // The folder box changes at once, but the browser reaches the folder only while events are
  // processed. The loop gives it up to 30 seconds; after a timeout the check below fails with the
  // folder it did reach.
  while (Win->MainFrame()->Rooms().Nav().CurrentFolder() != D.file("2") + '/' && T.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(Win->MainFrame()->Rooms().Nav().CurrentFolder(), D.file("2") + '/');
}

// Feeds names and folders through a hooked input box and checks both the list of favourites and
// its stored text. A refused entry must leave both as they were.
TEST(MainWinMenus, AddingAFolderToTheFavourites) {
  TempDir D;
  ASSERT_TRUE(QDir().mkpath(D.file("pics")));
  // This folder is really created, so its case is refused for the line break and not for a missing
  // folder.
  const QString Broken = D.file("line\nbreak");
  ASSERT_TRUE(QDir().mkpath(Broken));
  // Each favourite is one line of text, with the marker between name and path, so a line break or
  // the marker inside a name would spoil the line. "  My pics " for "pics/" is stored as "My
  // pics", the marker and the path without its last slash; the root keeps its slash.
  struct {
    const char *What;
    QString Folder;
    std::optional<QString> Answer; // none: Cancel
    QString Proposed;              // empty: not asked
    QString Added;                 // the line added to FavoritesStringText; empty: none
  } const Cases[] = {
      {"the root", "/", "Root", "/", "Root:Program_LocationIs:/"},
      {"a folder", D.file("pics") + '/', "  My pics ", "pics",
       "My pics:Program_LocationIs:" + D.file("pics")},
      {"blanks", D.file("pics"), "   ", "pics", ""},
      {"cancel", D.file("pics"), std::nullopt, "pics", ""},
      {"a line break in the name", D.file("pics"), "a\nb", "pics", ""},
      {"the marker in the name", D.file("pics"), "x:Program_LocationIs:y", "pics", ""},
      {"a line break in the folder", Broken, "ok", "line\nbreak", ""},
      {"a missing folder", D.file("gone"), "x", "", ""},
  };
  for (const auto &C : Cases) {
    auto Win = StartedWin();
    // An entry is already stored, so the checks also show that a new line goes after the old ones
    // and leaves them unchanged.
    Win->ProgramSettings()->FavoritesStringText = "Old:Program_LocationIs:/old\r\n";
    QString Proposed;
    // Value comes in with the proposed name and goes out with the answer; false means Cancel. If
    // the box is not opened, Proposed stays empty, as expected for the missing folder.
    SetInputBoxHook([&](const QString &Caption, const QString &Prompt, QString &Value) {
      EXPECT_EQ(Caption, "Add Folder to Favorites");
      EXPECT_EQ(Prompt, "Display Name:");
      Proposed = Value;
      if (C.Answer)
        Value = *C.Answer;
      return C.Answer.has_value();
    });
    const size_t Before = Win->Favorites().size();
    Win->AddFolderToFavorites(C.Folder);
    SetInputBoxHook(nullptr);
    EXPECT_EQ(Proposed, C.Proposed) << C.What;
    if (C.Added.isEmpty()) {
      EXPECT_EQ(Win->Favorites().size(), Before) << C.What;
      EXPECT_EQ(Win->ProgramSettings()->FavoritesStringText, "Old:Program_LocationIs:/old\r\n") << C.What;
    } else {
      ASSERT_EQ(Win->Favorites().size(), Before + 1) << C.What;
      EXPECT_EQ(Win->ProgramSettings()->FavoritesStringText,
                "Old:Program_LocationIs:/old\r\n" + C.Added + "\r\n");
      // The test does not rebuild the menu itself, so AddFolderToFavorites has to put the new
      // entry there.
      EXPECT_EQ(Win->Favorites1->actions().last()->text(), Win->Favorites().back().DisplayName);
    }
  }

  // "Add Folder to Favorites" takes the browser's folder.
  auto Win = StartedWin();
  Win->MainFrame()->Rooms().Nav().SetOpenFolder(D.file("pics") + '/');
  QString Proposed;
  SetInputBoxHook([&](const QString &, const QString &, QString &Value) {
    Proposed = Value;
    return false;
  });
  // The hook cancels, so only the proposed name is checked: the last part of the browser's folder.
  Win->MenuItem("AddCurrentFoldert1")->trigger();
  SetInputBoxHook(nullptr);
  EXPECT_EQ(Proposed, "pics");
}

TEST(MainWinMenus, WebItemsOpenTheBundledHelp) {
  QList<QUrl> Urls;
  TMainWin Win;
  {
    const twtest::TRecordedDesktop Desk;
    for (const char *Item : {"HomePage1", "DownloadTutorial1"})
      Win.MenuItem(Item)->trigger();
    // Copied out because the recorder ends with this block.
    Urls = Desk->Opened;
  }
  ASSERT_EQ(Urls.size(), 2);
  for (const QUrl &U : Urls) {
    EXPECT_TRUE(U.isLocalFile());
    EXPECT_TRUE(U.toLocalFile().endsWith("/help/index.html"));
    EXPECT_TRUE(QFileInfo::exists(U.toLocalFile()));
  }
  // About and the donation window open without the frame; the status bar's link opens About too.
  TModalForms Forms;
  Win.MenuItem("About1")->trigger();
  Win.MenuItem("Donate1")->trigger();
  Win.CompanyLinkClick(nullptr);
  EXPECT_EQ(Forms.Shown, QStringList({"AboutWindow", "DonateWindow", "AboutWindow"}));
}

TEST(MainWinMenus, LanguageItemMarksTheLanguageInUse) {
  TempDir Languages;
  // The file holds only a comment: language 7 has to be ticked even when it brings no texts.
  WriteFile(Languages.file("Language_7.lng"), "# no texts\n");
  auto Win = CreateMainWin({}, [](TProgramSettings &S) { S.LanguageNo = 7; },
                           [&](TMainWin &W) { W.FLanguageFolder = Languages.path() + '/'; });
  EXPECT_TRUE(Win->MenuItem("Lang7")->isChecked());
  EXPECT_FALSE(Win->MenuItem("Lang1")->isChecked());
  // All nineteen are offered, file or not: English, the two Chinese, then by English name.
  QStringList Offered;
  for (QAction *A : Win->findChild<QMenu *>("Language1")->actions())
    if (A->isVisible())
      Offered << A->objectName();
  EXPECT_EQ(Offered, QStringList({"Lang1", "Lang2", "Lang3", "Lang16", "Lang4", "Lang5", "Lang18", "Lang6", "Lang7",
                                  "Lang13", "Lang8", "Lang15", "Lang9", "Lang10", "Lang14", "Lang11", "Lang12",
                                  "Lang17", "Lang19"}));
  // Number 0 has no item of its own and ends up on the English one.
  Win->ProgramSettings()->LanguageNo = 0;
  Win->Language1Click();
  EXPECT_TRUE(Win->MenuItem("Lang1")->isChecked());
  // A translated Language item keeps the English word beside its own.
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "Sprache", 7), "Sprache (Language)");
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "LANGUAGE", 7), "LANGUAGE");
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "Sprache", 1), "Sprache");
  // Clicking an item does not tick it: the tick follows the language in use.
  Win->MenuItem("Lang12")->trigger();
  EXPECT_FALSE(Win->MenuItem("Lang12")->isChecked());
}

TEST(MainWinMenus, ViewCommandsDriveTheBrowser) {
  auto Win = StartedWin();
  TMainFrame *Fr = Win->MainFrame();
  const struct {
    const char *Item;
    TViewStyle Style;
  } Styles[] = {{"Folder_ReportView", vsReport}, {"Folder_IconView", vsList}, {"Folder_ThumbnailView", vsIcon}};
  for (const auto &C : Styles) {
    Win->MenuItem(C.Item)->trigger();
    EXPECT_EQ(Fr->ListView->ViewStyle(), C.Style) << C.Item;
  }
  // The next command switches between the two layouts, so the start has to be known for the result
  // to mean anything.
  ASSERT_TRUE(Fr->IsBrowserView());
  Win->MenuItem("ShowFolderBrowserMenu")->trigger();
  EXPECT_TRUE(Fr->IsWindowedViewer());
  // The caption names the layout the next click leads to, not the current one.
  EXPECT_EQ(Win->ShowFolderBrowserMenu->text(), "Browser View");
}
