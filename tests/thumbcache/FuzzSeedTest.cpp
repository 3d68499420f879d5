// The thumbnail database of the fuzz corpus (tests/fuzz/corpus/seed-thumbs.db): a real cache
// file with two folder slots and three rows of "/fuzz/folder/", the folder the fuzz entry looks
// up. Run with TW_WRITE_FUZZ_SEED=FILE, this test writes a new one made by the cache; it checks
// that the one checked in is still a database the cache reads whole.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/engine/MemoryMedium.h"

using namespace twtest;
using namespace thumbtest;

namespace {

const QString SeedFolder = QStringLiteral("/fuzz/folder/");

QByteArray MakeSeed() {
  TempDir D;
  WriteFile(D.file("a.png"), SmallPng());
  QByteArray Bytes;
  QBuffer Device(&Bytes);
  Device.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache C(mtMemory);
    C.FolderSlotCount = 2;
    if (!C.CreateThumbDB(Name, 0) || !C.OpenFolderCache(SeedFolder))
      return {};
    TThumbMaker M;
    M.ThumbnailWidth = 60;
    M.ThumbnailHeight = 45;
    TCacheRow Row;
    for (int I = 0; I < 3; ++I) {
      Row.ItemNO = I;
      Row.IsFolder = I == 2;
      Row.IsTag = I == 1;
      Row.FileName = Row.IsFolder ? QStringLiteral("sub") : QStringLiteral("p%1.png").arg(I);
      if (Row.IsFolder) {
        M.MakeFolderThumbnail(D.path());
      } else {
        const TMadeThumb Made = M.MakeThumbnail(D.file("a.png"));
        Row.Width = Made.Width;
        Row.Height = Made.Height;
        Row.ImageType = Made.ImageType;
      }
      C.AppendCacheRow(Row, M.SaveJpeg());
    }
    C.FlushIfDirty();
    C.CloseAll();
  }
  UnregisterMemoryMedium(Name);
  return Bytes;
}

} // namespace

TEST(ThumbCacheFuzzSeed, CheckedInSeedIsACacheFileTheCacheReads) {
  const QString Out = qEnvironmentVariable("TW_WRITE_FUZZ_SEED");
  if (!Out.isEmpty()) {
    ASSERT_TRUE(WriteFile(Out, MakeSeed()));
  }
  QByteArray Seed = ReadFile(QDir::cleanPath(qEnvironmentVariable("TW_TEST_DATA_DIR") + "/../fuzz/corpus/seed-thumbs.db"));
  ASSERT_FALSE(Seed.isEmpty());
  EXPECT_LT(Seed.size(), 200 * 1024);
  QBuffer Device(&Seed);
  Device.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache C(mtMemory);
    C.Bind(Name);
    EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 0));
    EXPECT_EQ(C.CountCachedFolders(), 1);
    ASSERT_TRUE(C.OpenFolderCache(SeedFolder));
    TMiniTable *T = C.CacheDB;
    T->SetIndexName("IDX_ItemNO");
    QStringList Names;
    for (T->First(); !T->Eof(); T->Next()) {
      TCacheRow Row;
      TThumbCache::ReadCacheRow(T, Row);
      Names << Row.FileName;
      TPxBitmap B;
      EXPECT_TRUE(TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(T), B)) << Row.FileName.toStdString();
      EXPECT_EQ(B.GetWidth(), Row.IsFolder ? 60 : 16);
    }
    EXPECT_EQ(Names, QStringList({"p0.png", "p1.png", "sub"}));
    C.CloseAll();
  }
  UnregisterMemoryMedium(Name);
}
