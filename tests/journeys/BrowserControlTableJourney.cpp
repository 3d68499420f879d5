// The main window's control table in the browser: every item of its menus, every button and
// combo of the browser's tool bars, every item of the file list's and the folder tree's pop-up
// menus and every key of the browser's key table, acted on as a user does and checked by what
// then shows (ControlTable.h). One program start per table.

#include "ControlTable.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>

#include "BrowserSteps.h"
#include "DesktopRecorder.h"
#include "Journey.h"
#include "app/MainWin.h"

namespace journey {
namespace {

using R = TControlRow;
// These short names keep the key rows readable. The two combined values are joined with | and are
// passed as one modifier argument, so a row such as Ctrl+Shift+T hands CtrlShift to T.Key together
// with Qt::Key_T.
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier, Alt = Qt::AltModifier, Shift = Qt::ShiftModifier,
                            CtrlShift = Qt::ControlModifier | Qt::ShiftModifier,
                            CtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Each test builds one whole table of rows and RunTable runs a slice of it, named by its first row
// and by the row it stops before. The builder methods produce rows whose lambdas act later, when
// the table runs. Rows lean on what earlier rows left behind: an edit to undo, a file on the
// clipboard, a folder in the history. A row therefore can't be moved, or a slice cut elsewhere,
// without looking at its neighbours. GoogleTest makes a new fixture object for each test, so SetUp
// rebuilds the photos and the recorder before every slice.
class BrowserControlTable : public TJourney {
protected:
  // Path of the photos folder, ending in a slash: file names are appended to it directly, and it
  // is compared as it stands with the text of the address box.
  QString Photos;
  // Records what the program hands to the desktop. The control table gets a pointer into it and
  // the wallpaper rows read its list, so it has to live as long as the rows run.
  std::unique_ptr<twtest::TRecordedDesktop> Desk;

  void SetUp() override {
    // The base set-up comes first because the steps below already use the journey's folder
    // helpers.
    TJourney::SetUp();
    // A picture with detail (colour effects and zooms show) and two plain ones, and a sub-folder.
    Photos = Folder(QStringLiteral("photos"));
    // The picture needs detail in both directions. Red rises from left to right and green from top
    // to bottom, each from 0 to 254, while blue switches between 40 and 200 in squares of 40
    // pixels: (0, 0) gives 40 and (40, 0) gives 200. On a plain picture a flip or a mirrored copy
    // would look the same, and rows that expect a changed screen would fail.
    QImage I(1200, 900, QImage::Format_RGB32);
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X)
        I.setPixel(X, Y, qRgb(X * 255 / I.width(), Y * 255 / I.height(), (X / 40 + Y / 40) % 2 ? 200 : 40));
    // With a null format Qt picks the file format from the name's suffix; 90 is the quality. The
    // F5 row saves its changed copy with the same arguments.
    ASSERT_TRUE(I.save(Photos + PhotoName(1), nullptr, 90));
    MakeImage(Photos + PhotoName(2), PhotoColor(2));
    MakeImage(Photos + PhotoName(3), PhotoColor(3));
    // The sub-folder is what the tree's pop-up rows click and what the address box row types. It
    // doesn't count among the photos: the caption still reads 1 / 3.
    QDir().mkpath(Photos + QStringLiteral("sub"));
    // Set up before RunTable starts the program, so the recorder is in place from the first row
    // on.
    Desk = std::make_unique<twtest::TRecordedDesktop>();
  }
  void TearDown() override {
    // The base tears down first and the recorder goes last, so that anything the base's tear-down
    // still does finds the recorder in place.
    TJourney::TearDown();
    Desk.reset();
  }

  // Starts in the photos folder with its first photo selected and previewed, runs the table.
  // Only the rows from the one named From up to (without) the one named To run: a long table is
  // split over several starts so that each stays within a journey's time.
  void RunTable(const std::function<std::vector<R>(TControlTable &)> &Rows, const char *Name,
                const QString &From = {}, const QString &To = {}) {
    // The rows run inside this callback. An ASSERT that fails in it leaves the callback and not
    // the test body, which is why nothing follows the Run call in RunTable.
    Run({Photos}, [&] {
      // Waits until the first of the three photos is shown. Without it the first row could act on
      // a window that is still loading, and the change seen afterwards would be the loading and
      // not the row's effect.
      ASSERT_TRUE(Eventually([&] { return Caption() == PhotoName(1) + QStringLiteral(" [ 1 / 3 ]"); }))
          << Caption().toStdString();
      // The pop-up and key rows start from exactly this one selected photo, so a different
      // selection is caught here and not as a puzzling failure further down.
      ASSERT_EQ(SelectedItems(QStringLiteral("ListView")), QStringList{PhotoName(1)});
      // The first arrow goes through the unique_ptr and the named operator is the recorder's own,
      // so T gets the same object that (*Desk)-> reaches in SetsWallpaper. T is declared before
      // the rows because they hold references to it and must be destroyed first.
      TControlTable T(*this, Photos, Desk->operator->());
      // The whole table is built even when a short slice runs. That costs nothing as long as the
      // builders just create lambdas; an action placed directly in a builder would happen in each
      // start that uses the table.
      std::vector<R> All = Rows(T);
      auto First = All.begin();
      // The first row with the name wins. Some names occur twice, such as
      // Configuration1/Options1/SkinWinBorder and FileContextMenu/Context_Copy, and a slice
      // starting there begins at the earlier one.
      if (!From.isEmpty())
        First = std::find_if(All.begin(), All.end(), [&](const R &Row) { return Row.Name == From; });
      // The search starts at First, so a row of the same name before the slice can't end it. The
      // row found is left out, which lets two neighbouring tests share one boundary name without
      // running that row twice.
      auto Last = To.isEmpty() ? All.end()
                               : std::find_if(First, All.end(), [&](const R &Row) { return Row.Name == To; });
      // A start row that was renamed in the table but not in the test stops here with the missing
      // name, before an empty slice could pass as a success.
      ASSERT_TRUE(First != All.end()) << From.toStdString();
      // Copies the half-open range from First to Last into a table of its own, and T runs that.
      const TTableCount C = T.Run(std::vector<R>(First, Last));
      std::printf("[ control table ] %s: %d rows, %d acted on, %d greyed as the state table says, %d open faults\n",
                  Name, C.Rows, C.Acted, C.Greyed, C.Open);
    });
  }

