// The update thread with a fake view: the order of the making (following the view, wrapping,
// with one and with several workers), stopping, pausing, failed files, the reconcile and the
// renumbering of rows.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <QDir>
#include <QThread>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/UpdateThumbsThread.h"

using namespace twtest;
using namespace thumbtest;

namespace {

std::vector<int> Range(int From, int To) {
  std::vector<int> R;
  for (int I = From; I < To; ++I)
    R.push_back(I);
  return R;
}

} // namespace

TEST(UpdateThread, MakingFollowsTheViewAndWraps) {
  TempDir D;
  const std::vector<TThumbItem> Items = MakeFolder(D, 1000);
  std::vector<int> Expected = Range(600, 1000);
  for (int I : Range(0, 600))
    Expected.push_back(I);
  for (int Workers : {1, 4}) {
    // Scrolled to item 600 before the start.
    TSink Sink;
    std::atomic<bool> Stop{false};
    TThumbThreadSetup S = FakeView(Items, Sink, Workers);
    S.TopItemIndex = [] { return 600; };
    TUpdateThumbsThread T(std::move(S), Stop);
    T.Start();
    T.WaitFor();
    EXPECT_EQ(Sink.MadeRows(), Expected) << Workers << " workers";
    EXPECT_EQ(T.Done, 1000);
    // The gauge went from 0 to the full count and back to 0.
    std::lock_guard<std::mutex> G(Sink.Lock);
    ASSERT_GE(Sink.Updates.size(), 3u);
    EXPECT_EQ(Sink.Updates.front().Kind, TThumbUpdate::ukGauge);
    EXPECT_EQ(Sink.Updates.front().GaugeValue, 0);
    EXPECT_EQ(Sink.Updates.front().GaugeMax, 1000);
    const TThumbUpdate &LastMade = Sink.Updates[Sink.Updates.size() - 3];
    EXPECT_EQ(LastMade.GaugeValue, 1000);
    EXPECT_EQ(Sink.Updates[Sink.Updates.size() - 2].GaugeValue, 0);
    EXPECT_EQ(Sink.Updates[Sink.Updates.size() - 2].GaugeMax, 0);
    EXPECT_EQ(Sink.Updates.back().Kind, TThumbUpdate::ukFinished);
  }
  // Scrolling while the thread works: the making moves to the new top item after what was
  // already sent out, and comes back for the skipped items at the end.
  for (int Workers : {1, 4}) {
    TSink Sink;
    std::atomic<bool> Stop{false};
    TThumbThreadSetup S = FakeView(std::vector<TThumbItem>(Items.begin(), Items.begin() + 300), Sink, Workers);
    S.TopItemIndex = [&Sink] { return Sink.Made >= 10 ? 200 : 0; };
    TUpdateThumbsThread T(std::move(S), Stop);
    T.Start();
    T.WaitFor();
    const std::vector<int> Rows = Sink.MadeRows();
    ASSERT_EQ(Rows.size(), 300u);
    const auto At200 = std::find(Rows.begin(), Rows.end(), 200) - Rows.begin();
    const int Before = int(At200);
    // Made before the turn: the ten seen, the window handed out (two per worker) and, on a
    // slow machine, a batch taken but not yet counted by the sink (at most another window).
    EXPECT_GE(Before, 10);
    EXPECT_LE(Before, 10 + 2 * (2 * Workers));
    EXPECT_EQ(std::vector<int>(Rows.begin(), Rows.begin() + Before), Range(0, Before));
    EXPECT_EQ(std::vector<int>(Rows.begin() + Before, Rows.begin() + Before + 100), Range(200, 300));
    EXPECT_EQ(std::vector<int>(Rows.begin() + Before + 100, Rows.end()), Range(Before, 200));
  }
}

