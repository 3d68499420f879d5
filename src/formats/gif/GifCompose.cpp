// The GIF loaders' read: frames 0 to the wanted one, read in one walk, laid onto a canvas of the
// logical screen by their disposal methods as the animation painter lays them.

#include "formats/gif/giffilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "formats/gif/GIFDisposal_p.h"
#include "formats/gif/giffilter_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"

namespace {

struct TPlace {
  int X = 0, Y = 0, W = 0, H = 0;
};

uint32_t Key(const TPxPixelBGR24 &C) {
  return uint32_t(C.b) | (uint32_t(C.g) << 8) | (uint32_t(C.r) << 16);
}

// Frames are read into two slots in turn (the caller's bitmap and mask, and our own), so the
// frame before stays while the next is read. A frame is laid once the next one shows it is not
// the last; so a frame that leaves no trace is only drawn when it is the one shown.
class TGIFComposer : public TGIFFrameSink {
public:
  TGIFComposer(TPxBitmap *Bitmap, std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress,
               TIOParamsVals &Params)
      : FBitmap(Bitmap), FMask(Mask), FProgress(Progress), FParams(Params) {}

  TPxBitmap *FrameBitmap(int Index) override { return Index % 2 ? &FOwnBitmap : FBitmap; }
  std::unique_ptr<TPxMask> &FrameMask(int Index) override { return Index % 2 ? FOwnMask : FMask; }
  void FrameRead(int Index) override;
  // Runs after each frame has been taken.
  std::function<void(int Index)> AfterFrame;
  // The walk found Count frames: the frame held is laid as the one shown and the canvas goes to
  // the caller's bitmap and mask. One frame stays as read.
  void Finish(int Count);

private:
  bool Lay(bool Shown);
  bool Fit(int Width, int Height);
  void Clear(const TPlace &R);
  void Draw(TPxBitmap *Frame, TPxMask *Mask, int Left, int Top);
  void FillBackground(uint8_t *Row, int From, int To) const;
  void Deliver(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette);
  bool DeliverIndexed(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette);

  TPxBitmap *FBitmap;
  std::unique_ptr<TPxMask> &FMask;
  TPxBitmap FOwnBitmap;
  std::unique_ptr<TPxMask> FOwnMask;
  TIOProgressState &FProgress;
  TIOParamsVals &FParams;

  int FHeld = -1; // the frame read and not yet laid
  TPlace FHeldPlace;
  int FHeldDisposal = 0;
  int FPreviousDisposal = 1;
  bool FRestore = false;
  TPlace FRestorePlace;

