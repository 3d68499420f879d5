/*
 * Decides which commands are enabled. CommandStateOf gathers the frame's state into one snapshot
 * of plain values, and the predicates in the Rules table answer from that snapshot alone, so they
 * touch no widget, file or clipboard. ApplyCommandRules walks an object tree and sets the objects
 * whose names the table holds for the given place, while CommandEnabled answers for one name and
 * changes no object. PictureCommands reads the same table back, choosing names by their predicate.
 * A snapshot does not follow later changes, so it has to be taken anew before the rules are
 * applied again.
 */
#include "CommandRules.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/LosslessJpeg.h"
#include "browser/FileCommands.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "controls/FileListModel.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Clipboard.h"
#include "viewer/ViewerInput.h"

namespace {

using TPlace = TCommandPlace;
using TState = TCommandState;

// One row: a command's object name, the place it sits in and the predicate that decides it.
// Enabled is a plain function pointer, so a lambda written in the table can capture nothing, and
// rows can be compared by predicate, as PictureCommands does.
struct TRule {
  TPlace Place;
  const char *Name;
  bool (*Enabled)(const TState &S);
};

// A row with this predicate differs from no row at all: CommandEnabled reports the command as
// known, and Apply enables it again if something else had disabled it.
bool Always(const TState &) {
  return true;
}
// A still image is shown and the browser's preview is not rolled up.
bool ImageCommands(const TState &S) {
  return S.StillImage && !S.PreviewRolledUp;
}
// A picture is shown to work on, or the rolled-up preview's file, which the command shows first.
bool Picture(const TState &S) {
  // With the preview rolled up and no image in the view, a file that exists is enough here, while
  // ImageCommands answers false in the same state.
  return (S.ImageShown && S.StillImage) || (S.PreviewRolledUp && S.FileShown);
}
// The shown picture's file, for its comment (the rolled-up preview's file is shown first).
bool PictureFile(const TState &S) {
  // StillImage is not asked for: with the preview open, an image that is not still but has its
  // file on disk passes here, though Picture refuses it.
  return S.FileShown && (S.ImageShown || (S.BrowserLayout && S.PreviewRolledUp));
}
// The name is enough here; the file itself may be gone from the disk, which FileShown would
// notice.
bool FileNamed(const TState &S) {
  return S.FileNamed;
}
bool FileShown(const TState &S) {
  return S.FileShown;
}
bool ImageShown(const TState &S) {
  return S.ImageShown;
}
// Also false when the snapshot was taken without reading the clipboard, and the same holds for
// ClipboardFiles.
bool ClipboardImage(const TState &S) {
  return S.ClipboardImage;
}
bool ClipboardFiles(const TState &S) {
  return S.ClipboardFiles;
}
bool Selecting(const TState &S) {
  return !S.PanMode;
}
// In pan mode the answer is false even if the view still has a selection.
bool SelectionMade(const TState &S) {
  return !S.PanMode && S.ViewSelection;
}
bool PasteIntoSelection(const TState &S) {
  return !S.PanMode && S.ClipboardImage;
}
// A single step that can be undone, UndoCount 1, turns this off even when all the rest holds. The
// type tested is the one the viewer reports for its file; the selection pop-up's JPEGLosslessCrop1
// rule tests the type recorded with the view's image instead.
bool LosslessSelection(const TState &S) {
  return !S.PanMode && S.ViewSelection && S.UndoCount == 0 && S.JpegType && S.FileNamed && S.LosslessTool;
}
bool Browser(const TState &S) {
  return S.BrowserLayout;
}
// Files and folders count together: one selected folder and no file give 0 + 1, which enables the
// command.
bool ItemsSelected(const TState &S) {
  return S.SelectedFiles + S.SelectedFolders > 0;
}
// The e-mail and print commands take the selected files, else the shown file (print also the
// viewer's unsaved picture).
bool FilesToSend(const TState &S) {
  return S.SelectedFiles > 0 || S.FileShown;
}
bool SomethingToPrint(const TState &S) {
  return S.SelectedFiles > 0 || S.FileShown || S.ImageShown;
}
// The slideshow plays the list's files from the shown one.
bool SomethingToPlay(const TState &S) {
  return S.ListFiles || S.FileShown;
}
bool Tagging(const TState &S) {
  return S.Tagging;
}
bool CanUndo(const TState &S) {
  return S.UndoCount > 0;
}
bool CanRedo(const TState &S) {
  return S.RedoCount > 0;
}
bool TreeFolder(const TState &S) {
  return S.TreeFolder;
}
// A drive's root passes TreeFolder but not this rule, so it can be opened or pasted into, but not
// renamed, moved, cut or deleted.
bool TreeFolderNotDrive(const TState &S) {
  return S.TreeFolder && !S.TreeDriveRoot;
}

// clang-format off
const TRule Rules[] = {
  // The viewer's tool bar: the image commands follow the shown image; the others always work.
  {TPlace::ViewerToolbar, "BntSaveAs", ImageCommands},
  {TPlace::ViewerToolbar, "BntZoomIn", ImageCommands},
  {TPlace::ViewerToolbar, "BntZoomOut", ImageCommands},
  {TPlace::ViewerToolbar, "ZoomCombo", ImageCommands},
  {TPlace::ViewerToolbar, "Grid", ImageCommands},
  // The Edit menu's commands on the picture, as buttons.
  {TPlace::ViewerToolbar, "BntResize", Picture},
  {TPlace::ViewerToolbar, "BntCrop", Picture},
  {TPlace::ViewerToolbar, "BntTextBoard", Picture},
  // The Tools menu's commands on the selection, as buttons (Compare says how to select with one).
  {TPlace::ViewerToolbar, "Bnt_90", ItemsSelected},
  {TPlace::ViewerToolbar, "Bnt90", ItemsSelected},
  {TPlace::ViewerToolbar, "BntCompareImage", ItemsSelected},
  {TPlace::ViewerToolbar, "BntEmail", FilesToSend},
  {TPlace::ViewerToolbar, "BntImagePrint", SomethingToPrint},
  {TPlace::ViewerToolbar, "BntSlideShow", SomethingToPlay},
  {TPlace::ViewerToolbar, "BntOpen", Always},
  {TPlace::ViewerToolbar, "BntPlayPrev", Always},
  {TPlace::ViewerToolbar, "BntPlayNext", Always},
  {TPlace::ViewerToolbar, "BntFullScreen2", Always},
  {TPlace::ViewerToolbar, "BntTree", Always},

  {TPlace::MainMenu, "SaveAs1", ImageCommands},
  {TPlace::MainMenu, "Reload1", FileNamed},
  {TPlace::MainMenu, "Undo1", CanUndo},
  {TPlace::MainMenu, "Redo1", CanRedo},
  {TPlace::MainMenu, "Paste1", ClipboardImage},
  {TPlace::MainMenu, "All1", Selecting},
  {TPlace::MainMenu, "None1", SelectionMade},
  {TPlace::MainMenu, "InvertSelection1", SelectionMade},
  {TPlace::MainMenu, "ZoomtoWindow1", SelectionMade},
  {TPlace::MainMenu, "Copy2", SelectionMade},
  {TPlace::MainMenu, "Cut1", SelectionMade},
  {TPlace::MainMenu, "Crop1", SelectionMade},
  {TPlace::MainMenu, "Delete1", SelectionMade},
  {TPlace::MainMenu, "SavetoFile1", SelectionMade},
  {TPlace::MainMenu, "Paste2", PasteIntoSelection},
  {TPlace::MainMenu, "SaveSelectionusingJPEGLosslessCrop1", LosslessSelection},
  // The Edit menu's commands on the picture, sub-menu items included (their keys).
  {TPlace::MainMenu, "Copy1", Picture},
  {TPlace::MainMenu, "Rotate2", Picture},
  {TPlace::MainMenu, "RotateLeft1", Picture},
  {TPlace::MainMenu, "RotateRight1", Picture},
  {TPlace::MainMenu, "FlipHorizontal1", Picture},
  {TPlace::MainMenu, "FlipVertical1", Picture},
  {TPlace::MainMenu, "Rotate1", Picture},
  {TPlace::MainMenu, "ResizeResample1", Picture},
  {TPlace::MainMenu, "CanvasSize1", Picture},
  {TPlace::MainMenu, "CropSelectingBoard1", Picture},
  {TPlace::MainMenu, "TextBoard1", Picture},
  {TPlace::MainMenu, "SetDPI1", Picture},
  {TPlace::MainMenu, "EnhanceColor1", Picture},
  {TPlace::MainMenu, "SharpenBlur1", Picture},
  {TPlace::MainMenu, "ReduceColors1", Picture},
  {TPlace::MainMenu, "N256Colors8bit1", Picture},
  {TPlace::MainMenu, "N128Colors7bit1", Picture},
  {TPlace::MainMenu, "N64Colors6bit1", Picture},
  {TPlace::MainMenu, "N32Colors5bit1", Picture},
  {TPlace::MainMenu, "N16Colors4bit1", Picture},
  {TPlace::MainMenu, "N8Colors3bit1", Picture},
  {TPlace::MainMenu, "N4Colors2bit1", Picture},
  {TPlace::MainMenu, "N2Color21bit1", Picture},
  {TPlace::MainMenu, "CountColors1", Picture},
  {TPlace::MainMenu, "GrayScale1", Picture},
  {TPlace::MainMenu, "Sepia1", Picture},
  {TPlace::MainMenu, "Negative1", Picture},
  {TPlace::MainMenu, "BorderEffects1", Picture},
  {TPlace::MainMenu, "SoftShadow1", Picture},
  {TPlace::MainMenu, "Frame1", Picture},
  {TPlace::MainMenu, "ObscureBlur1", Picture},
  {TPlace::MainMenu, "OtherEffects1", Picture},
  {TPlace::MainMenu, "BumpMap1", Picture},
  {TPlace::MainMenu, "EdgeDetect1", Picture},
  {TPlace::MainMenu, "Lens1", Picture},
  {TPlace::MainMenu, "Morph1", Picture},
  {TPlace::MainMenu, "RedEyeRemoval1", Picture},
  {TPlace::MainMenu, "JPEGComment1", PictureFile},
  {TPlace::MainMenu, "MenuPreview", Browser},
  {TPlace::MainMenu, "BrowserView1", Browser},
  {TPlace::MainMenu, "BatchConvertSelectedImages1", ItemsSelected},
  {TPlace::MainMenu, "BatchRenameSelectedImages1", ItemsSelected},
  {TPlace::MainMenu, "ChangeTimestamp1", ItemsSelected},
  {TPlace::MainMenu, "RemoveJPEGMetadata1", ItemsSelected},
  {TPlace::MainMenu, "JPEGLosslessRotate1", ItemsSelected},
  {TPlace::MainMenu, "CompareSelectedImages1", ItemsSelected},
  {TPlace::MainMenu, "SetasWallpaper1", ItemsSelected},
  {TPlace::MainMenu, "TagUntag1", Tagging},
  {TPlace::MainMenu, "TagNone1", Tagging},
  {TPlace::MainMenu, "ShowTaggedFilesOnly1", Tagging},
  {TPlace::MainMenu, "SelectTagged1", Tagging},
  {TPlace::MainMenu, "SelectUntagged1", Tagging},

  // The viewer's pop-up menu.
  {TPlace::ImagePopup, "SaveAs1", ImageShown},
  {TPlace::ImagePopup, "Reload1", ImageShown},
  {TPlace::ImagePopup, "CopyBitmap1", ImageShown},
  {TPlace::ImagePopup, "Histogram1", ImageShown},
  {TPlace::ImagePopup, "EditWith1", FileShown},
  {TPlace::ImagePopup, "CopytoFolder1", FileShown},
  {TPlace::ImagePopup, "MovetoFolder1", FileShown},
  {TPlace::ImagePopup, "Email1", FileShown},
  {TPlace::ImagePopup, "Print1", FileShown},
  {TPlace::ImagePopup, "Slideshow1", FileShown},
  {TPlace::ImagePopup, "Properties1", FileShown},
  {TPlace::ImagePopup, "FileProperties1", FileShown},
  {TPlace::ImagePopup, "ImageMenu", [](const TState &S) { return S.ImageEditable; }},
  {TPlace::ImagePopup, "Paste2", ClipboardImage},
  {TPlace::ImagePopup, "Comment1", [](const TState &S) { return S.JpegFile; }},
  {TPlace::ImagePopup, "ImageUndo", CanUndo},
  {TPlace::ImagePopup, "ImageRedo", CanRedo},
  {TPlace::ImagePopup, "ScrollBarinFullScreenMenu", [](const TState &S) { return S.FullScreen; }},
  {TPlace::ImagePopup, "Delete2", [](const TState &S) { return S.ViewSelection || S.FileNamed; }},
  {TPlace::ImagePopup, "OpeninWindowsExplorer1", [](const TState &S) { return S.FolderOpen; }},
  {TPlace::ImagePopup, "TagUntag1", [](const TState &S) { return S.FileShown && S.Tagging; }},
  // The full-screen function bar's labels.
  {TPlace::FullScreenBar, "Left_Undo", CanUndo},
  {TPlace::FullScreenBar, "Left_Redo", CanRedo},
  // Its selection pop-up menu.
  {TPlace::SelectionPopup, "Paste1", ClipboardImage},
  {TPlace::SelectionPopup, "JPEGLosslessCrop1",
   [](const TState &S) { return S.LosslessTool && S.JpegImage && S.UndoCount == 0 && S.FileNamed; }},

  // The file list's pop-up menus.
  {TPlace::FilePopup, "Context_FullScreen", Always},
  {TPlace::FilePopup, "Context_ImageCopy", [](const TState &S) { return S.SelectedFiles == 1 && S.SelectedFolders == 0; }},
  {TPlace::FilePopup, "Context_Rename", [](const TState &S) { return S.ListNamesShown; }},
  {TPlace::FilePopup, "Context_Paste", ClipboardFiles},
  {TPlace::FilePopup, "Tag1", Tagging},
  {TPlace::FolderPopup, "Folder_Paste", ClipboardFiles},
  {TPlace::FolderPopup, "DownloadPhotosHere1", [](const TState &S) { return S.FolderOpen; }},

  // The folder tree's pop-up menu, on the folder under the click.
  {TPlace::TreePopup, "RootAtDesktop1", [](const TState &S) { return !S.TreeAtDesktop; }},
  {TPlace::TreePopup, "RootHere1", [](const TState &S) { return S.TreeNode && !S.TreeFirstNode; }},
  {TPlace::TreePopup, "NewSubFolder1", TreeFolder},
  {TPlace::TreePopup, "OpeninWindowsExplorer2", TreeFolder},
  {TPlace::TreePopup, "FolderProperties1", TreeFolder},
  {TPlace::TreePopup, "AddtoFavorites2", TreeFolder},
  {TPlace::TreePopup, "DownloadPhotosHere2", TreeFolderNotDrive},
  {TPlace::TreePopup, "Rename1", TreeFolderNotDrive},
  {TPlace::TreePopup, "Copytofolder2", TreeFolderNotDrive},
  {TPlace::TreePopup, "MovetoFolder2", TreeFolderNotDrive},
  {TPlace::TreePopup, "FolderTreeCopy1", TreeFolderNotDrive},
  {TPlace::TreePopup, "FolderTreeCut1", TreeFolderNotDrive},
  {TPlace::TreePopup, "FolderTreeDelete", TreeFolderNotDrive},
  {TPlace::TreePopup, "FolderTreePaste1", [](const TState &S) { return S.TreeFolder && S.ClipboardFiles; }},
};
// clang-format on

const TRule *FindRule(TPlace Place, const QString &Name) {
  // The first row that matches both place and name wins, so a second row for the same pair would
  // never be read. The place matters: SaveAs1 finds ImageCommands under MainMenu, but ImageShown
  // under ImagePopup.
  for (const TRule &R : Rules)
    if (R.Place == Place && Name == QLatin1String(R.Name))
      return &R;
  return nullptr;
}

// Sets one object by its name. An object that is marked as copied, has no name or has no row for
// Place keeps the state it had. QAction and QWidget each have their own setEnabled and share only
// QObject, so the two are tried in turn; an object that is neither is left alone even if its name
// is in the table.
void Apply(TPlace Place, QObject *Object, const TState &State) {
  if (Object->property("Copied").toBool())
    return;
  const QString Name = Object->objectName();
  if (Name.isEmpty())
    return;
  if (const TRule *R = FindRule(Place, Name)) {
    const bool On = R->Enabled(State);
    if (auto *A = qobject_cast<QAction *>(Object))
      A->setEnabled(On);
    else if (auto *W = qobject_cast<QWidget *>(Object))
      W->setEnabled(On);
  }
}

} // namespace

