// The list's two pop-up menus and their file commands, renaming an item in place, the
// properties windows, the shared progress dialog and the folder tree's file commands.

#include "viewer/Viewer.h"
#include "FileCommands.h"
#include "editing/Editing.h"
#include "FolderNav_p.h"

#include <cerrno>
#include <functional>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include "browser/CustomOrderRoom.h"
#include "browser/FolderList.h"
#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "app/RenameFileWindow.h"
#include "settings/StringCollection99.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Clipboard.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/RenameSeam.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

using treeops::IsDriveRoot;

namespace {

// An item of Menu running OnClick; its key is shown only, the list's keys run the commands.
// The menus' Select All: the strip's items in full screen, else the browser list's.
void SelectAllOfActiveList(TFrameRooms &R) {
  // The full screen window can exist without being in use, so both it and the viewer's state are
  // asked; a window without a strip falls back to the browser list.
  TFullScreenWindow *Full = R.Full().FullScreenWindow();
  if (Full && Full->ListView && R.App().Viewer().IsFullScreen())
    Full->ListView->SelectAllThumbnails();
  else
    R.ListInput().SelectAllItems();
}

QAction *NewItem(QMenu *Menu, const char *Name, const QString &Caption, const QKeySequence &Key = {},
                 std::function<void()> OnClick = {}) {
  QAction *A = Menu->addAction(Caption);
  // Menu is the receiver, so the connection ends with the menu. An item made without OnClick gets
  // its command from the caller, as Context_FullScreen does.
  if (OnClick)
    QObject::connect(A, &QAction::triggered, Menu, std::move(OnClick));
  A->setObjectName(QString::fromLatin1(Name));
  if (!Key.isEmpty()) {
    A->setShortcut(Key);
    // The narrow context keeps Qt from taking the key as a window-wide shortcut, which would
    // compete with the list's own handling of the same key.
    A->setShortcutContext(Qt::WidgetShortcut);
  }
  return A;
}

// The main window's item (or submenu) of that name added to Menu, so that both show the same
// caption, state and command.
void AddMainItem(QMenu *Menu, TMainWin *Win, const char *Name) {
  const QString N = QString::fromLatin1(Name);
  // The submenu is looked for first. A name that is neither a submenu nor an item adds nothing and
  // gives no message.
  if (QMenu *Sub = Win->SubMenu(N))
    Menu->addMenu(Sub);
  else if (QAction *A = Win->MenuItem(N))
    Menu->addAction(A);
}

} // namespace

bool TFileCommands::ClipboardHasFiles() const {
  try {
    return Clipboard()->HasFiles();
  } catch (...) {
    return false;
  }
}

