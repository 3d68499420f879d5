/*
 * Loads, copies and draws a whole GIF: a header plus an ordered list of frames the image owns.
 * Loading clears the old content, reads the header, then appends one frame at a time until the
 * trailer, the end of the data or something unreadable. Drawing either starts an animation painter
 * or paints one still frame. Painters use the frames, so they are halted before frames are
 * dropped, and changes to palettes or options free the frames' cached bitmaps.
 */
#include "formats/gif/GIFImage.h"

#include <algorithm>

#include "formats/gif/GIFImage_p.h"
#include "formats/gif/GIFPainter.h"
#include "formats/gif/GIFSubImage.h"
#include "formats/gif/GifLzwKernel_p.h"
#include "imagecore/ImageLimits.h"
#include "platform/Canvas.h"
#include "platform/base/Stream.h"

// One ceiling of 1 GiB, applied to each image's own count.
int64_t TGIFImage::IndexBudget = int64_t(1) << 30;

TGIFImage::TGIFImage() : Clock(GIFSystemClock()), FHeader(this) {}

TGIFImage::~TGIFImage() {
  HaltAllPainters();
  std::lock_guard<std::recursive_mutex> G(FPainterLock);
  // Painters still listed (none once halted) must not reach a freed image.
  for (TGIFPainter *P : FPainters)
    P->Detach();
  // Frames go last, once no painter refers to this image.
  FFrames.clear();
}

void TGIFImage::Clear() {
  HaltAllPainters();
  FFrames.clear();
  FHeader.Clear();
  FIndexBytes = 0;
  // Until a load sets a tighter limit, only IndexBudget applies.
  FIndexLimit = INT64_MAX;
}

void TGIFImage::Progress(int Stage, int Percent) {
  if (OnProgress)
    OnProgress(this, Stage, Percent);
}

void TGIFImage::Warning(const TGIFItem *Sender, TGIFSeverity Severity, const QString &Message) {
  if (OnWarning)
    OnWarning(Sender, Severity, Message);
}

bool TGIFImage::ReserveIndexBytes(int64_t Bytes) {
  // A refused request books nothing. The count only grows here and returns to zero in Clear().
  if (Bytes < 0 || FIndexBytes + Bytes > std::min(IndexBudget, FIndexLimit))
    return false;
  FIndexBytes += Bytes;
  return true;
}

void TGIFImage::LoadFromStream(TStream *Stream) {
  Progress(0, 0);
  Clear();
  const int64_t Start = Stream->Position();
  // At least 1, because progress divides by it.
  const int64_t Size = std::max<int64_t>(1, Stream->Size());
  try {
    FHeader.LoadFromStream(Stream);
    // The limit scales with the data: 1000 bytes from Start and a 100 x 50 screen allow 2000 *
    // LzwBytesPerByte + 5000. It needs the screen size, so the header must be loaded first.
    FIndexLimit =
        int64_t(2 * LzwBytesPerByte * double(Stream->Size() - Start)) + int64_t(GetWidth()) * GetHeight();
    uint8_t B = 0;
    // Steps over zero padding between blocks. On true, B holds the first other byte and the stream
    // stands just past it; false means the data ended.
    auto SkipZeros = [&] {
      while (Stream->Read(&B, 1) == 1)
        if (B != 0)
          return true;
      return false;
    };
    if (SkipZeros()) {
      while (B != 0x3B) {
        // The byte was only looked at; the frame has to read it again as the start of its first
        // block.
        Stream->Seek(-1, soCurrent);
        if (B != 0x21 && B != 0x2C) {
          Warning(&FHeader, gsWarning, QStringLiteral("GIF: unexpected byte %1 between frames").arg(B));
          break;
        }
        // Owned locally until it is complete, so a frame that stops or throws is discarded and
        // never joins the list.
        auto F = std::make_unique<TGIFSubImage>(this);
        try {
          F->LoadFromStream(Stream);
        } catch (const TGIFLoadStop &) {
          Warning(&FHeader, gsWarning, QStringLiteral("GIF: frame too large; the frames before it are kept"));
          break;
        }
        AppendFrame(std::move(F));
        Progress(1, int(Stream->Position() * 100 / Size));
        if (!SkipZeros())
          break;
      }
      // Puts the trailer back for the check below. Data that simply ends without one passes
      // without a warning.
      if (B == 0x3B)
        Stream->Seek(-1, soCurrent);
    }
    uint8_t Trailer = 0;
    if (Stream->Read(&Trailer, 1) == 1 && Trailer != 0x3B)
      Warning(&FHeader, gsWarning, QStringLiteral("GIF: bad trailer"));
  } catch (...) {
    // The caller gets its stream position back, but frames appended before the error remain in the
    // image.
    Stream->SetPosition(Start);
    Progress(2, 0);
    throw;
  }
  Progress(2, 100);
}

void TGIFImage::LoadFromFile(const QString &FileName) {
  TMemoryStream M;
  M.LoadFromFile(FileName);
  LoadFromStream(&M);
}

