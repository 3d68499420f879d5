// The cache under failing writes: a memory device that fails from its n-th write on (each n in
// turn; that write writing nothing, or half its bytes as a crash tears it) while the update
// thread appends rows. The thread goes on, and the database reopens with every row stored
// before the failure. A cache table damaged all the same starts anew when it is opened.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>

#include <QBuffer>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "thumbdb/engine/MemoryMedium.h"
#include "thumbdb/engine/MiniDBFileIO.h"
#include "thumbdb/engine/MiniDBFormat_p.h"

using namespace twtest;
using namespace thumbtest;

namespace {

// A buffer whose writes, once armed, fail from the FailFrom-th on; a torn one writes half its bytes.
class TFailingBuffer : public QBuffer {
public:
  using QBuffer::QBuffer;
  int FailFrom = 0; // 0: never
  bool Torn = false;
  std::atomic<bool> Armed{false};
  std::atomic<int> Writes{0};
  bool Failed() const { return FailFrom > 0 && Writes >= FailFrom; }

protected:
  qint64 writeData(const char *Data, qint64 Len) override {
    if (!Armed)
      return QBuffer::writeData(Data, Len);
    const int N = ++Writes;
    if (FailFrom == 0 || N < FailFrom)
      return QBuffer::writeData(Data, Len);
    if (N == FailFrom && Len > 1 && Torn)
      return QBuffer::writeData(Data, Len / 2);
    return -1;
  }
};

// The rows of a slot read back through a fresh cache over a copy of Bytes, in physical and in
// ItemNO order (both must read without error); each row's picture must decode.
struct TReadBack {
  bool Opened = false;
  std::pair<int, int> Settings;
  std::set<QString> Names, IndexNames;
  int BadPictures = 0;
};

TReadBack ReadBack(QByteArray Bytes, int Slot) {
  TReadBack R;
  QBuffer Device(&Bytes);
  Device.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache C(mtMemory);
    C.Bind(Name);
    R.Settings = C.ReadDBSettings();
    if (C.OpenCacheTable(Slot)) {
      R.Opened = true;
      TMiniTable *T = C.CacheDB;
      try {
        for (T->First(); !T->Eof(); T->Next()) {
          TCacheRow Row;
          TThumbCache::ReadCacheRow(T, Row);
          R.Names.insert(Row.FileName);
          TPxBitmap B;
          if (!TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(T), B) || B.GetWidth() != 16)
            ++R.BadPictures;
        }
        T->SetIndexName("IDX_ItemNO");
        for (T->First(); !T->Eof(); T->Next())
          R.IndexNames.insert(T->FieldByName("fileName")->AsString());
      } catch (...) {
        R.Opened = false;
      }
    }
    C.CloseAll();
  }
  UnregisterMemoryMedium(Name);
  return R;
}

} // namespace

TEST(ThumbCacheReliability, WriteFailingFromTheNthKeepsEarlierRowsAndTheThreadGoesOn) {
  TempDir D;
  const std::vector<TThumbItem> Items = MakeFolder(D, 5);
  const QString Folder = D.path() + "/";
  // A fresh database with the folder's slot, in memory; a small one, the slot count aside.
  QByteArray Base;
  int Slot = -1;
  {
    QBuffer Device(&Base);
    Device.open(QIODevice::ReadWrite);
    const QString Name = RegisterMemoryMedium(&Device);
    TThumbCache C(mtMemory);
    C.FolderSlotCount = 3;
    ASSERT_TRUE(C.CreateThumbDB(Name, 2));
    Slot = C.AssignFolderSlot(Folder);
    ASSERT_GE(Slot, 1);
    C.CloseAll();
    UnregisterMemoryMedium(Name);
  }
  // Runs the thread over a copy of Base failing from the FailFrom-th write (0: never); the
  // names handed on while no write had failed yet, and the writes made.
  auto Run = [&](int FailFrom, bool Torn, TReadBack &After, std::set<QString> &Before, int &Writes) {
    QByteArray Bytes = Base;
    TFailingBuffer Device(&Bytes);
    Device.open(QIODevice::ReadWrite);
    Device.FailFrom = FailFrom;
    Device.Torn = Torn;
    const QString Name = RegisterMemoryMedium(&Device);
    {
      TThumbCache C(mtMemory);
      C.Bind(Name);
      ASSERT_TRUE(C.OpenCacheTable(Slot));
      TSink Sink;
      std::atomic<bool> Stop{false};
      TThumbThreadSetup S = FakeView(Items, Sink, 1);
      S.Cache = &C;
      S.CacheOn = true;
      S.Deliver = [&](TThumbUpdate &&U) {
        if (U.Kind == TThumbUpdate::ukMade && !Device.Failed())
          Before.insert(Items[size_t(U.Row)].FileName);
        Sink.Take(std::move(U));
      };
      Device.Armed = true;
      TUpdateThumbsThread T(std::move(S), Stop);
      T.Start();
      T.WaitFor();
      EXPECT_EQ(T.Done, 5) << "failing from write " << FailFrom;
      EXPECT_EQ(Sink.MadeRows(), (std::vector<int>{0, 1, 2, 3, 4})) << "failing from write " << FailFrom;
      C.CloseAll();
    }
    Writes = Device.Writes;
    UnregisterMemoryMedium(Name);
    After = ReadBack(Bytes, Slot);
  };

  TReadBack Whole;
  std::set<QString> All;
  int Total = 0;
  Run(0, false, Whole, All, Total);
  ASSERT_EQ(All.size(), 5u);
  ASSERT_EQ(Whole.Names, All);
  ASSERT_GT(Total, 5);
  for (int N = 1; N <= Total * 2; ++N) {
    const bool Torn = N > Total;
    const int From = Torn ? N - Total : N;
    SCOPED_TRACE(testing::Message() << "failing from write " << From << " of " << Total << (Torn ? ", torn" : ""));
    TReadBack After;
    std::set<QString> Before;
    int Writes = 0;
    Run(From, Torn, After, Before, Writes);
    EXPECT_EQ(After.Settings, std::make_pair(9, 2));
    EXPECT_TRUE(After.Opened);
    EXPECT_EQ(After.BadPictures, 0);
    EXPECT_EQ(After.IndexNames, After.Names);
    // Every row stored before the failure; at most the row being written when it came besides.
    EXPECT_TRUE(std::includes(After.Names.begin(), After.Names.end(), Before.begin(), Before.end()));
    EXPECT_LE(After.Names.size(), Before.size() + 1);
  }
}