  TPxBitmap FCanvas; // pxRGB24
  std::unique_ptr<TPxMask> FAlpha;
  TPxPixelBGR24 FBackground;
};

void TGIFComposer::FrameRead(int Index) {
  if (FHeld >= 0 && !Lay(false))
    return;
  TPxBitmap *F = FrameBitmap(Index);
  FHeld = Index;
  FHeldPlace = {FParams.GIF_XPOS, FParams.GIF_YPOS, F->GetWidth(), F->GetHeight()};
  FHeldDisposal = FParams.GIF_DISPOSAL;
  FBackground = FParams.GIF_BACKGROUND;
  if (AfterFrame)
    AfterFrame(Index);
}

void TGIFComposer::Finish(int Count) {
  if (FHeld < 0 || Count <= 1)
    return;
  TPxBitmap *F = FrameBitmap(FHeld);
  const TPxPixelFormatId Format = F->GetPixelFormat();
  std::vector<TPxPixelBGR24> Palette;
  if (Format == px8Palette)
    Palette.assign(F->Palette(), F->Palette() + std::clamp(FParams.COLORMAPCOUNT, 1, 256));
  if (Format == px1Bit)
    Palette = {PxBGR(0, 0, 0), PxBGR(255, 255, 255)};
  if (Lay(true))
    Deliver(Format, Palette);
}

bool TGIFComposer::Lay(bool Shown) {
  TPxBitmap *F = FrameBitmap(FHeld);
  if (FRestore) {
    Clear(FRestorePlace);
    FRestore = false;
  }
  if (!Fit(std::max(FParams.GIF_WINWIDTH, FHeldPlace.W), std::max(FParams.GIF_WINHEIGHT, FHeldPlace.H)))
    return false;
  const TGIFDisposalStep Step = GIFDisposalStep(FHeldDisposal, FPreviousDisposal);
  if (Shown || !GIFFrameIsTemporary(Step))
    Draw(F, FrameMask(FHeld).get(), FHeldPlace.X, FHeldPlace.Y);
  FRestore = Step.RestoreAfter;
  FRestorePlace = FHeldPlace;
  FPreviousDisposal = Step.Disposal;
  return true;
}

void TGIFComposer::FillBackground(uint8_t *Row, int From, int To) const {
  for (int X = From; X < To; ++X) {
    Row[X * 3] = FBackground.b;
    Row[X * 3 + 1] = FBackground.g;
    Row[X * 3 + 2] = FBackground.r;
  }
}

// The canvas at least Width x Height: new in the background colour, transparent; a larger frame
// widens it, its content kept at the top left.
bool TGIFComposer::Fit(int Width, int Height) {
  const int OldW = FCanvas.IsEmpty() ? 0 : FCanvas.GetWidth(), OldH = OldW ? FCanvas.GetHeight() : 0;
  const int W = std::max(Width, OldW), H = std::max(Height, OldH);
  if (W == OldW && H == OldH)
    return true;
  if (!ImageSizeAllowed(W, H)) {
    FProgress.Abort();
    return false;
  }
  TPxBitmap Canvas;
  Canvas.Allocate(W, H, pxRGB24);
  auto Alpha = std::make_unique<TPxMask>();
  Alpha->Allocate(W, H, 8);
  TPxAccessScope Old(&FCanvas, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *D = Canvas.GetScanline(Y);
    if (Y < OldH) {
      std::memcpy(D, FCanvas.GetScanline(Y), size_t(OldW) * 3);
      std::memcpy(Alpha->GetScanline(Y), FAlpha->GetScanline(Y), size_t(OldW));
      FillBackground(D, OldW, W);
    } else {
      FillBackground(D, 0, W);
    }
  }
  Canvas.MoveContentTo(&FCanvas);
  FAlpha = std::move(Alpha);
  return true;
}

void TGIFComposer::Clear(const TPlace &R) {
  const int X0 = std::max(R.X, 0), X1 = std::min(R.X + R.W, FCanvas.GetWidth());
  const int Y0 = std::max(R.Y, 0), Y1 = std::min(R.Y + R.H, FCanvas.GetHeight());
  for (int Y = Y0; Y < Y1 && X0 < X1; ++Y) {
    FillBackground(FCanvas.GetScanline(Y), X0, X1);
    std::memset(FAlpha->GetScanline(Y) + X0, 0, size_t(X1 - X0));
  }
}

// The frame's opaque pixels replace the canvas's; over them the canvas alpha takes the larger of
// the two. Transparent pixels leave the canvas as it is.
void TGIFComposer::Draw(TPxBitmap *Frame, TPxMask *Mask, int Left, int Top) {
  const int FW = Frame->GetWidth(), FH = Frame->GetHeight();
  if (Mask && (Mask->Width() != FW || Mask->Height() != FH || Mask->BitsPerPixel() != 8))
    Mask = nullptr;
  const int X0 = std::max(Left, 0), X1 = std::min(Left + FW, FCanvas.GetWidth());
  const int Y0 = std::max(Top, 0), Y1 = std::min(Top + FH, FCanvas.GetHeight());
  if (X0 >= X1 || Y0 >= Y1)
    return;
  const TPxPixelFormatId Format = Frame->GetPixelFormat();
  const TPxPixelBGR24 *Pal = Frame->Palette();
  const TPxPixelBGR24 Black = PxBGR(0, 0, 0), White = PxBGR(255, 255, 255);
  TPxAccessScope Scope(Frame, pxaRead);
  for (int Y = Y0; Y < Y1; ++Y) {
    const uint8_t *S = Frame->GetScanline(Y - Top);
    const uint8_t *A = Mask ? Mask->GetScanline(Y - Top) : nullptr;
    uint8_t *D = FCanvas.GetScanline(Y);
    uint8_t *DA = FAlpha->GetScanline(Y);
    for (int X = X0; X < X1; ++X) {
      const int SX = X - Left;
      const uint8_t Alpha = A ? A[SX] : 255;
      if (Alpha == 0)
        continue;
      if (Format == pxRGB24) {
        std::memcpy(D + X * 3, S + SX * 3, 3);
      } else {
        const TPxPixelBGR24 &C =
            Format == px8Palette && Pal ? Pal[S[SX]] : (S[SX >> 3] & (0x80 >> (SX & 7))) ? White : Black;
        D[X * 3] = C.b;
        D[X * 3 + 1] = C.g;
        D[X * 3 + 2] = C.r;
      }
      DA[X] = std::max(DA[X], Alpha);
    }
  }
}

// The canvas into the caller's bitmap: in Format when Palette holds every colour on it, else
// as pxRGB24; its alpha into the caller's mask (none when fully opaque).
void TGIFComposer::Deliver(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette) {
  if (Palette.empty() || !DeliverIndexed(Format, Palette)) {
    FBitmap->Allocate(FCanvas.GetWidth(), FCanvas.GetHeight(), pxRGB24);
    TPxAccessScope Scope(FBitmap, pxaWrite);
    for (int Y = 0; Y < FCanvas.GetHeight(); ++Y)
      std::memcpy(FBitmap->GetScanline(Y), FCanvas.GetScanline(Y), size_t(FCanvas.GetWidth()) * 3);
  }
  FCanvas.FreeImage(true);
  FMask = std::move(FAlpha);
  FMask->CheckFull();
  if (FMask->Full())
    FMask.reset();
  else
    FMask->UpdateBounds();
}

bool TGIFComposer::DeliverIndexed(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette) {
  std::unordered_map<uint32_t, uint8_t> Index;
  for (size_t I = 0; I < Palette.size(); ++I)
    Index.emplace(Key(Palette[I]), uint8_t(I));
  const int W = FCanvas.GetWidth(), H = FCanvas.GetHeight();
  FBitmap->Allocate(W, H, Format);
  if (Format == px8Palette)
    for (size_t I = 0; I < Palette.size(); ++I)
      FBitmap->SetPaletteColor(int(I), Palette[I]);
  TPxAccessScope Scope(FBitmap, pxaWrite);
  uint32_t LastKey = UINT32_MAX;
  uint8_t Last = 0;
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *S = FCanvas.GetScanline(Y);
    uint8_t *D = FBitmap->GetScanline(Y);
    if (Format == px1Bit)
      std::memset(D, 0, size_t(W + 7) / 8);
    for (int X = 0; X < W; ++X, S += 3) {
      const uint32_t K = uint32_t(S[0]) | (uint32_t(S[1]) << 8) | (uint32_t(S[2]) << 16);
      if (K != LastKey) {
        const auto It = Index.find(K);
        if (It == Index.end())
          return false;
        LastKey = K;
        Last = It->second;
      }
      if (Format == px8Palette)
        D[X] = Last;
      else if (Last)
        D[X >> 3] |= uint8_t(0x80 >> (X & 7));
    }
  }
  return true;
}

} // namespace

int ReadGIFComposed(TStream *Stream, TPxBitmap *Bitmap, bool NoMask, std::unique_ptr<TPxMask> &Mask,
                    TIOProgressState &Progress, TIOParamsVals &Params) {
  const int Wanted = Params.GIF_IMAGEINDEX;
  const int Last = Wanted < 0 ? INT_MAX : Wanted;
  // Past the first frame the reader reports nothing itself; the frames done make the progress.
  TIOProgressState Quiet;
  Quiet.Aborting = Progress.Aborting;
  TGIFComposer Composer(Bitmap, Mask, Progress, Params);
  if (Wanted >= 1)
    Composer.AfterFrame = [&](int Index) {
      GIFReportProgress(Progress, int(std::lround((Index + 1) * 100.0 / (double(Last) + 1))));
    };
  const int Count = ReadGIFFrames(Stream, 0, Last, false, false, Wanted >= 1 ? Quiet : Progress, Params, Composer);
  Composer.Finish(Count);
  if (NoMask)
    Mask.reset();
  return Count;
}
