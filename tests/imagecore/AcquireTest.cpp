// TImgIO's acquisition against SANE's test backend (scanimage as the oracle), the modeless
// entry points, the black-and-white mode and the format-options dialog hook.

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "PxTestUtils.h"
#include "IOTestUtils.h"
#include "SaneTestConfig.h"
#include "formats/pxmio/IOPreviews.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxDirectShow.h"

using namespace twtest;

namespace {

// Every test starts from a small patterned work image and a copy of its rows, so a failed
// acquisition can be proved to have left the picture alone. Choose sets up the scan, Acquire runs
// it, and ExpectOracle compares the result byte for byte; ExpectOracle relies on Choose having set
// the same resolution and test picture.
class Acquire : public ::testing::Test {
protected:
  void SetUp() override {
    IO.WorkBitmap()->Allocate(3, 2, pxRGB24);
    FillPattern(*IO.WorkBitmap(), 4);
    Before = Rows(*IO.WorkBitmap());
    IO.OnFinishWork = [this](QObject *) { ++Finished; };
  }
  // Reads the test backend's capabilities, then chooses the pixel type and 50 DPI.
  void Choose(int32_t PixelType, QMap<QString, QString> Options = {}) {
    TPxTWainParams &T = IO.TWainParams();
    // An ASSERT in a helper returns from the helper only: a failed selection is reported, but the
    // calling test still goes on to Acquire.
    ASSERT_TRUE(T.FillSourceList()) << T.LastStatusText.toStdString();
    TSaneScanner S;
    QString Error;
    ASSERT_TRUE(S.Open(T.SelectedDevice(), Error));
    T.ReadCapabilities(S, T.SelectedDevice());
    T.PixelType.SetCurrentValue(PixelType);
    T.XResolution.SetCurrentValue(50);
    // Replaces any "test-picture" the caller passed, because ExpectOracle asks scanimage for this
    // pattern.
    Options.insert("test-picture", "Color pattern");
    // The whole map is replaced, so options from an earlier Choose in the same test, such as
    // "three-pass", do not carry over.
    T.Options = Options;
  }
  // The image equals scanimage's with the same options.
  void ExpectOracle(const QStringList &Args, bool Wide = false) {
    const TPnm P = ScanImageOracle(Config.Path(), Args + QStringList{"--resolution", "50", "--test-picture", "Color pattern"});
    TPxBitmap &B = *IO.WorkBitmap();
    ASSERT_EQ(B.GetWidth(), P.Width);
    ASSERT_EQ(B.GetHeight(), P.Height);
    const int Step = Wide ? 2 : 1; // 16-bit PNM samples: high byte first
    // Checked before the loop because the row pointers below are computed from these sizes.
    ASSERT_EQ(P.Pixels.size(), int64_t(P.RowBytes()) * P.Height * Step);
    for (int Y = 0; Y < P.Height; ++Y) {
      const auto *Want = reinterpret_cast<const uint8_t *>(P.Pixels.constData()) + int64_t(Y) * P.RowBytes() * Step;
      const uint8_t *Got = B.GetScanline(Y);
      // PNM stores red first, so the index is mirrored within each pixel: X = 3 reads byte 5, X =
      // 4 reads byte 4 and X = 5 reads byte 3. In a P4 bitmap a set bit is black, hence the
      // inversion.
      for (int X = 0; X < P.RowBytes(); ++X) {
        // Ours: 1-bit 1 white, RGB stored blue first.
        const uint8_t G = P.Kind == '4' ? uint8_t(~Got[X]) : P.Kind == '6' ? Got[X - X % 3 + 2 - X % 3] : Got[X];
        // With Step 2 only bytes 0, 2, 4 and so on are compared, the high half of each 16-bit
        // sample.
        ASSERT_EQ(G, Want[X * Step]) << "row " << Y << " byte " << X;
      }
    }
  }

