#pragma once
// TFolderNav: the folder tree and navigation. Owns the open folder (its path, id, whether it is
// virtual, the one open before), the go-to routines and the pending request the folder list
// serves, the tree's pop-up menu with rooting and in-place rename, the visited folders behind
// Back and Forward, the history boxes and favourites, the open folder's watch and the
// removable-drive watch. The folder list (OpenFolder) tells it which folder it opened; it calls
// the list to open and rescan folders. GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include "controls/MyMCThumbnail.h"

class QMouseEvent;
class QPoint;
class QTreeWidgetItem;
class QWidget;
class TFrameRooms;
class TFullScreenWindow;
class TMyDirMonitor;
class TMyFolderListComboBox;
class TTimer;
class TUSBDetector;

class TFolderNav : public QObject {
public:
  // Form: the frame's widget, the parent of the tree's pop-up menu.
  TFolderNav(TFrameRooms &R, QWidget &Form);
  ~TFolderNav() override;

  // ---- The open folder
  // The open folder with "/", "*" for the Computer folder, empty before the first.
  const QString &CurrentFolder() const { return FCurrentFolder; }
  const TFolderID &CurrentFolderID() const { return FCurrentFolderID; }
  // The open folder has no path.
  bool VirtualFolder() const { return FVirtualFolder; }
  // The folder open before, without "/".
  const QString &PreviousFolder() const { return FPreviousFolder; }
  // The folder list opens ID (a path folder, or a virtual one until VirtualFolderOpened).
  void SetOpenFolder(const TFolderID &ID);
  // The same for a path given with or without "/".
  void SetOpenFolder(const QString &Folder);
  // The folder list lists the Computer folder: virtual from now on; ComputerShown names it "*".
  void VirtualFolderOpened();
  void ComputerShown();
  // The folder list filled the open folder's list.
  void FolderFilled();
  // The open folder's node and its siblings in the tree are listed again when folders came or
  // went since they were listed.
  void TreeFollowOpen();
  // No folder open and none pending (the frame's start).
  void ClearOpenFolder();

  // ---- The pending request: the folder list's OpenFolder serves FPendingFolderID.
  const TFolderID &PendingFolderID() const { return FPendingFolderID; }
  int PendingSerial() const { return FPendingSerial; }
  int OpenedSerial() const { return FOpenedSerial; }
  // A new request for ID (QueueFolderOpen).
  void RequestFolder(const TFolderID &ID);
  // OpenFolder serves the newest request.
  void PendingServed() { FOpenedSerial = FPendingSerial; }
  const QString &RequestedFolder() const { return FRequestedFolder; }

  // ---- Go-to routines
  void GoToStartFolder(const QString &Folder);
  void GoToFolderDeferred(const QString &Folder);
  void GoToFolder(const QString &Folder);
  void OpenFolderKeepTree(const QString &Folder);
  // Opens Folder DelayMs after now, with the list focused first (ListViewFocusTimer).
  void OpenFolderSoon(const QString &Folder, int DelayMs);
  void OpenComputerFolder();

  // ---- Folder tree
  // The tree follows the open folder from now on (its first synchronisation).
  bool TreeReady() const { return FTreeReady; }
  void MarkTreeReady() { FTreeReady = true; }
  // A selection change of the tree opens its folder (off while another window borrows it).
  bool TreeChangeEnabled() const { return FTreeChangeEnabled; }
  void EnableTreeChange(bool Enabled) { FTreeChangeEnabled = Enabled; }
  void DirTreeChange();
  void FolderChangedTimerTimer();
  void DirTreeSynchronizeTimerTimer();
  void ListViewFocusTimerTimer();
  void ParentButtonClick();
  void ParentButton2Click();
  void BntRefreshFolderClick();
  bool ReloadShownFileIfChanged();
  void CreateSubfolder(const QString &Folder, bool RefreshTreeNode);
  void NewFolderButtonClick();
  void BrowserContentListClick();
  // The tree's mouse: the middle button goes full screen, the tree takes the focus on hover.
  void DirTreeMouseEvent(const QMouseEvent &Event);
  // The tree's node under a drag at Point (a negative x: none) in the drag colour.
  // The tree's Computer node, null when the tree does not show it.
  QTreeWidgetItem *ComputerNode() const;
  // After a rename in the tree: true when one was waiting, its folder then opens shortly.
  bool FollowTreeRename();
  bool TreeRenamed() const { return FTreeRenamed; }