  // ---- Row builders
  static R Menu(TControlTable &T, const QStringList &Names, TEffect E, std::function<void()> After = {}) {
    // The row's name is the menu path joined with slashes: {Edit1, ReduceColors1, N256Colors8bit1}
    // becomes Edit1/ReduceColors1/N256Colors8bit1. The tests use these joined names as slice
    // boundaries, so changing a path changes the boundary too. Names is captured by value because
    // the row runs long after the caller's list is gone.
    return R{Names.join(u'/'), [&T, Names] { return T.Menu(Names); }, E, {}, std::move(After)};
  }
  static R MenuSeen(TControlTable &T, const QStringList &Names, std::function<bool()> Check,
                    std::function<void()> After = {}) {
    // As Menu, but the row brings its own check. It is for commands whose result is a particular
    // state, such as an emptied sort box, and not just some change on the screen.
    return R{Names.join(u'/'), [&T, Names] { return T.Menu(Names); }, TEffect::Seen, std::move(Check),
             std::move(After)};
  }
  static R KeyRow(TControlTable &T, const QString &Name, int K, Qt::KeyboardModifiers M, TEffect E,
                  std::function<void()> After = {}) {
    // The braces after the effect leave the check empty. A key row that needs a check or a
    // preparation gets it afterwards through the row's Check and Prepare members.
    return R{Name, [&T, K, M] { return T.Key(K, M); }, E, {}, std::move(After)};
  }
  // One builder for each table. They are members because their rows use the fixture's Photos, Desk
  // and step helpers through this when they run.
  std::vector<R> FileAndEditMenusRows(TControlTable &T);
  std::vector<R> ViewTagFavoritesCreateAndToolsMenusRows(TControlTable &T);
  std::vector<R> ConfigurationAndHelpMenusRows(TControlTable &T);
  std::vector<R> ToolBarsCombosAndPopupMenusRows(TControlTable &T);
  std::vector<R> KeyTableRows(TControlTable &T);
  // An entry chosen in a combo box of the tool bar; the bar shows a box only while the window
  // is wide enough for it: false (and said) when it is not on screen.
  bool Choose(const QString &Box, const QString &Entry) {
    // The test comes before ChooseInCombo, so a box that a narrow window hides is reported by name
    // and turns into a false result of the row instead of a failed step.
    if (!Shown(Box)) {
      std::printf("[ row ] %s: not on screen at this window width\n", qPrintable(Box));
      return false;
    }
    ChooseInCombo(Box, Entry);
    return true;
  }
  // Set as Wallpaper opens the wallpaper window; its "Set as Wallpaper" button writes the
  // wallpaper file and hands it to the desktop.
  R SetsWallpaper(R Row) {
    // The count lives on the heap because two lambdas share it: Act writes it and Check reads it
    // after this function has returned. Copies of the row, as RunTable makes them, go on sharing
    // the same count.
    auto Handed = std::make_shared<qsizetype>(0);
    // Open takes a copy of the old action before Row.Act is overwritten. Calling Row.Act from
    // inside the new action would refer to a parameter that no longer exists when the row runs.
    Row.Act = [this, Open = Row.Act, Handed] {
      // Counts the wallpapers recorded so far, before the command is given. A table can set a
      // wallpaper more than once, so a list that isn't empty proves nothing by itself.
      OnGui([&] { *Handed = (*Desk)->Wallpapers.size(); });
      // When the menu item or key couldn't be acted on, its false goes back to the table and no
      // button is looked for.
      if (!Open())
        return false;
      // Checks the window's name as well as the button's, so that a BntOK in another window isn't
      // taken for this one, and waits until the button is enabled before clicking. EXPECT is used
      // because ASSERT returns without a value and can't stand in a lambda that returns bool.
      EXPECT_TRUE(WaitUntil([] {
        QWidget *B = Find(QStringLiteral("BntOK"));
        return B && B->isEnabled() && B->window()->objectName() == u"WallPaperWindow";
      }, 10000));
      Click(QStringLiteral("BntOK"));
      return true;
    };
    // Replaces the effect the caller gave. The rows passed in say Window, but here the window is
    // just a step on the way, and the new check decides the result.
    Row.Effect = TEffect::Seen;
    Row.Check = [this, Handed] {
      QString File;
      // With 2 wallpapers counted before, the list must hold at least 3 now. Then the newest is
      // taken and must exist as a file; otherwise File stays empty and the check is false.
      OnGui([&] {
        if ((*Desk)->Wallpapers.size() > *Handed)
          File = (*Desk)->Wallpapers.last();
      });
      return !File.isEmpty() && QFileInfo(File).isFile();
    };
    return Row;
  }
  // Gives a follow-up step that sends Ctrl+Z, used as After by rows that change the picture, so
  // that the next row finds the picture as it was. It has to stay off rows that change nothing,
  // where it would take back an earlier edit instead.
  std::function<void()> Undo(TControlTable &T) {
    return [&T] { T.Key(Qt::Key_Z, Ctrl); };
  }
};

// ---- The main menu

std::vector<R> BrowserControlTable::FileAndEditMenusRows(TControlTable &T) {
        // One table for three starts. The short names are the parts of the menu paths; they have
        // to match the names in the program's menus letter by letter, odd spellings included.
        const QString F = QStringLiteral("FileMenu"), E = QStringLiteral("Edit1"), S = QStringLiteral("Select1"),
                      Rot = QStringLiteral("Rotate2"), Red = QStringLiteral("ReduceColors1"),
                      Oth = QStringLiteral("OtherEffects1"), Cap = QStringLiteral("ScreenCapture1");
        // The order carries meaning here. RotateRight1 gives Undo1 something to take back, Undo1
        // gives Redo1 something to restore, and All1 is chosen again before each selection command
        // because the one before may have used up or changed the selection.
        std::vector<R> Rows = {
            Menu(T, {F, "OpenFile1"}, TEffect::Window),
            Menu(T, {F, "SaveAs1"}, TEffect::Window),
            Menu(T, {E, Rot, "RotateLeft1"}, TEffect::Screen),
            Menu(T, {F, "Reload1"}, TEffect::Screen),
            Menu(T, {F, "Email1"}, TEffect::Window),
            Menu(T, {F, "Print1"}, TEffect::Any),
            Menu(T, {F, "DownloadfrmMemoryCard1"}, TEffect::Window),
            Menu(T, {F, "Acquire1"}, TEffect::Window),
            Menu(T, {F, Cap, "PopupMenuToClipboard"}, TEffect::Checked),
            Menu(T, {F, Cap, "PopupMenuToFile"}, TEffect::Checked),
            Menu(T, {F, Cap, "PopupMenuToViewer"}, TEffect::Checked),
            // The edit history: nothing to undo yet, then an edit undone and redone.
            Menu(T, {E, "Undo1"}, TEffect::Screen),
            Menu(T, {E, "Redo1"}, TEffect::Screen),
            Menu(T, {E, Rot, "RotateRight1"}, TEffect::Screen),
            Menu(T, {E, "Undo1"}, TEffect::Screen),
            Menu(T, {E, "Redo1"}, TEffect::Screen, Undo(T)),
            // A new image replaces the shown one: last before the next start.
            Menu(T, {F, "NewFile1"}, TEffect::Any),
            Menu(T, {E, "EditWith1", "AddRemovePrograms1"}, TEffect::Window),
            // The selection commands wait for a select mode.
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "SelectRectangle1"}, TEffect::Checked),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "InvertSelection1"}, TEffect::Screen),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "Copy2"}, TEffect::Clipboard),
            Menu(T, {E, S, "ZoomtoWindow1"}, TEffect::Screen),
            Menu(T, {E, S, "Cut1"}, TEffect::Screen, Undo(T)),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "Paste2"}, TEffect::Screen, Undo(T)),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "Delete1"}, TEffect::Screen, Undo(T)),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "SavetoFile1"}, TEffect::Window),
            Menu(T, {E, S, "SaveSelectionusingJPEGLosslessCrop1"}, TEffect::Window),
            Menu(T, {E, S, "Crop1"}, TEffect::Screen, Undo(T)),
            Menu(T, {E, S, "All1"}, TEffect::Screen),
            Menu(T, {E, S, "None1"}, TEffect::Screen),
            Menu(T, {E, S, "SelectCircleMode1"}, TEffect::Checked),
            Menu(T, {E, S, "SelectFreehand1"}, TEffect::Checked),
            Menu(T, {E, S, "DragMode1"}, TEffect::Checked),
            // The image as shown (turned), not the selection copied before.
            Menu(T, {E, Rot, "FlipHorizontal1"}, TEffect::Screen),
            Menu(T, {E, "Copy1"}, TEffect::Clipboard, Undo(T)),
            Menu(T, {E, Rot, "FlipVertical1"}, TEffect::Screen, Undo(T)),
            Menu(T, {E, Rot, "Rotate1"}, TEffect::Window),
            Menu(T, {E, "ResizeResample1"}, TEffect::Window),
            Menu(T, {E, "CanvasSize1"}, TEffect::Window),
            Menu(T, {E, "CropSelectingBoard1"}, TEffect::Window),
            Menu(T, {E, "TextBoard1"}, TEffect::Window),
            Menu(T, {E, "SetDPI1"}, TEffect::Window),
            Menu(T, {E, "EnhanceColor1"}, TEffect::Window),
            Menu(T, {E, "SharpenBlur1"}, TEffect::Window),
        };
        // Each reduction is undone before the next. Without that, going from 256 colours down to 2
        // would stack the effects, and a later step could find nothing left to change on the
        // screen.
        for (const char *N : {"N256Colors8bit1", "N128Colors7bit1", "N64Colors6bit1", "N32Colors5bit1", "N16Colors4bit1",
                              "N8Colors3bit1", "N4Colors2bit1", "N2Color21bit1"})
          Rows.push_back(Menu(T, {E, Red, N}, TEffect::Screen, Undo(T)));
        // Runs after the last reduction has been undone, so the colours are counted on the full
        // picture.
        Rows.push_back(Menu(T, {E, "CountColors1"}, TEffect::Window));
        for (const char *N : {"GrayScale1", "Sepia1", "Negative1"})
          Rows.push_back(Menu(T, {E, N}, TEffect::Screen, Undo(T)));
        // These are expected to open a window and no more, so they carry no undo. One would take
        // back an edit that an earlier row made.
        for (const char *N : {"BorderEffects1", "SoftShadow1", "Frame1", "ObscureBlur1"})
          Rows.push_back(Menu(T, {E, N}, TEffect::Window));
        for (const char *N : {"BumpMap1", "EdgeDetect1", "Lens1", "Morph1"})
          Rows.push_back(Menu(T, {E, Oth, N}, TEffect::Any));
        Rows.push_back(Menu(T, {E, "RedEyeRemoval1"}, TEffect::Any));
        Rows.push_back(Menu(T, {E, "JPEGComment1"}, TEffect::Window));
        // The captures come near the end because they can replace the shown picture, which the
        // effect rows above depend on.
        for (const char *N : {"CaptureForegroundWIndowMenu", "CaptureAwindowOrObjectMenu", "CaptureRectangleMenu",
                              "CaptureFreeHandMenu", "CapturetheEntireScreenMenu"})
          Rows.push_back(Menu(T, {F, Cap, N}, TEffect::Any, [this, &T] {
            // A capture hides the window while it grabs, and may ask about the image it replaces.
            WaitUntil([] { return MainWin && MainWin->isVisible(); });
            // The window is back at this point, but a question about the replaced picture may
            // appear a moment later. The pause lets it come up, CloseOpened then closes it, and
            // the second wait makes sure the next row meets a visible main window.
            TJourney::Pause(1000);
            T.CloseOpened();
            WaitUntil([] { return MainWin && MainWin->isVisible(); });
          }));
        // Needs no undo, as it is the last row of the table.
        Rows.push_back(Menu(T, {E, "Paste1"}, TEffect::Screen));
        return Rows;
}