  // Declared before IO, so it is constructed first and destroyed after it.
  TSaneConfig Config;
  TImgIO IO;
  std::vector<QByteArray> Before;
  int Finished = 0;
};

TEST_F(Acquire, PixelTypesMatchScanimage) {
  struct Case {
    int32_t PixelType;
    TPxPixelFormatId Format;
    QStringList Args;
  } Cases[] = {
      {pxtColor, pxRGB24, {"--mode", "Color"}},
      {pxtGray, px8Gray, {"--mode", "Gray"}},
      {pxtLineart, px1Bit, {"--mode", "Gray", "--depth", "1"}},
  };
  // One TImgIO runs all the cases in turn, so each scan must also replace the format and size left
  // by the one before.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.PixelType);
    Choose(C.PixelType);
    EXPECT_EQ(IO.TWainParams().PixelType.Count(), 3);
    ASSERT_TRUE(IO.Acquire(0)) << IO.TWainParams().LastStatusText.toStdString();
    EXPECT_FALSE(IO.AbortFlag());
    EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), C.Format);
    EXPECT_EQ(IO.IOParams()->DPIX, 50);
    EXPECT_EQ(IO.IOParams()->DPIY, 50);
    EXPECT_EQ(IO.TWainParams().LastStatus, 0);
    ExpectOracle(C.Args);
  }
  EXPECT_EQ(Finished, 3);
}

TEST_F(Acquire, ThreePassAndHandScanner) {
  Choose(pxtColor, {{"three-pass", "yes"}, {"three-pass-order", "GBR"}});
  ASSERT_TRUE(IO.Acquire(0)) << IO.TWainParams().LastStatusText.toStdString();
  // The oracle gets no pass options: planes delivered in the order GBR must still end up as the
  // same picture as a single-pass scan.
  ExpectOracle({"--mode", "Color"});
  // No line count: read to the end.
  Choose(pxtGray, {{"hand-scanner", "yes"}});
  ASSERT_TRUE(IO.Acquire(0)) << IO.TWainParams().LastStatusText.toStdString();
  ExpectOracle({"--mode", "Gray", "--hand-scanner=yes"});
}

TEST_F(Acquire, SixteenBitsUnlessNative) {
  Choose(pxtGray, {{"depth", "16"}});
  ASSERT_TRUE(IO.Acquire(0));
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), px8Gray);
  // Matching the high bytes means samples are cut, not rounded: 0x12F0 has to become 0x12, not
  // 0x13.
  ExpectOracle({"--mode", "Gray", "--depth", "16"}, true);
  IO.SetNativePixelFormat(true);
  Choose(pxtColor, {{"depth", "16"}});
  ASSERT_TRUE(IO.Acquire(0));
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB48);
}

TEST_F(Acquire, FailuresLeaveTheImage) {
  // Cancelled from the progress handler: the scan waits on its first rows until it is.
  Choose(pxtColor, {{"read-limit", "yes"}, {"read-limit-size", "1000"}});
  TSaneScanner::SetScanRowHook([](TSaneScanner &S, int) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline ends the wait if the cancel never arrives, so the test fails instead of
    // hanging.
    while (!S.Cancelled() && std::chrono::steady_clock::now() < End)
      std::this_thread::yield();
    return true;
  });
  IO.OnProgress = [this](QObject *, int) { IO.SetAbortFlag(true); };
  EXPECT_FALSE(IO.Acquire(0));
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
  EXPECT_EQ(IO.TWainParams().LastStatusText, QStringLiteral("Operation was canceled"));
  // Without this the handler would cancel the next scans too, hiding the device errors they are
  // meant to show.
  IO.OnProgress = nullptr;
  // A device error after some rows.
  Choose(pxtGray, {{"read-limit", "yes"}, {"read-limit-size", "1000"}});
  TSaneScanner::SetFailAfterRows(20);
  EXPECT_FALSE(IO.Acquire(0));
  // Rows read before the error must not reach the work image.
  EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
  EXPECT_EQ(IO.TWainParams().LastStatusText, QStringLiteral("Error during device I/O"));
  // The setting is static and outlives this scan, so it is put back before the next one.
  TSaneScanner::SetFailAfterRows(-1);
  // A value the scanner refuses.
  Choose(pxtGray, {{"mode", "Sepia"}});
  EXPECT_FALSE(IO.Acquire(0));
  EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
  // OnFinishWork fires once for each Acquire, including the cancelled and the failed ones.
  EXPECT_EQ(Finished, 3);
}

