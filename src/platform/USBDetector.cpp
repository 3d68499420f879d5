/*
 * Turns changes of the mount table into OnDeviceChange calls by comparing lists of root paths. The
 * constructor takes the first list, so volumes already mounted raise nothing, and then sets up
 * either a notifier or a timer. Both lead to CheckMounts, which reports additions before removals.
 */
#include "USBDetector.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

namespace {

QStringList SystemMountRoots() {
  QStringList Roots;
  for (const QStorageInfo &S : QStorageInfo::mountedVolumes())
    Roots << S.rootPath();
  return Roots;
}

} // namespace

TUSBDetector::TUSBDetector(QObject *Owner, TMountSource Source)
    : QObject(Owner), FSource(Source ? std::move(Source) : TMountSource(SystemMountRoots)) {
  FLast = FSource();
  FMountInfo = new QFile(QStringLiteral("/proc/self/mountinfo"), this);
  if (FMountInfo->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    FMountInfo->readAll(); // the kernel signals changes after the last read
    // The kernel marks a changed mount table as an exceptional condition; the file counts as
    // readable at all times, so a Read notifier would fire without end.
    FNotifier = new QSocketNotifier(FMountInfo->handle(), QSocketNotifier::Exception, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { MountTableChanged(); });
  } else {
    FPoll = new QTimer(this);
    FPoll->setInterval(2000);
    connect(FPoll, &QTimer::timeout, this, [this] { CheckMounts(); });
    FPoll->start();
  }
}

TUSBDetector::~TUSBDetector() = default;

void TUSBDetector::MountTableChanged() {
  // Reading the table again clears the signal.
  FMountInfo->seek(0);
  FMountInfo->readAll();
  CheckMounts();
}

void TUSBDetector::CheckMounts() {
  const QStringList Now = FSource();
  QStringList Added, Gone;
  for (const QString &R : Now)
    if (!FLast.contains(R))
      Added << R;
  for (const QString &R : FLast)
    if (!Now.contains(R))
      Gone << R;
  // Stored before the callbacks run, so a handler that calls CheckMounts itself does not get the
  // same changes again.
  FLast = Now;
  if (!OnDeviceChange)
    return;
  for (int I = 0; I < Added.size(); ++I)
    OnDeviceChange(this, 1);
  for (int I = 0; I < Gone.size(); ++I)
    OnDeviceChange(this, 0);
}

#include "moc_USBDetector.cpp"