// The main window's menus and the frame's buttons and shared actions must exist before this call,
// since they are added or connected here. The menus belong to FForm and go with it.
void TFileCommands::BuildFileMenus() {
  // The frame's texts of these commands.
  const std::pair<int, const char *> Texts[] = {{23, "Failed to rename the file or folder."},
                                                {38, "Close"},
                                                {39, "Switch to Browser View"},
                                                {40, "Full Screen"},
                                                {70, "Deleting the file ..."}};
  // The number becomes a property name with at least two digits: 23 gives S23, and 5 would give
  // S05. The loop stands before the menu code, which asks for Msg(40).
  for (const auto &[N, T] : Texts)
    R.W().MyStringCollection->setProperty(
        QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
        QVariant::fromValue(AnsiString(QString::fromUtf8(T))));

  FListViewEditTimer = TFrameForm::NewTimer(this, "ListViewEditTimer");
  FListViewEditTimer->OnTimer = [this](QObject *) { ListViewEditTimerTimer(); };

  TMainWin *Win = R.App().OwnerWindow();
  FFileContextMenu = new QMenu(&FForm);
  FFileContextMenu->setObjectName(QStringLiteral("FileContextMenu"));
  QMenu *M = FFileContextMenu;
  Context_FullScreen = NewItem(M, "Context_FullScreen", R.App().Msg(40), Qt::Key_Return);
  // Connected separately because the item does two things: it leaves full screen when the viewer
  // is in it and otherwise acts as the full screen button.
  connect(Context_FullScreen, &QAction::triggered, this, [this] {
    if (R.App().Viewer().IsFullScreen())
      R.Full().ToggleFullScreen();
    else
      R.ListInput().BntFullScreenClick();
  });
  // One action shared with the folder menu below, so a change of its text or state shows in both.
  M->addAction(R.W().Context_OpeninWindowsExplorer);
  AddMainItem(M, Win, "Slideshow1");
  M->addSeparator();
  M->addMenu(R.W().EditWith1);
  AddMainItem(M, Win, "ools1");
  AddMainItem(M, Win, "JPEGLosslessRotate1");
  AddMainItem(M, Win, "SetasWallpaper1");
  AddMainItem(M, Win, "Tag1");
  M->addSeparator();
  // The selected file's image, not the viewer's: the frame's own item with the main menu's caption.
  NewItem(M, "Context_ImageCopy", Win->MenuItem(QStringLiteral("Copy1"))->text(), {},
          [this] { R.Tools().Context_ImageCopyClick(); });
  AddMainItem(M, Win, "Print1");
  AddMainItem(M, Win, "Email1");
  M->addSeparator();
  Context_Copy = NewItem(M, "Context_Copy", QStringLiteral("Copy"), QKeySequence::Copy,
                         [this] { CopyFilesToClipboard(); });
  Context_Cut =
      NewItem(M, "Context_Cut", QStringLiteral("Cut"), QKeySequence::Cut, [this] { CutFilesToClipboard(); });
  Context_Paste = NewItem(M, "Context_Paste", QStringLiteral("Paste"), QKeySequence::Paste,
                          [this] { PasteFilesFromClipboard(); });
  Context_CopyTo = NewItem(M, "Context_CopyTo", QStringLiteral("Copy to Folder..."), Qt::Key_C,
                           [this] { Context_CopyToClick(); });
  Context_MoveTo = NewItem(M, "Context_MoveTo", QStringLiteral("Move to Folder..."), Qt::Key_M,
                           [this] { Context_MoveToClick(); });
  // Shift is asked for when the command runs, not when the menu is built.
  Context_Del =
      NewItem(M, "Context_Del", QStringLiteral("Delete"), Qt::Key_Delete, [this] { DeleteSelectedFiles(EventShiftHeld()); });
  Context_Rename = NewItem(M, "Context_Rename", QStringLiteral("Rename"), Qt::Key_F2,
                           [this] { ListViewEditTimerTimer(); });
  M->addSeparator();
  Context_NewFolder =
      NewItem(M, "Context_NewFolder", QStringLiteral("New Folder"), {}, [this] { R.Nav().NewFolderButtonClick(); });
  AddMainItem(M, Win, "Refresh1");
  Context_CompletelyRefresh = NewItem(M, "Context_CompletelyRefresh", QStringLiteral("Completely Refresh"),
                                      {}, [this] { CompletelyRefreshMenuClick(); });
  AddMainItem(M, Win, "ShuffleImages1");
  M->addSeparator();
  Context_SelectAll = NewItem(M, "Context_SelectAll", QStringLiteral("Select All"), QKeySequence::SelectAll,
                              [this] { SelectAllOfActiveList(R); });
  Context_FileProperity = NewItem(M, "Context_FileProperity", QStringLiteral("File Properties"), {},
                                  [this] { Context_FileProperityClick(); });
  connect(FFileContextMenu, &QMenu::aboutToShow, this, [this] { FileContextMenuPopup(); });

  FFolder_Menu = new QMenu(&FForm);
  FFolder_Menu->setObjectName(QStringLiteral("Folder_Menu"));
  // M points to the second menu from here on; the items added below go to Folder_Menu.
  M = FFolder_Menu;
  Folder_Paste = NewItem(M, "Folder_Paste", QStringLiteral("Paste"), QKeySequence::Paste,
                         [this] { PasteFilesFromClipboard(); });
  M->addSeparator();
  Folder_SelectAll = NewItem(M, "Folder_SelectAll", QStringLiteral("Select All"), QKeySequence::SelectAll,
                             [this] { SelectAllOfActiveList(R); });
  NewItem(M, "Folder_SelectNone", QStringLiteral("Select None"), {}, [this] { R.ListInput().Folder_SelectNoneClick(); });
  M->addSeparator();
  NewItem(M, "Folder_NewFolder", QStringLiteral("New Folder"), {}, [this] { R.Nav().NewFolderButtonClick(); });
  NewItem(M, "DownloadPhotosHere1", QStringLiteral("Download Photos Here"), {},
          [this] { R.Tools().DownloadPhotosHere1Click(); });
  M->addAction(R.W().Context_OpeninWindowsExplorer);
  AddMainItem(M, Win, "Refresh1");
  NewItem(M, "Folder_CompletelyRefresh", QStringLiteral("Completely Refresh"), {},
          [this] { CompletelyRefreshMenuClick(); });
  AddMainItem(M, Win, "ShuffleImages1");
  M->addSeparator();
  NewItem(M, "Folder_Properties", QStringLiteral("Folder Properties"), {},
          [this] { Folder_PropertiesClick(); });
  connect(FFolder_Menu, &QMenu::aboutToShow, this, [this] { Folder_MenuPopup(); });

  // The list panel's buttons.
  connect(R.W().BntCopyTo, &QToolButton::clicked, this, [this] { BntCopyToClick(); });
  connect(R.W().BntMoveTo, &QToolButton::clicked, this, [this] { BntMoveToClick(); });
  connect(R.W().BntDelete, &QToolButton::clicked, this, [this] { DeleteSelectedFiles(EventShiftHeld()); });
}

