// The GIF loaders' read: frames 0 to the wanted one, read in one walk, laid onto a canvas of the
// logical screen by their disposal methods as the animation painter lays them. The canvas is
// sized once from a first walk over the frames' descriptors; a screen larger than the file's
// bytes could ever cover is cut to the union of the frames laid, so that the work stays bounded
// by what the bytes encode.

#include "formats/gif/giffilter.h"

#include <algorithm>
#include <atomic>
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
#include "platform/base/Stream.h"

namespace {

struct TPlace {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The smallest rectangle holding both (an empty one holds nothing).
TPlace Union(const TPlace &A, const TPlace &B) {
  if (A.W <= 0 || A.H <= 0)
    return B;
  if (B.W <= 0 || B.H <= 0)
    return A;
  const int64_t X0 = std::min(A.X, B.X), Y0 = std::min(A.Y, B.Y);
  const int64_t X1 = std::max(int64_t(A.X) + A.W, int64_t(B.X) + B.W);
  const int64_t Y1 = std::max(int64_t(A.Y) + A.H, int64_t(B.Y) + B.H);
  return {int(X0), int(Y0), int(X1 - X0), int(Y1 - Y0)};
}

TPlace Intersection(const TPlace &A, const TPlace &B) {
  const int X0 = std::max(A.X, B.X), Y0 = std::max(A.Y, B.Y);
  const int X1 = std::min(A.X + A.W, B.X + B.W), Y1 = std::min(A.Y + A.H, B.Y + B.H);
  return X0 < X1 && Y0 < Y1 ? TPlace{X0, Y0, X1 - X0, Y1 - Y0} : TPlace{};
}

// The walk that reads every frame's rectangle and decodes nothing.
class TPlaceSink : public TGIFFrameSink {
public:
  explicit TPlaceSink(TIOParamsVals &Params) : FParams(Params) {}
  TPxBitmap *FrameBitmap(int) override { return &FUnused; }
  std::unique_ptr<TPxMask> &FrameMask(int) override { return FUnusedMask; }
  void FrameRead(int) override {
    Places.push_back({FParams.GIF_XPOS, FParams.GIF_YPOS, FParams.WIDTH, FParams.HEIGHT});
  }
  std::vector<TPlace> Places;

private:
  TIOParamsVals &FParams;
  TPxBitmap FUnused;
  std::unique_ptr<TPxMask> FUnusedMask;
};

struct TLayout {
  int ScreenWidth = 0, ScreenHeight = 0;
  std::vector<TPlace> Places; // every frame's
};

TLayout ReadLayout(TStream *Stream) {
  const int64_t Start = Stream->Position();
  TIOParamsVals Scratch;
  std::atomic<bool> Aborting{false};
  TIOProgressState Quiet;
  Quiet.Aborting = &Aborting;
  TPlaceSink Sink(Scratch);
  ReadGIFFrames(Stream, 0, INT_MAX, true, true, Quiet, Scratch, Sink);
  Stream->SetPosition(Start);
  return {Scratch.GIF_WINWIDTH, Scratch.GIF_WINHEIGHT, std::move(Sink.Places)};
}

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

  // The canvas for frames 0 to Last: the screen, widened to the largest of those frames; when
  // that is more than StreamBytes could ever cover, the union of those frames within it.
  void PlanCanvas(const TLayout &Layout, int Last, int64_t StreamBytes);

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
  bool Fit();
  void Clear(const TPlace &R);
  void Draw(TPxBitmap *Frame, TPxMask *Mask, int Left, int Top);
  void FillBackground(uint8_t *Row, int From, int To) const;
  void Deliver(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette);
  bool DeliverIndexed(TPxPixelFormatId Format, const std::vector<TPxPixelBGR24> &Palette);
  void DeliverMask();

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