TEST(UpdateThread, RowsAreStoredInOrderAndAStopFlushesThem) {
  TempDir D, DbDir;
  std::vector<TThumbItem> Items = MakeFolder(D, 40);
  WriteFile(D.file("0003.png"), "not a picture");
  Items[3].FileSize = 13;
  Items[5].ThumbReady = true; // came from the cache
  const QString File = DbDir.file("RERovida.db");
  {
    TThumbCache C;
    ASSERT_TRUE(C.CreateThumbDB(File, 2));
    ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
    TSink Sink;
    std::atomic<bool> Stop{false};
    TThumbThreadSetup S = FakeView(Items, Sink, 3);
    S.Cache = &C;
    S.CacheOn = true;
    S.Deliver = [&](TThumbUpdate &&U) {
      Sink.Take(std::move(U));
      if (Sink.Made == 10)
        Stop = true;
    };
    TUpdateThumbsThread T(std::move(S), Stop);
    T.Start();
    T.WaitFor();
    EXPECT_EQ(T.Done, 10);
    EXPECT_EQ(Sink.MadeRows(), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
    std::lock_guard<std::mutex> G(Sink.Lock);
    for (const TThumbUpdate &U : Sink.Updates)
      if (U.Kind == TThumbUpdate::ukMade && U.Row == 3) {
        EXPECT_EQ(U.ImageType, 0); // the failed picture, no row: its bytes travel
        ASSERT_TRUE(U.Picture);
        EXPECT_EQ(U.Picture->GetWidth(), 50);
        EXPECT_EQ(U.RecNo, -1);
        TPxBitmap B;
        ASSERT_TRUE(TThumbMaker::LoadJpegBlob(U.Jpeg, B));
        EXPECT_EQ(B.GetWidth(), 50);
      } else if (U.Kind == TThumbUpdate::ukMade) {
        EXPECT_EQ(U.ImageType, 8);
        EXPECT_EQ(U.Width, 16);
        // Its row gives the picture back.
        EXPECT_TRUE(U.Jpeg.isEmpty());
        TPxBitmap B;
        ASSERT_TRUE(TThumbMaker::LoadJpegBlob(C.ReadCacheBlobOf(U.RecNo), B)) << U.Row;
        EXPECT_EQ(B.GetWidth(), 16);
      }
    C.CloseAll();
  }
  // Another process's view of the file: the nine rows, in order, with their pictures.
  TThumbCache Reader;
  Reader.Bind(File);
  ASSERT_TRUE(Reader.OpenCacheTable(1));
  TMiniTable *T = Reader.CacheDB;
  T->SetIndexName("IDX_ItemNO");
  std::vector<int> Numbers;
  for (T->First(); !T->Eof(); T->Next()) {
    TCacheRow Row;
    TThumbCache::ReadCacheRow(T, Row);
    Numbers.push_back(Row.ItemNO);
    EXPECT_EQ(Row.FileName, Items[size_t(Row.ItemNO)].FileName);
    EXPECT_EQ(Row.FileSize, Items[size_t(Row.ItemNO)].FileSize);
    TPxBitmap B;
    EXPECT_TRUE(TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(T), B));
    EXPECT_EQ(B.GetWidth(), 16);
  }
  EXPECT_EQ(Numbers, (std::vector<int>{0, 1, 2, 4, 6, 7, 8, 9, 10}));
}

TEST(UpdateThread, BusyInterfacePausesTheMaking) {
  TempDir D;
  TSink Sink;
  std::atomic<bool> Stop{false}, Busy{true};
  std::atomic<int> Asked{0};
  TThumbThreadSetup S = FakeView(MakeFolder(D, 5), Sink, 2);
  S.Busy = [&] {
    ++Asked;
    return Busy.load();
  };
  TUpdateThumbsThread T(std::move(S), Stop);
  T.Start();
  while (Asked < 20)
    QThread::yieldCurrentThread();
  EXPECT_EQ(Sink.Made, 0);
  Busy = false;
  T.WaitFor();
  EXPECT_EQ(Sink.Made, 5);
}

