/*
 * Connects a view with image routines that know nothing of views: the first two functions check
 * the view and pass its engines on, the other two copy pixels between TPxBitmap and QImage. Both
 * conversions use 32-bit ARGB with straight alpha on the Qt side and return new, independent
 * images.
 */
#include "ImgViewRoutines.h"

#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

void DrawBorderEffects(TImgView *View, const TBorderOptions &Options) {
  // The inner call picks the overload for the processing engine, so it does not recurse.
  if (View && !View->IsEmpty() && View->Proc())
    DrawBorderEffects(View->Proc(), Options);
}

int GetImagePageCount(TImgView *View) {
  if (!View || !View->IO() || !View->IO()->IOParams())
    return 1;
  return GetImagePageCount(*View->IO()->IOParams());
}

// DrawImageLayers calls this for each visible layer at each full compose, so its cost grows with
// the layers' pixel count.
QImage PxBitmapToArgb(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->IsEmpty())
    return {};
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  QImage R(W, H, QImage::Format_ARGB32);
  const bool Alpha = Bitmap->HasAlphaChannel();
  for (int Y = 0; Y < H; ++Y) {
    auto *Row = reinterpret_cast<QRgb *>(R.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      const TPxPixelBGR24 P = Bitmap->GetPixelAsRGB(X, Y);
      Row[X] = qRgba(P.r, P.g, P.b, Alpha ? Bitmap->GetAlpha(X, Y) : 255);
    }
  }
  return R;
}

std::unique_ptr<TPxBitmap> ArgbToPxBitmap(const QImage &Image) {
  // Converting first lets the loop read any source format as QRgb.
  const QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  auto B = std::make_unique<TPxBitmap>(Src.width(), Src.height(), pxRGB24);
  if (Src.isNull())
    return B;
  TPxBitmap *A = B->GetAlphaChannel();
  A->SetFull(false);
  for (int Y = 0; Y < Src.height(); ++Y) {
    const auto *Row = reinterpret_cast<const QRgb *>(Src.constScanLine(Y));
    for (int X = 0; X < Src.width(); ++X) {
      *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(qBlue(Row[X])), uint8_t(qGreen(Row[X])), uint8_t(qRed(Row[X]))};
      A->SetPixel8(X, Y, uint8_t(qAlpha(Row[X])));
    }
  }
  return B;
}
