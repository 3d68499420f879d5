#pragma once
// TPxDibbitmap: a 1-bit (black/white table) or 24-bit (blue, green, red) pixel holder that can be
// drawn on directly (its canvas is a painter on the pixels), with the 40-byte bitmap header of
// clipboard and printing blocks. Rows are numbered from the top. Allocation failure raises
// EOutOfMemory. GUI-thread drawing only; one thread at a time.

#include <cstdint>
#include <memory>

#include <QImage>

#include "imagecore/PxBaseBitmap.h"

class TCanvas;

#pragma pack(push, 1)
struct TBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0; // uncompressed
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};
// Header and the two-entry colour table (0 black, 1 white).
struct TPxBitmapInfo {
  TBitmapInfoHeader Header;
  TRGBQuad Colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeader) == 40 && sizeof(TPxBitmapInfo) == 48);

class TPxDibbitmap : public TPxBaseBitmap {
public:
  TPxDibbitmap();
  ~TPxDibbitmap() override;

  uint8_t *GetScanline(int Row) override;
  int GetBitCount() override { return FBitCount; }
  int GetHeight() override { return FHeight; }
  int GetWidth() override { return FWidth; }
  TPxPixelFormatId GetPixelFormat() override;
  int GetRowLen() override { return FRowLen; }
  TPxPixelBGR24 GetPaletteColor(int) override { return TPxPixelBGR24{}; }
  void SetPaletteColor(int, const TPxPixelBGR24 &) override {}
  int GetPaletteCount() override { return 0; }
  // px1Bit and pxRGB24 only; any other format does nothing.
  void Allocate(int Width, int Height, TPxPixelFormatId PixelFormat) override;
  // Only from another TPxDibbitmap.
  void Assign(TPxBaseBitmap *Source) override;

  // Nothing when Width or Height is 0.
  void AllocateBits(int Width, int Height, int BitCount);
  void FreeBits();

  // The drawing surface in place of a device context (nullptr while empty).
  TCanvas *Canvas();
  const QImage &Image() const { return FImage; }
  const TPxBitmapInfo &BitmapInfo() const { return FInfo; }

private:
  QImage FImage;
  std::unique_ptr<TCanvas> FCanvas;
  TPxBitmapInfo FInfo;
  int FWidth = 0;
  int FHeight = 0;
  int FBitCount = 0;
  int FRowLen = 0;
};