TEST(UpdateThread, ReconcileLoadsDropsAndRenumbersRows) {
  TempDir D, DbDir;
  std::vector<TThumbItem> Items = MakeFolder(D, 3); // 0000, 0001, 0002
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(DbDir.file("RERovida.db"), 2));
  ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
  TThumbMaker M;
  M.MakeThumbnail(D.file("0000.png"));
  const QByteArray Jpeg = M.SaveJpeg();
  // Rows written in the old order 0002, 0001, 0000; 0001 changed since, "gone.png" deleted,
  // "movie.avi" of a type not shown now.
  auto Add = [&](const TThumbItem &I, int No, int32_t Size) {
    TCacheRow R;
    R.ItemNO = No;
    R.FileName = I.FileName;
    R.FileTime = I.FileTime;
    R.FileSize = Size;
    R.ImageType = 8;
    R.Width = 16;
    R.IsTag = No == 0;
    C.AppendCacheRow(R, Jpeg);
    return TThumbCache::CurrentRecNo(C.CacheDB);
  };
  const int32_t First = Add(Items[2], 0, int32_t(Items[2].FileSize));
  Add(Items[1], 1, 1);
  Add(Items[0], 2, int32_t(Items[0].FileSize));
  TThumbItem Gone = Items[0], Movie = Items[0];
  Gone.FileName = "gone.png";
  Movie.FileName = "movie.avi";
  Add(Gone, 3, 5);
  Add(Movie, 4, 5);
  C.CacheDB->SetIndexName("IDX_ItemNO");
  C.CacheDB->First();

  TSink Sink;
  std::atomic<bool> Stop{false};
  TThumbThreadSetup S = FakeView(Items, Sink, 1);
  S.Cache = &C;
  S.CacheOn = true;
  S.SkipReconcile = false;
  S.BrowserContent = 0;
  // The list asks for a stored picture while the thread owns the database.
  bool Asked = false;
  S.TakeFetches = [&] {
    const bool Now = !Asked;
    Asked = true;
    return Now ? std::vector<int32_t>{First} : std::vector<int32_t>{};
  };
  TUpdateThumbsThread T(std::move(S), Stop);
  T.Start();
  T.WaitFor();
  EXPECT_EQ(Sink.MadeRows(), std::vector<int>{1}); // only the changed file is made again
  {
    std::lock_guard<std::mutex> G(Sink.Lock);
    int Loaded = 0, Fetched = 0;
    for (const TThumbUpdate &U : Sink.Updates)
      if (U.Kind == TThumbUpdate::ukLoaded) {
        ++Loaded;
        EXPECT_FALSE(U.Picture); // read back when it is drawn
        EXPECT_GE(U.RecNo, 0);
        EXPECT_EQ(U.IsTagged, U.Row == 2);
      } else if (U.Kind == TThumbUpdate::ukFetched) {
        ++Fetched;
        EXPECT_EQ(U.RecNo, First);
        TPxBitmap B;
        ASSERT_TRUE(TThumbMaker::LoadJpegBlob(U.Jpeg, B));
        EXPECT_EQ(B.GetWidth(), 16);
      }
    EXPECT_EQ(Loaded, 2);
    EXPECT_EQ(Fetched, 1);
  }
  // Rows now: 0000 -> 0, 0001 (made again) -> 1, 0002 -> 2; "movie.avi" kept, "gone.png" dropped.
  ASSERT_TRUE(C.OpenCacheTable(C.CacheDB->Tag()));
  std::map<QString, int> Rows;
  for (C.CacheDB->First(); !C.CacheDB->Eof(); C.CacheDB->Next()) {
    TCacheRow R;
    TThumbCache::ReadCacheRow(C.CacheDB, R);
    EXPECT_EQ(Rows.count(R.FileName), 0u) << R.FileName.toStdString();
    Rows[R.FileName] = R.ItemNO;
  }
  EXPECT_EQ(Rows, (std::map<QString, int>{{"0000.png", 0}, {"0001.png", 1}, {"0002.png", 2}, {"movie.avi", 4}}));
}