// Stops before the EditWith1 row, so NewFile1, which replaces the shown picture, is the last
// command of this start and can't spoil the selection rows.
TEST_F(BrowserControlTable, FileMenus) {
  RunTable([this](TControlTable &T) { return FileAndEditMenusRows(T); }, "File and Edit menus: FileMenus", QString(), QStringLiteral("Edit1/EditWith1/AddRemovePrograms1"));
}

// Begins on a freshly started program, so no select mode is on when the first All1 row runs. Both
// boundary names are shared with the neighbouring tests and have to be changed in both places.
TEST_F(BrowserControlTable, EditSelectAndRotate) {
  RunTable([this](TControlTable &T) { return FileAndEditMenusRows(T); }, "File and Edit menus: EditSelectAndRotate", QStringLiteral("Edit1/EditWith1/AddRemovePrograms1"), QStringLiteral("Edit1/ReduceColors1/N256Colors8bit1"));
}

// Starts at the first colour reduction with the untouched detailed photo. The empty end name means
// the slice runs to the last row.
TEST_F(BrowserControlTable, EditEffects) {
  RunTable([this](TControlTable &T) { return FileAndEditMenusRows(T); }, "File and Edit menus: EditEffects", QStringLiteral("Edit1/ReduceColors1/N256Colors8bit1"), QString());
}


