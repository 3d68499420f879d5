// The list's two pop-up menus and their file commands, renaming an item in place, the
// properties windows, the shared progress dialog and the folder tree's file commands.

#include "MainFrame.h"
#include "editing/Editing.h"
#include "MainFrameTree_p.h"

#include <functional>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QToolButton>

#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/RenameFileWindow.h"
#include "settings/StringCollection99.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"
#include "platform/RenameSeam.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

using treeops::IsDriveRoot;

namespace {

// An item of Menu running OnClick; its key is shown only, the list's keys run the commands.
QAction *NewItem(QMenu *Menu, const char *Name, const QString &Caption, const QKeySequence &Key = {},
                 std::function<void()> OnClick = {}) {
  QAction *A = Menu->addAction(Caption);
  if (OnClick)
    QObject::connect(A, &QAction::triggered, Menu, std::move(OnClick));
  A->setObjectName(QString::fromLatin1(Name));
  if (!Key.isEmpty()) {
    A->setShortcut(Key);
    A->setShortcutContext(Qt::WidgetShortcut);
  }
  return A;
}

// The main window's item (or submenu) of that name added to Menu, so that both show the same
// caption, state and command.
void AddMainItem(QMenu *Menu, TMainWin *Win, const char *Name) {
  const QString N = QString::fromLatin1(Name);
  if (QMenu *Sub = Win->SubMenu(N))
    Menu->addMenu(Sub);
  else if (QAction *A = Win->MenuItem(N))
    Menu->addAction(A);
}

} // namespace

bool TMainFrame::ClipboardHasFiles() const {
  try {
    return Clipboard()->HasFiles();
  } catch (...) {
    return false;
  }
}

void TMainFrame::BuildFileMenus() {
  // The frame's texts of these commands.
  const std::pair<int, const char *> Texts[] = {{23, "Failed to rename the file or folder."},
                                                {38, "Close"},
                                                {39, "Switch to Browser View"},
                                                {40, "Full Screen"},
                                                {70, "Deleting the file ..."}};
  for (const auto &[N, T] : Texts)
    MyStringCollection->setProperty(
        QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
        QVariant::fromValue(AnsiString(QString::fromUtf8(T))));

  ListViewEditTimer = NewTimer(this, "ListViewEditTimer");
  ListViewEditTimer->OnTimer = [this](QObject *) { ListViewEditTimerTimer(); };

  FileContextMenu = new QMenu(this);
  FileContextMenu->setObjectName(QStringLiteral("FileContextMenu"));
  QMenu *M = FileContextMenu;
  Context_FullScreen = NewItem(M, "Context_FullScreen", Msg(40), Qt::Key_Return);
  connect(Context_FullScreen, &QAction::triggered, this, [this] {
    if (IsFullScreen())
      ToggleFullScreen();
    else
      BntFullScreenClick();
  });
  M->addAction(Context_OpeninWindowsExplorer);
  AddMainItem(M, FOwner, "Slideshow1");
  M->addSeparator();
  M->addMenu(EditWith1);
  AddMainItem(M, FOwner, "ools1");
  AddMainItem(M, FOwner, "JPEGLosslessRotate1");
  AddMainItem(M, FOwner, "SetasWallpaper1");
  AddMainItem(M, FOwner, "Tag1");
  M->addSeparator();
  // The selected file's image, not the viewer's: the frame's own item with the main menu's caption.
  NewItem(M, "Context_ImageCopy", FOwner->MenuItem(QStringLiteral("Copy1"))->text(), {},
          [this] { FRooms.Tools().Context_ImageCopyClick(); });
  AddMainItem(M, FOwner, "Print1");
  AddMainItem(M, FOwner, "Email1");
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
  Context_Del =
      NewItem(M, "Context_Del", QStringLiteral("Delete"), Qt::Key_Delete, [this] { DeleteSelectedFiles(); });
  Context_Rename = NewItem(M, "Context_Rename", QStringLiteral("Rename"), Qt::Key_F2,
                           [this] { ListViewEditTimerTimer(); });
  M->addSeparator();
  Context_NewFolder =
      NewItem(M, "Context_NewFolder", QStringLiteral("New Folder"), {}, [this] { NewFolderButtonClick(); });
  AddMainItem(M, FOwner, "Refresh1");
  Context_CompletelyRefresh = NewItem(M, "Context_CompletelyRefresh", QStringLiteral("Completely Refresh"),
                                      {}, [this] { CompletelyRefreshMenuClick(); });
  AddMainItem(M, FOwner, "ShuffleImages1");
  M->addSeparator();
  Context_SelectAll = NewItem(M, "Context_SelectAll", QStringLiteral("Select All"), QKeySequence::SelectAll,
                              [this] { SelectAllItems(); });
  Context_FileProperity = NewItem(M, "Context_FileProperity", QStringLiteral("File Properties"), {},
                                  [this] { Context_FileProperityClick(); });
  connect(FileContextMenu, &QMenu::aboutToShow, this, [this] { FileContextMenuPopup(); });

  Folder_Menu = new QMenu(this);
  Folder_Menu->setObjectName(QStringLiteral("Folder_Menu"));
  M = Folder_Menu;
  Folder_Paste = NewItem(M, "Folder_Paste", QStringLiteral("Paste"), QKeySequence::Paste,
                         [this] { PasteFilesFromClipboard(); });
  M->addSeparator();
  Folder_SelectAll = NewItem(M, "Folder_SelectAll", QStringLiteral("Select All"), QKeySequence::SelectAll,
                             [this] { SelectAllItems(); });
  NewItem(M, "Folder_SelectNone", QStringLiteral("Select None"), {}, [this] { Folder_SelectNoneClick(); });
  M->addSeparator();
  NewItem(M, "Folder_NewFolder", QStringLiteral("New Folder"), {}, [this] { NewFolderButtonClick(); });
  NewItem(M, "DownloadPhotosHere1", QStringLiteral("Download Photos Here"), {},
          [this] { FRooms.Tools().DownloadPhotosHere1Click(); });
  M->addAction(Context_OpeninWindowsExplorer);
  AddMainItem(M, FOwner, "Refresh1");
  NewItem(M, "Folder_CompletelyRefresh", QStringLiteral("Completely Refresh"), {},
          [this] { CompletelyRefreshMenuClick(); });
  AddMainItem(M, FOwner, "ShuffleImages1");
  M->addSeparator();
  NewItem(M, "Folder_Properties", QStringLiteral("Folder Properties"), {},
          [this] { Folder_PropertiesClick(); });
  connect(Folder_Menu, &QMenu::aboutToShow, this, [this] { Folder_MenuPopup(); });

  // The list panel's buttons.
  connect(BntCopyTo, &QToolButton::clicked, this, [this] { BntCopyToClick(); });
  connect(BntMoveTo, &QToolButton::clicked, this, [this] { BntMoveToClick(); });
  connect(BntDelete, &QToolButton::clicked, this, [this] { DeleteSelectedFiles(); });
}

