// The page layout of printing: size modes, positions, the image's resolution, the print filter,
// and the page preview with its outlined printable area.
#include <cstring>

#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"

namespace {

// A W x H pxRGB24 image of one colour in an engine of its own.
void Fill(TImgIO &IO, int W, int H, uint8_t R, uint8_t G, uint8_t B) {
  TPxBitmap *Bmp = IO.WorkBitmap();
  Bmp->Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t *P = Bmp->GetScanline(Y) + 3 * X;
      P[0] = B;
      P[1] = G;
      P[2] = R;
    }
}

// A white page of W x H pixels at 100 pixels per inch.
QImage Page(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Qt::white);
  I.setDotsPerMeterX(3937);
  I.setDotsPerMeterY(3937);
  return I;
}

TIOPrintLayout Margins(double M) {
  TIOPrintLayout L;
  L.LeftMargin = L.TopMargin = L.RightMargin = L.BottomMargin = M;
  return L;
}

// The bounding box of the non-white pixels.
QRect Drawn(const QImage &I) {
  QRect R;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      if (I.pixel(X, Y) != qRgb(255, 255, 255))
        R |= QRect(X, Y, 1, 1);
  return R;
}

} // namespace

TEST(PrintLayout, OwnSizeFromTheImageDpiCentredInsideTheMargins) {
  TImgIO IO;
  Fill(IO, 600, 300, 255, 0, 0);
  IO.IOParams()->DPIX = IO.IOParams()->DPIY = 300;
  QImage Img = Page(850, 1100);
  TCanvas C(&Img);
  EXPECT_EQ(C.PixelsPerInchX(), 100);
  TIOPrintLayout L = Margins(1);
  L.Size = 0;
  ASSERT_TRUE(IO.PrintImage(&C, L));
  C.EndPaint();
  // 2 x 1 inches, centred in the 6.5 x 9 inch area that starts one inch in.
  EXPECT_EQ(Drawn(Img), QRect(325, 500, 200, 100));
  EXPECT_EQ(Img.pixel(325, 500), qRgb(255, 0, 0));
}

TEST(PrintLayout, SizesAndPositions) {
  struct Case {
    const char *Name;
    int Size, HPos, VPos, DpiX, DpiY;
    double Width, Height;
    QRect Expected;
  } Cases[] = {
      // A resolution of 0 or 1 is the canvas's: one image pixel per page pixel.
      {"dpi 0, top left", 0, 0, 0, 0, 0, 0, 0, QRect(100, 100, 50, 40)},
      {"dpi 1, bottom right", 0, 2, 2, 1, 1, 0, 0, QRect(750 - 50, 1000 - 40, 50, 40)},
      // Position 3 is the page's corner, whatever the margins.
      {"position 3", 0, 3, 3, 0, 0, 0, 0, QRect(0, 0, 50, 40)},
      // Fit: 6.5 x 9 inches keeping 5:4.
      {"fit", 1, 1, 0, 300, 300, 0, 0, QRect(100, 100, 650, 520)},
      {"stretch", 2, 1, 1, 300, 300, 0, 0, QRect(100, 100, 650, 900)},
      {"given size, right", 3, 2, 1, 300, 300, 2, 3, QRect(550, 400, 200, 300)},
  };
  for (const Case &T : Cases) {
    SCOPED_TRACE(T.Name);
    TImgIO IO;
    Fill(IO, 50, 40, 0, 0, 255);
    IO.IOParams()->DPIX = T.DpiX;
    IO.IOParams()->DPIY = T.DpiY;
    QImage Img = Page(850, 1100);
    TCanvas C(&Img);
    TIOPrintLayout L = Margins(1);
    L.Size = T.Size;
    L.HorizontalPosition = T.HPos;
    L.VerticalPosition = T.VPos;
    L.Width = T.Width;
    L.Height = T.Height;
    ASSERT_TRUE(IO.PrintImage(&C, L));
    C.EndPaint();
    EXPECT_EQ(Drawn(Img), T.Expected);
  }
}

