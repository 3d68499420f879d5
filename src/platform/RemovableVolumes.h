#pragma once
// The mounted removable volumes that hold a "DCIM" folder at their root: memory cards in a
// reader, cameras that mount as disks. A volume counts as removable when its block device's
// sysfs "removable" flag is 1, when it is an SD/MMC device (mmcblk), or when it is mounted
// under /media/ or /run/media/. The mount table and sysfs can be replaced (tests).

#include <functional>

#include <QList>
#include <QString>

struct TMountedVolume {
  QString Root;        // mount point, no trailing "/" (except "/")
  QString Device;      // "/dev/sdb1"
  QString DisplayName; // the volume's label, else its root's name
};

struct TRemovableVolume {
  QString Name;     // shown name
  QString DcimPath; // Root + "/DCIM/"
  QString Display() const { return Name + QStringLiteral(" - ") + DcimPath; }
};

class TRemovableVolumes {
public:
  using TMountSource = std::function<QList<TMountedVolume>()>;
  // Source: the system's mount table when empty. SysBlock: the sysfs block folder.
  explicit TRemovableVolumes(TMountSource Source = {}, QString SysBlock = QStringLiteral("/sys/block"));

  QList<TRemovableVolume> Volumes() const;
  bool IsRemovable(const TMountedVolume &V) const;

private:
  TMountSource FSource;
  QString FSysBlock;
};