void TMainFrame::CompletelyRefreshMenuClick() {
  if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder))
    RebuildFolderThumbnails();
}

void TMainFrame::FileContextMenuPopup() {
  try {
    FContextMenuTick = TickCount();
    FOwner->skSkinMainMenuBar1MouseEnter(); // the shared items' state
    const TProgramSettings &S = Settings();
    if (IsFullScreen() && FOwner->isVisible()) {
      Context_FullScreen->setText(Msg(38));
      Context_FullScreen->setShortcut(Qt::Key_Escape);
    } else if (IsFullScreen()) {
      Context_FullScreen->setText(Msg(39));
      Context_FullScreen->setShortcut({});
    } else {
      Context_FullScreen->setText(Msg(40));
      Context_FullScreen->setShortcut(S.LaunchMode == 2 ? QKeySequence(Qt::Key_F)
                                                        : QKeySequence(Qt::Key_Return));
    }
    ApplyCommandRules(TCommandPlace::FilePopup, FileContextMenu, CommandStateOf(*this));
  } catch (...) {
  }
}

void TMainFrame::Folder_MenuPopup() {
  try {
    ApplyCommandRules(TCommandPlace::FolderPopup, Folder_Menu, CommandStateOf(*this));
  } catch (...) {
  }
}

void TMainFrame::ProgressDialogShow() {
  if (ProgressDialog)
    ProgressDialog->setProperty("Tag", 0);
}

void TMainFrame::ProgressDialogCancel() {
  if (ProgressDialog)
    ProgressDialog->setProperty("Tag", 1);
}

// ---- Renaming

void TMainFrame::ListViewEditTimerTimer() {
  ListViewEditTimer->SetEnabled(false);
  if (RenameWatch)
    qApp->removeEventFilter(RenameWatch);
  if (!MainWinReady() || ListViewEditTimer->Tag() == 1)
    return;
  ListViewEditTimer->SetTag(1);
  try {
    TFileListView *List = GetActiveListView();
    const int Row = List ? List->CurrentRow() : -1;
    TMyMCThumbnail *R = Row >= 0 ? List->Model()->Record(Row) : nullptr;
    if (R && R->DisplayName.isEmpty() && !R->NameUndecodable && !R->FolderPath.isEmpty())
      RenameItem(*List, Row, *R);
  } catch (...) {
  }
  ListViewEditTimer->SetTag(0);
}

