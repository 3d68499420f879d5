#include "DirMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// The names in Folder, sorted; what a notice is compared by.
QStringList EntryNames(const QString &Folder) {
  QStringList Names =
      QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  Names.sort();
  return Names;
}

} // namespace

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
  FNames = EntryNames(FFolder);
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
  if (!QFileInfo(FFolder).isDir()) {
    // The folder left: said once.
    if (FGoneReported)
      return;
    FGoneReported = true;
  } else if (Path != FFolder) {
    return; // a sibling's change in the parent
  } else {
    // The system also tells of attribute and time changes (chmod, touch): only names count.
    QStringList Names = EntryNames(FFolder);
    if (Names == FNames)
      return;
    FNames = std::move(Names);
  }
  if (FCallback)
    FCallback();
}

#include "moc_DirMonitor.cpp"
