#pragma once
// TMyDirMonitor: watches one folder for files and folders created, deleted or renamed in it,
// and for the folder itself going away (deleted, or renamed in its parent). A change of an
// entry's attributes, times or contents alone is no notice. Every notice runs the callback on
// the GUI thread; the owner merges bursts. No thread: the system's notices arrive through the
// event loop. GUI thread only.

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;

class TMyDirMonitor : public QObject {
  Q_OBJECT

public:
  static constexpr uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 1;
  static constexpr uint32_t FILE_NOTIFY_CHANGE_DIR_NAME = 2;

  // Callback runs for every notice until Stop. Owner (may be null) is the Qt parent.
  TMyDirMonitor(std::function<void()> Callback, QObject *Owner);
  ~TMyDirMonitor() override;

  // The folder to watch; the subtree flag and the filter are kept for the caller but the watch
  // is always the folder alone, names only.
  void SetWatch(const QString &Folder, bool WatchSubtree, uint32_t NotifyFilter);
  // Starts the watch; false when the folder cannot be watched (no notice will come).
  bool Start();
  // Ends the watch; no callback runs after it. Safe to call more than once.
  void Stop();
  bool Active() const { return FActive; }
  const QString &Folder() const { return FFolder; }

private:
  void DirectoryChanged(const QString &Path);

  std::function<void()> FCallback;
  QFileSystemWatcher *FWatcher = nullptr;
  QString FFolder, FParent;
  QStringList FNames; // the folder's entries when last seen, sorted
  bool FWatchSubtree = false;
  uint32_t FNotifyFilter = 0;
  bool FActive = false;
  bool FGoneReported = false;
};