void TMainFrame::RenameItem(TFileListView &List, int Row, TMyMCThumbnail &R) {
  const QString OldName = R.FileName;
  QString NewName;
  {
    TRenameFileWindow Dlg(FOwner);
    Dlg.OldName = OldName;
    Dlg.NewName = OldName;
    Dlg.IsFolder = R.IsFolder;
    ShowModalForm(&Dlg);
    NewName = Dlg.NewName;
  }
  if (NewName == OldName || NewName.isEmpty())
    return;
  const QString OldPath = R.FolderPath + OldName, NewPath = R.FolderPath + NewName;
  SuspendPreload(true);
  PauseDelayedImageUpdates(true, 0);
  FolderChangedTimer->SetTag(1);
  SetBusy(true);
  // A name that would leave the folder is refused; an existing name is never replaced.
  const bool Valid =
      !NewName.contains(u'/') && !NewName.contains(QChar(0)) && NewName != u"." && NewName != u"..";
  // A new spelling of the same name on a folder that folds case goes through a temporary name.
  const bool CaseOnly = NewName.compare(OldName, Qt::CaseInsensitive) == 0 && SameFile(OldPath, NewPath);
  const bool Renamed = Valid && (CaseOnly ? RenameCaseChange(DiskRenameSeam(), OldPath, NewPath)
                                          : RenameNoReplace(OldPath, NewPath));
  try {
    if (Renamed) {
      if (CurrentFile == OldPath) {
        CurrentFile = NewPath;
        if (InfoFile == OldPath)
          InfoFile = NewPath;
        UpdateImageCaption();
        FRooms.Info().UpdateFileInfoPanel();
      }
      R.SetName(NewName);
      R.CellCaption.clear();
      R.StripCaption.clear();
      R.ThumbReady = false;
      if (FItemIndex.contains(OldName)) {
        FItemIndex.insert(NewName, FItemIndex.value(OldName));
        FItemIndex.remove(OldName);
      }
      FItemTextsStale = true;
      RefreshItemTexts(true, true);
      List.Model()->RecordChanged(Row);
      if (IsFullScreen())
        Img.viewport()->update();
      if (R.IsFolder) {
        if (DirTree->SelectedNode())
          DirTree->RefreshNode(DirTree->SelectedNode());
        else
          DirTree->RefreshAll();
      }
      if (HasCustomOrder())
        SaveCustomOrder();
    } else {
      Messager->MessageDlg(Msg(23), mtError, mbOKOnly);
    }
  } catch (...) {
  }
  SuspendPreload(false);
  SetBusy(false);
  FolderChangedTimer->SetTag(0);
  if (Renamed)
    FRescanPending = true;
  PauseDelayedImageUpdates(false, 100);
}

void TMainFrame::Rename2Click() {
  if (SelectAndShowFileNoScroll(CurrentFile))
    ListViewEditTimerTimer();
}

// ---- Properties

namespace {

// The file manager's properties window; an information box when none answers.
void ShowProperties(TMainFrame &Fr, TShellLister &L) {
  if (!L.InvokeVerb(QStringLiteral("Properties")))
    Fr.Messager->MessageDlg(QStringLiteral("No file manager answered to show the properties."), mtInformation,
                            mbOKOnly);
}

} // namespace

