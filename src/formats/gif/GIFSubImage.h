#pragma once
// TGIFSubImage: one frame of a TGIFImage: its extensions, image descriptor, local colour table
// and decoded colour indexes (width x height bytes, rows top to bottom, de-interlaced), and the
// frame bitmap made from them for painting.
//
// Threads: a frame is built on one thread and then only read. The frame bitmap is built once
// per palette under a lock and handed out immutable, so a painter thread may render it while the
// user-interface thread paints another frame (or the same one).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QList>
#include <QRgb>

#include "formats/gif/GIFBlocks.h"
#include "platform/base/Types.h"

class QPainter;
class TGIFExtension;
class TGIFGraphicControlExtension;

// A frame ready to paint: an 8-bit paletted image whose colour table has 256 entries (indexes
// past the frame's palette show entry 0) and, when the frame has a transparent pixel, alpha 0 at
// the transparent index.
struct TGIFFrameBitmap {
  QImage Image;
  bool HasMask = false;                               // the frame has at least one transparent pixel
  std::shared_ptr<const std::vector<uint8_t>> Pixels; // the indexes Image shows
};

class TGIFSubImage : public TGIFItem {
public:
  explicit TGIFSubImage(TGIFImage *Image);
  ~TGIFSubImage() override;

  void Clear();
  // Extensions, descriptor, local table and pixels from the stream's position. GIFException
  // (and the stream errors) on failure.
  void LoadFromStream(TStream *Stream);
  // Copies descriptor, transparency, pixels (shared), local table and extensions of Source.
  void Assign(const TGIFSubImage &Source);

  int Left() const { return Word(1); }
  int Top() const { return Word(3); }
  int Width() const { return Word(5); }
  int Height() const { return Word(7); }
  bool Interlaced() const { return (FDescriptor[9] & 0x40) != 0; }
  TRect BoundsRect() const { return TRect(Left(), Top(), Left() + Width(), Top() + Height()); }
  // No pixels, or a zero width or height.
  bool Empty() const;
  bool Transparent() const { return FTransparent; }
  // The minimum code size of the LZW data (the colours of a frame without any table).
  int CodeSize() const { return FCodeSize; }
  const uint8_t *Data() const { return FPixels ? FPixels->data() : nullptr; }

  const std::vector<std::unique_ptr<TGIFExtension>> &Extensions() const { return FExtensions; }
  // The first graphic control extension made for this frame, or nullptr.
  TGIFGraphicControlExtension *GraphicControlExtension() const { return FGCE; }
  TGIFLocalColorMap ColorMap;

  // Frame rendering. The palette: the local table, else the image's; cached with the bitmap.
  QList<QRgb> Palette();
  // The cached frame bitmap, built on first use; nullptr for an empty frame or when it cannot be
  // built (then a warning).
  std::shared_ptr<const TGIFFrameBitmap> FrameBitmap();
  void FreeFrameBitmap();
  // The frame's rectangle scaled from the logical screen into Rect (each side rounded to
  // nearest). A screen of size 0 counts as the frames' bounding size.
  TRect MapToTarget(const TRect &Rect) const;
  // Paints the frame into Rect (narrowed by MapToTarget), unscaled pixels stretched without
  // smoothing; transparent pixels left out when Transparent is asked and the frame has any.
  // Tiling is not built: Tile paints as without it.
  void PaintInto(QPainter *Painter, const TRect &Rect, bool Tile, bool Transparent);

private:
  int Word(int At) const { return FDescriptor[At] | (FDescriptor[At + 1] << 8); }
  void LoadExtensions(TStream *Stream);
  void DecodePixels(TStream *Stream);

  uint8_t FDescriptor[10] = {0x2C};
  std::vector<std::unique_ptr<TGIFExtension>> FExtensions;
  TGIFGraphicControlExtension *FGCE = nullptr;
  bool FTransparent = false;
  int FCodeSize = 8;
  std::shared_ptr<const std::vector<uint8_t>> FPixels;

  std::mutex FCacheLock;
  std::shared_ptr<const TGIFFrameBitmap> FBitmap;
  bool FBitmapTried = false;
};
