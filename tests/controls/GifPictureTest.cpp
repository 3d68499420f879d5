// The animated-GIF control: a still picture centred on the panel colour, an animation painted
// frame by frame into the back buffer, restarts on resize, and clearing while it plays.

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QPalette>

#include "GifFrames.h"
#include "controls/GifPicture.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"
#include "platform/base/Thread.h"

namespace {

constexpr QRgb PanelColour = 0xFFC8C8C8;
const TPxPixelBGR24 *const FrameColours = GifFrameColours;

// Frames of 4 x 2 in red, green, blue; pixel (0, 0) of frame 0 is transparent.
TGIFImage *Animation(TGIFImage &Image, int Frames) {
  TMemoryStream S;
  EXPECT_TRUE(
      WriteSolidGif(S, {.Width = 4, .Height = 2, .Frames = Frames, .Ratio = 18298, .ClearCorner = true}));
  S.SetPosition(0);
  Image.LoadFromStream(&S);
  Image.SetDrawOptions(GIFPreviewDrawOptions);
  return &Image;
}

// Waits that end at once.
class TQuickClock : public TGIFClock {
public:
  int64_t NowMs() override { return 0; }
  bool WaitFor(TGIFWakeEvent &Event, int64_t) override { return Event.Wait(0); }
};

template <class F> bool ServeUntil(F Done) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Done()) {
    TThread::CheckSynchronize();
    QApplication::processEvents();
    if (std::chrono::steady_clock::now() > End)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct TPanel {
  QWidget Panel;
  TGifPicture *Pic;
  TPanel() {
    QPalette P = Panel.palette();
    P.setColor(QPalette::Window, QColor(PanelColour));
    Panel.setPalette(P);
    Panel.resize(20, 10);
    Pic = new TGifPicture(&Panel);
    Pic->resize(20, 10);
    Panel.show();
  }
};

QRgb Rgb(const TPxPixelBGR24 &C) {
  return qRgb(C.r, C.g, C.b);
}

} // namespace

TEST(GifPicture, StillPictureCentredOnThePanel) {
  TPanel P;
  TGIFImage Source;
  P.Pic->SetPicture(Animation(Source, 1));
  EXPECT_EQ(P.Pic->PictureRect(), TRect(8, 4, 12, 6));
  const QImage Shot = P.Pic->grab().toImage();
  const QImage &B = P.Pic->BackBuffer();
  EXPECT_EQ(B.pixel(8, 4), PanelColour); // transparent
  EXPECT_EQ(B.pixel(9, 4), Rgb(FrameColours[0]));
  EXPECT_EQ(B.pixel(11, 5), Rgb(FrameColours[0]));
  EXPECT_EQ(B.pixel(7, 4), PanelColour);
  EXPECT_EQ(B.pixel(12, 5), PanelColour);
  EXPECT_EQ(Shot.pixel(9, 4), Rgb(FrameColours[0]));
  P.Pic->SetColor(clRed);
  P.Pic->grab();
  EXPECT_EQ(P.Pic->BackBuffer().pixel(8, 4), qRgb(255, 0, 0));
  P.Pic->Clear();
  EXPECT_EQ(P.Pic->Picture(), nullptr);
  P.Pic->grab();
  EXPECT_EQ(P.Pic->BackBuffer().pixel(9, 4), qRgb(255, 0, 0));
}

TEST(GifPicture, PlaysFramesIntoItsBuffer) {
  TPanel P;
  TGIFImage Source;
  Animation(Source, 3);
  Source.Clock = std::make_shared<TQuickClock>();
  std::vector<QRgb> Seen;
  int Starts = 0;
  Source.OnStartPaint = [&](TGIFPainter *) { ++Starts; };
  Source.OnAfterPaint = [&](TGIFPainter *) { Seen.push_back(P.Pic->BackBuffer().pixel(9, 4)); };
  P.Pic->SetPicture(&Source);
  ASSERT_NE(P.Pic->Picture(), &Source); // its own copy
  P.Pic->update();
  ASSERT_TRUE(ServeUntil([&] { return Seen.size() >= 4; }));
  EXPECT_EQ(Seen[0], Rgb(FrameColours[0]));
  EXPECT_EQ(Seen[1], Rgb(FrameColours[1]));
  EXPECT_EQ(Seen[2], Rgb(FrameColours[2]));
  EXPECT_EQ(Seen[3], Rgb(FrameColours[0])); // looping
  EXPECT_EQ(P.Pic->Picture()->PainterCount(), 1);
  EXPECT_EQ(Starts, 1);
  // Repaints keep the animation; a resize restarts it centred anew.
  P.Pic->repaint();
  EXPECT_EQ(Starts, 1);
  P.Pic->resize(30, 10);
  P.Pic->repaint();
  ASSERT_TRUE(ServeUntil([&] { return Starts == 2; }));
  EXPECT_EQ(P.Pic->PictureRect(), TRect(13, 4, 17, 6));
  // Emptying it while it plays halts the painter before the buffer goes.
  P.Pic->Clear();
  EXPECT_EQ(P.Pic->Picture(), nullptr);
  P.Pic->SetPicture(&Source);
  P.Pic->repaint();
  ASSERT_TRUE(ServeUntil([&] { return Starts == 3; }));
  delete P.Pic;
}

// Resized while hidden (full screen borrowing the panel), the playing animation must not go on
// painting at the old place: shown again, only the new centred place holds a frame.
TEST(GifPicture, ResizedWhileHiddenLeavesNoFrameAtTheOldPlace) {
  TPanel P;
  TGIFImage Source;
  Animation(Source, 3);
  Source.Clock = std::make_shared<TQuickClock>();
  int Paints = 0, Starts = 0;
  Source.OnStartPaint = [&](TGIFPainter *) { ++Starts; };
  Source.OnAfterPaint = [&](TGIFPainter *) { ++Paints; };
  P.Pic->SetPicture(&Source);
  P.Pic->repaint();
  ASSERT_TRUE(ServeUntil([&] { return Paints >= 2; }));
  P.Panel.hide();
  P.Panel.resize(30, 10);
  P.Pic->resize(30, 10);
  const int Before = Paints;
  // Time for an old painter to paint a few more frames while nothing is shown.
  ServeUntil([&] { return Paints >= Before + 3; });
  P.Panel.show();
  P.Pic->repaint();
  ASSERT_TRUE(ServeUntil([&] { return Starts >= 2 && Paints >= Before + 2; }));
  const QImage &B = P.Pic->BackBuffer();
  EXPECT_EQ(P.Pic->PictureRect(), TRect(13, 4, 17, 6));
  for (int X = 8; X < 12; ++X)
    EXPECT_EQ(B.pixel(X, 5), PanelColour) << "a frame left at x " << X;
  delete P.Pic;
}