// One table for two starts, cut at View1/Refresh1. The view rows before the cut put their toggles
// back themselves; the tagging rows after it switch tagging on first and off again last.
std::vector<R> BrowserControlTable::ViewTagFavoritesCreateAndToolsMenusRows(TControlTable &T) {
        const QString V = QStringLiteral("View1"), B = QStringLiteral("BrowserView1"),
                      Mg = QStringLiteral("MagnifierSettings1"), Z = QStringLiteral("Zoom1"),
                      Tg = QStringLiteral("Tag1"), Fv = QStringLiteral("Favorites1"), C = QStringLiteral("Create1"),
                      To = QStringLiteral("ools1"), L = QStringLiteral("JPEGLosslessRotate1"),
                      W = QStringLiteral("SetasWallpaper1");
        // Gives a follow-up step that picks the same menu item once more, for items that switch
        // something on and off: a hidden folder tree or preview is shown again for the rows after
        // it. Names is copied into the inner lambda because the parameter is gone when the step
        // runs.
        const auto Again = [&T](QStringList Names) { return [&T, Names] { T.Menu(Names); }; };
        std::vector<R> Rows = {
            Menu(T, {V, "FullScreen1"}, TEffect::Window),
            Menu(T, {V, "ShowFolderBrowserMenu"}, TEffect::Screen, Again({V, "ShowFolderBrowserMenu"})),
            Menu(T, {V, "OpenWindowsExplorer1"}, TEffect::Desktop),
            Menu(T, {V, "Slideshow1"}, TEffect::Window),
            Menu(T, {V, "Histogram1"}, TEffect::Window),
            Menu(T, {V, "ImageProperties1"}, TEffect::Window),
            Menu(T, {V, "FileProperties1"}, TEffect::Any),
            Menu(T, {V, B, "Folder_IconView"}, TEffect::Screen),
            Menu(T, {V, B, "Folder_ReportView"}, TEffect::Screen),
            Menu(T, {V, B, "Folder_ThumbnailView"}, TEffect::Screen),
            Menu(T, {V, "MenuPreview"}, TEffect::Screen, Again({V, "MenuPreview"})),
        };
        // These items choose settings and aren't expected to change the picture, so the rows look
        // for the item's check mark instead of a changed screen.
        for (const char *N : {"Rectangle1", "RoundRectangle1", "Round1", "N101Original1", "N1511", "N2511", "N3011",
                              "N2011", "N150x1501", "N100x1001", "N200x2001", "N300x3001", "N400x4001", "N500x5001",
                              "N550x5501", "N600x6001", "N650x6501", "Full1"})
          Rows.push_back(Menu(T, {V, Mg, N}, TEffect::Checked));
        // Each zoom has to differ from the one before it or the screen would stay the same.
        // BestFit1 therefore stands twice: before ActualSize1, and at the end, where ZoomIn1 has
        // just moved the zoom away from it.
        for (const char *N : {"N2001", "N3001", "N4001", "N5001", "N6001", "N7001", "N8001", "N9001", "N10001", "N1001",
                              "BestFit1", "ActualSize1", "ZoomOut1", "ZoomIn1", "BestFit1"})
          Rows.push_back(Menu(T, {V, Z, N}, TEffect::Screen));
        Rows.push_back(Menu(T, {V, "Refresh1"}, TEffect::Any));
        // The order of the files can't serve as the check: three photos have 3 x 2 x 1 = 6 orders,
        // and one of them is the order already shown. The emptied sort box shows the shuffle in
        // all six cases.
        Rows.push_back(MenuSeen(T, {V, "ShuffleImages1"}, [this] { return Text(QStringLiteral("SortByList")).isEmpty(); }));
        // Tagging: switched on, a file tagged, selected by tag and shown alone, then all off again.
        Rows.push_back(Menu(T, {Tg, "AllowImageTagging1"}, TEffect::Screen));
        // TagUntag1 has to come first. With one of three photos tagged, SelectUntagged1 picks two
        // and SelectTagged1 picks one, so each changes what is selected. ShowTaggedFilesOnly1
        // stands twice to hide the untagged photos and bring them back, and TagNone1 runs while
        // tagging is still switched on.
        for (const char *N : {"TagUntag1", "SelectUntagged1", "SelectTagged1", "ShowTaggedFilesOnly1",
                              "ShowTaggedFilesOnly1", "TagNone1", "AllowImageTagging1"})
          Rows.push_back(Menu(T, {Tg, N}, TEffect::Screen));
        Rows.push_back(Menu(T, {Fv, "AddCurrentFoldert1"}, TEffect::Any));
        Rows.push_back(Menu(T, {Fv, "OrganizeFavorites1"}, TEffect::Window));
        for (const char *N : {"SlideShowBuilder1", "ContactSheet1", "MultiPageFileBuilder1", "SplitMultiPageTIFFFile1",
                              "PanoramaImageBuilder1"})
          Rows.push_back(Menu(T, {C, N}, TEffect::Window));
        // The menu's name really is ools1 here, and the file list's pop-up rows use the same
        // spelling. It is part of the path, so correcting it in the table alone would break the
        // match.
        for (const char *N : {"BatchConvertSelectedImages1", "BatchRenameSelectedImages1",
                              "MassiveImageConverterRename1", "ChangeTimestamp1"})
          Rows.push_back(Menu(T, {To, N}, TEffect::Window));
        for (const char *N : {"LosslessRotateLeft1", "LosslessRotateRight1", "FlipHorizontally1", "FlipVertically1",
                              "RotateSelectedImagesbasedonEXIFOrientation1"})
          Rows.push_back(Menu(T, {To, L, N}, TEffect::Any));
        Rows.push_back(Menu(T, {To, "RemoveJPEGMetadata1"}, TEffect::Any));
        Rows.push_back(Menu(T, {To, "CompareSelectedImages1"}, TEffect::Window));
        // The wrapper turns the Window row into one that also presses the button and looks for the
        // recorded file. The plain SetWallpaperAnywhere1 row after it stops at the open window.
        Rows.push_back(SetsWallpaper(Menu(T, {To, W, "SetWallpaper1"}, TEffect::Window)));
        Rows.push_back(Menu(T, {To, W, "SetWallpaperAnywhere1"}, TEffect::Window));
        Rows.push_back(Menu(T, {To, W, "Clear1"}, TEffect::Any));
        return Rows;
}

// Ends with the last zoom row, because Refresh1 belongs to the next test.
TEST_F(BrowserControlTable, ViewMenu) {
  RunTable([this](TControlTable &T) { return ViewTagFavoritesCreateAndToolsMenusRows(T); }, "View, Tag, Favorites, Create and Tools menus: ViewMenu", QString(), QStringLiteral("View1/Refresh1"));
}

TEST_F(BrowserControlTable, TagFavoritesCreateAndToolsMenus) {
  RunTable([this](TControlTable &T) { return ViewTagFavoritesCreateAndToolsMenusRows(T); }, "View, Tag, Favorites, Create and Tools menus: TagFavoritesCreateAndToolsMenus", QStringLiteral("View1/Refresh1"), QString());
}


// One table for two starts, cut at the first SkinWinBorder row. Exit must stay the last row, since
// no later row would have a window to act on.
std::vector<R> BrowserControlTable::ConfigurationAndHelpMenusRows(TControlTable &T) {
        const QString Cf = QStringLiteral("Configuration1"), Ln = QStringLiteral("Language1"),
                      Sk = QStringLiteral("Options1"), H = QStringLiteral("Help1");
        std::vector<R> Rows;
        // The Language menu offers all nineteen languages, English first (an item that is chosen
        // ends the program, which the Exit row does last).
        Rows.push_back(R{Cf + u'/' + Ln, [&T, Cf, Ln] { return T.Menu({Cf, Ln}); }, TEffect::Seen, [this] {
          QStringList Offered;
          // Collects the names of the visible items from the pop-up that is open at this moment.
          // Any other pop-up, or none, leaves the list empty and the check false.
          OnGui([&Offered] {
            if (auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget()); M && M->objectName() == u"Language1")
              for (QAction *A : M->actions())
                if (A->isVisible())
                  Offered << A->objectName();
          });
          // The count and both ends are compared: an added or hidden language makes the size 20 or
          // 18 and fails. value() gives an empty string for a missing index, where at() would stop
          // the program.
          return Offered.size() == 19 && Offered.value(0) == u"Lang1" && Offered.value(18) == u"Lang19";
        }});
        // Chosen twice in a row, so that the border setting ends as it began before the skins are
        // tried.
        Rows.push_back(Menu(T, {Cf, Sk, "SkinWinBorder"}, TEffect::Checked));
        Rows.push_back(Menu(T, {Cf, Sk, "SkinWinBorder"}, TEffect::Checked));
        // Makes the names SkinMenu1 to SkinMenu10. Each skin has to look different from the one
        // before it for its row to see a change.
        for (int N = 1; N <= 10; ++N)
          Rows.push_back(Menu(T, {Cf, Sk, QStringLiteral("SkinMenu%1").arg(N)}, TEffect::Screen));
        Rows.push_back(Menu(T, {Cf, "humbnailDatabaseManager1"}, TEffect::Window));
        Rows.push_back(Menu(T, {Cf, "Settings1"}, TEffect::Window));
        Rows.push_back(Menu(T, {H, "Help3"}, TEffect::Desktop));
        Rows.push_back(Menu(T, {H, "DownloadTutorial1"}, TEffect::Desktop));
        Rows.push_back(Menu(T, {H, "LicenseAgreement1"}, TEffect::Any));
        Rows.push_back(Menu(T, {H, "Donate1"}, TEffect::Any));
        Rows.push_back(Menu(T, {H, "HomePage1"}, TEffect::Desktop));
        Rows.push_back(Menu(T, {H, "About1"}, TEffect::Window));
        // Exit ends the program.
        Rows.push_back(MenuSeen(T, {"FileMenu", "d1"}, [this] {
          // Starts as true, so the check passes just when the lambda has really found the window
          // hidden or MainWin null.
          bool Shown = true;
          OnGui([&Shown] { Shown = MainWin && MainWin->isVisible(); });
          return !Shown;
        }));
        return Rows;
}

