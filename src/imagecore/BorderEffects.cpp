/*
 * Draws frames and a shadow around an image, tones it sepia, makes its corner colour transparent
 * and tells its page count. DrawBorderEffects works from the inside out: inner frame, outer
 * frames, shadow, then a last flattening of alpha. The stages share the engine's background
 * colour, which each sets for its own use, so it is saved before the first and put back after the
 * last. Each stage runs inside Guarded, so one that throws does not stop the next.
 */
#include "BorderEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"

namespace {

// One-pixel outlines inset by InFD, InFD + 1, ... while they fit, then the edge band outside
// them faded towards the background by InFO percent.
void DrawInnerFrame(TImgProc *Proc, TPxBitmap *B, const TBorderOptions &O) {
  Proc->SetBackground(O.InFFC);
  const int W = B->GetWidth(), H = B->GetHeight();
  const double Pen = ColorToRGB(O.InFC);
  for (int K = 0; K < O.InFW; ++K) {
    const int D = O.InFD + K;
    // Stops when the opposite lines would cross: at width 100 the last inset is 49 (columns 49 and
    // 50), at width 101 it is 50, a single column.
    if (D < 0 || 2 * D >= W || 2 * D >= H)
      break;
    B->FillRect(D, D, W - D - 1, D, Pen);
    B->FillRect(D, H - D - 1, W - D - 1, H - D - 1, Pen);
    B->FillRect(D, D, D, H - D - 1, Pen);
    B->FillRect(W - D - 1, D, W - D - 1, H - D - 1, Pen);
  }
  if (O.InFO > 0) {
    // Halves round to even.
    const auto A = static_cast<uint8_t>(std::clamp(std::nearbyint((100 - O.InFO) / 100.0 * 255), 0.0, 255.0));
    TPxBitmap *Alpha = B->GetAlphaChannel();
    // A band as deep as half the image covers all of it: rows and columns inside the image only.
    const int Rows = std::min(O.InFD, (H + 1) / 2), Cols = std::min(O.InFD, (W + 1) / 2);
    for (int I = 0; I < Rows; ++I) {
      Alpha->FillRect(0, I, W - 1, I, A);
      Alpha->FillRect(0, H - 1 - I, W - 1, H - 1 - I, A);
    }
    for (int I = 0; I < Cols; ++I) {
      Alpha->FillRect(I, 0, I, H - 1, A);
      Alpha->FillRect(W - 1 - I, 0, W - 1 - I, H - 1, A);
    }
    Alpha->SetFull(false);
  }
  BlendAlphaOntoColor(B, Proc->Background());
}

void AddOuterFrame(TImgProc *Proc, bool On, int Width, TColor Colour) {
  if (!On || Width <= 0)
    return;
  // Fetched anew for each frame, because the size must include the frames added before.
  TPxBitmap *B = Proc->WorkBitmap();
  Proc->SetBackground(Colour);
  Proc->ImageResize(B->GetWidth() + 2 * Width, B->GetHeight() + 2 * Width, 1, 1);
}

// Swallows any exception; what the step had changed by then stays, and the caller is not told.
template <class F> void Guarded(F &&Step) {
  try {
    Step();
  } catch (...) {
  }
}

} // namespace

void DrawBorderEffects(TImgProc *Proc, const TBorderOptions &O) {
  if (!Proc || !Proc->CheckPixelFormat())
    return;
  TPxBitmap *B = Proc->WorkBitmap();
  if (B->GetWidth() < 2 && B->GetHeight() < 2)
    return;
  const TColor Remembered = Proc->Background();
  Guarded([&] {
    if (B->GetPixelFormat() != pxRGB24)
      B->ConvertTo(pxRGB24);
  });
  // A failed conversion was swallowed above, so the format is tested again. No stage has touched
  // the background yet, so there is nothing to restore.
  if (B->GetPixelFormat() != pxRGB24)
    return;
  if (O.InFrame)
    Guarded([&] { DrawInnerFrame(Proc, B, O); });
  // Each frame encloses the previous result, so the order sets the nesting: with all three on at
  // widths 2, 1 and 10, an image 100 wide grows to 104, 106 and 126.
  Guarded([&] { AddOuterFrame(Proc, O.Frame3, O.F3W, O.F3C); });
  Guarded([&] { AddOuterFrame(Proc, O.Frame2, O.F2W, O.F2C); });
  Guarded([&] { AddOuterFrame(Proc, O.Frame1, O.F1W, O.F1C); });
  if (O.BorderShadow)
    Guarded([&] {
      Proc->SetBackground(O.ShadowBK);
      Proc->AddSoftShadow(O.RadiusEdit, O.DepthEdit, std::abs(O.DepthEdit), true, O.ShadowColor, 95, false);
    });
  // Flattens onto the background the last stage left, ShadowBK after a shadow, so it must come
  // before the restore.
  Guarded([&] { BlendAlphaOntoColor(Proc->WorkBitmap(), Proc->Background()); });
  Proc->SetBackground(Remembered);
  Guarded([&] { Proc->NotifyImageChanged(); });
}

void ApplySepia(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Hue, int Saturation, int Brightness,
                const TPxProgressEvent &OnProgress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  X2 = std::min(X2, Bitmap->GetWidth());
  Y2 = std::min(Y2, Bitmap->GetHeight());
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  // The 100 grey levels map to 100 colours.
  TPxPixelBGR24 Tone[100];
  for (int V = 0; V < 100; ++V) {
    const TPxPixelBGR24 C = HSVToRGBPixel(Hue, Saturation, V);
    const auto Add = [Brightness](uint8_t Ch) {
      return static_cast<uint8_t>(std::clamp(Ch + Brightness, 0, 255));
    };
    Tone[V] = {Add(C.b), Add(C.g), Add(C.r)};
  }
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    for (int X = X1; X < X2; ++X) {
      TPxPixelBGR24 *P = Bitmap->GetPixelRGB24Address(X, Y);
      // Grey levels from 99 up share the last tone.
      const int V = (P->r * GrayRedWeight + P->g * GrayGreenWeight + P->b * GrayBlueWeight) >> 8;
      *P = Tone[std::clamp(V, 0, 99)];
    }
    if (OnProgress)
      OnProgress(Sender, static_cast<int>(std::lround((Y - Y1 + 1) * 100.0 / (Y2 - Y1 - 0.5))));
  }
}

void MakeCornerColorTransparent(TPxBitmap *Bitmap) {
  // An existing alpha channel is left untouched.
  if (!Bitmap || Bitmap->IsEmpty() || Bitmap->HasAlphaChannel())
    return;
  try {
    const TPxPixelBGR24 C = Bitmap->GetPixelAsRGB(Bitmap->GetWidth() - 1, Bitmap->GetHeight() - 1);
    TImgProc Proc;
    Proc.SetAutoUndo(false);
    Proc.SetAttachedBitmap(Bitmap);
    Proc.SetTransparentColors(C, C, 0);
  } catch (...) {
  }
}

// A count of 0 or less also gives 1, so the result is at least 1.
int GetImagePageCount(const TIOParamsVals &P) {
  if (P.FILETYPE == ioTIFF && P.TIFF_IMAGECOUNT > 1)
    return P.TIFF_IMAGECOUNT;
  if (P.FILETYPE == ioGIF && P.GIF_IMAGECOUNT >= 2)
    return P.GIF_IMAGECOUNT;
  return 1;
}