TEST_F(Acquire, NoScannerAnswersFalseWithAText) {
  TSaneConfig Empty("");
  EXPECT_FALSE(IO.Acquire(0));
  // The flag is set here without a cancel, so it alone does not tell a cancel from a failure; the
  // status text does.
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_FALSE(IO.TWainParams().LastStatusText.isEmpty());
  EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
  EXPECT_EQ(Finished, 1);
  // Cameras: no camera layer installed.
  EXPECT_FALSE(IO.Acquire(1));
  EXPECT_FALSE(IO.GetWIAParams()->LastErrorText.isEmpty());
  EXPECT_EQ(IO.GetWIAParams(), IO.GetWIAParams());
}

TEST_F(Acquire, QueuedOnAnIOThread) {
  TPxBitmap Borrowed;
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.SetAsynchronous(true);
  Choose(pxtGray);
  EXPECT_TRUE(IO.Acquire(0));
  // The true from Acquire only says that the scan was queued. The flag and the bitmap are read
  // after this wait, which must also end before Borrowed goes out of scope.
  IO.WaitThreads(false);
  EXPECT_FALSE(IO.AbortFlag()) << IO.TWainParams().LastStatusText.toStdString();
  EXPECT_EQ(Borrowed.GetPixelFormat(), px8Gray);
  EXPECT_EQ(Borrowed.GetWidth(), 157);
}

TEST_F(Acquire, ModelessArrivalAndBlackWhiteMode) {
  TPxBitmap Arrived;
  Arrived.Allocate(5, 4, px8Gray);
  TIOParamsVals *Params = nullptr;
  IO.OnAcquireBitmap = [](QObject *, TPxBitmap *, bool &Handled) { Handled = true; };
  // A handler that sets Handled keeps the bitmap from IO: the work image stays and Params is not
  // filled in. Unhandled, the picture is taken over and Params points at IO's own parameters.
  IO.AcquireBitmapArrived(&Arrived, Params);
  EXPECT_EQ(Params, nullptr);
  EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
  IO.OnAcquireBitmap = nullptr;
  IO.AcquireBitmapArrived(&Arrived, Params);
  EXPECT_EQ(Params, IO.IOParams());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 5);
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), px8Gray);

  IO.SetBWConversionMode(0);
  EXPECT_EQ(IO.BWConversionMode(), 0);
  EXPECT_EQ(IO.WorkBitmap()->BlackWhiteConversion(), 0);
}

// The video-capture object: made once, bound to the attached view's window with the frame and
// event messages; without a capture source it answers false and leaves the target alone.
TEST_F(Acquire, VideoCaptureObjectIsMadeOnceAndBoundToTheView) {
  TStubView View;
  View.Px = std::make_unique<TPxBitmap>();
  View.Px->Allocate(3, 2, pxRGB24);
  IO.SetAttachedImg(&View);
  TPxDirectShow *Capture = IO.GetDShowParams();
  ASSERT_NE(Capture, nullptr);
  EXPECT_EQ(IO.GetDShowParams(), Capture);
  EXPECT_EQ(Capture->NotifyWindow(), &View);
  EXPECT_EQ(Capture->NewFrameMessage(), 8025u);
  EXPECT_EQ(Capture->EventMessage(), 8026u);
  const std::vector<QByteArray> Shown = Rows(*View.Px);
  EXPECT_FALSE(Capture->GetSample(View.Px.get()));
  EXPECT_FALSE(Capture->LastErrorText.isEmpty());
  EXPECT_EQ(Rows(*View.Px), Shown);
  SetPxDirectShowSource([](TPxDirectShow &, TPxBitmap *Target) {
    Target->Allocate(2, 2, px8Gray);
    return true;
  });
  EXPECT_TRUE(Capture->GetSample(View.Px.get()));
  EXPECT_EQ(View.Px->GetPixelFormat(), px8Gray);
  // The source is shared by all capture objects, so it is removed before other tests run.
  SetPxDirectShowSource({});
  // View is local while IO belongs to the fixture and outlives it, so it is detached first.
  IO.SetAttachedImg(nullptr);
  // Without a view nothing is bound.
  TImgIO Alone;
  EXPECT_EQ(Alone.GetDShowParams()->NotifyWindow(), nullptr);
}