// Fields that depend on something absent, such as the active list or the settings, keep or take a
// fallback value, so the snapshot can be used in each of these cases. File and folder tests ask
// the disk at the time of the call.
TCommandState CommandStateOf(const TFrameRooms &Rooms, bool ReadClipboard) {
  TCommandState S;
  // Null when the form has no owner window; the settings are therefore tested before each use
  // below.
  const TProgramSettings *Set = Rooms.Form().OwnerWindow() ? Rooms.Form().OwnerWindow()->ProgramSettings() : nullptr;
  S.FullScreen = Rooms.Form().IsFullScreen();
  S.BrowserLayout = Rooms.Form().IsBrowserView();
  TPxBitmap *B = Rooms.W().Img.PxBitmap();
  // A missing or empty bitmap counts as 0 x 0. An image of 1 x 50 is shown, since one side reaches
  // 2, but is not editable, which needs both sides; an image of 1 x 1 is neither.
  const int W = !B || B->IsEmpty() ? 0 : B->GetWidth(), H = !B || B->IsEmpty() ? 0 : B->GetHeight();
  S.ImageShown = W >= 2 || H >= 2;
  S.StillImage = Rooms.View().IsEditableImageShown();
  S.ImageEditable = W >= 2 && H >= 2 && S.StillImage;
  // Tied to the browser layout, so a minimized preview has no effect on the rules while another
  // layout is in use.
  S.PreviewRolledUp = S.BrowserLayout && Rooms.Form().PreviewIsMinimized();
  S.FileNamed = !Rooms.App().Viewer().GetCurrentFile().isEmpty();
  // A file deleted after it was opened gives FileNamed true and FileShown false: Reload1 then
  // stays enabled in the main menu, while EditWith1 goes off in the pop-up.
  S.FileShown = S.FileNamed && QFileInfo(Rooms.App().Viewer().GetCurrentFile()).isFile();
  S.JpegType = Rooms.App().Viewer().GetInfoFileType() == ioJPEG;
  // Tests the file the view's information belongs to, which is asked for separately from the
  // viewer's current file above.
  S.JpegFile = S.JpegType && QFileInfo(Rooms.View().GetInfoFile()).isFile();
  S.JpegImage = Rooms.W().Img.IO()->IOParams()->FILETYPE == ioJPEG;
  // Without an active list the counts stay 0 and ListFiles stays false.
  if (const TFileListView *List = Rooms.Form().GetActiveListView()) {
    // The conditional picks the counter that ++ raises: two files and one folder selected give
    // SelectedFiles 2 and SelectedFolders 1. A row without a record is not counted.
    for (int Row : List->SelectedRows())
      if (const TMyMCThumbnail *R = List->Model()->Record(Row))
        ++(R->IsFolder ? S.SelectedFolders : S.SelectedFiles);
    // Stops at the first file: a list that starts with three folders and then a file reads four
    // rows. A list of folders alone is read to its end.
    for (int Row = 0; Row < List->Model()->Count() && !S.ListFiles; ++Row)
      S.ListFiles = !List->Model()->Record(Row)->IsFolder;
  }
  // When the caller does not ask for it, both clipboard fields stay false and the paste rules
  // answer no.
  if (ReadClipboard) {
    // An exception here leaves ClipboardImage false, and the rest of the snapshot is still filled
    // in.
    try {
      S.ClipboardImage = Clipboard()->HasImage();
    } catch (...) {
    }
    S.ClipboardFiles = Rooms.Files().ClipboardHasFiles();
  }
  S.PanMode = Rooms.ViewInput().PanMode();
  S.ViewSelection = Rooms.W().Img.Selected();
  S.UndoCount = Rooms.W().Img.Proc()->UndoCount();
  S.RedoCount = Rooms.W().Img.Proc()->RedoCount();
  S.LosslessTool = QFileInfo::exists(FindLosslessTool(Rooms.Files().GetLosslessTool()));
  S.Tagging = Set && Set->EnableImageTagging;
  S.FolderOpen = !Rooms.App().Browser().GetCurrentFolder().isEmpty() && QFileInfo(Rooms.App().Browser().GetCurrentFolder()).isDir();
  // Names are hidden in one case: the icon style with ShowFileName off. In another style, or
  // without settings, they count as shown.
  S.ListNamesShown = !(Rooms.W().ListView->ViewStyle() == vsIcon && Set && !Set->ShowFileName);
  return S;
}

