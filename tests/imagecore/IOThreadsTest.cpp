// Asynchronous mode of TImgIO: queued loads on I/O threads, waiting, aborting, nesting.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

using namespace std::chrono_literals;

// A codec slot (PCX unless said) whose reader runs the test's body and answers 7 pages; the slot
// is given back afterwards.
class TScriptedCodec {
public:
  using TBody = std::function<void(TPxBitmap *, TIOProgressState &)>;
  // The slot's present codec is fetched in the initialiser list, before SetBuiltinCodec overwrites
  // it, so the destructor can put it back. Test bodies capture locals by reference, so those
  // locals are declared ahead of the codec and have to outlive the reads that use them.
  explicit TScriptedCodec(TBody Body, int Type = ioPCX) : FType(Type), FSaved(BuiltinCodec(Type)) {
    TIOBuiltinCodec C;
    C.Read = [Body](TStream *, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &) {
      P.WIDTH = 2;
      B->Allocate(2, 2, pxRGB24);
      Body(B, Pr);
      // Seven differs from the -1 of a queued call, so a test can tell which of the two answers it
      // got.
      return 7;
    };
    SetBuiltinCodec(Type, C);
  }
  ~TScriptedCodec() { SetBuiltinCodec(FType, FSaved); }

private:
  int FType;
  TIOBuiltinCodec FSaved;
};

// IO is a fixture member and outlives the locals of the test body. A test that queues a load on it
// must therefore wait before returning, or the read would go on with captured variables and a
// codec slot that are gone. Borrowed is declared before IO, so it is destroyed after it.
struct TAsyncFixture : ::testing::Test {
  twtest::TempDir Dir;
  QString File;
  TPxBitmap Borrowed;
  TImgIO IO;
  void SetUp() override {
    File = Dir.file("a.pcx");
    ASSERT_TRUE(twtest::WriteFile(File, QByteArray(64, 'x')));
    IO.SetAsynchronous(true);
  }
};

TEST_F(TAsyncFixture, OwnedBitmapRunsSynchronously) {
  // Starts false, so a reader that was not run at all fails the test too.
  std::atomic<bool> OnCaller{false};
  const auto Caller = std::this_thread::get_id();
  TScriptedCodec C([&](TPxBitmap *, TIOProgressState &) { OnCaller = std::this_thread::get_id() == Caller; });
  ASSERT_TRUE(IO.OwnsBitmap());
  IO.LoadFromFile(File);
  EXPECT_TRUE(OnCaller);
  EXPECT_EQ(IO.ThreadsCount(), 0);
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 2);
  EXPECT_FALSE(IO.AbortFlag());
}

TEST_F(TAsyncFixture, BorrowedBitmapLoadsOnAThreadAndWaitCollectsIt) {
  // OnCaller starts true here, the reverse of the synchronous test: a reader has to run on another
  // thread to clear it.
  std::atomic<bool> Release{false}, OnCaller{true};
  const auto Caller = std::this_thread::get_id();
  TScriptedCodec C([&](TPxBitmap *, TIOProgressState &) {
    OnCaller = std::this_thread::get_id() == Caller;
    // Holding the read until Release keeps the thread listed, which makes the count of 1 below
    // independent of timing.
    while (!Release)
      std::this_thread::sleep_for(1ms);
  });
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.LoadFromFile(File);
  EXPECT_EQ(IO.ThreadsCount(), 1); // the call returned while the read runs
  // Must come before the wait; WaitThreads(false) lets the read finish by itself, and this one
  // would not end.
  Release = true;
  IO.WaitThreads(false);
  EXPECT_EQ(IO.ThreadsCount(), 0);
  EXPECT_FALSE(OnCaller);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(Borrowed.GetWidth(), 2);
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioPCX);
}

