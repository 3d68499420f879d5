#pragma once
// TUSBDetector: tells when a volume is mounted or unmounted. It watches the mount table
// (/proc/self/mountinfo signals every change; where that cannot be opened, a 2 s poll) and
// compares the mounted volumes' root paths with the last ones. GUI thread only.

#include <functional>

#include <QObject>
#include <QStringList>

class QFile;
class QSocketNotifier;
class QTimer;

class TUSBDetector : public QObject {
  Q_OBJECT

public:
  // The mounted volumes' root paths; the system's (QStorageInfo) when none is given.
  using TMountSource = std::function<QStringList()>;

  explicit TUSBDetector(QObject *Owner = nullptr, TMountSource Source = {});
  ~TUSBDetector() override;

  // Change 1 for each volume that appeared, 0 for each one gone.
  std::function<void(TUSBDetector *Sender, int Change)> OnDeviceChange;

  // Compares the mount table with the last one and raises the events; the watch calls it.
  void CheckMounts();
  // True when the mount table is polled instead of watched.
  bool Polling() const { return FPoll != nullptr; }

private:
  void MountTableChanged();

  TMountSource FSource;
  QStringList FLast;
  QFile *FMountInfo = nullptr;
  QSocketNotifier *FNotifier = nullptr;
  QTimer *FPoll = nullptr;
};
