// The quick full-screen launch: its scale, zoom and placement rules, and the bare form it shows
// before the browser exists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "../browser/HistoryTestUtils.h"
#include "viewer/Viewer.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/ThumbCacheLink.h"
#include "editing/Editing.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "controls/ImgView.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

using namespace twtest;

namespace {

void MakeJpeg(const QString &FileName, int Width, int Height) {
  InitImageCore(); // before any image is made (once per run)
  TPxBitmap B(Width, Height, pxRGB24);
  B.Fill(128);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->JPEG_QUALITY = 80;
  IO.IOParams()->BITSPERSAMPLE = 8;
  IO.IOParams()->SAMPLESPERPIXEL = 3;
  IO.SaveToFile(FileName);
  ASSERT_FALSE(IO.AbortFlag());
}

} // namespace

TEST(QuickLaunch, JpegScale) {
  struct TCase {
    int W0, H0, MW, MH, BestFit;
    bool Smooth;
    int Scale;
  };
  const TCase Cases[] = {
      {4000, 3000, 1280, 1024, 1, true, 2}, // a quarter would be enlarged (X = 1.28)
      {8000, 6000, 1280, 1024, 1, true, 3}, // X = 0.64
      {3000, 2000, 1920, 1080, 1, true, 1}, // halves fit the monitor
      {6000, 4000, 1920, 1080, 1, true, 2}, // X = 1.08
      {6000, 4000, 1280, 1024, 1, true, 3}, // the benchmark's case
      {3000, 4000, 1280, 1024, 2, true, 2}, // portrait compared as 4000 x 3000
      {4000, 3000, 1024, 1280, 5, true, 2}, // landscape on a portrait monitor, swapped
      {8000, 6000, 1280, 1024, 0, true, 1}, // original size: full
      {8000, 6000, 1280, 1024, 3, true, 1}, // fit to width: full
      {8000, 6000, 1280, 1024, 1, false, 1}, // no smoothing: full
      {8000, 20, 1280, 1024, 1, true, 1},    // a side of 20 pixels or less: full
      {0, 0, 1280, 1024, 1, true, 1},        // no declared size
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(TMainWin::QuickLaunchJpegScale(C.W0, C.H0, C.MW, C.MH, C.BestFit, C.Smooth), C.Scale)
        << C.W0 << "x" << C.H0 << " on " << C.MW << "x" << C.MH << " fit " << C.BestFit;
}

TEST(QuickLaunch, Zoom) {
  struct TCase {
    int IW, IH, VW, VH, BestFit;
    double Zoom;
  };
  const TCase Cases[] = {
      {1000, 750, 800, 600, 1, 80},    {400, 300, 800, 600, 1, 100},  {400, 300, 800, 600, 2, 200},
      {400, 300, 800, 600, 0, 100},    {1600, 300, 800, 600, 3, 50},  {400, 1200, 800, 600, 3, 100},
      {400, 1200, 800, 600, 4, 50},    {1600, 300, 800, 600, 4, 100}, {2, 1, 20000, 10000, 2, 5000},
      {0, 300, 800, 600, 2, 100},      {400, 0, 800, 600, 1, 100},
  };
  for (const TCase &C : Cases)
    EXPECT_DOUBLE_EQ(TMainWin::QuickLaunchZoomFor(C.IW, C.IH, C.VW, C.VH, C.BestFit), C.Zoom)
        << C.IW << "x" << C.IH << " in " << C.VW << "x" << C.VH << " fit " << C.BestFit;
}

TEST(QuickLaunch, FormatsAndBounds) {
  for (const char *F : {"a.jpg", "b.JPEG", "c.Jpe", "d.png", "e.BMP", "f.gif", "g.tif", "h.TIFF", "i.pcx", "j.jp2",
                        "k.J2K"})
    EXPECT_TRUE(TMainWin::QuickLaunchShows(F)) << F;
  for (const char *F : {"a.PSD", "b.cr2", "c.avi", "d", "e.jpg.txt"})
    EXPECT_FALSE(TMainWin::QuickLaunchShows(F)) << F;

  const QRect M(0, 0, 1280, 1024);
  const TRect Bottom(0, 984, 1280, 1024), Top(0, 0, 1280, 40), Short(0, 984, 1000, 1024);
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, true, true, &Bottom), QRect(0, 0, 1280, 984));
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, true, false, &Bottom), M);
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, false, true, &Bottom), M);
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, true, true, &Top), M);
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, true, true, &Short), M);
  EXPECT_EQ(TMainWin::QuickLaunchFormRect(M, true, true, nullptr), M);
}