TEST(ThumbCacheReliability, TableWhoseRowsCannotBeReadStartsAnewAndTheOthersStay) {
  TempDir D;
  const QString File = D.file("RERovida.db");
  int Offset = 0;
  {
    TThumbCache C;
    ASSERT_TRUE(C.CreateThumbDB(File, 2));
    AddRow(C, 1, "a.jpg");
    AddRow(C, 1, "b.jpg");
    AddRow(C, 2, "c.jpg");
    C.DataBase->Open();
    const TMiniDBFileIO *F = C.DataBase->FileIO();
    Offset = F->TableOffset(F->TableIndexOf("Cache1"));
    C.CloseAll();
  }
  // Cache1's first record block now lies beyond the end of the file.
  QByteArray Bytes = ReadFile(File);
  ASSERT_GT(Offset, 0);
  std::memset(Bytes.data() + Offset + minidb::ThFirstBlock, 0x7f, 4);
  ASSERT_TRUE(WriteFile(File, Bytes));

  TThumbCache C;
  C.Bind(File);
  ASSERT_TRUE(C.OpenCacheTable(1));
  EXPECT_EQ(C.CacheDB->RecordCount(), 0);
  AddRow(C, 1, "d.jpg");
  EXPECT_EQ(RowCount(C, 1), 1);
  EXPECT_EQ(RowCount(C, 2), 1);
  EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 2));
}

namespace {

// A buffer whose next read, once armed, fails (once).
class TReadFailingBuffer : public QBuffer {
public:
  using QBuffer::QBuffer;
  std::atomic<bool> FailNextRead{false};

protected:
  qint64 readData(char *Data, qint64 Len) override {
    if (FailNextRead.exchange(false))
      return -1;
    return QBuffer::readData(Data, Len);
  }
};

} // namespace

TEST(ThumbCacheReliability, ARowThatCannotBeReadKeepsTheTableAndItsTags) {
  TempDir D;
  const std::vector<TThumbItem> Items = MakeFolder(D, 3);
  QByteArray Bytes;
  TReadFailingBuffer Device(&Bytes);
  Device.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache C(mtMemory);
    ASSERT_TRUE(C.CreateThumbDB(Name, 2));
    ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
    TThumbMaker M;
    M.MakeThumbnail(D.file("0000.png"));
    const QByteArray Jpeg = M.SaveJpeg();
    for (int I = 0; I < 3; ++I) {
      TCacheRow R;
      R.ItemNO = I;
      R.FileName = Items[size_t(I)].FileName;
      R.FileTime = Items[size_t(I)].FileTime;
      R.FileSize = int32_t(Items[size_t(I)].FileSize);
      R.ImageType = 8;
      R.IsTag = I > 0;
      C.AppendCacheRow(R, Jpeg);
    }
    C.CacheDB->SetIndexName("IDX_ItemNO");
    C.CacheDB->First();

    // The first row loads; reading the second fails.
    TSink Sink;
    std::atomic<bool> Stop{false};
    TThumbThreadSetup S = FakeView(Items, Sink, 1);
    S.Cache = &C;
    S.CacheOn = true;
    S.SkipReconcile = false;
    S.Deliver = [&](TThumbUpdate &&U) {
      if (U.Kind == TThumbUpdate::ukLoaded)
        Device.FailNextRead = true;
      Sink.Take(std::move(U));
    };
    TUpdateThumbsThread T(std::move(S), Stop);
    T.Start();
    T.WaitFor();
    EXPECT_EQ(Sink.MadeRows(), (std::vector<int>{1, 2})) << "the rows not read are made for the view";

    // The next visit finds every row with its tag, once.
    ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
    std::map<QString, bool> Tags;
    int Rows = 0;
    for (C.CacheDB->First(); !C.CacheDB->Eof(); C.CacheDB->Next(), ++Rows) {
      TCacheRow R;
      TThumbCache::ReadCacheRow(C.CacheDB, R);
      Tags[R.FileName] = R.IsTag;
    }
    EXPECT_EQ(Rows, 3);
    EXPECT_EQ(Tags, (std::map<QString, bool>{{"0000.png", false}, {"0001.png", true}, {"0002.png", true}}));
    C.CloseAll();
  }
  UnregisterMemoryMedium(Name);
}
