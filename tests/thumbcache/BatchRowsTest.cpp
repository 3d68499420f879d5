// Cache rows added in batches: a lookup finds a row of the batch still open, a file written in
// batches of every size (one crossing the 1024-row blocks) reads back whole in a fresh reader,
// and adding a row to a large table reads no more of the file than adding one to a small table.

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include <QBuffer>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "thumbdb/engine/MemoryMedium.h"

using namespace twtest;
using namespace thumbtest;

namespace {

TCacheRow BatchRow(int No) {
  TCacheRow R;
  R.ItemNO = No;
  R.FileName = QStringLiteral("IMG_%1.JPG").arg(No, 5, 10, QLatin1Char('0'));
  R.FileTime = 1000 + No;
  R.FileSize = 5000 + No;
  R.Width = 4000;
  R.Height = 3000;
  R.ImageType = 3;
  return R;
}

QByteArray BatchJpeg(int No) {
  return QByteArray::number(No).repeated(1 + No % 50);
}

// A buffer that counts the bytes read from it.
class TCountingBuffer : public QBuffer {
public:
  using QBuffer::QBuffer;
  std::atomic<qint64> BytesRead{0};

protected:
  qint64 readData(char *Data, qint64 Len) override {
    const qint64 N = QBuffer::readData(Data, Len);
    if (N > 0)
      BytesRead += N;
    return N;
  }
};

} // namespace

TEST(ThumbCacheBatch, RowsOfAnOpenBatchAreFoundAndAFreshReaderGetsEveryRow) {
  TempDir DbDir;
  const QString File = DbDir.file("RERovida.db");
  const QString Folder = QStringLiteral("/photos/");
  int Slot = -1;
  std::map<QString, int32_t> RecNos;
  {
    TThumbCache C;
    ASSERT_TRUE(C.CreateThumbDB(File, 2));
    ASSERT_TRUE(C.OpenFolderCache(Folder));
    Slot = C.CurrentFolderSlot;
    int No = 0;
    for (const int Size : {1, 7, 1100, 292}) {
      ASSERT_TRUE(C.BeginCacheRows());
      for (int I = 0; I < Size; ++I, ++No) {
        const int32_t RecNo = C.AddCacheRow(BatchRow(No), BatchJpeg(No));
        ASSERT_GE(RecNo, 0) << No;
        RecNos[BatchRow(No).FileName] = RecNo;
        if (I == 0 || I == Size - 1) {
          // Looked up while its batch is still open: by record number and by name.
          EXPECT_EQ(C.ReadCacheBlobOf(RecNo), BatchJpeg(No)) << No;
          ASSERT_TRUE(C.CacheDB->Locate("fileName", BatchRow(No).FileName, {})) << No;
          TCacheRow Found;
          TThumbCache::ReadCacheRow(C.CacheDB, Found);
          EXPECT_EQ(Found.ItemNO, No);
        }
      }
      C.EndCacheRows();
    }
    // Outside a batch nothing is written.
    EXPECT_EQ(C.AddCacheRow(BatchRow(9999), "x"), -1);
    C.FlushIfDirty();
    C.CloseAll();
  }
  // A reader of its own finds every row with its values and picture, in both orders.
  TThumbCache Reader;
  Reader.Bind(File);
  ASSERT_TRUE(Reader.OpenCacheTable(Slot));
  TMiniTable *T = Reader.CacheDB;
  EXPECT_EQ(T->RecordCount(), 1400);
  std::map<QString, int32_t> Read;
  for (T->First(); !T->Eof(); T->Next()) {
    TCacheRow Row;
    TThumbCache::ReadCacheRow(T, Row);
    const TCacheRow Want = BatchRow(Row.ItemNO);
    EXPECT_EQ(Row.FileName, Want.FileName);
    EXPECT_EQ(Row.FileTime, Want.FileTime);
    EXPECT_EQ(Row.FileSize, Want.FileSize);
    EXPECT_EQ(Row.Width, 4000);
    EXPECT_EQ(TThumbCache::ReadCacheBlob(T), BatchJpeg(Row.ItemNO)) << Row.ItemNO;
    Read[Row.FileName] = TThumbCache::CurrentRecNo(T);
  }
  EXPECT_EQ(Read, RecNos);
  T->SetIndexName("IDX_ItemNO");
  int Expected = 0;
  for (T->First(); !T->Eof(); T->Next(), ++Expected)
    ASSERT_EQ(T->FieldByName("ItemNO")->AsInteger(), Expected);
  EXPECT_EQ(Expected, 1400);
  Reader.CloseAll();
}

TEST(ThumbCacheBatch, AddingARowReadsNoMoreOfALargeTableThanOfASmallOne) {
  TempDir D;
  QByteArray Bytes;
  TCountingBuffer Device(&Bytes);
  Device.open(QIODevice::ReadWrite | QIODevice::Unbuffered); // every read counted as asked
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache C(mtMemory);
    C.FolderSlotCount = 3;
    ASSERT_TRUE(C.CreateThumbDB(Name, 2));
    ASSERT_TRUE(C.OpenFolderCache(QStringLiteral("/big/")));
    // The bytes read to add one row in its own batch once the table holds Rows rows.
    int No = 0;
    auto ReadForOneRow = [&](int Rows) {
      EXPECT_TRUE(C.BeginCacheRows());
      for (; No < Rows; ++No)
        C.AddCacheRow(BatchRow(No), BatchJpeg(No));
      C.EndCacheRows();
      const qint64 Before = Device.BytesRead;
      EXPECT_TRUE(C.BeginCacheRows());
      EXPECT_GE(C.AddCacheRow(BatchRow(No), BatchJpeg(No)), 0);
      ++No;
      C.EndCacheRows();
      return Device.BytesRead - Before;
    };
    const qint64 Small = ReadForOneRow(50);
    const qint64 Large = ReadForOneRow(5000);
    // Reading the table again would read its 5 record blocks and 10 index blocks (107 KB); the
    // search for the row's place grows by a few records only.
    EXPECT_LT(Large, Small + 16 * 1024) << Small << " bytes at 50 rows";
    C.CloseAll();
  }
  UnregisterMemoryMedium(Name);
}
