// TImgIO: placing the image on a printed page, printing it and previewing the page.
#include "imagecore/ImgIO.h"

#include <algorithm>
#include <memory>

#include "imagecore/IOAttachedView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Image.h"
#include "platform/Printer.h"

namespace {

// Offset of a printed length within the area by a position value (0 start, 1 centre, 2 end);
// any other value puts it at the page's edge.
double Place(int Position, double Margin, double Area, double Length) {
  // With margin 1, area 6 and length 4 the offsets are 1, 2 and 3 for positions 0, 1 and 2.
  switch (Position) {
  case 0: return Margin;
  case 1: return Margin + (Area - Length) / 2;
  case 2: return Margin + Area - Length;
  default: return 0;
  }
}

} // namespace

// Common drawing step of PrintImage and PreviewPrintImage. Page, margins and sizes are in inches,
// and DpiX and DpiY turn them into canvas pixels only at the end, so a preview at low resolution
// gets the same layout as the print.
bool TImgIO::DrawToPage(TCanvas *Canvas, int DpiX, int DpiY, double PageWidth, double PageHeight,
                        const TIOPrintLayout &L) {
  if (!Canvas || DpiX <= 0 || DpiY <= 0)
    return false;
  // A picture holder's bitmap other than 1-bit or 24-bit is drawn as 24-bit.
  if (TImage *Holder = AttachedTImage(); Holder && Holder->Bitmap() && !Holder->Bitmap()->Empty()) {
    const TPixelFormat F = Holder->Bitmap()->PixelFormat();
    if (F != pf1bit && F != pf24bit)
      Holder->Bitmap()->SetPixelFormat(pf24bit);
  }
  if (!MakeConsistentBitmap() || WorkBitmap()->IsEmpty())
    return false;
  TPxBitmap *B = WorkBitmap();
  const int ImgW = B->GetWidth(), ImgH = B->GetHeight();
  int ImgDpiX = AttachedImg() ? AttachedImg()->DpiX() : IOParams()->DPIX;
  int ImgDpiY = AttachedImg() ? AttachedImg()->DpiY() : IOParams()->DPIY;
  // A resolution of 1 or less counts as unknown. The canvas's own is used, so that at size mode 0
  // one image pixel covers one canvas pixel.
  if (ImgDpiX <= 1)
    ImgDpiX = DpiX;
  if (ImgDpiY <= 1)
    ImgDpiY = DpiY;

  const double AW = PageWidth - (L.LeftMargin + L.RightMargin);
  const double AH = PageHeight - (L.TopMargin + L.BottomMargin);
  double W = 0, H = 0;
  switch (L.Size) {
  // Natural size: 600 pixels at 300 dpi print 2 inches wide.
  case 0:
    W = double(ImgW) / ImgDpiX;
    H = double(ImgH) / ImgDpiY;
    break;
  // Largest size that fits the area with proportions kept. An image of 1200 x 600 on a 300 dpi
  // canvas is 4 x 2 inches; in a 6 x 9 area the scale is min(1.5, 4.5) = 1.5, giving 6 x 3.
  case 1: {
    const double w = double(ImgW) / DpiX, h = double(ImgH) / DpiY;
    const double S = std::min(AW / w, AH / h);
    W = w * S;
    H = h * S;
    break;
  }
  // Fills the area in both directions, whatever the proportions.
  case 2:
    W = AW;
    H = AH;
    break;
  case 3:
    W = L.Width;
    H = L.Height;
    break;
  // An unknown mode leaves the size at zero and so ends at the check below.
  default: break;
  }
  const double X = Place(L.HorizontalPosition, L.LeftMargin, AW, W);
  const double Y = Place(L.VerticalPosition, L.TopMargin, AH, H);
  const int DX = RoundHalfEven(DpiX * X), DY = RoundHalfEven(DpiY * Y);
  const int DW = RoundHalfEven(DpiX * W), DH = RoundHalfEven(DpiY * H);
  // Margins that use up the whole page give a zero or negative size in modes 1 and 2 and end here
  // too.
  if (DW <= 0 || DH <= 0)
    return false;
  // The canvas draws colours only: where the picture is transparent the paper shows.
  std::unique_ptr<TPxBitmap> Rgb, OnPaper;
  // B may now point to a bitmap held by Rgb or OnPaper, so both must live until the draw call has
  // returned.
  if (B->HasAlphaChannel())
    B = FlattenedForWrite(RGB24Form(B, Rgb), OnPaper);
  // The print filter applies only when the width shrinks: 1200 pixels drawn on 600 use it, 1200 on
  // 2400 do not.
  const TResampleFilter Filter = PrintFilter() != rfNone && double(DW) / ImgW < 1 ? PrintFilter() : rfNone;
  B->StretchDrawToCanvas(Canvas, DX, DY, DW, DH, Filter, L.Gamma);
  return true;
}