void TFileCommands::CompletelyRefreshMenuClick() {
  if (!R.Nav().VirtualFolder() && FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
    R.List().RebuildFolderThumbnails();
}

void TFileCommands::FileContextMenuPopup() {
  try {
    FContextMenuTick = TFrameForm::TickCount();
    TMainWin *Win = R.App().OwnerWindow();
    // The menu shows the main window's own actions, and this handler brings their state up to date
    // even though the main menu was not touched.
    Win->skSkinMainMenuBar1MouseEnter(); // the shared items' state
    const TProgramSettings &S = R.App().Settings();
    const bool FullScreen = R.App().Viewer().IsFullScreen();
    // Three cases: full screen over a visible main window reads Close with Escape, full screen
    // alone reads Switch to Browser View without a key, and the browser reads Full Screen with F
    // when LaunchMode is 2 and Return otherwise.
    if (FullScreen && Win->isVisible()) {
      Context_FullScreen->setText(R.App().Msg(38));
      Context_FullScreen->setShortcut(Qt::Key_Escape);
    } else if (FullScreen) {
      Context_FullScreen->setText(R.App().Msg(39));
      Context_FullScreen->setShortcut({});
    } else {
      Context_FullScreen->setText(R.App().Msg(40));
      Context_FullScreen->setShortcut(S.LaunchMode == 2 ? QKeySequence(Qt::Key_F)
                                                        : QKeySequence(Qt::Key_Return));
    }
    ApplyCommandRules(TCommandPlace::FilePopup, FFileContextMenu, CommandStateOf(R));
  } catch (...) {
  }
}

void TFileCommands::Folder_MenuPopup() {
  try {
    ApplyCommandRules(TCommandPlace::FolderPopup, FFolder_Menu, CommandStateOf(R));
  } catch (...) {
  }
}

// ---- Renaming

void TFileCommands::ScheduleRename(int IntervalMs) {
  // A further call before the timer fires sets a new interval, and CancelRename drops the request.
  // The handler switches the timer off, so one call leads to one rename at the most.
  FListViewEditTimer->SetInterval(IntervalMs);
  FListViewEditTimer->SetEnabled(true);
}

void TFileCommands::CancelRename() {
  FListViewEditTimer->SetEnabled(false);
}

// Reached from the timer, from the menu item and from Rename2Click. It works on the current row of
// the active list, so a caller must make the wanted file current first.
void TFileCommands::ListViewEditTimerTimer() {
  FListViewEditTimer->SetEnabled(false);
  R.ListInput().StopRenameWatch();
  if (!R.Form().MainWinReady() || FListViewEditTimer->Tag() == 1)
    return;
  // Tag is 1 while a rename is under way. The dialog runs events, so another request can arrive
  // meanwhile, and the test above turns it away. The reset stands after the handler so that an
  // exception does not block later renames.
  FListViewEditTimer->SetTag(1);
  try {
    TFileListView *List = R.App().Browser().GetActiveListView();
    const int Row = List ? List->CurrentRow() : -1;
    TMyMCThumbnail *Rec = Row >= 0 ? List->Model()->Record(Row) : nullptr;
    // Entries with a separate display name, with an undecodable name or without a folder path are
    // not renamed; the paths used for the rename are built from FolderPath and FileName.
    if (Rec && Rec->DisplayName.isEmpty() && !Rec->NameUndecodable && !Rec->FolderPath.isEmpty())
      RenameItem(*List, Row, *Rec);
  } catch (...) {
  }
  FListViewEditTimer->SetTag(0);
}

void TFileCommands::RenameItem(TFileListView &List, int Row, TMyMCThumbnail &Rec) {
  // A copy, because Rec gets the new name while the old one is still needed as the key of the item
  // index.
  const QString OldName = Rec.FileName;
  QString NewName;
  {
    // The inner block destroys the dialog before the disk is touched. NewName starts out as the
    // old name, so a dialog left unchanged ends at the test after the block.
    TRenameFileWindow Dlg(R.App().OwnerWindow());
    Dlg.OldName = OldName;
    Dlg.NewName = OldName;
    Dlg.IsFolder = Rec.IsFolder;
    R.App().ShowModalForm(&Dlg);
    NewName = Dlg.NewName;
  }
  if (NewName == OldName || NewName.isEmpty())
    return;
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  TShellFolderTree *DirTree = R.W().DirTree;
  const QString OldPath = Rec.FolderPath + OldName, NewPath = Rec.FolderPath + NewName;
  // Preloading, delayed image updates and the folder change timer are held while the name changes,
  // so that they do not work with a path that is going away. The matching calls at the end undo
  // this after a success, a failure or an exception.
  V.SuspendPreload(true);
  V.PauseDelayedImageUpdates(true, 0);
  R.W().FolderChangedTimer->SetTag(1);
  B.SetBusy(true);
  // A name that would leave the folder is refused; an existing name is never replaced.
  const bool Valid =
      !NewName.contains(u'/') && !NewName.contains(QChar(0)) && NewName != u"." && NewName != u"..";
  // A new spelling of the same name on a folder that folds case goes through a temporary name.
  const bool CaseOnly = NewName.compare(OldName, Qt::CaseInsensitive) == 0 && SameFile(OldPath, NewPath);
  // For a.JPG to a.jpg on a folder that ignores case both paths name one file, and a rename that
  // refuses existing targets would fail. Where case matters, two separate files make SameFile
  // false, and the ordinary rename refuses to replace the second one.
  const bool Renamed = Valid && (CaseOnly ? RenameCaseChange(DiskRenameSeam(), OldPath, NewPath)
                                          : RenameNoReplace(OldPath, NewPath));
  // Copied right away because later calls may change errno. It has a meaning only after a failed
  // rename and is used for the failure text below.
  const int Error = errno;
  try {
    if (Renamed) {
      if (R.View().RenameShownFile(OldPath, NewPath)) {
        V.UpdateImageCaption();
        R.Info().UpdateFileInfoPanel();
      }
      // The cached captions and the thumbnail mark are cleared with the name, so that they are
      // made again for the new one.
      Rec.SetName(NewName);
      Rec.CellCaption.clear();
      Rec.StripCaption.clear();
      Rec.ThumbReady = false;
      // The index is kept by file name, so the entry moves to the new key with its position
      // unchanged: a.jpg at 5 becomes b.jpg at 5.
      if (R.Form().ItemIndex().contains(OldName)) {
        R.Form().ItemIndex().insert(NewName, R.Form().ItemIndex().value(OldName));
        R.Form().ItemIndex().remove(OldName);
      }
      R.List().MarkItemTextsStale();
      R.List().RefreshItemTexts(true, true);
      // Row still holds the record here, so this must come before the row is placed anew.
      List.Model()->RecordChanged(Row);
      // The new name takes its place in the sort.
      const int Placed = R.List().PlaceRowsBySort({Row});
      // A move shifts the rows in between: going from 7 to 2 pushes 2 to 6 down by one, so the
      // index is rebuilt and the current item's index is synchronised again.
      if (Placed != Row) {
        R.List().IndexItems();
        List.ScrollToRow(Placed, false);
        R.View().SyncCurrentItemIndex(&List);
      }
      if (V.IsFullScreen())
        R.W().Img.viewport()->update();
      if (Rec.IsFolder) {
        if (DirTree->SelectedNode())
          DirTree->RefreshNode(DirTree->SelectedNode());
        else
          DirTree->RefreshAll();
      }
      if (R.Order().HasCustomOrder())
        R.Order().SaveCustomOrder(false);
    } else if (!Valid) {
      R.W().Messager->MessageDlg(R.App().Msg(23) + u'\n' +
                                     QStringLiteral("A name cannot hold \"/\", and cannot be \".\" or \"..\"."),
                                 mtError, mbOKOnly);
    } else {
      R.W().Messager->MessageDlg(RenameFailureText(OldPath, NewPath, Error), mtError, mbOKOnly);
    }
  } catch (...) {
  }
  V.SuspendPreload(false);
  B.SetBusy(false);
  R.W().FolderChangedTimer->SetTag(0);
  if (Renamed)
    B.MarkQuietRescan();
  V.PauseDelayedImageUpdates(false, 100);
}

void TFileCommands::Rename2Click() {
  // The list's current row decides what is renamed, so the viewer's file is selected first; if
  // that fails nothing is renamed.
  if (R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile()))
    ListViewEditTimerTimer();
}