// The slice holds a single row, the Language menu, because the next row is already the boundary.
TEST_F(BrowserControlTable, LanguageMenu) {
  RunTable([this](TControlTable &T) { return ConfigurationAndHelpMenusRows(T); }, "Configuration and Help menus, Exit: LanguageMenu", QString(), QStringLiteral("Configuration1/Options1/SkinWinBorder"));
}

// Starts at the first of the two SkinWinBorder rows and runs to Exit, which ends the program as
// the test's last act.
TEST_F(BrowserControlTable, SkinSettingsAndHelpMenus) {
  RunTable([this](TControlTable &T) { return ConfigurationAndHelpMenusRows(T); }, "Configuration and Help menus, Exit: SkinSettingsAndHelpMenus", QStringLiteral("Configuration1/Options1/SkinWinBorder"), QString());
}


// ---- The browser's tool bars and combos, and the pop-up menus of the list and the tree

std::vector<R> BrowserControlTable::ToolBarsCombosAndPopupMenusRows(TControlTable &T) {
        // The helpers below are locals, but the rows they make run after this function has
        // returned. That is why the rows copy Name, Names, OnItem and the other locals and hold a
        // reference just to T, which lives in RunTable.
        const auto Btn = [&T](const QString &Name, TEffect E, std::function<bool()> Check = {},
                              std::function<void()> After = {}) {
          return R{Name, [&T, Name] { return T.Button(Name); }, E, std::move(Check), std::move(After)};
        };
        // The address box tells which folder the browser is in. Its text ends in a slash, as
        // Photos and Up do, so the three can be compared directly.
        const auto Address = [this] { return Text(QStringLiteral("HistroyList")); };
        const QString Up = Home + u'/';
        const auto OnItem = [this](const QString &Caption) {
          return [this, Caption] { ClickItem(QStringLiteral("ListView"), Caption, Qt::RightButton); };
        };
        const auto OnBackground = [&T] { return [&T] { T.RightClickList(QPoint(-4, -4)); }; };
        // Opens the menu anew on the first photo for each row. The last parameter is a follow-up
        // step and not a check; a lambda returning bool would be accepted here too, but its result
        // would be dropped.
        const auto FilePopup = [&T, OnItem](QStringList Names, TEffect E, std::function<void()> After = {}) {
          return R{QStringLiteral("FileContextMenu/") + Names.join(u'/'),
                   [&T, OnItem, Names] { return T.Popup(OnItem(PhotoName(1)), Names); }, E, {}, std::move(After)};
        };
        // Here the last parameter is the check, unlike in FilePopup and TreePopup, where the same
        // place takes the follow-up step.
        const auto FolderPopup = [&T, OnBackground](QStringList Names, TEffect E, std::function<bool()> Check = {}) {
          return R{QStringLiteral("Folder_Menu/") + Names.join(u'/'),
                   [&T, OnBackground, Names] { return T.Popup(OnBackground(), Names); }, E, std::move(Check)};
        };
        const auto TreePopup = [this, &T](QStringList Names, TEffect E, std::function<void()> After = {}) {
          return R{QStringLiteral("TreePopupMenu/") + Names.join(u'/'),
                   [this, &T, Names] {
                     return T.Popup(
                         [this] {
                           // Opens the photos node just when the sub-folder isn't visible yet. An
                           // earlier row may have left the node open or changed the tree's root,
                           // so the state is looked at each time.
                           if (!TreeShows(*this, QStringLiteral("sub")))
                             OpenTreeNode(*this, QStringLiteral("photos"));
                           EXPECT_TRUE(ClickTreeNode(*this, QStringLiteral("sub"), false, Qt::RightButton));
                         },
                         Names);
                   },
                   E, {}, std::move(After)};
        };
        // Returns to the photos after a row that left the folder. It waits for the count of three
        // files before clicking, because the first photo isn't in the list until the folder has
        // been read.
        const auto BackToPhotos = [this] {
          return [this] {
            TypeIntoAddressBox(*this, Photos);
            EXPECT_TRUE(Eventually([this] { return Text(QStringLiteral("FileNumberPanel")).startsWith("3 Files"); }));
            ClickItem(QStringLiteral("ListView"), PhotoName(1));
          };
        };
        // The navigation rows build their own history. ParentButton2 leads from the photos to Up,
        // Back returns to the photos and Forward leads to Up again; only then does BackToPhotos
        // bring the browser back for the rows that need a selected photo.
        std::vector<R> Rows = {
            // Back and Forward have no history yet.
            Btn("BntFolderPrev", TEffect::Screen),
            Btn("BntFolderNext", TEffect::Screen),
            Btn("ParentButton2", TEffect::Seen, [=, this] { return Address() == Up; }),
            Btn("BntFolderPrev", TEffect::Seen, [=, this] { return Address() == Photos; }),
            Btn("BntFolderNext", TEffect::Seen, [=, this] { return Address() == Up; }, BackToPhotos()),
            Btn("BntRefreshFolder", TEffect::Any),
            Btn("BntFavorite", TEffect::Seen, [this] {
              bool Open = false;
              OnGui([&Open] { Open = QApplication::activePopupWidget() != nullptr; });
              return Open;
            }),
            Btn("NewFolderButton", TEffect::Window),
            Btn("BntCopyTo", TEffect::Window),
            Btn("BntMoveTo", TEffect::Window),
            Btn("BntDelete", TEffect::Window),
            Btn("DetailsButton", TEffect::Screen),
            // The details view's column header sorts by its column.
            R{"ListView header Size", [this] { ClickHeader(QStringLiteral("ListView"), QStringLiteral("Size")); return true; },
              TEffect::Seen, [this] {
                // The sort box may be cut off at this width: its choice is read, not its look.
                QString Order;
                // Reads the sort box after a click on the column header, which shows that the
                // header and the box follow the same sort order.
                OnGui([&Order] { Order = MainWin->findChild<QComboBox *>(QStringLiteral("SortByList"))->currentText(); });
                return Order == u"Size";
              }},
            Btn("IconListButton", TEffect::Screen),
            Btn("TumbnailsButton", TEffect::Screen),
            R{"PreviewSwitch", [this] { Click(QStringLiteral("PreviewSwitch")); return true; }, TEffect::Screen, {},
              [this] { Click(QStringLiteral("PreviewSwitch")); }},
            R{"SortByList", [this] { return Choose(QStringLiteral("SortByList"), QStringLiteral("(Filename)")); },
              TEffect::Screen},
            R{"SortByList", [this] { return Choose(QStringLiteral("SortByList"), QStringLiteral("Filename")); },
              TEffect::Screen},
            R{"BrowserContentList",
              [this] { return Choose(QStringLiteral("BrowserContentList"), QStringLiteral("Videos")); },
              TEffect::Screen,
              {},
              [this] { ChooseInCombo(QStringLiteral("BrowserContentList"), QStringLiteral("Images")); }},
            R{"HistroyList",
              [this] {
                // Photos already ends in a slash, so this gives the full path of the sub-folder.
                // The folder's different contents are the change to be seen.
                TypeIntoAddressBox(*this, Photos + QStringLiteral("sub"));
                return true;
              },
              TEffect::Screen, {}, BackToPhotos()},
            Btn("BntClearHistory", TEffect::Any),
        };
        // The file list's file menu, on the first photo.
        for (const char *N : {"Context_FullScreen", "Context_OpeninWindowsExplorer", "Slideshow1"})
          Rows.push_back(FilePopup({N}, N == QStringLiteral("Context_OpeninWindowsExplorer") ? TEffect::Desktop
                                                                                             : TEffect::Window));
        Rows.push_back(FilePopup({"EditWith1", "AddRemovePrograms1"}, TEffect::Window));
        for (const char *N : {"BatchConvertSelectedImages1", "BatchRenameSelectedImages1",
                              "MassiveImageConverterRename1", "ChangeTimestamp1", "CompareSelectedImages1"})
          Rows.push_back(FilePopup({"ools1", N}, TEffect::Window));
        for (const char *N : {"LosslessRotateLeft1", "LosslessRotateRight1", "FlipHorizontally1", "FlipVertically1",
                              "RotateSelectedImagesbasedonEXIFOrientation1"})
          Rows.push_back(FilePopup({"JPEGLosslessRotate1", N}, TEffect::Any));
        Rows.push_back(FilePopup({"ools1", "RemoveJPEGMetadata1"}, TEffect::Any));
        Rows.push_back(SetsWallpaper(FilePopup({"SetasWallpaper1", "SetWallpaper1"}, TEffect::Window)));
        Rows.push_back(FilePopup({"SetasWallpaper1", "SetWallpaperAnywhere1"}, TEffect::Window));
        Rows.push_back(FilePopup({"SetasWallpaper1", "Clear1"}, TEffect::Any));
        Rows.push_back(FilePopup({"Tag1", "TagUntag1"}, TEffect::Screen));
        Rows.push_back(FilePopup({"Context_ImageCopy"}, TEffect::Clipboard));
        Rows.push_back(FilePopup({"Print1"}, TEffect::Window));
        Rows.push_back(FilePopup({"Email1"}, TEffect::Window));
        // First row of the last slice. Copy and the paste after it have to stay in one start,
        // since the paste takes what this row puts on the clipboard.
        Rows.push_back(FilePopup({"Context_Copy"}, TEffect::Clipboard));
        Rows.push_back(FilePopup({"Context_Paste"}, TEffect::Disk));
        // Comes after the paste on purpose: before it, the paste would be given a cut file instead
        // of a copied one.
        Rows.push_back(FilePopup({"Context_Cut"}, TEffect::Clipboard));
        for (const char *N : {"Context_CopyTo", "Context_MoveTo", "Context_Del", "Context_Rename", "Context_NewFolder"})
          Rows.push_back(FilePopup({N}, TEffect::Window));
        Rows.push_back(FilePopup({"Refresh1"}, TEffect::Any));
        Rows.push_back(FilePopup({"Context_CompletelyRefresh"}, TEffect::Any));
        // FilePopup takes no check, so the row is made first and its check set afterwards. The
        // outer lambda is called at once, and the row's own check captures just this.
        Rows.push_back([&] {
          R Row = FilePopup({"ShuffleImages1"}, TEffect::Seen);
          Row.Check = [this] { return Text(QStringLiteral("SortByList")).isEmpty(); };
          return Row;
        }());
        Rows.push_back(FilePopup({"Context_SelectAll"}, TEffect::Screen));
        Rows.push_back(FilePopup({"Context_FileProperity"}, TEffect::Any));
        // The list's background menu.
        Rows.push_back(FolderPopup({"Folder_SelectAll"}, TEffect::Seen,
                                   [this] { return SelectedItems(QStringLiteral("ListView")).size() == 5; }));
        // Depends on the row before it: with everything selected, an empty selection is a real
        // change.
        Rows.push_back(FolderPopup({"Folder_SelectNone"}, TEffect::Seen,
                                   [this] { return SelectedItems(QStringLiteral("ListView")).isEmpty(); }));
        // Copies the photo again because the last clipboard command was Context_Cut. Folder_Paste
        // then adds a file and doesn't work on a cut one.
        Rows.push_back(FilePopup({"Context_Copy"}, TEffect::Clipboard));
        Rows.push_back(FolderPopup({"Folder_Paste"}, TEffect::Disk));
        Rows.push_back(FolderPopup({"Folder_NewFolder"}, TEffect::Window));
        // Accepts either sign of the download window: the named control on screen or the word in
        // the title.
        Rows.push_back(FolderPopup({"DownloadPhotosHere1"}, TEffect::Seen, [this] {
          return Shown(QStringLiteral("DownloadMemoryCard")) || Title().contains(QStringLiteral("Download"));
        }));
        Rows.push_back(FolderPopup({"Context_OpeninWindowsExplorer"}, TEffect::Desktop));
        Rows.push_back(FolderPopup({"Refresh1"}, TEffect::Any));
        Rows.push_back(FolderPopup({"Folder_CompletelyRefresh"}, TEffect::Any));
        Rows.push_back(FolderPopup({"ShuffleImages1"}, TEffect::Seen, [this] { return Text(QStringLiteral("SortByList")).isEmpty(); }));
        Rows.push_back(FolderPopup({"Folder_Properties"}, TEffect::Any));
        // The folder tree's menu, on the sub-folder.
        Rows.push_back(TreePopup({"OpeninWindowsExplorer2"}, TEffect::Desktop));
        {
          R Refresh = TreePopup({"Refresh1"}, TEffect::Any);
          // Makes a folder behind the program's back just before the menu is used, so that the
          // refresh has something new to find.
          Refresh.Prepare = [this] { QDir().mkpath(Photos + QStringLiteral("sub/made outside")); };
          Rows.push_back(Refresh);
        }
        Rows.push_back(TreePopup({"AddtoFavorites2"}, TEffect::Any));
        // Narrows the tree to the sub-folder. The next row undoes this, and TreePopup then opens
        // the photos node again if the sub-folder is out of sight.
        Rows.push_back(TreePopup({"RootHere1"}, TEffect::Screen));
        Rows.push_back(TreePopup({"RootAtDesktop1"}, TEffect::Screen));
        for (const char *N : {"Copytofolder2", "MovetoFolder2", "DownloadPhotosHere2", "NewSubFolder1", "FolderTreeDelete"})
          Rows.push_back(TreePopup({N}, TEffect::Window));
        Rows.push_back(TreePopup({"FolderTreeCopy1"}, TEffect::Clipboard));
        // The folder copied just before, pasted into itself: refused, and said so.
        Rows.push_back(TreePopup({"FolderTreePaste1"}, TEffect::Window));
        Rows.push_back(TreePopup({"FolderTreeCut1"}, TEffect::Clipboard));
        // Rename opens an editor in the tree. Escape leaves it without a new name, because the row
        // after it still looks for a node called sub.
        Rows.push_back(TreePopup({"Rename1"}, TEffect::Screen, [this] { PressKey(Qt::Key_Escape); }));
        Rows.push_back(TreePopup({"FolderProperties1"}, TEffect::Any));
        return Rows;
}