class QuickLaunchForm : public ::testing::Test {
protected:
  // A window given File whose quick launch runs by hand (the deferred start is left out).
  std::unique_ptr<TMainWin> Launch(const QString &File, const std::function<void(TProgramSettings &)> &Adjust) {
    auto Win = CreateMainWin({File}, [&](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.SmoothView2 = true;
      S.BestFitWhenOpen = 1;
      S.ResetImagePosition = false;
      if (Adjust)
        Adjust(S);
    });
    Win->QuickLaunch();
    return Win;
  }
  TempDir Dir;
};

TEST_F(QuickLaunchForm, LargeJpegReducedAndFitted) {
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(Screen, QRect(0, 0, 800, 800)) << "the offscreen platform's default screen";
  const QString File = Dir.file("big.jpg");
  MakeJpeg(File, 2000, 1500);
  auto Win = Launch(File, {});
  ASSERT_NE(Win->FQuickLaunchForm, nullptr);
  ASSERT_NE(Win->FQuickLaunchView, nullptr);
  EXPECT_FALSE(Win->FShowMainForm);
  EXPECT_FALSE(Win->isVisible());
  EXPECT_TRUE(Win->FQuickLaunchForm->isVisible());
  EXPECT_EQ(Win->FQuickLaunchForm->windowOpacity(), 1.0);
  EXPECT_EQ(Win->FQuickLaunchForm->geometry(), Screen);
  // 2000 x 1500 on 800 x 800: a quarter would be enlarged, so half scale, fitted at 80 %.
  TImgView *View = Win->FQuickLaunchView;
  ASSERT_FALSE(View->IsEmpty());
  EXPECT_EQ(View->PxBitmap()->GetWidth(), 1000);
  EXPECT_EQ(View->PxBitmap()->GetHeight(), 750);
  EXPECT_DOUBLE_EQ(View->Zoom(), 80);
  EXPECT_EQ(View->MouseInteract(), TPxMouseInteract());
  EXPECT_EQ(View->ScrollBars(), ivsbNone);

  Win->FreeQuickLaunchForm();
  EXPECT_EQ(Win->FQuickLaunchForm, nullptr);
  EXPECT_EQ(Win->FQuickLaunchView, nullptr);
}

TEST_F(QuickLaunchForm, OriginalSizePlacedFromCornerOrCentre) {
  const QString File = Dir.file("big.jpg");
  MakeJpeg(File, 2000, 1500);
  for (const bool Reset : {true, false}) {
    auto Win = Launch(File, [&](TProgramSettings &S) {
      S.BestFitWhenOpen = 0;
      S.ResetImagePosition = Reset;
    });
    TImgView *View = Win->FQuickLaunchView;
    ASSERT_NE(View, nullptr);
    EXPECT_EQ(View->PxBitmap()->GetWidth(), 2000) << "full size";
    EXPECT_DOUBLE_EQ(View->Zoom(), 100);
    const int X = Reset ? 0 : (2000 - View->ClientWidth()) / 2, Y = Reset ? 0 : (1500 - View->ClientHeight()) / 2;
    EXPECT_EQ(View->ViewX(), X) << Reset;
    EXPECT_EQ(View->ViewY(), Y) << Reset;
  }
}

TEST_F(QuickLaunchForm, OtherFormatsAndBadFilesWaitForTheViewer) {
  // A Photoshop file gets no quick form; the main window stays hidden all the same.
  const QString Psd = Dir.file("layers.PSD");
  QFile P(Psd);
  ASSERT_TRUE(P.open(QIODevice::WriteOnly));
  P.write("8BPS");
  P.close();
  auto Win = Launch(Psd, {});
  EXPECT_EQ(Win->FQuickLaunchForm, nullptr);
  EXPECT_FALSE(Win->FShowMainForm);

  // A corrupt JPEG leaves the form black, without a crash.
  const QString Bad = Dir.file("bad.jpg");
  QFile F(Bad);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("\xFF\xD8\xFF\xE0 not really a JPEG");
  F.close();
  auto Win2 = Launch(Bad, {});
  ASSERT_NE(Win2->FQuickLaunchView, nullptr);
  EXPECT_TRUE(Win2->FQuickLaunchView->IsEmpty());
  EXPECT_TRUE(Win2->FQuickLaunchForm->isVisible());
}