// A fake format-options dialog: shows when the page set holds a page of the registry, records
// what it was given.
class Previews : public ::testing::Test {
protected:
  void SetUp() override {
    SetIOPreviewsFactory([this](TIOPreviewsRequest &R) {
      // A copy, because the tests look at the request after DoPreviews has returned.
      Seen = R;
      ++Calls;
      // Noted at the call itself, since the format seen afterwards could not show that the
      // conversion came before the dialog.
      FormatAtOpen = R.Image->GetPixelFormat();
      // For ppCurrent the file type decides: its registry entry must exist and have a dialog page.
      // Otherwise any nonzero page set will do, so ppJPEG opens whatever FILETYPE is.
      const bool HasPage = (R.Pages & ppCurrent) ? (FindFormatEntryByType(R.Params->FILETYPE) &&
                                                    FindFormatEntryByType(R.Params->FILETYPE)->DialogPage)
                                                 : R.Pages != 0;
      if (!HasPage)
        return false;
      if (R.OnShow)
        R.OnShow(&Dialog);
      return Answer;
    });
    IO.WorkBitmap()->Allocate(4, 4, px8Palette);
  }
  // The factory holds this fixture's pointer and must not outlive it.
  void TearDown() override { SetIOPreviewsFactory({}); }

  TImgIO IO;
  QObject Dialog;
  TIOPreviewsRequest Seen;
  TPxPixelFormatId FormatAtOpen = pxNoFormat;
  int Calls = 0;
  bool Answer = true;
};

TEST_F(Previews, OpensTheRegisteredDialog) {
  QObject *Previewed = nullptr;
  IO.OnIOPreview = [&](QObject *, QObject *Form) { Previewed = Form; };
  IO.IOParams()->FILETYPE = ioJPEG;
  IO.SetPreviewsParams(ioppDefaultLockPreview);
  EXPECT_TRUE(IO.DoPreviews(ppCurrent));
  EXPECT_EQ(Previewed, &Dialog);
  // The palette image became 24-bit before the dialog opened, and stays so.
  EXPECT_EQ(FormatAtOpen, pxRGB24);
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB24);
  EXPECT_EQ(Seen.Params, IO.IOParams());
  EXPECT_TRUE(Seen.LockPreview);
  // The test sets only the lock flag, so these sizes and the conversion mode are defaults.
  EXPECT_EQ(Seen.PageControlHeight, 122);
  EXPECT_EQ(Seen.DialogHeight, 360);
  EXPECT_EQ(Seen.BWConversionMode, 1);
  Answer = false;
  // The dialog's refusal comes back as the result of DoPreviews.
  EXPECT_FALSE(IO.DoPreviews(ppJPEG));
}

TEST_F(Previews, NoPageNoDialogAndTheHandledHook) {
  IO.IOParams()->FILETYPE = ioICO;
  QObject *Previewed = nullptr;
  IO.OnIOPreview = [&](QObject *, QObject *Form) { Previewed = Form; };
  EXPECT_FALSE(IO.DoPreviews(ppCurrent));
  EXPECT_EQ(Previewed, nullptr);
  IO.OnDoPreviews = [](QObject *, bool &Handled) { Handled = true; };
  // The refused request above may have counted, so counting restarts to show that a handled hook
  // never reaches the factory.
  Calls = 0;
  EXPECT_TRUE(IO.DoPreviews(ppJPEG));
  EXPECT_EQ(Calls, 0);
  // Without a registered dialog the answer is false.
  IO.OnDoPreviews = nullptr;
  SetIOPreviewsFactory({});
  EXPECT_FALSE(IO.DoPreviews(ppJPEG));
}

} // namespace
