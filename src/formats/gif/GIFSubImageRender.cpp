// A frame of TGIFImage turned into a paletted image with its transparency, mapped from the
// logical screen into a target rectangle and painted there.

#include <algorithm>
#include <cstring>
#include <limits>

#include <QPainter>

#include "formats/gif/GIFExtensions.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFSubImage.h"
#include "formats/gif/GifLzwKernel_p.h"

namespace {

// Value x Size / Screen rounded to nearest, halves away from zero.
int64_t Scale(int64_t Value, int64_t Size, int64_t Screen) {
  // Doubling both sides adds the half before the integer division: Value 1, Size 5, Screen 2 gives
  // (10 + 2) / 4 = 3 for 2.5. A negative N is negated first, because the division truncates
  // towards zero. Screen must be above 0.
  const int64_t N = Value * Size;
  return N >= 0 ? (2 * N + Screen) / (2 * Screen) : -((-2 * N + Screen) / (2 * Screen));
}

int32_t Clamp32(int64_t V) {
  return int32_t(
      std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

QList<QRgb> TGIFSubImage::Palette() {
  if (ColorMap.Count() > 0)
    return ColorMap.Palette();
  QList<QRgb> P = FImage ? FImage->TablePalette() : QList<QRgb>();
  // Without any table the colours are a grey ramp made from the LZW minimum code size.
  return P.isEmpty() ? GIFGreyRamp(FCodeSize) : P;
}

std::shared_ptr<const TGIFFrameBitmap> TGIFSubImage::FrameBitmap() {
  std::lock_guard<std::mutex> G(FCacheLock);
  if (FBitmap || FBitmapTried)
    return FBitmap;
  // Set before building, so a failed attempt is not repeated on every paint; FreeFrameBitmap
  // clears it.
  FBitmapTried = true;
  if (Empty())
    return nullptr;
  const int W = Width(), H = Height();
  QImage Img(W, H, QImage::Format_Indexed8);
  if (Img.isNull())
    return nullptr;
  // Rows are copied one by one because QImage pads each scan line to 4 bytes, while the indexes
  // are packed.
  const uint8_t *Src = FPixels->data();
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(Img.scanLine(Y), Src + size_t(Y) * size_t(W), size_t(W));
  // Indexes past the palette show black.
  const QList<QRgb> Pal = Palette();
  QList<QRgb> Table(256);
  for (int I = 0; I < 256; ++I)
    Table[I] = I < Pal.size() ? Pal[I] : qRgb(0, 0, 0);
  auto B = std::make_shared<TGIFFrameBitmap>();
  if (FTransparent && FGCE) {
    const int TI = FGCE->TransparentColorIndex();
    B->HasMask = std::find(Src, Src + size_t(W) * size_t(H), uint8_t(TI)) != Src + size_t(W) * size_t(H);
    // Only the alpha is cleared; the colour stays, so PaintInto can make the entry opaque again.
    if (B->HasMask)
      Table[TI] &= 0x00FFFFFFu;
  }
  Img.setColorTable(Table);
  B->Image = Img;
  FBitmap = B;
  return FBitmap;
}

// Drops only the cache's reference: a painter still holding the bitmap keeps it alive.
void TGIFSubImage::FreeFrameBitmap() {
  std::lock_guard<std::mutex> G(FCacheLock);
  FBitmap.reset();
  FBitmapTried = false;
}

TRect TGIFSubImage::MapToTarget(const TRect &R) const {
  const int SW = FImage ? FImage->ScreenWidth() : Left() + Width();
  const int SH = FImage ? FImage->ScreenHeight() : Top() + Height();
  if (SW <= 0 || SH <= 0)
    return R;
  // Both edges are scaled, not the width, so neighbouring frames meet without a gap: on a screen 3
  // wide drawn 10 wide, a frame at 1 with width 1 covers 3 to 7, and the one before it 0 to 3.
  return TRect(Clamp32(R.Left + Scale(Left(), R.Width(), SW)), Clamp32(R.Top + Scale(Top(), R.Height(), SH)),
               Clamp32(R.Left + Scale(Left() + Width(), R.Width(), SW)),
               Clamp32(R.Top + Scale(Top() + Height(), R.Height(), SH)));
}

void TGIFSubImage::PaintInto(QPainter *Painter, const TRect &Rect, bool, bool Transparent) {
  const std::shared_ptr<const TGIFFrameBitmap> B = FrameBitmap();
  if (!B || !Painter)
    return;
  const TRect R = MapToTarget(Rect);
  if (IsRectEmpty(R))
    return;
  const QRect Target(R.Left, R.Top, R.Width(), R.Height());
  Painter->save();
  Painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (B->HasMask && !(Transparent && FTransparent)) {
    // The cached image may be in use by another thread, so the opaque colour table goes into a
    // copy.
    QImage Opaque = B->Image.copy();
    QList<QRgb> Table = Opaque.colorTable();
    for (QRgb &C : Table)
      C |= 0xFF000000u;
    Opaque.setColorTable(Table);
    Painter->drawImage(Target, Opaque);
  } else {
    Painter->drawImage(Target, B->Image);
  }
  Painter->restore();
}
