// Folder monitor and removable drives: the open folder's watch feeding the smart refresh, and
// the mount-table watch that refreshes Computer in the tree and leaves a folder whose volume
// went away.

#include "FolderNav.h"
#include "browser/FrameWidgets.h"
#include "FileCommands.h"

#include <QTreeWidgetItem>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "browser/FrameRooms.h"
#include "controls/ShellFolderTree.h"
#include "platform/DirMonitor.h"
#include "platform/USBDetector.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

namespace {

// The root of the mounted volume that holds Folder (the longest root containing it).
QString VolumeOf(const QString &Folder) {
  QString Best;
  // With volumes at "/" and "/media/stick", a folder below the stick lies in both, and the longer
  // root wins. If no root contains the folder the result is empty.
  for (const TMountedVolume &V : MountedVolumes())
    if (IsInFolder(Folder, V.RootPath) && V.RootPath.size() > Best.size())
      Best = V.RootPath;
  return Best;
}

} // namespace

void TFolderNav::StartFolderMonitor(const QString &Folder) {
  R.Form().MarkControlsEnabled();
  // The former watch goes first, so there is at most one at a time.
  StopFolderMonitor();
  try {
    FDirMonitor = new TMyDirMonitor([this] { FolderMonitorNotify(); }, this);
    FDirMonitor->SetWatch(Folder, false,
                          TMyDirMonitor::FILE_NOTIFY_CHANGE_FILE_NAME |
                              TMyDirMonitor::FILE_NOTIFY_CHANGE_DIR_NAME);
    // Set before Start, so the volume is known even when the watch fails. StopFolderMonitor does
    // not clear it.
    FMonitoredVolume = VolumeOf(Folder);
    FDirMonitor->Start(); // a folder that cannot be watched stays unwatched
  } catch (...) {
  }
}

void TFolderNav::StopFolderMonitor() {
  if (!FDirMonitor)
    return;
  FDirMonitor->Stop();
  // Deferred deletion lets a callback of the monitor that is still running finish; clearing the
  // pointer at once makes a second stop do nothing.
  FDirMonitor->deleteLater();
  FDirMonitor = nullptr;
}

void TFolderNav::RestartFolderMonitor() {
  if (FVirtualFolder)
    return;
  // If the folder has gone, the existing watch is left as it is.
  if (!FCurrentFolder.isEmpty() && FolderExistsQuiet(FCurrentFolder))
    StartFolderMonitor(FCurrentFolder);
}

void TFolderNav::FolderMonitorNotify() {
  if (!R.Form().MainWinReady() || !R.Form().ControlsAreEnabled() || FVirtualFolder || FCurrentFolder.isEmpty())
    return;
  // A burst of notices restarts the countdown: one rescan about 0.5 s after the last.
  R.List().MarkQuietRescan();
  FTreeFollowPending = true;
  // Switching off and on starts the interval anew: notices at 0, 200 and 400 ms lead to one rescan
  // at about 900 ms.
  R.W().SmartRefreshTimer->SetEnabled(false);
  R.W().SmartRefreshTimer->SetInterval(500);
  R.W().SmartRefreshTimer->SetEnabled(true);
}

void TFolderNav::StartDeviceDetection() {
  FUSBDetector = new TUSBDetector(this, [] {
    QStringList Roots;
    for (const TMountedVolume &V : MountedVolumes())
      Roots << V.RootPath;
    return Roots;
  });
  FUSBDetector->OnDeviceChange = [this](TUSBDetector *Sender, int Change) { DeviceChanged(Sender, Change); };
}

void TFolderNav::DeviceChanged(TUSBDetector *, int Change) {
  // Created at the first device change, so USBTimer() returns null until then.
  if (!FUSBTimer) {
    FUSBTimer = TFrameForm::NewTimer(this, "FUSBTimer");
    FUSBTimer->OnTimer = [this](QObject *) { USBTimerTimer(); };
  }
  FDeviceArrived = Change == 1;
  // The Tag counts the refresh rounds for one change; each new change starts from 0 and restarts
  // the wait.
  FUSBTimer->SetTag(0);
  FUSBTimer->SetEnabled(false);
  FUSBTimer->SetInterval(FDeviceArrived ? 3500 : 2500);
  FUSBTimer->SetEnabled(true);
}

QTreeWidgetItem *TFolderNav::ComputerNode() const {
  for (int I = 0; I < R.W().DirTree->topLevelItemCount(); ++I) {
    QTreeWidgetItem *Node = R.W().DirTree->topLevelItem(I);
    if (R.W().DirTree->NodeID(Node).Special == SF_DRIVES)
      return Node;
  }
  return nullptr;
}

void TFolderNav::OpenComputerFolder() {
  const TFolderID Computer{SF_DRIVES, QString()};
  if (QTreeWidgetItem *Node = ComputerNode()) {
    // Selecting the node would otherwise open the folder through the tree as well. The request
    // below opens it, even when the tree shows no Computer node.
    const QSignalBlocker Block(R.W().DirTree);
    R.W().DirTree->setCurrentItem(Node);
  }
  FRequestedFolder = SpecialFolderName(SF_DRIVES);
  R.List().QueueFolderOpen(Computer);
}

void TFolderNav::USBTimerTimer() {
  // Returns with the timer still enabled and the round not counted; it is switched off only past
  // this check.
  if (!R.Form().MainWinReady() || !R.Form().ControlsAreEnabled() || R.Files().FileOperationBusy())
    return;
  FUSBTimer->SetEnabled(false);
  if (FUSBTimer->Tag() >= 2)
    return;
  FUSBTimer->SetTag(FUSBTimer->Tag() + 1);
  const bool First = FUSBTimer->Tag() == 1;
  try {
    // Tested in the first round only. Virtual folders and "*" have no path that could vanish.
    const bool FolderGone = First && !FVirtualFolder && !FCurrentFolder.isEmpty() && FCurrentFolder != u"*" &&
                            !FolderExistsQuiet(FCurrentFolder);
    if (FolderGone)
      R.List().LeaveVanishedFolder();
    bool Changed = false;
    if (QTreeWidgetItem *Node = ComputerNode()) {
      const int Before = Node->childCount();
      R.W().DirTree->RefreshNode(Node);
      // A change is judged by the number of nodes below Computer; when that stays equal, the node
      // is refreshed once more right away.
      Changed = Node->childCount() != Before;
      if (!Changed) {
        R.W().DirTree->RefreshNode(Node);
        Changed = Node->childCount() != Before;
      }
      // Computer itself is open and selected, so its list is opened again to match the tree.
      if (Changed && FVirtualFolder && R.W().DirTree->SelectedNode() == Node)
        R.List().QueueFolderOpen(R.W().DirTree->SelectedID());
    }
    // An arrived drive may take longer to appear: after the round at 3.5 s one more follows 5 s
    // later. That round is no longer the first, so no third is started.
    if (FDeviceArrived && !Changed && First) {
      FUSBTimer->SetInterval(5000);
      FUSBTimer->SetEnabled(true);
    }
  } catch (...) {
  }
}

void TFolderNav::TreeFollowRescan() {
  // Only a rescan that follows a monitor notice refreshes the tree. While a virtual folder is open
  // the flag stays set.
  if (FTreeFollowPending && !FVirtualFolder) {
    FTreeFollowPending = false;
    if (QTreeWidgetItem *Node = R.W().DirTree->NodeOfFolder(FCurrentFolder))
      R.W().DirTree->RefreshNode(Node);
  }
}
