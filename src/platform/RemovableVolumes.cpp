/*
 * Finds mounted volumes that look like camera cards. Volumes() walks the given mount source or the
 * system's table, keeps what IsRemovable accepts and what has a DCIM folder, and builds a shown
 * name and path for each. IsRemovable tries the mount point first, then the device name, and reads
 * sysfs last.
 */
#include "RemovableVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

QList<TMountedVolume> SystemVolumes() {
  QList<TMountedVolume> L;
  for (const QStorageInfo &S : QStorageInfo::mountedVolumes()) {
    if (!S.isValid() || !S.isReady())
      continue;
    TMountedVolume V;
    V.Root = S.rootPath();
    V.Device = QString::fromLocal8Bit(S.device());
    V.DisplayName = S.name();
    L << V;
  }
  return L;
}

// "sdb1" → "sdb", "mmcblk0p1" → "mmcblk0", "nvme0n1p2" → "nvme0n1".
QString BaseDevice(const QString &Device) {
  QString D = Device.mid(Device.lastIndexOf(u'/') + 1);
  static const QRegularExpression Part(QStringLiteral("^((?:mmcblk|nvme\\d+n|loop)\\d+)p\\d+$"));
  if (const auto M = Part.match(D); M.hasMatch())
    return M.captured(1);
  static const QRegularExpression Disk(QStringLiteral("^([a-z]+)\\d+$"));
  // Without the two exclusions a whole device such as mmcblk0 would lose its number and become
  // mmcblk.
  if (const auto M = Disk.match(D); M.hasMatch() && !D.startsWith(u"mmcblk") && !D.startsWith(u"loop"))
    return M.captured(1);
  return D;
}

} // namespace

TRemovableVolumes::TRemovableVolumes(TMountSource Source, QString SysBlock)
    : FSource(std::move(Source)), FSysBlock(std::move(SysBlock)) {}

bool TRemovableVolumes::IsRemovable(const TMountedVolume &V) const {
  if (V.Root.startsWith(u"/media/") || V.Root.startsWith(u"/run/media/"))
    return true;
  if (!V.Device.startsWith(u"/dev/"))
    return false;
  // The flag belongs to the whole disk, so /dev/sdb1 is looked up as sdb.
  const QString Base = BaseDevice(V.Device);
  if (Base.startsWith(u"mmcblk"))
    return true;
  QFile F(FSysBlock + u'/' + Base + QStringLiteral("/removable"));
  // A file that cannot be opened counts as not removable.
  return F.open(QIODevice::ReadOnly) && F.read(8).trimmed() == "1";
}

QList<TRemovableVolume> TRemovableVolumes::Volumes() const {
  QList<TRemovableVolume> L;
  for (const TMountedVolume &V : FSource ? FSource() : SystemVolumes()) {
    if (V.Root.isEmpty() || !IsRemovable(V))
      continue;
    const QString Root = V.Root.endsWith(u'/') ? V.Root : V.Root + u'/';
    if (!QFileInfo(Root + QStringLiteral("DCIM")).isDir())
      continue;
    TRemovableVolume R;
    // A blank label gives way to the mount point's last folder, and for "/", which has none, to
    // the root itself.
    R.Name = V.DisplayName.trimmed().isEmpty() ? QFileInfo(V.Root).fileName() : V.DisplayName.trimmed();
    if (R.Name.isEmpty())
      R.Name = V.Root;
    R.DcimPath = Root + QStringLiteral("DCIM/");
    L << R;
  }
  return L;
}