// Covers the buttons, the boxes and the column header, and ends before the first pop-up row.
TEST_F(BrowserControlTable, ToolBarsAndCombos) {
  RunTable([this](TControlTable &T) { return ToolBarsCombosAndPopupMenusRows(T); }, "tool bars, combos and pop-up menus: ToolBarsAndCombos", QString(), QStringLiteral("FileContextMenu/Context_FullScreen"));
}

// Ends before the first Context_Copy, so the rows that fill the clipboard with files and paste
// them stay together in the next start.
TEST_F(BrowserControlTable, FileMenu) {
  RunTable([this](TControlTable &T) { return ToolBarsCombosAndPopupMenusRows(T); }, "tool bars, combos and pop-up menus: FileMenu", QStringLiteral("FileContextMenu/Context_FullScreen"), QStringLiteral("FileContextMenu/Context_Copy"));
}

// Context_Copy occurs twice in the table and the earlier one is taken, so the slice has the paste
// that the count of five entries relies on.
TEST_F(BrowserControlTable, FolderAndTreeMenus) {
  RunTable([this](TControlTable &T) { return ToolBarsCombosAndPopupMenusRows(T); }, "tool bars, combos and pop-up menus: FolderAndTreeMenus", QStringLiteral("FileContextMenu/Context_Copy"), QString());
}