  // ---- The tree's pop-up menu
  void BuildTreePopupMenu();
  void TreePopupMenuPopup(const QPoint &Pos);
  // The folder the pop-up opened on (empty: none) and whether it is a top node.
  const QString &TreeContextFolder() const { return FTreeContextFolder; }
  bool TreeContextTop() const { return FTreeContextTop; }
  void SetTreeContext(const QString &Folder, bool Top = false);
  // The tree's node of TreeContextFolder now (a refresh frees nodes while the menu is open).
  QTreeWidgetItem *TreeContextNode() const;
  void Refresh1Click();
  void RootHere1Click();
  void RootAtDesktop1Click();
  void NewSubFolder1Click();
  // Delete in the tree: the selected folder as the pop-up's Delete deletes it.
  void DeleteSelectedTreeFolder();
  void Rename1Click();
  // The tree's rename of Node to NewText: the renamed folder, empty when refused or failed.
  QString DirTreeEdited(QTreeWidgetItem *Node, const QString &NewText);

  // ---- Folder history and favourites
  void BuildHistory();
  const QStringList &VisitedFolders() const { return FVisitedFolders; }
  int VisitedIndex() const { return FVisitedIndex; }
  void ClearVisitedFolders();
  void RecordFolderVisit(const QString &Folder);
  void AddToFolderHistory(const QString &Folder);
  void UpdateFolderHistoryButtons();
  void BntFolderPrevClick();
  void BntFolderNextClick();
  QString GetFocusedFilePath() const;
  void HistroyListNavigateUrl(QObject *Sender, const QString &Folder);
  // Enter in a history box (the browser's, or the full-screen window's when given).
  void HistroyListKeyDown(int Key, TMyFolderListComboBox *Box = nullptr);
  void BntClearHistoryClick();
  void AddtoFavorites2Click();
  void FavoriteMenuItemClick(QObject *Item);
  void GoToFavorite(int Index);
  // The browser's history box and the full-screen window's, once it exists.
  QList<TMyFolderListComboBox *> HistoryCombos() const;
  // Both boxes with an empty text and no entry chosen (a virtual folder is open).
  void ShowNoFolderInHistory();

  // ---- Folder monitor and removable drives
  void StartFolderMonitor(const QString &Folder);
  void StopFolderMonitor();
  void RestartFolderMonitor();
  // The root of the volume holding the watched folder.
  const QString &MonitoredVolume() const { return FMonitoredVolume; }
  // After a rescan the monitor asked for: the open folder's node lists its folders again.
  void TreeFollowRescan();
  void StartDeviceDetection();
  void DeviceChanged(TUSBDetector *Sender, int Change);
  void USBTimerTimer();
  TUSBDetector *USBDetector() const { return FUSBDetector; }
  TTimer *USBTimer() const { return FUSBTimer; }

private:
  void GoToCommon(const QString &Folder, int Kind);
  void MoveInVisitedFolders(int Step);
  void ResetHistoryCombo(TMyFolderListComboBox *Box = nullptr);
  // Tells that the text typed (Path once expanded) names no folder: a file is named a file.
  void SayNoFolder(const QString &Typed, const QString &Path);
  void FolderMonitorNotify();
  // The full-screen window, null when it was never made.
  TFullScreenWindow *FullScreenWindow() const;

  TFrameRooms &R;
  QWidget &FForm;

  QString FCurrentFolder;      // the open folder with "/", "*" for the Computer folder
  TFolderID FCurrentFolderID;  // the open folder
  bool FVirtualFolder = false; // the open folder has no path
  QString FPreviousFolder;     // the folder open before, without "/"
  bool FTreeReady = false;

  // Navigation state.
  TFolderID FPendingFolderID;
  int FPendingSerial = 0; // counts the requests put into FPendingFolderID
  int FOpenedSerial = -1; // the request the last open served
  QString FRequestedFolder;
  bool FTreeChangeEnabled = false;
  QString FTreeContextFolder;
  bool FTreeContextTop = false; // the pop-up opened on a top node of the tree
  bool FTreeEditAllowed = false;
  bool FTreeRenamed = false;
  QString FDeferredFolder;

  // Folder history.
  QStringList FVisitedFolders; // the folders opened, in order
  QStringList FVisitedFocus;   // for each, the file focused when it was left
  int FVisitedIndex = -1;      // the current folder's position, -1 when empty

  // Folder monitor and removable drives.
  TMyDirMonitor *FDirMonitor = nullptr; // the open folder's watch (a child of this room)
  QString FMonitoredVolume;             // the root of the volume holding the watched folder
  TUSBDetector *FUSBDetector = nullptr;
  TTimer *FUSBTimer = nullptr;
  bool FDeviceArrived = false;
  bool FTreeFollowPending = false; // the monitor saw a change: the tree lists the folder again
};
