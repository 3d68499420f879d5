// A GIF whose logical screen is far larger than its few bytes could ever cover: the loads, the
// composition of every frame and a painter pass over the whole screen cost what the frames
// cost, not the screen (the suite's allocation cap stands guard).

#include <gtest/gtest.h>

#include <atomic>

#include <QFileInfo>
#include <QImage>

#include "GifFixture.h"
#include "TestUtils.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Stream.h"

namespace {

constexpr int ScreenW = 20000, ScreenH = 1400, Frames = 50;
// The frames: 8 x 8 each, ten to a row, around the middle of the screen.
constexpr int Left0 = 9960, Top0 = 680;
const TPxPixelBGR24 ScreenColours[3] = {PxBGR(0, 0, 255), PxBGR(0, 255, 0), PxBGR(255, 0, 0)};

TPoint FramePlace(int I) {
  return {Left0 + I % 10 * 8, Top0 + I / 10 * 8};
}

// Written with our writer: frame 0, the others inserted at their places (each with disposal 2,
// restore to background), then the header given the huge screen.
QString WriteHugeScreenGif(const twtest::TempDir &Dir) {
  const QString Path = Dir.file("huge-screen.gif");
  std::atomic<bool> Aborted{false};
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  for (int I = 0; I < Frames; ++I) {
    TPxBitmap B(8, 8, pxRGB24);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X)
        *B.GetPixelRGB24Address(X, Y) = ScreenColours[I % 3];
    TIOParamsVals P;
    P.BITSPERSAMPLE = 2;
    P.GIF_RATIO = 18298; // a control block with each frame
    P.GIF_XPOS = FramePlace(I).X;
    P.GIF_YPOS = FramePlace(I).Y;
    P.GIF_LZWENCODER = GIFLZWEncode;
    P.SetImageIndex(I);
    if (I == 0)
      WriteGIFFile(Path, &B, P, Pr);
    else
      InsertGIFFrameInFile(Path, &B, P, Pr);
  }
  EXPECT_FALSE(Aborted);
  EXPECT_TRUE(SetGIFLoopAndScreen(Path, 0, ScreenW, ScreenH));
  return Path;
}

} // namespace

TEST(GifHugeScreen, LoadsComposesAndPaintsWhatTheFramesCover) {
  twtest::TempDir Dir;
  const QString Path = WriteHugeScreenGif(Dir);
  ASSERT_LT(QFileInfo(Path).size(), 10 * 1024);

  // The first frame (as thumbnails load it), a middle one and the last, every frame before it
  // composed: the canvas is the union of the frames laid, the screen stays in the parameters.
  const struct { int Index, W, H; } Cases[] = {{0, 8, 8}, {23, 80, 24}, {Frames - 1, 80, 40}};
  for (const auto &C : Cases) {
    const int Index = C.Index;
    SCOPED_TRACE(Index);
    TImgIO IO;
    IO.IOParams()->SetImageIndex(Index);
    EXPECT_EQ(IO.LoadFromFileGIF(Path), Frames);
    ASSERT_FALSE(IO.AbortFlag());
    TPxBitmap *B = IO.WorkBitmap();
    EXPECT_EQ(B->GetWidth(), C.W);
    EXPECT_EQ(B->GetHeight(), C.H);
    EXPECT_EQ(IO.IOParams()->GIF_WINWIDTH, ScreenW);
    EXPECT_EQ(IO.IOParams()->GIF_WINHEIGHT, ScreenH);
    const TPoint At = FramePlace(Index);
    const int X = At.X - Left0 + 3, Y = At.Y - Top0 + 3;
    EXPECT_EQ(B->GetPixelRGB24(X, Y), ScreenColours[Index % 3]);
    // Frame 0 covers its canvas: no alpha. Later the frame before went back to the background.
    EXPECT_EQ(B->HasAlphaChannel(), Index > 0);
    if (Index > 0) {
      const TPoint Before = FramePlace(Index - 1);
      EXPECT_EQ(B->GetAlpha(X, Y), 255);
      EXPECT_EQ(B->GetAlpha(Before.X - Left0 + 3, Before.Y - Top0 + 3), 0);
    }
  }

  // One painter pass with the screen centred on a window-sized target, as the picture control
  // draws it: every frame shows in its place.
  TMemoryStream S;
  S.LoadFromFile(Path);
  QImage Target(800, 600, QImage::Format_RGB32);
  Target.fill(Qt::gray);
  TCanvas Canvas(&Target);
  int Painted = 0;
  bool Shown = true;
  {
    TGIFImage Image;
    Image.LoadFromStream(&S);
    ASSERT_EQ(Image.Count(), Frames);
    Image.SetDrawOptions(PaintAsync | PaintTransparent | PaintAnimate | PaintDirect | PaintClearOnLoop);
    Image.AnimationSpeed = -1; // no waits
    const TRect Rect = Bounds((800 - ScreenW) / 2, (600 - ScreenH) / 2, ScreenW, ScreenH);
    Image.OnAfterPaint = [&](TGIFPainter *P) {
      Canvas.EndPaint();
      const TPoint At = FramePlace(P->ActiveFrame());
      const TPxPixelBGR24 C = ScreenColours[P->ActiveFrame() % 3];
      Shown = Shown && Target.pixel(Rect.Left + At.X + 3, Rect.Top + At.Y + 3) == qRgb(C.r, C.g, C.b);
      ++Painted;
    };
    Image.Draw(&Canvas, Rect);
    EXPECT_TRUE(giffix::PumpUntil([&] { return Image.PainterCount() == 0; }));
  }
  EXPECT_EQ(Painted, Frames);
  EXPECT_TRUE(Shown);
}