// The whole start: the deferred start runs at once and hands the file to full screen.
TEST_F(QuickLaunchForm, StartHandsOverToFullScreen) {
  const QString File = Dir.file("photo.jpg");
  MakeJpeg(File, 64, 48);
  auto Win = CreateMainWin({File}, [](TProgramSettings &S) { S.LaunchMode = 1; });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  EXPECT_EQ(Win->FStartFileForBrowser, File);
  EXPECT_FALSE(Win->FShowMainForm);
  EXPECT_NE(Win->FQuickLaunchForm, nullptr);
  EXPECT_TRUE(Fr->GoFullScreenTimer->Enabled());
  EXPECT_EQ(Fr->GoFullScreenTimer->Interval(), 5);
}

// Escape typed while the quick form still stands in for the viewer leaves full screen once the
// viewer has taken over.
TEST_F(QuickLaunchForm, EscapeTypedBeforeTheViewerTakesOverReachesIt) {
  const QString File = Dir.file("photo.jpg");
  MakeJpeg(File, 64, 48);
  auto Win = CreateMainWin({File}, [](TProgramSettings &S) {
    S.LaunchMode = 1;
    S.AlwaysBackToBrowser = true;
  });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  ASSERT_NE(Win->FQuickLaunchForm, nullptr);
  // The window system hands the key to the window that has the focus: the quick form.
  for (const QEvent::Type T : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent Esc(T, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Win->FQuickLaunchForm, &Esc);
  }
  ASSERT_TRUE(SettleUntil([&] { return Win->FQuickLaunchForm == nullptr; })) << "the viewer never took over";
  EXPECT_TRUE(SettleUntil([&] { return !Fr->IsFullScreen() && Win->isVisible(); })) << "Escape was lost";
  Fr->Rooms().ThumbLink().WaitForThumbThread();
}

// Once full screen has opened the start file's folder, the file has its place in the list: the
// caption counts it and the next image is the one after it, not the folder's first.
TEST_F(QuickLaunchForm, FullScreenStartFileTakesItsPlaceInTheFolder) {
  for (const char *Name : {"a.jpg", "b.jpg", "c.jpg"})
    MakeJpeg(Dir.file(Name), 64, 48);
  const QString File = Dir.file("b.jpg");
  auto Win = CreateMainWin({File}, [](TProgramSettings &S) { S.LaunchMode = 1; });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  Fr->Rooms().Editing().GoFullScreenTimerTimer();
  ASSERT_TRUE(SettleUntil([&] { return Fr->IsFullScreen() && Fr->ListView->Count() == 3; }));
  ASSERT_TRUE(SettleUntil([&] { return Win->FStartFileForBrowser.isEmpty(); }));
  EXPECT_EQ(Fr->GetCurrentFile(), File);
  EXPECT_EQ(Fr->GetCurrentIndex(), 1);
  EXPECT_FALSE(Fr->Rooms().View().IsStartFileUnmatched());
  EXPECT_TRUE(Fr->Rooms().Info().OverlayCaption().endsWith("[ 2 / 3 ]")) << Fr->Rooms().Info().OverlayCaption().toStdString();
  // The strip shows the file focused and selected too.
  EXPECT_EQ(Fr->Rooms().Full().FullScreenWindow()->ListView->CurrentRow(), 1);
  EXPECT_EQ(Fr->Rooms().Full().FullScreenWindow()->ListView->SelectedRows(), QList<int>{1});
  Fr->ShowNextImage(false);
  EXPECT_TRUE(SettleUntil([&] { return Fr->GetCurrentFile() == Dir.file("c.jpg"); })) << Fr->GetCurrentFile().toStdString();
  Fr->Rooms().ThumbLink().WaitForThumbThread();
}
