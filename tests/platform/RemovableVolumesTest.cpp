// Removable volumes with a DCIM folder, from an injected mount table and sysfs.
#include <gtest/gtest.h>

#include <QDir>

#include "TestUtils.h"
#include "platform/RemovableVolumes.h"

TEST(RemovableVolumes, RemovableWithDcimOnly) {
  twtest::TempDir D;
  const QString Sys = D.file(QStringLiteral("sys"));
  // The flag belongs to the whole disk while the mounts below name partitions, so /dev/sdb1 has to
  // be traced to sdb and /dev/sda2 to sda.
  twtest::WriteFile(Sys + QStringLiteral("/sdb/removable"), "1\n");
  twtest::WriteFile(Sys + QStringLiteral("/sda/removable"), "0\n");
  const char *Roots[] = {"usbcard", "fixed", "sdcard", "nodcim", "mediaish"};
  // Only nodcim lacks the DCIM folder; its disk is removable, so nothing else can rule it out.
  for (const char *R : Roots)
    QDir().mkpath(D.file(QString::fromLatin1(R)) + (QByteArray(R) == "nodcim" ? "" : "/DCIM"));
  auto Vol = [&D](const char *Root, const char *Dev, const char *Label) {
    return TMountedVolume{D.file(QString::fromLatin1(Root)), QString::fromLatin1(Dev), QString::fromLatin1(Label)};
  };
  TRemovableVolumes V(
      [&] {
        return QList<TMountedVolume>{Vol("usbcard", "/dev/sdb1", "CANON"), Vol("fixed", "/dev/sda2", "Home"),
                                     Vol("sdcard", "/dev/mmcblk0p1", ""), Vol("nodcim", "/dev/sdb2", "X")};
      },
      Sys);
  // usbcard passes because sdb reads 1, and sdcard although the fake sysfs has no entry for its
  // mmcblk device; fixed drops out because sda reads 0.
  const QList<TRemovableVolume> L = V.Volumes();
  ASSERT_EQ(L.size(), 2);
  EXPECT_EQ(L[0].Display(), QStringLiteral("CANON - ") + D.file(QStringLiteral("usbcard/DCIM/")));
  // With an empty label, the name comes from the last part of the mount path.
  EXPECT_EQ(L[1].Name, u"sdcard");
  // sda reads 0, so here the mount point under /run/media decides.
  EXPECT_TRUE(V.IsRemovable({QStringLiteral("/run/media/u/CARD"), QStringLiteral("/dev/sda3"), {}}));
  EXPECT_TRUE(V.IsRemovable({QStringLiteral("/media/u/CARD"), QStringLiteral("tmpfs"), {}}));
  EXPECT_FALSE(V.IsRemovable({QStringLiteral("/mnt/x"), QStringLiteral("/dev/nvme0n1p2"), {}}));
}
