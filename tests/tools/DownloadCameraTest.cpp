// Cameras through libgphoto2: its "Directory Browse" driver over a temporary tree on a "disk:"
// port stands in for a camera; its files are listed with size and time, transferred into an open
// file byte for byte, and deleted.

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "platform/CameraSource.h"

using twtest::TempDir;
using twtest::WriteFile;

namespace {

QByteArray Bytes(int Size, char Seed) {
  QByteArray B(Size, '\0');
  for (int I = 0; I < Size; ++I)
    B[I] = char(Seed + I * 7);
  return B;
}

} // namespace

TEST(DownloadCamera, DirectoryCameraListsTransfersAndDeletes) {
  TempDir Tree, Out;
  const QByteArray A = Bytes(300000, 'a'), B = Bytes(1234, 'b');
  ASSERT_TRUE(WriteFile(Tree.file("DCIM/100TEST/IMG_0001.JPG"), A));
  ASSERT_TRUE(WriteFile(Tree.file("DCIM/101TEST/IMG_0002.CR2"), B));
  const QDateTime Time(QDate(2009, 5, 3), QTime(14, 25, 30));
  {
    QFile F(Tree.file("DCIM/100TEST/IMG_0001.JPG"));
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(Time, QFileDevice::FileModificationTime));
  }
  auto Camera = MakeGPhotoCameraSource(QStringLiteral("Directory Browse"), QStringLiteral("disk:") + Tree.path());
  ASSERT_EQ(Camera->Cameras(), QStringList{"Directory Browse"});
  EXPECT_EQ(Camera->ConnectedIndex(), -1);
  ASSERT_TRUE(Camera->Connect(0));
  EXPECT_EQ(Camera->ConnectedIndex(), 0);
  EXPECT_TRUE(Camera->Present());
  const QList<TCameraItem> Items = Camera->Items();
  int First = -1, Second = -1;
  for (int I = 0; I < Items.size(); ++I) {
    if (Items[I].Name == u"IMG_0001.JPG")
      First = I;
    if (Items[I].Name == u"IMG_0002.CR2")
      Second = I;
  }
  ASSERT_GE(First, 0);
  ASSERT_GE(Second, 0);
  EXPECT_TRUE(Items[First].Folder.endsWith(QStringLiteral("DCIM/100TEST"))) << Items[First].Folder.toStdString();
  EXPECT_EQ(Items[First].Size, A.size());
  EXPECT_EQ(Items[Second].Size, B.size());
  // The file's time as local time.
  EXPECT_NEAR(Items[First].Time, QDateTimeToDateTime(Time), 2.0 / 86400);

  for (const auto &[Index, Data] : {std::pair{First, A}, std::pair{Second, B}}) {
    const QString Target = Out.file(QString::number(Index));
    const int Fd = ::open(QFile::encodeName(Target).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(Fd, 0);
    EXPECT_TRUE(Camera->Transfer(Index, Fd));
    ::close(Fd);
    QFile F(Target);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(F.readAll() == Data) << Index;
  }
  // A bad descriptor or item fails.
  EXPECT_FALSE(Camera->Transfer(First, -1));
  EXPECT_FALSE(Camera->Transfer(Items.size(), 1));

  EXPECT_TRUE(Camera->Delete(Second));
  EXPECT_FALSE(QFileInfo::exists(Tree.file("DCIM/101TEST/IMG_0002.CR2")));
  // The card taken away: the camera is gone.
  ASSERT_TRUE(QDir(Tree.path()).removeRecursively());
  EXPECT_FALSE(Camera->Present());
}

TEST(DownloadCamera, SystemSourceListsNoCardReaders) {
  // Whatever the machine has, no "disk:" port shows as a camera and nothing connects past the list.
  auto Camera = MakeSystemCameraSource();
  const QStringList Names = Camera->Cameras();
  EXPECT_FALSE(Camera->Connect(int(Names.size())));
  EXPECT_EQ(Camera->ConnectedIndex(), -1);
  EXPECT_FALSE(Camera->Present());
}