  TPlace FCanvasPlace; // where the canvas lies on the screen
  TPlace FDrawn;       // the union of what was drawn, on the canvas
  TPxBitmap FCanvas;   // pxRGB24
  std::unique_ptr<TPxMask> FAlpha;
  TPxPixelBGR24 FBackground;
};

void TGIFComposer::PlanCanvas(const TLayout &Layout, int Last, int64_t StreamBytes) {
  const std::vector<TPlace> &Places = Layout.Places;
  int W = Layout.ScreenWidth, H = Layout.ScreenHeight;
  for (int I = 0; I < int(Places.size()) && I <= Last; ++I) {
    W = std::max(W, Places[size_t(I)].W);
    H = std::max(H, Places[size_t(I)].H);
  }
  FCanvasPlace = {0, 0, W, H};
  if (double(W) * double(H) <= double(StreamBytes) * LzwBytesPerByte)
    return;
  TPlace Laid;
  for (int I = 0; I < int(Places.size()) && I <= Last; ++I)
    Laid = Union(Laid, Places[size_t(I)]);
  FCanvasPlace = Intersection(Laid, FCanvasPlace);
  // Frames that all lie off the screen leave a canvas of background.
  if (FCanvasPlace.W <= 0)
    FCanvasPlace = {0, 0, 1, 1};
}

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
  if (FCanvas.IsEmpty() && !Fit())
    return false;
  const TGIFDisposalStep Step = GIFDisposalStep(FHeldDisposal, FPreviousDisposal);
  if (Shown || !GIFFrameIsTemporary(Step))
    Draw(F, FrameMask(FHeld).get(), FHeldPlace.X, FHeldPlace.Y);
  FRestore = Step.RestoreAfter;
  FRestorePlace = FHeldPlace;
  FPreviousDisposal = Step.Disposal;
  return true;
}

// One pixel, then the part filled copied after itself until the span is full.
void TGIFComposer::FillBackground(uint8_t *Row, int From, int To) const {
  if (From >= To)
    return;
  uint8_t *P = Row + size_t(From) * 3;
  P[0] = FBackground.b;
  P[1] = FBackground.g;
  P[2] = FBackground.r;
  const size_t Total = size_t(To - From) * 3;
  for (size_t Done = 3; Done < Total; Done *= 2)
    std::memcpy(P + Done, P, std::min(Done, Total - Done));
}

// The planned canvas, in the background colour, transparent.
bool TGIFComposer::Fit() {
  const int W = FCanvasPlace.W, H = FCanvasPlace.H;
  if (!ImageSizeAllowed(W, H)) {
    FProgress.Abort();
    return false;
  }
  // Stored as the caller's bitmap is, the canvas can become it without a copy.
  if (FBitmap->Location() != pxTBitmap) {
    FCanvas.SetLocation(FBitmap->Location());
    FCanvas.SetRowAlignment(FBitmap->RowAlignment());
  }
  FCanvas.Allocate(W, H, pxRGB24);
  FAlpha = std::make_unique<TPxMask>();
  FAlpha->Allocate(W, H, 8);
  // A new canvas is black already; another background is one row copied to the others.
  if (FBackground == PxBGR(0, 0, 0))
    return true;
  TPxAccessScope Scope(&FCanvas, pxaWrite);
  std::vector<uint8_t> Row(size_t(W) * 3);
  FillBackground(Row.data(), 0, W);
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(FCanvas.GetScanline(Y), Row.data(), Row.size());
  return true;
}

// R on the screen: its part on the canvas back to the background, transparent.
void TGIFComposer::Clear(const TPlace &R) {
  const TPlace C = Intersection({R.X - FCanvasPlace.X, R.Y - FCanvasPlace.Y, R.W, R.H},
                                {0, 0, FCanvasPlace.W, FCanvasPlace.H});
  for (int Y = C.Y; Y < C.Y + C.H; ++Y) {
    FillBackground(FCanvas.GetScanline(Y), C.X, C.X + C.W);
    std::memset(FAlpha->GetScanline(Y) + C.X, 0, size_t(C.W));
  }
}