// ---- The browser's key table, on the list with the first photo selected

std::vector<R> BrowserControlTable::KeyTableRows(TControlTable &T) {
        // The keys go to the list: a click on the selected photo's picture gives it the focus.
        const auto K = [&T, this](const QString &Name, int Key, Qt::KeyboardModifiers M, TEffect E,
                                  std::function<void()> After = {}) {
          R Row = KeyRow(T, Name, Key, M, E, std::move(After));
          // Set for each key and not once for the table, because a row before it may have opened a
          // window or moved the focus, and the key would then go somewhere else.
          Row.Prepare = [this] { ClickItem(QStringLiteral("ListView"), PhotoName(1)); };
          return Row;
        };
        // this-> is needed: the local name hides the method of the same name already within its
        // own initializer.
        const auto Undo = this->Undo(T);
        const auto Address = [this] { return Text(QStringLiteral("HistroyList")); };
        // The first four rows walk the history: Backspace to the parent, Alt+Left back, Alt+Right
        // forward, Alt+Left back again. The Alt+Left rows have no preparation because the list
        // then shows the parent folder, where there is no first photo to click.
        std::vector<R> Rows = {
            // Back and Forward after the parent folder and back.
            [&] {
              R Row{"Backspace", [&T] { return T.Key(Qt::Key_Backspace); }, TEffect::Seen,
                    [=, this] { return Address() == Home + u'/'; }};
              Row.Prepare = [this] { ClickItem(QStringLiteral("ListView"), PhotoName(1)); };
              return Row;
            }(),
            R{"Alt+Left", [&T] { return T.Key(Qt::Key_Left, Alt); }, TEffect::Seen, [=, this] { return Address() == Photos; }},
            // Forward from the last item, where a plain Right stays.
            [&] {
              // Clicking the third photo makes the check sharper: if Alt were ignored, Right would
              // have nowhere to go and the address would stay at the photos.
              R Row{"Alt+Right", [&T] { return T.Key(Qt::Key_Right, Alt); }, TEffect::Seen,
                    [=, this] { return Address() == Home + u'/'; }};
              Row.Prepare = [this] { ClickItem(QStringLiteral("ListView"), PhotoName(3)); };
              return Row;
            }(),
            R{"Alt+Left", [&T] { return T.Key(Qt::Key_Left, Alt); }, TEffect::Seen,
              [=, this] { return Address() == Photos; },
              [this] {
                // The address can change before the list is filled, so the row waits for the three
                // files before it selects the photo that the following rows work on.
                ASSERT_TRUE(Eventually([this] { return Text(QStringLiteral("FileNumberPanel")).startsWith("3 Files"); }));
                ClickItem(QStringLiteral("ListView"), PhotoName(1));
              }},
            K("Space", Qt::Key_Space, {}, TEffect::Screen),
            K("F12", Qt::Key_F12, {}, TEffect::Window),
            K("F2", Qt::Key_F2, {}, TEffect::Window),
            K("F3", Qt::Key_F3, {}, TEffect::Window),
            K("F4", Qt::Key_F4, {}, TEffect::Window),
            // The shown photo changed on disk in place (the folder's watch sees only entries
            // come and go): the refresh shows the new picture.
            [&] {
              R Row = K("F5", Qt::Key_F5, {}, TEffect::Screen);
              // Replaces the click that K set, so the key relies on the list still having the
              // focus. The photo is mirrored from left to right: its dark red edge moves from the
              // left to the right, a change the screen can't miss once the file is read again.
              Row.Prepare = [this] {
                QImage I(Photos + PhotoName(1));
                ASSERT_FALSE(I.isNull());
                ASSERT_TRUE(I.mirrored(true, false).save(Photos + PhotoName(1), nullptr, 90));
              };
              return Row;
            }(),
            K("F6", Qt::Key_F6, {}, TEffect::Window),
            // A shuffle of a few photos may keep their order: the sort box names no order.
            [&] {
              // K takes no check, so it is added to the finished row; K's click on the first photo
              // stays in force.
              R Row = K("F7", Qt::Key_F7, {}, TEffect::Seen);
              Row.Check = [this] { return Text(QStringLiteral("SortByList")).isEmpty(); };
              return Row;
            }(),
            K("F", Qt::Key_F, {}, TEffect::Window),
            K("Ctrl+F", Qt::Key_F, Ctrl, TEffect::Window),
            K("S", Qt::Key_S, {}, TEffect::Window),
            K("Delete", Qt::Key_Delete, {}, TEffect::Window),
            K("Enter", Qt::Key_Return, {}, TEffect::Window),
            K("Ctrl+A", Qt::Key_A, Ctrl, TEffect::Screen),
            K("Ctrl+D", Qt::Key_D, Ctrl, TEffect::Screen),
            R{"click", [this] { ClickItem(QStringLiteral("ListView"), PhotoName(1)); return true; }, TEffect::Screen},
            K("C", Qt::Key_C, {}, TEffect::Window),
            K("M", Qt::Key_M, {}, TEffect::Window),
            K("E", Qt::Key_E, {}, TEffect::Any),
            K("P", Qt::Key_P, {}, TEffect::Window),
            K("Ctrl+N", Qt::Key_N, Ctrl, TEffect::Any),
            K("Ctrl+E", Qt::Key_E, Ctrl, TEffect::Window),
            K("Ctrl+L", Qt::Key_L, Ctrl, TEffect::Window),
            K("Ctrl+C", Qt::Key_C, Ctrl, TEffect::Clipboard),
            K("Alt+C", Qt::Key_C, Alt, TEffect::Window),
            K("T", Qt::Key_T, {}, TEffect::Window),
            K("Ctrl+Shift+T", Qt::Key_T, CtrlShift, TEffect::Window),
            K("Ctrl+X", Qt::Key_X, Ctrl, TEffect::Clipboard),
            // The file cut just before, pasted into its own folder: said so.
            K("Ctrl+V", Qt::Key_V, Ctrl, TEffect::Window),
            K("Ctrl+H", Qt::Key_H, Ctrl, TEffect::Window),
            K("I", Qt::Key_I, {}, TEffect::Window),
            K("Ctrl+I", Qt::Key_I, Ctrl, TEffect::Screen, Undo),
            K("Ctrl+O", Qt::Key_O, Ctrl, TEffect::Window),
            K("Ctrl+Shift+O", Qt::Key_O, CtrlShift, TEffect::Window),
            K("Alt+S", Qt::Key_S, Alt, TEffect::Window),
            K("W", Qt::Key_W, {}, TEffect::Desktop),
            SetsWallpaper(K("Ctrl+W", Qt::Key_W, Ctrl, TEffect::Window)),
            K("Alt+M", Qt::Key_M, Alt, TEffect::Window),
            K("Alt+P", Qt::Key_P, Alt, TEffect::Window),
            K("Alt+W", Qt::Key_W, Alt, TEffect::Window),
            K("D", Qt::Key_D, {}, TEffect::Window),
            K("X", Qt::Key_X, {}, TEffect::Window),
            K("Ctrl+R", Qt::Key_R, Ctrl, TEffect::Window),
            K("Ctrl+K", Qt::Key_K, Ctrl, TEffect::Window),
            K("Alt+R", Qt::Key_R, Alt, TEffect::Window),
            K("Ctrl+S", Qt::Key_S, Ctrl, TEffect::Window),
            K("Ctrl+P", Qt::Key_P, Ctrl, TEffect::Window),
        };
        // Qt numbers the digit keys in sequence, so Key_0 + 1 is Key_1 and the loop ends at Key_8.
        // The first name made here, Ctrl+Shift+1, is the boundary between the two key tests.
        for (int N = 1; N <= 8; ++N)
          Rows.push_back(K(QStringLiteral("Ctrl+Shift+%1").arg(N), Qt::Key_0 + N, CtrlShift, TEffect::Screen, Undo));
        // The digits run 2 to 9 and then 1 and 0, so the order isn't simply numeric. Each is
        // expected to change the screen compared with the key before it.
        for (int N = 2; N <= 9; ++N)
          Rows.push_back(K(QString::number(N), Qt::Key_0 + N, {}, TEffect::Screen));
        Rows.push_back(K("1", Qt::Key_1, {}, TEffect::Screen));
        Rows.push_back(K("0", Qt::Key_0, {}, TEffect::Screen));
        Rows.push_back(K("A", Qt::Key_A, {}, TEffect::Screen));
        Rows.push_back(K("B", Qt::Key_B, {}, TEffect::Screen));
        Rows.push_back(K("=", Qt::Key_Equal, {}, TEffect::Screen));
        Rows.push_back(K("-", Qt::Key_Minus, {}, TEffect::Screen));
        // Each of these keys is undone at once, so that the next one starts from the same picture.
        for (const auto &[Name, Key] : std::initializer_list<std::pair<const char *, int>>{
                 {"L", Qt::Key_L}, {",", Qt::Key_Comma}, {"R", Qt::Key_R}, {".", Qt::Key_Period}, {"H", Qt::Key_H},
                 {"V", Qt::Key_V}})
          Rows.push_back(K(Name, Key, {}, TEffect::Screen, Undo));
        // This row sends just L and leaves the edit in place on purpose, because Shift+R needs a
        // changed picture to act on.
        Rows.push_back(K("L then Shift+R", Qt::Key_L, {}, TEffect::Screen));
        Rows.push_back(K("Shift+R", Qt::Key_R, Shift, TEffect::Screen));
        // Another row that keeps its edit. R changes the picture, Ctrl+Z takes that back, Ctrl+Y
        // restores it, and the undo after Ctrl+Y leaves the picture as it was before R.
        Rows.push_back(K("R then Ctrl+Z", Qt::Key_R, {}, TEffect::Screen));
        Rows.push_back(K("Ctrl+Z", Qt::Key_Z, Ctrl, TEffect::Screen));
        Rows.push_back(K("Ctrl+Y", Qt::Key_Y, Ctrl, TEffect::Screen, Undo));
        // The names carry the modifiers for the report, while the pairs hold just the key;
        // CtrlShift is added for all four in the loop.
        for (const auto &[Name, Key] : std::initializer_list<std::pair<const char *, int>>{
                 {"Ctrl+Shift+L", Qt::Key_L}, {"Ctrl+Shift+R", Qt::Key_R}, {"Ctrl+Shift+H", Qt::Key_H},
                 {"Ctrl+Shift+V", Qt::Key_V}})
          Rows.push_back(K(Name, Key, CtrlShift, TEffect::Any));
        // Favourite 1 is the photos folder, added through the Favorites menu; the key goes there
        // from the parent folder.
        Rows.push_back([&] {
          R Row{"Ctrl+Alt+1 (favourite 1)", [&T] { return T.Key(Qt::Key_1, CtrlAlt); }, TEffect::Seen,
                [=, this] { return Address() == Photos; },
                [this] {
                  ASSERT_TRUE(Eventually([this] { return Text(QStringLiteral("FileNumberPanel")).startsWith("3 Files"); }));
                  ClickItem(QStringLiteral("ListView"), PhotoName(1));
                }};
          // Does the whole preparation in the program itself: adds the folder as a favourite, then
          // leaves it, since the key's success can be seen only from another folder.
          Row.Prepare = [=, this, &T] {
            T.Menu({QStringLiteral("Favorites1"), QStringLiteral("AddCurrentFoldert1")});
            // The name box offers the folder's name: Return takes it.
            ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            PressKey(Qt::Key_Return);
            ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            ClickItem(QStringLiteral("ListView"), PhotoName(1));
            PressKey(Qt::Key_Backspace);
            // Makes sure the browser has really left the photos. Otherwise the row's check on the
            // address could pass before the key did anything.
            ASSERT_TRUE(Eventually([=, this] { return Address() == Home + u'/'; }));
            // The first photo isn't listed here, so the click that gives the list the focus goes
            // to the photos folder's own entry.
            ClickItem(QStringLiteral("ListView"), QStringLiteral("photos"));
          };
          return Row;
        }());
        Rows.push_back(K("Alt+1 (program 1)", Qt::Key_1, Alt, TEffect::Any));
        return Rows;
}

// Runs from Backspace up to Ctrl+P, the last row before the digit keys.
TEST_F(BrowserControlTable, KeysToCtrlP) {
  RunTable([this](TControlTable &T) { return KeyTableRows(T); }, "key table: KeysToCtrlP", QString(), QStringLiteral("Ctrl+Shift+1"));
}

// Starts on a fresh program, so the pictures and the clipboard that the first half changed have no
// part in the editing keys.
TEST_F(BrowserControlTable, KeysFromCtrlShift1) {
  RunTable([this](TControlTable &T) { return KeyTableRows(T); }, "key table: KeysFromCtrlShift1", QStringLiteral("Ctrl+Shift+1"), QString());
}


} // namespace
} // namespace journey