// ---- Properties

namespace {

// The file manager's properties window; an information box when none answers.
void ShowProperties(const TFrameRooms &R, TShellLister &L) {
  if (!L.InvokeVerb(QStringLiteral("Properties")))
    R.W().Messager->MessageDlg(QStringLiteral("No file manager answered to show the properties."), mtInformation,
                               mbOKOnly);
}

} // namespace

void TFileCommands::Context_FileProperityClick() {
  try {
    if (R.Nav().VirtualFolder() || !FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
      return;
    TShellLister &L = ActiveShellLister();
    // The lister is shared with other commands. It is loaded just before the verb and cleared
    // after it, so the next command does not act on these files.
    LoadSelectionIntoShellLister(L);
    if (!L.MultiObjects.isEmpty())
      ShowProperties(R, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TFileCommands::Folder_PropertiesClick() {
  try {
    const QString Current = R.App().Browser().GetCurrentFolder();
    if (R.Nav().VirtualFolder() || !FolderExistsQuiet(Current))
      return;
    TShellLister &L = ActiveShellLister();
    // Cleared before ObjectName is set, so that nothing left from another command joins the
    // folder.
    ClearShellListerSelection(L);
    L.ObjectName = RemoveTrailingBackslash(Current);
    ShowProperties(R, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

// ---- The folder tree's file commands

namespace {

// The pop-up's folder without "/", empty when it does not exist or (Root false) is a volume's root.
QString TreeFolder(const TFrameRooms &R, bool AllowRoot) {
  const QString Folder = RemoveTrailingBackslash(R.Nav().TreeContextFolder());
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return {};
  // A root is recognised as the tree's top entry or by its path. Opening, pasting and properties
  // allow it; copying, moving, cutting and deleting go through TreeFolderLister, which does not.
  if (!AllowRoot && (R.Nav().TreeContextTop() || IsDriveRoot(R.W().DirTree, nullptr, Folder)))
    return {};
  return Folder;
}

// The active lister holding just the pop-up's folder (not a volume's root); null when there is none.
TShellLister *TreeFolderLister(TFileCommands &C, const TFrameRooms &R) {
  const QString Folder = TreeFolder(R, false);
  if (Folder.isEmpty())
    return nullptr;
  TShellLister &L = C.ActiveShellLister();
  C.ClearShellListerSelection(L);
  // Folder is the parent and MultiObjects the folder itself: /pics/trip gives /pics/ and
  // /pics/trip. The caller clears the lister when its command is done.
  L.Folder = AddTrailingBackslash(QFileInfo(Folder).path());
  L.MultiObjects = {Folder};
  return &L;
}

} // namespace

void TFileCommands::OpeninWindowsExplorer2Click() {
  try {
    const QString Folder = TreeFolder(R, true);
    if (Folder.isEmpty() || R.W().DirTree->IsEditing())
      return;
    // For the open folder the other command is used, which also selects the focused file; the
    // sender is not the image, so the viewer's file plays no part there.
    if (IsSameFolder(Folder, R.App().Browser().GetCurrentFolder())) {
      Folder_ExplorerClick(R.W().OpeninWindowsExplorer2);
    } else {
      const std::function<void()> Failed = NoFileManagerMessage(Folder);
      if (!DesktopBackend().OpenUrl(QUrl::fromLocalFile(Folder), Failed))
        Failed();
    }
  } catch (...) {
  }
}

void TFileCommands::Copytofolder2Click() {
  TreeCopyOrMoveToFolder(false);
}

void TFileCommands::MovetoFolder2Click() {
  TreeCopyOrMoveToFolder(true);
}

void TFileCommands::TreeCopyOrMoveToFolder(bool Move) {
  try {
    TShellLister *Lister = TreeFolderLister(*this, R);
    if (!Lister)
      return;
    TShellLister &L = *Lister;
    L.Tag = 1;
    if (Move) {
      MoveSelectionToFolder(L);
    } else {
      CopySelectionToFolder(L);
      R.App().Browser().MarkQuietRescan();
    }
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TFileCommands::FolderTreeCopy1Click(QObject *Sender) {
  try {
    TShellLister *Lister = TreeFolderLister(*this, R);
    if (!Lister)
      return;
    TShellLister &L = *Lister;
    L.InvokeVerb(Sender == R.W().FolderTreeCut1 ? QStringLiteral("cut") : QStringLiteral("copy"));
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TFileCommands::FolderTreePaste1Click() {
  if (FFileOperationRunning)
    return;
  const QString Folder = TreeFolder(R, true);
  if (Folder.isEmpty())
    return;
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  TShellFolderTree *DirTree = R.W().DirTree;
  // Shared with FolderTreeDeleteClick, so a paste and a delete cannot overlap while events run. It
  // is set after the early returns and reset after the handler, so it does not stay on.
  FFileOperationRunning = true;
  try {
    if (QTreeWidgetItem *Node = R.Nav().TreeContextNode())
      DirTree->setCurrentItem(Node);
    // The target becomes the open folder before the paste, so the refresh below shows the new
    // files.
    if (!IsSameFolder(Folder, B.GetCurrentFolder())) {
      R.Editing().ClearUndoRedo();
      R.Nav().GoToFolder(Folder);
    }
    TShellLister &L = ActiveShellLister();
    ClearShellListerSelection(L);
    L.Folder = AddTrailingBackslash(Folder);
    L.ObjectName = Folder;
    R.Form().PauseBackgroundWork(false);
    bool Pasted = false;
    // An inner handler, so that the controls, preloading and image updates below are released even
    // when the verb throws. Pasted then stays false and the list is not refreshed, while the tree
    // is.
    try {
      Pasted = L.InvokeVerb(QStringLiteral("paste"));
    } catch (...) {
    }
    B.SetControlsEnabled(true);
    B.SetBusy(false);
    V.SuspendPreload(false);
    V.PauseDelayedImageUpdates(false, 100);
    ClearShellListerSelection(L);
    if (Pasted)
      B.RefreshCurrentFolder();
    DirTree->RefreshAll();
  } catch (...) {
  }
  FFileOperationRunning = false;
}

void TFileCommands::FolderTreeDeleteClick() {
  if (FFileOperationRunning)
    return;
  // Worked out before the deletion, while the pop-up's folder is still there: /pics/trip gives
  // /pics, whose node is refreshed at the end.
  const QString ParentFolder = QFileInfo(RemoveTrailingBackslash(R.Nav().TreeContextFolder())).path();
  TShellLister *Lister = TreeFolderLister(*this, R);
  if (!Lister)
    return;
  TViewerDocument &V = R.App().Viewer();
  TBrowserFolder &B = R.App().Browser();
  TShellFolderTree *DirTree = R.W().DirTree;
  FFileOperationRunning = true;
  try {
    TShellLister &L = *Lister;
    R.Form().PauseBackgroundWork(true);
    bool Invoked = false;
    try {
      L.InvokeVerb(QStringLiteral("delete"));
      // True means that the call returned without an exception; the verb's own result is not
      // looked at, so the views are refreshed after a false result too.
      Invoked = true;
    } catch (...) {
    }
    B.SetControlsEnabled(true);
    B.SetBusy(false);
    V.SuspendPreload(false);
    R.Nav().RestartFolderMonitor();
    V.PauseDelayedImageUpdates(false, 0);
    ClearShellListerSelection(L);
    if (Invoked) {
      // The open folder may have been the one deleted, or lie inside it: no news to the user.
      if (!FolderExistsQuiet(B.GetCurrentFolder()))
        R.List().LeaveVanishedFolder(true);
      else
        B.RefreshCurrentFolder();
      // Reloading the parent's branch shows that the folder is gone; a parent without a node makes
      // the whole tree reload.
      if (QTreeWidgetItem *Parent = DirTree->NodeOfFolder(ParentFolder))
        DirTree->RefreshNode(Parent);
      else
        DirTree->RefreshAll();
    }
  } catch (...) {
  }
  FFileOperationRunning = false;
}

void TFileCommands::FolderProperties1Click() {
  try {
    // True lets a volume's root through, unlike the commands that move or delete.
    const QString Folder = TreeFolder(R, true);
    if (Folder.isEmpty())
      return;
    TShellLister &L = ActiveShellLister();
    ClearShellListerSelection(L);
    L.ObjectName = Folder;
    ShowProperties(R, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}