void TGIFImage::Assign(const TGIFImage *Source) {
  // Must come before Clear(), which would otherwise wipe the source as well.
  if (Source == this)
    return;
  Clear();
  if (!Source)
    return;
  FHeader.Assign(Source->FHeader);
  BackdropColor = Source->BackdropColor;
  FDrawOptions = Source->FDrawOptions;
  PinnedFrame = Source->PinnedFrame;
  Clock = Source->Clock;
  OnWarning = Source->OnWarning;
  OnProgress = Source->OnProgress;
  OnStartPaint = Source->OnStartPaint;
  OnPaint = Source->OnPaint;
  OnAfterPaint = Source->OnAfterPaint;
  OnLoop = Source->OnLoop;
  OnEndPaint = Source->OnEndPaint;
  const int N = Source->Count();
  for (int I = 0; I < N; ++I) {
    // Each frame is created for this image and filled by Assign, so the two images share no frame
    // objects.
    auto F = std::make_unique<TGIFSubImage>(this);
    F->Assign(*Source->Frame(I));
    FFrames.push_back(std::move(F));
    Progress(1, I * 100 / N);
  }
}

int TGIFImage::GetWidth() const {
  return FHeader.Width();
}

int TGIFImage::GetHeight() const {
  return FHeader.Height();
}

int TGIFImage::ScreenWidth() const {
  // A header without a width falls back to the furthest right edge: frames at left 10, width 50
  // and left 0, width 40 give 60.
  int W = FHeader.Width();
  if (W <= 0)
    for (const auto &F : FFrames)
      W = std::max(W, F->Left() + F->Width());
  return W;
}

int TGIFImage::ScreenHeight() const {
  int H = FHeader.Height();
  if (H <= 0)
    for (const auto &F : FFrames)
      H = std::max(H, F->Top() + F->Height());
  return H;
}

void TGIFImage::SetWidth(int Value) {
  // All frames are checked before the header changes, so a refusal leaves the old width.
  for (const auto &F : FFrames)
    if (Value < F->Left() + F->Width())
      throw GIFException(QStringLiteral("GIF: screen narrower than a frame"));
  FHeader.SetWidth(Value);
}

void TGIFImage::SetHeight(int Value) {
  for (const auto &F : FFrames)
    if (Value < F->Top() + F->Height())
      throw GIFException(QStringLiteral("GIF: screen lower than a frame"));
  FHeader.SetHeight(Value);
}

void TGIFImage::AppendFrame(std::unique_ptr<TGIFSubImage> Frame) {
  if (Frame)
    FFrames.push_back(std::move(Frame));
}

QList<QRgb> TGIFImage::TablePalette() const {
  if (FHeader.ColorMap.Count() > 0)
    return FHeader.ColorMap.Palette();
  if (!FFrames.empty() && FFrames[0]->ColorMap.Count() > 0)
    return FFrames[0]->ColorMap.Palette();
  return QList<QRgb>();
}

QList<QRgb> TGIFImage::GetPalette() const {
  const QList<QRgb> P = TablePalette();
  // With no table anywhere, a grey ramp stands in, sized by the first frame's code size, or 8
  // without frames.
  return P.isEmpty() ? GIFGreyRamp(FFrames.empty() ? 8 : FFrames[0]->CodeSize()) : P;
}

void TGIFImage::PaletteChanged() {
  for (const auto &F : FFrames)
    F->FreeFrameBitmap();
}

void TGIFImage::SetDrawOptions(TGIFDrawOptions Options) {
  // Setting the same options again must not stop a running animation or discard cached bitmaps.
  if (Options == FDrawOptions)
    return;
  HaltDrawPainter();
  FDrawOptions = Options;
  ResetRenderCache();
}

void TGIFImage::ResetRenderCache() {
  for (const auto &F : FFrames)
    F->FreeFrameBitmap();
  // A lone frame's table moves to the header when there is no global one. It is copied before the
  // frame's table is cleared, or the colours would be lost.
  if (FHeader.ColorMap.Count() == 0 && FFrames.size() == 1) {
    FHeader.ColorMap.Assign(FFrames[0]->ColorMap);
    FFrames[0]->ColorMap.Clear();
  }
}

void TGIFImage::Draw(TCanvas *Canvas, const TRect &Rect) {
  // FDrawing turns away a call that arrives while a draw is still in progress.
  if (FDrawing || !Canvas)
    return;
  FDrawing = true;
  try {
    if (Count() > 1 && (FDrawOptions & PaintAnimate) && (FDrawOptions & PaintAsync)) {
      std::lock_guard<std::recursive_mutex> G(FPainterLock);
      // A painter already serving this canvas and rectangle is left running; restarting it on each
      // repaint would throw the animation back.
      if (!(FDrawPainter && FDrawPainter->Canvas() == Canvas && FDrawPainter->Rect() == Rect)) {
        HaltDrawPainter();
        if (TGIFPainter *P = StartPainterFor(&FDrawPainter, Canvas, FDrawOptions, Rect))
          P->Launch();
      }
    } else {
      DrawStill(Canvas, Rect);
    }
  } catch (...) {
    // A preview that cannot be painted stays as it was.
  }
  // Reached after an exception too, since the handler swallows it; otherwise later draws would be
  // refused.
  FDrawing = false;
}

void TGIFImage::DrawStill(TCanvas *Canvas, const TRect &Rect) {
  if (FFrames.empty())
    return;
  // A pinned index outside the list falls back to the first frame.
  const int I = PinnedFrame >= 0 && PinnedFrame < Count() ? PinnedFrame : 0;
  Frame(I)->PaintInto(Canvas->Painter(), Rect, (FDrawOptions & PaintTile) != 0,
                      (FDrawOptions & PaintTransparent) != 0);
}
