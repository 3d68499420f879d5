// Folder monitor and removable drives: the open folder's watch feeding the smart refresh, and
// the mount-table watch that refreshes Computer in the tree and leaves a folder whose volume
// went away.

#include "MainFrame.h"
#include "FileCommands.h"

#include <QTreeWidgetItem>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "controls/ShellFolderTree.h"
#include "platform/DirMonitor.h"
#include "platform/USBDetector.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

namespace {

// The root of the mounted volume that holds Folder (the longest root containing it).
QString VolumeOf(const QString &Folder) {
  // Mount points nest, so several roots can contain the folder. If / and /media/stick both hold
  // /media/stick/a, the longer root wins whatever the order of the list. An empty result means no
  // root matched, and LeaveVanishedFolder then skips its volume test.
  QString Best;
  for (const TMountedVolume &V : MountedVolumes())
    if (IsInFolder(Folder, V.RootPath) && V.RootPath.size() > Best.size())
      Best = V.RootPath;
  return Best;
}

} // namespace

void TMainFrame::StartFolderMonitor(const QString &Folder) {
  // This is set outside the try block, so it holds even when the watch fails. The housekeeping
  // timer, the folder notices and the drive timer all do nothing while it is false.
  FControlsEnabled = true;
  // The old monitor has to go first: the pointer is overwritten below, and the old object would go
  // on reporting the previous folder.
  StopFolderMonitor();
  try {
    FDirMonitor = new TMyDirMonitor([this] { FolderMonitorNotify(); }, this);
    FDirMonitor->SetWatch(Folder, false,
                          TMyDirMonitor::FILE_NOTIFY_CHANGE_FILE_NAME | TMyDirMonitor::FILE_NOTIFY_CHANGE_DIR_NAME);
    // The volume is looked up while it is still mounted. After an unmount its root is missing from
    // the list, and the same lookup would find the volume above it instead.
    FMonitoredVolume = VolumeOf(Folder);
    FDirMonitor->Start(); // a folder that cannot be watched stays unwatched
  } catch (...) {
  }
}

void TMainFrame::StopFolderMonitor() {
  if (!FDirMonitor)
    return;
  FDirMonitor->Stop();
  // The object lives on until control is back in the event loop, so a call still running inside it
  // can finish. The pointer is cleared at once, which makes a second stop harmless.
  FDirMonitor->deleteLater();
  FDirMonitor = nullptr;
}

void TMainFrame::RestartFolderMonitor() {
  if (FVirtualFolder)
    return;
  if (!FCurrentFolder.isEmpty() && FolderExistsQuiet(FCurrentFolder))
    StartFolderMonitor(FCurrentFolder);
}

void TMainFrame::FolderMonitorNotify() {
  if (!MainWinReady() || !FControlsEnabled || FVirtualFolder || FCurrentFolder.isEmpty())
    return;
  // A burst of notices restarts the countdown: one rescan about 0.5 s after the last.
  FRooms.List().MarkQuietRescan();
  // The quiet rescan covers the list only; this flag has SmartRefreshTimerTimer refresh the
  // folder's tree node as well.
  FTreeFollowPending = true;
  SmartRefreshTimer->SetEnabled(false);
  // The short interval serves this countdown only, as SmartRefreshTimerTimer sets 1000 again once
  // it has run through.
  SmartRefreshTimer->SetInterval(500);
  SmartRefreshTimer->SetEnabled(true);
}

void TMainFrame::StartDeviceDetection() {
  FUSBDetector = new TUSBDetector(this, [] {
    QStringList Roots;
    for (const TMountedVolume &V : MountedVolumes())
      Roots << V.RootPath;
    return Roots;
  });
  FUSBDetector->OnDeviceChange = [this](TUSBDetector *Sender, int Change) { DeviceChanged(Sender, Change); };
}

void TMainFrame::DeviceChanged(TUSBDetector *, int Change) {
  if (!FUSBTimer) {
    FUSBTimer = NewTimer(this, "FUSBTimer");
    FUSBTimer->OnTimer = [this](QObject *) { USBTimerTimer(); };
  }
  // An arrival gets the longer wait and may get a second pass. The reset Tag starts the count of
  // passes anew, so a further change during the wait replaces the earlier one.
  FDeviceArrived = Change == 1;
  FUSBTimer->SetTag(0);
  FUSBTimer->SetEnabled(false);
  FUSBTimer->SetInterval(FDeviceArrived ? 3500 : 2500);
  FUSBTimer->SetEnabled(true);
}

QTreeWidgetItem *TMainFrame::ComputerNode() const {
  for (int I = 0; I < DirTree->topLevelItemCount(); ++I) {
    QTreeWidgetItem *Node = DirTree->topLevelItem(I);
    if (DirTree->NodeID(Node).Special == SF_DRIVES)
      return Node;
  }
  return nullptr;
}

void TMainFrame::OpenComputerFolder() {
  const TFolderID Computer{SF_DRIVES, QString()};
  if (QTreeWidgetItem *Node = ComputerNode()) {
    // Selecting the node must not set off the tree's own signals, because the folder is opened
    // once, by the queued call below.
    const QSignalBlocker Block(DirTree);
    DirTree->setCurrentItem(Node);
  }
  FRequestedFolder = SpecialFolderName(SF_DRIVES);
  FRooms.List().QueueFolderOpen(Computer);
}

void TMainFrame::USBTimerTimer() {
  // The timer is still enabled and the pass not yet counted at this return, so a running file
  // operation delays the check and does not use it up.
  if (!MainWinReady() || !FControlsEnabled || Rooms().Files().FileOperationBusy())
    return;
  FUSBTimer->SetEnabled(false);
  if (FUSBTimer->Tag() >= 2)
    return;
  // Tag counts the passes since the last device change: 1 in the first, 2 in the second, after
  // which the test above stops.
  FUSBTimer->SetTag(FUSBTimer->Tag() + 1);
  const bool First = FUSBTimer->Tag() == 1;
  try {
    const bool FolderGone = First && !FVirtualFolder && !FCurrentFolder.isEmpty() && FCurrentFolder != u"*" &&
                            !FolderExistsQuiet(FCurrentFolder);
    if (FolderGone)
      FRooms.List().LeaveVanishedFolder();
    bool Changed = false;
    if (QTreeWidgetItem *Node = ComputerNode()) {
      const int Before = Node->childCount();
      DirTree->RefreshNode(Node);
      Changed = Node->childCount() != Before;
      // Only the number of children is compared, so the node gets one more refresh before it is
      // taken as unchanged.
      if (!Changed) {
        DirTree->RefreshNode(Node);
        Changed = Node->childCount() != Before;
      }
      if (Changed && FVirtualFolder && DirTree->SelectedNode() == Node)
        FRooms.List().QueueFolderOpen(DirTree->SelectedID());
    }
    // A new volume may need longer to mount, so an arrival that changed nothing is looked at again
    // after 5 s. That pass has Tag 2 and First false, so there is no third.
    if (FDeviceArrived && !Changed && First) {
      FUSBTimer->SetInterval(5000);
      FUSBTimer->SetEnabled(true);
    }
  } catch (...) {
  }
}