TEST(PrintLayout, ShrinkingFiltersEnlargingDoesNot) {
  // A 1-pixel checkerboard: averaged to grey when printed smaller, still black and white when
  // printed larger.
  const struct {
    double Inches;
    bool Grey;
  } Cases[] = {{0.32, true}, {1.28, false}};
  for (const auto &T : Cases) {
    SCOPED_TRACE(T.Inches);
    TImgIO IO;
    TPxBitmap *B = IO.WorkBitmap();
    B->Allocate(64, 64, pxRGB24);
    for (int Y = 0; Y < 64; ++Y)
      for (int X = 0; X < 64; ++X)
        std::memset(B->GetScanline(Y) + 3 * X, (X + Y) % 2 ? 255 : 0, 3);
    QImage Img = Page(300, 300);
    TCanvas C(&Img);
    TIOPrintLayout L;
    L.Size = 3;
    L.HorizontalPosition = L.VerticalPosition = 0;
    L.Width = L.Height = T.Inches;
    ASSERT_TRUE(IO.PrintImage(&C, L));
    C.EndPaint();
    const int Side = int(T.Inches * 100 + 0.5);
    int Greys = 0;
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X) {
        const int V = qRed(Img.pixel(X, Y));
        Greys += V > 40 && V < 215;
      }
    if (T.Grey)
      EXPECT_GT(Greys, Side * Side * 9 / 10);
    else
      EXPECT_EQ(Greys, 0);
  }
}

TEST(PrintLayout, PreviewScalesThePageAndOutlinesTheMargins) {
  TPrinter P;
  P.SetPrinterIndex(int(P.Printers().size()) - 1);
  ASSERT_TRUE(P.IsPdfPrinter());
  // A 5000 x 7000 pixel page at 300 DPI, no printer margins.
  P.Device()->setPageSize(QPageSize(QSizeF(1200, 1680), QPageSize::Unit::Point, QString(), QPageSize::ExactMatch));
  P.Device()->setPageMargins(QMarginsF(0, 0, 0, 0));
  ASSERT_EQ(P.PageWidth(), 5000);
  ASSERT_EQ(P.PageHeight(), 7000);

  TImgIO IO;
  Fill(IO, 100, 100, 0, 0, 0);
  TBitmap Target;
  TIOPrintLayout L = Margins(1);
  L.Size = 2;
  ASSERT_TRUE(IO.PreviewPrintImage(&Target, 405, 305, &P, L));
  ASSERT_EQ(Target.Width(), 214);
  ASSERT_EQ(Target.Height(), 300);
  EXPECT_EQ(Target.PixelFormat(), pf24bit);
  const QImage &I = Target.Image();
  // 13 pixels per inch; the black image fills the area inside the margins.
  EXPECT_EQ(I.pixel(13, 13), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(200, 286), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(100, 5), qRgb(255, 255, 255));
  EXPECT_EQ(I.pixel(205, 150), qRgb(255, 255, 255));
  // The dashed outline one pixel outside that area, inverted (black on white).
  EXPECT_EQ(I.pixel(12, 12), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(12, 20), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(201, 12), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(11, 12), qRgb(255, 255, 255));
  EXPECT_EQ(I.pixel(202, 12), qRgb(255, 255, 255));
  // Its dashes leave gaps.
  int Gaps = 0;
  for (int X = 12; X < 202; ++X)
    Gaps += I.pixel(X, 12) == qRgb(255, 255, 255);
  EXPECT_GT(Gaps, 0);
}

TEST(PrintLayout, NothingDrawnWithoutRoomOrImage) {
  TImgIO IO;
  Fill(IO, 10, 10, 0, 0, 0);
  TBitmap Target(7, 7, pf32bit);
  // A preview box under 5 pixels has no scale: the target stays as it was.
  EXPECT_FALSE(IO.PreviewPrintImage(&Target, 4, 300, nullptr, Margins(0)));
  EXPECT_EQ(Target.Width(), 7);
  // An empty image draws nothing; no job running: the printer's canvas is not touched.
  TImgIO Empty;
  QImage Img = Page(100, 100);
  TCanvas C(&Img);
  EXPECT_FALSE(Empty.PrintImage(&C, Margins(0)));
  EXPECT_FALSE(IO.PrintImage(nullptr, Margins(0)));
}