// The frame's opaque pixels replace the canvas's; over them the canvas alpha takes the larger of
// the two. Transparent pixels leave the canvas as it is.
void TGIFComposer::Draw(TPxBitmap *Frame, TPxMask *Mask, int Left, int Top) {
  const int FW = Frame->GetWidth(), FH = Frame->GetHeight();
  if (Mask && (Mask->Width() != FW || Mask->Height() != FH || Mask->BitsPerPixel() != 8))
    Mask = nullptr;
  Left -= FCanvasPlace.X;
  Top -= FCanvasPlace.Y;
  const TPlace On = Intersection({Left, Top, FW, FH}, {0, 0, FCanvasPlace.W, FCanvasPlace.H});
  if (On.W <= 0)
    return;
  FDrawn = Union(FDrawn, On);
  const int X0 = On.X, X1 = On.X + On.W, Y0 = On.Y, Y1 = On.Y + On.H;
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
        const TPxPixelBGR24 &C = Format == px8Palette && Pal         ? Pal[S[SX]]
                                 : (S[SX >> 3] & (0x80 >> (SX & 7))) ? White
                                                                     : Black;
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
    if (FBitmap->Location() == FCanvas.Location() && FBitmap->Location() != pxTBitmap &&
        FBitmap->RowAlignment() == FCanvas.RowAlignment()) {
      FCanvas.MoveContentTo(FBitmap);
    } else {
      FBitmap->Allocate(FCanvas.GetWidth(), FCanvas.GetHeight(), pxRGB24);
      TPxAccessScope Scope(FBitmap, pxaWrite);
      for (int Y = 0; Y < FCanvas.GetHeight(); ++Y)
        std::memcpy(FBitmap->GetScanline(Y), FCanvas.GetScanline(Y), size_t(FCanvas.GetWidth()) * 3);
    }
  }
  FCanvas.FreeImage(true);
  DeliverMask();
}

// The canvas alpha as the caller's mask. Only the drawn area can hold alpha above 0, so only
// there is it looked at.
void TGIFComposer::DeliverMask() {
  FMask = std::move(FAlpha);
  const TPlace D = FDrawn;
  if (D.W == FMask->Width() && D.H == FMask->Height())
    FMask->CheckFull();
  if (FMask->Full()) {
    FMask.reset();
    return;
  }
  // The box of the set pixels: the mask widens its own to each extreme pixel set again.
  TPoint Left{INT_MAX, 0}, Right{-1, 0}, Top{0, -1}, Bottom{0, -1};
  for (int Y = D.Y; Y < D.Y + D.H; ++Y) {
    const uint8_t *Row = FMask->GetScanline(Y);
    const uint8_t *End = Row + D.X + D.W;
    const uint8_t *First = std::find_if(Row + D.X, End, [](uint8_t A) { return A != 0; });
    if (First == End)
      continue;
    const int X = int(First - Row);
    int XLast = D.X + D.W - 1;
    while (Row[XLast] == 0)
      --XLast;
    if (X < Left.X)
      Left = {X, Y};
    if (XLast > Right.X)
      Right = {XLast, Y};
    if (Top.Y < 0)
      Top = {X, Y};
    Bottom = {X, Y};
  }
  for (const TPoint &P : {Left, Right, Top, Bottom})
    if (P.Y >= 0 && P.X >= 0 && P.X != INT_MAX)
      FMask->SetPixel(P.X, P.Y, FMask->GetPixel(P.X, P.Y));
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
  Composer.PlanCanvas(ReadLayout(Stream), Last, Stream->Size() - Stream->Position());
  if (Wanted >= 1)
    Composer.AfterFrame = [&](int Index) {
      GIFReportProgress(Progress, int(std::lround((Index + 1) * 100.0 / (double(Last) + 1))));
    };
  const int Count =
      ReadGIFFrames(Stream, 0, Last, false, false, Wanted >= 1 ? Quiet : Progress, Params, Composer);
  Composer.Finish(Count);
  if (NoMask)
    Mask.reset();
  return Count;
}
