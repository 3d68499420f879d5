#pragma once
// TPxMask: a selection, one bit (selected or not) or one byte (strength 0..255) per pixel, rows
// bottom-up, 32-bit aligned. Keeps the bounding box of its set pixels (inclusive corners; empty
// when X1 is 2147483647) and Full (every pixel at the maximum), so callers can skip per-pixel
// work. Reads and writes outside the mask are ignored; no operation raises except allocation
// (EOutOfMemory). One thread at a time; drawing on the GUI thread.

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/base/Colors.h"
#include "platform/base/Types.h"

class TBitmap;
class TCanvas;
class TPxBitmap;

// How a view shows the mask: destination pixel (u, v) shows mask pixel
// (SX + u * SW / DW, SY + v * SH / DH) in 14-bit fixed point; (DX, DY) is the destination origin.
struct TPxMaskView {
  int SX = 0, SY = 0, SW = 0, SH = 0;
  int DX = 0, DY = 0, DW = 0, DH = 0;
};

// X of the point that separates polygons in AddPolygons.
constexpr int PxPolygonSeparator = 1048575;

class TPxMask {
public:
  TPxMask() = default;
  ~TPxMask() = default;
  TPxMask(const TPxMask &) = delete;
  TPxMask &operator=(const TPxMask &) = delete;

  // BitsPerPixel 1 or 8; zero-filled, empty box, not Full.
  void Allocate(int Width, int Height, int BitsPerPixel);
  void FreeBits();
  // Keeps the top rows and left columns; the box is clamped into the new size.
  void Resize(int NewWidth, int NewHeight);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BitsPerPixel() const { return FBitsPerPixel; }
  int RowLength() const { return FRowLength; }
  uint8_t *GetScanline(int Row) {
    return FBits.data() + static_cast<int64_t>(FHeight - Row - 1) * FRowLength;
  }

  // 8-bit: the byte; 1-bit: the pixel's bit within its byte (128 .. 1); 0 outside.
  int GetPixel(int X, int Y);
  bool IsPixelSet(int X, int Y) { return GetPixel(X, Y) != 0; }
  // A non-zero Value widens the box (a zero one never shrinks it).
  void SetPixel(int X, int Y, int Value);
  // Fills XFrom..XTo of row Y (clamped into the mask, rows too); 1-bit sets the bits whatever
  // Value is. The box is not changed. Returns the pixels written.
  int SetRowSpan(int Value, int XFrom, int Y, int XTo);
  // Every byte := Value (the box is not changed); Full when 255.
  void Fill(int Value);
  void Clear();

  bool IsEmpty() const { return FX1 == INT_MAX; }
  int X1() const { return FX1; }
  int Y1() const { return FY1; }
  int X2() const { return FX2; }
  int Y2() const { return FY2; }
  void UpdateBounds();
  bool Full() const { return FFull; }
  void SetFull(bool Value) { FFull = Value; }
  // Full := every pixel at the maximum (a mask without rows counts as full).
  void CheckFull();
  // Percent kept outside the selection by DrawOuterDarkness; -1 draws a grey checker instead.
  int OuterDarkness() const { return FOuterDarkness; }
  void SetOuterDarkness(int Value) { FOuterDarkness = Value; }

  // Fills each polygon of Points (separated by points whose X is PxPolygonSeparator) with
  // Value, right and bottom edges exclusive; then CheckFull.
  void AddPolygons(int Value, const TPoint *Points, int Count);
  // Moves the selection. With Clip what leaves the mask is dropped; without, DX and DY are cut
  // so the box stays inside and returned.
  void Translate(int &DX, int &DY, bool Clip);
  // Selected pixels become 0, the others Value; nothing on an empty mask.
  void Invert(int Value);

  // Copies the selected pixels of Source into Destination (same pixel format; an 8-bit mask
  // blends by strength), then the alpha with WithAlpha. A cropped bitmap holds only the box.
  void CopyBitmapMasked(TPxBitmap *Destination, TPxBitmap *Source, bool WithAlpha, bool SourceIsCropped,
                        bool DestinationIsCropped);
  void CopyAlphaMasked(TPxBitmap *Destination, TPxBitmap *Source, bool SourceIsCropped,
                       bool DestinationIsCropped);

  // XOR-draws a 1-bit mask's Source rectangle stretched to Dest.
  void DrawInverted(TCanvas *Canvas, const TRect &Dest, const TRect &Source);
  // The dashed outline: 4-pixel dashes in Colour1 and Colour2 that move with Phase.
  void DrawOutline(TCanvas *Canvas, const TPxMaskView &View, TColor Colour1, TColor Colour2, int Phase);
  // Shades what lies outside the selection on a 24-bit bitmap.
  void DrawOuterDarkness(TBitmap *Bitmap, const TPxMaskView &View);

private:
  void EmptyBox();
  void ClampBox();
  void AddPolygon(int Value, const TPoint *Points, int N);
  void FillOutlineCache(const TPxMaskView &View);
  bool CacheSet(int U, int V) const;

  int FWidth = 0;
  int FHeight = 0;
  int FBitsPerPixel = 0;
  int FRowLength = 0;
  std::vector<uint8_t> FBits;
  int FX1 = INT_MAX, FY1 = INT_MAX, FX2 = 0, FY2 = 0;
  bool FFull = false;
  int FOuterDarkness = -1;
  // The mask scaled to the last display size (one byte per destination pixel, top row first)
  // and the mask coordinates of its columns and rows.
  std::vector<uint8_t> FOutline;
  int FOutlineWidth = 0;
  int FOutlineHeight = 0;
  std::vector<int> FOutlineXs;
  std::vector<int> FOutlineYs;
};