// Compares function pointers, so it finds the main-menu rows whose predicate is exactly Picture or
// PictureFile. A row with a lambda making the same test would be missing from the result. The
// names come in table order.
QStringList PictureCommands() {
  QStringList Names;
  for (const TRule &R : Rules)
    if (R.Place == TPlace::MainMenu && (R.Enabled == Picture || R.Enabled == PictureFile))
      Names << QLatin1String(R.Name);
  return Names;
}

// A name without a row and a row whose predicate holds both answer true; Known tells them apart.
// It may be null when the caller does not need that.
bool CommandEnabled(TCommandPlace Place, const QString &Name, const TCommandState &State, bool *Known) {
  const TRule *R = FindRule(Place, Name);
  if (Known)
    *Known = R != nullptr;
  return !R || R->Enabled(State);
}

// Goes over Root, then the objects below it at any depth, then the actions it shows but does not
// own. Objects outside the table are not enabled by this, only left as they are. A null Root does
// nothing.
void ApplyCommandRules(TCommandPlace Place, QObject *Root, const TCommandState &State) {
  if (!Root)
    return;
  Apply(Place, Root, State);
  for (QObject *Child : Root->findChildren<QObject *>())
    Apply(Place, Child, State);
  // A menu also shows actions it does not own (shared items, other menus' sub-menus).
  if (auto *W = qobject_cast<QWidget *>(Root))
    for (QAction *A : W->actions())
      if (A->parent() != Root)
        Apply(Place, A, State);
}
