#include "DirMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

TMyDirMonitor::TMyDirMonitor(std::function<void()> Callback, QObject *Owner)
    : QObject(Owner), FCallback(std::move(Callback)) {}

TMyDirMonitor::~TMyDirMonitor() {
  Stop();
}

void TMyDirMonitor::SetWatch(const QString &Folder, bool WatchSubtree, uint32_t NotifyFilter) {
  FFolder = QDir::cleanPath(Folder);
  FWatchSubtree = WatchSubtree;
  FNotifyFilter = NotifyFilter;
}

bool TMyDirMonitor::Start() {
  Stop();
  if (FFolder.isEmpty() || !QFileInfo(FFolder).isDir())
    return false;
  FWatcher = new QFileSystemWatcher(this);
  if (!FWatcher->addPath(FFolder)) {
    Stop();
    return false;
  }
  // The folder's own rename is seen only from its parent.
  FParent = QFileInfo(FFolder).path();
  if (FParent == FFolder || !FWatcher->addPath(FParent))
    FParent.clear();
  connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &P) { DirectoryChanged(P); });
  FActive = true;
  FGoneReported = false;
  return true;
}

void TMyDirMonitor::Stop() {
  FActive = false;
  if (FWatcher) {
    FWatcher->disconnect(this);
    delete FWatcher;
    FWatcher = nullptr;
  }
}

void TMyDirMonitor::DirectoryChanged(const QString &Path) {
  if (!FActive)
    return;
  if (!FParent.isEmpty() && Path == FParent && Path != FFolder) {
    // A sibling's change is none of ours; the folder leaving is, once.
    if (FGoneReported || QFileInfo(FFolder).isDir())
      return;
    FGoneReported = true;
  }
  if (FCallback)
    FCallback();
}

#include "moc_DirMonitor.cpp"