bool TImgIO::PrintImage(TCanvas *Canvas, const TIOPrintLayout &Layout) {
  // No canvas means the printer's own, which is used only while a print job is running.
  if (!Canvas) {
    if (!Printer()->Printing())
      return false;
    Canvas = Printer()->Canvas();
  }
  const int DpiX = Canvas->PixelsPerInchX(), DpiY = Canvas->PixelsPerInchY();
  if (DpiX <= 0 || DpiY <= 0)
    return false;
  return DrawToPage(Canvas, DpiX, DpiY, double(Canvas->PixelWidth()) / DpiX, double(Canvas->PixelHeight()) / DpiY,
                    Layout);
}

bool TImgIO::PreviewPrintImage(TBitmap *Target, int MaxWidth, int MaxHeight, TPrinter *APrinter,
                               const TIOPrintLayout &L) {
  TPrinter *P = APrinter ? APrinter : Printer();
  const int PW = P->PageWidth(), PH = P->PageHeight();
  if (!Target || PW <= 0 || PH <= 0)
    return false;
  // Scale that fits the page into the given box less 5 pixels each way. A 2550 x 3300 page in a
  // 260 x 335 box gives min(255 / 25.5, 330 / 33) = 10 percent, so a 255 x 330 bitmap.
  const double Percent = std::min((MaxWidth - 5) / (PW / 100.0), (MaxHeight - 5) / (PH / 100.0));
  const double F = Percent / 100;
  const int BW = RoundHalfEven(PW * F), BH = RoundHalfEven(PH * F);
  if (BW <= 0 || BH <= 0)
    return false;
  Target->EndPaint();
  // The format is changed while the bitmap is a single pixel, so no large old picture has to be
  // converted.
  Target->SetSize(1, 1);
  Target->SetPixelFormat(pf24bit);
  Target->SetSize(BW, BH);
  TCanvas *C = Target->Canvas();
  C->Brush() = TBrush{clWhite, bsSolid};
  C->FillRect(TRect(0, 0, BW, BH));
  // The resolution shrinks with the page, 300 dpi at 10 percent becoming 30, so the page keeps its
  // size in inches. The minimum of 1 prevents a division by zero in the next call.
  const int DX = std::max(1, RoundHalfEven(P->DPIX() * F)), DY = std::max(1, RoundHalfEven(P->DPIY() * F));
  // The result is not checked: without a drawable image the preview is still a white page with its
  // margin outline, and the method returns true.
  DrawToPage(C, DX, DY, double(BW) / DX, double(BH) / DY, L);
  // The area inside the margins, outlined by inverting.
  C->Brush().Style = bsClear;
  C->Pen() = TPen{clBlack, 1, psDash, pmNot};
  // Drawn one pixel outside the area and held within the bitmap: at 30 dpi, 1 inch margins and
  // width 255 the sides are 29 and 226.
  C->Rectangle(std::max(0, RoundHalfEven(DX * L.LeftMargin) - 1), std::max(0, RoundHalfEven(DY * L.TopMargin) - 1),
               std::min(BW, RoundHalfEven(BW - DX * L.RightMargin) + 1),
               std::min(BH, RoundHalfEven(BH - DY * L.BottomMargin) + 1));
  Target->EndPaint();
  return true;
}