void TMainFrame::Context_FileProperityClick() {
  try {
    if (FVirtualFolder || !FolderExistsQuiet(FCurrentFolder))
      return;
    TShellLister &L = ActiveShellLister();
    LoadSelectionIntoShellLister(L);
    if (!L.MultiObjects.isEmpty())
      ShowProperties(*this, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TMainFrame::Folder_PropertiesClick() {
  try {
    if (FVirtualFolder || !FolderExistsQuiet(FCurrentFolder))
      return;
    TShellLister &L = ActiveShellLister();
    ClearShellListerSelection(L);
    L.ObjectName = RemoveTrailingBackslash(FCurrentFolder);
    ShowProperties(*this, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

// ---- The folder tree's file commands

namespace {

// The pop-up's folder without "/", empty when it does not exist or (Root false) is a volume's root.
QString TreeFolder(const TMainFrame &Fr, bool AllowRoot) {
  const QString Folder = RemoveTrailingBackslash(Fr.FTreeContextFolder);
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return {};
  if (!AllowRoot && (Fr.FTreeContextTop || IsDriveRoot(Fr.DirTree, nullptr, Folder)))
    return {};
  return Folder;
}

// The active lister holding just the pop-up's folder (not a volume's root); null when there is none.
TShellLister *TreeFolderLister(TMainFrame &Fr) {
  const QString Folder = TreeFolder(Fr, false);
  if (Folder.isEmpty())
    return nullptr;
  TShellLister &L = Fr.ActiveShellLister();
  Fr.ClearShellListerSelection(L);
  L.Folder = AddTrailingBackslash(QFileInfo(Folder).path());
  L.MultiObjects = {Folder};
  return &L;
}

} // namespace

void TMainFrame::OpeninWindowsExplorer2Click() {
  try {
    const QString Folder = TreeFolder(*this, true);
    if (Folder.isEmpty() || DirTree->IsEditing())
      return;
    if (IsSameFolder(Folder, FCurrentFolder))
      Folder_ExplorerClick(OpeninWindowsExplorer2);
    else
      ShellOpenFile(Folder);
  } catch (...) {
  }
}

void TMainFrame::Copytofolder2Click() {
  TreeCopyOrMoveToFolder(false);
}

void TMainFrame::MovetoFolder2Click() {
  TreeCopyOrMoveToFolder(true);
}

void TMainFrame::TreeCopyOrMoveToFolder(bool Move) {
  try {
    TShellLister *Lister = TreeFolderLister(*this);
    if (!Lister)
      return;
    TShellLister &L = *Lister;
    L.Tag = 1;
    if (Move) {
      MoveSelectionToFolder(L);
    } else {
      CopySelectionToFolder(L);
      FRescanPending = true;
    }
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TMainFrame::FolderTreeCopy1Click(QObject *Sender) {
  try {
    TShellLister *Lister = TreeFolderLister(*this);
    if (!Lister)
      return;
    TShellLister &L = *Lister;
    L.InvokeVerb(Sender == FolderTreeCut1 ? QStringLiteral("cut") : QStringLiteral("copy"));
    ClearShellListerSelection(L);
  } catch (...) {
  }
}

void TMainFrame::FolderTreePaste1Click() {
  if (FFileOperationRunning)
    return;
  const QString Folder = TreeFolder(*this, true);
  if (Folder.isEmpty())
    return;
  FFileOperationRunning = true;
  try {
    if (QTreeWidgetItem *Node = TreeContextNode())
      DirTree->setCurrentItem(Node);
    if (!IsSameFolder(Folder, FCurrentFolder)) {
      FRooms.Editing().ClearUndoRedo();
      GoToFolder(Folder);
    }
    TShellLister &L = ActiveShellLister();
    ClearShellListerSelection(L);
    L.Folder = AddTrailingBackslash(Folder);
    L.ObjectName = Folder;
    PauseBackgroundWork(false);
    bool Pasted = false;
    try {
      Pasted = L.InvokeVerb(QStringLiteral("paste"));
    } catch (...) {
    }
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
    PauseDelayedImageUpdates(false, 100);
    ClearShellListerSelection(L);
    if (Pasted)
      RefreshCurrentFolder();
    DirTree->RefreshAll();
  } catch (...) {
  }
  FFileOperationRunning = false;
}

void TMainFrame::FolderTreeDeleteClick() {
  if (FFileOperationRunning)
    return;
  const QString ParentFolder = QFileInfo(RemoveTrailingBackslash(FTreeContextFolder)).path();
  TShellLister *Lister = TreeFolderLister(*this);
  if (!Lister)
    return;
  FFileOperationRunning = true;
  try {
    TShellLister &L = *Lister;
    PauseBackgroundWork(true);
    bool Invoked = false;
    try {
      L.InvokeVerb(QStringLiteral("delete"));
      Invoked = true;
    } catch (...) {
    }
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
    RestartFolderMonitor();
    PauseDelayedImageUpdates(false, 0);
    ClearShellListerSelection(L);
    if (Invoked) {
      // The open folder may have been the one deleted, or hold it.
      if (!FolderExistsQuiet(FCurrentFolder))
        LeaveVanishedFolder();
      else
        RefreshCurrentFolder();
      if (QTreeWidgetItem *Parent = DirTree->NodeOfFolder(ParentFolder))
        DirTree->RefreshNode(Parent);
      else
        DirTree->RefreshAll();
    }
  } catch (...) {
  }
  FFileOperationRunning = false;
}

void TMainFrame::FolderProperties1Click() {
  try {
    const QString Folder = TreeFolder(*this, true);
    if (Folder.isEmpty())
      return;
    TShellLister &L = ActiveShellLister();
    ClearShellListerSelection(L);
    L.ObjectName = Folder;
    ShowProperties(*this, L);
    ClearShellListerSelection(L);
  } catch (...) {
  }
}