TEST_F(TAsyncFixture, AQueuedCountingLoaderAnswersMinusOne) {
  TScriptedCodec C([](TPxBitmap *, TIOProgressState &) { std::this_thread::sleep_for(20ms); }, ioTIFF);
  IO.SetAttachedPxBitmap(&Borrowed);
  // The page count does not exist yet when a queued call returns, hence -1; the synchronous call
  // below answers the reader's 7.
  EXPECT_EQ(IO.LoadFromFileTIFF(File), -1);
  IO.WaitThreads(false);
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioTIFF); // known once the thread ended
  IO.SetAsynchronous(false);
  EXPECT_EQ(IO.LoadFromFileTIFF(File), 7);
}

TEST_F(TAsyncFixture, AbortStopsTheReadAtItsNextProgressCheck) {
  std::atomic<int> Checks{0};
  TScriptedCodec C([&](TPxBitmap *, TIOProgressState &Pr) {
    // A long read that looks at the flag now and then.
    for (int I = 0; I < 100000 && !Pr.Aborted(); ++I) {
      ++Checks;
      std::this_thread::sleep_for(1ms);
    }
  });
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.LoadFromFilePCX(File);
  // Three checks prove that the read is inside its loop, so the abort meets a running read and not
  // one still to start.
  while (Checks < 3)
    std::this_thread::sleep_for(1ms);
  const auto T0 = std::chrono::steady_clock::now();
  IO.WaitThreads(true);
  // Left alone, the loop would sleep for at least 100000 x 1 ms = 100 s, so ending within 5 s
  // shows that the abort cut it short.
  EXPECT_LT(std::chrono::steady_clock::now() - T0, 5s);
  EXPECT_EQ(IO.ThreadsCount(), 0);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_LT(Checks, 100000);
}

TEST_F(TAsyncFixture, ANestedCallRunsOnTheSameThread) {
  int CountInside = -1;
  bool InIOThread = false;
  bool NestedDone = false;
  TMemoryStream Inner;
  Inner.WriteBuffer("xxxx", 4);
  TScriptedCodec C([&](TPxBitmap *, TIOProgressState &) {
    // The nested load goes to the same PCX slot and so enters this body again. NestedDone makes
    // that second entry return at once; without it the calls would recurse without end.
    if (NestedDone || !IO.IsInIOThread())
      return;
    InIOThread = true;
    NestedDone = true;
    // WriteBuffer left the position at the end of the data.
    Inner.SetPosition(0);
    IO.LoadFromStreamPCX(&Inner); // queueable, but listed thread: runs here
    CountInside = IO.ThreadsCount();
  });
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.LoadFromFilePCX(File);
  IO.WaitThreads(false);
  EXPECT_TRUE(InIOThread);
  EXPECT_TRUE(NestedDone);
  // Still 1: the outer load is listed and the nested one added no thread.
  EXPECT_EQ(CountInside, 1);
}

TEST_F(TAsyncFixture, AnExceptionInTheThreadSetsAbortFlag) {
  TScriptedCodec C([](TPxBitmap *, TIOProgressState &) { throw std::runtime_error("broken"); });
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.LoadFromFilePCX(File);
  IO.WaitThreads(false);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(IO.ThreadsCount(), 0);
}

TEST_F(TAsyncFixture, SeveralQueuedCallsRunAtOnceAndTheEngineWaitsWhenDestroyed) {
  std::atomic<int> Running{0}, Peak{0};
  std::atomic<bool> Release{false};
  TScriptedCodec C([&](TPxBitmap *, TIOProgressState &) {
    Peak = std::max(Peak.load(), ++Running);
    while (!Release)
      std::this_thread::sleep_for(1ms);
    --Running;
  });
  TPxBitmap B1, B2;
  {
    TImgIO A;
    A.SetAsynchronous(true);
    A.SetAttachedPxBitmap(&B1);
    A.LoadFromFilePCX(File);
    A.LoadFromFilePCX(File);
    // Both readers are held by Release, so neither can leave the list before this check.
    EXPECT_EQ(A.ThreadsCount(), 2);
    while (Peak < 2)
      std::this_thread::sleep_for(1ms);
    // Has to be set inside the block, since the destructor at its end waits for readers that loop
    // until they see it.
    Release = true;
  } // ~TImgIO waits for both
  EXPECT_EQ(Running, 0);
  EXPECT_EQ(Peak, 2);
}

} // namespace
