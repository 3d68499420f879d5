#pragma once
// TPxBaseBitmap: the abstract interface of the image core's pixel holders (TPxBitmap,
// TPxDibbitmap). Rows are numbered from the top whatever the storage's order.

#include <cstdint>

#include "imagecore/PxDefs.h"

class TPxBaseBitmap {
public:
  TPxBaseBitmap() = default;
  virtual ~TPxBaseBitmap() = default;
  TPxBaseBitmap(const TPxBaseBitmap &) = delete;
  TPxBaseBitmap &operator=(const TPxBaseBitmap &) = delete;

  // Address of row Row (no bounds check). In a file-stored TPxBitmap only the row of the last
  // call is valid.
  virtual uint8_t *GetScanline(int Row) = 0;
  virtual int GetBitCount() = 0;
  virtual int GetHeight() = 0;
  virtual int GetWidth() = 0;
  virtual TPxPixelFormatId GetPixelFormat() = 0;
  virtual int GetRowLen() = 0;
  // Palette entry Index; black outside the palette.
  virtual TPxPixelBGR24 GetPaletteColor(int Index) = 0;
  // Ignored outside the palette.
  virtual void SetPaletteColor(int Index, const TPxPixelBGR24 &Color) = 0;
  virtual int GetPaletteCount() = 0;
  virtual void Allocate(int Width, int Height, TPxPixelFormatId PixelFormat) = 0;
  virtual void Assign(TPxBaseBitmap *Source) = 0;

  int Width() { return GetWidth(); }
  int Height() { return GetHeight(); }
  int RowLen() { return GetRowLen(); }
  int BitCount() { return GetBitCount(); }
  TPxPixelFormatId PixelFormat() { return GetPixelFormat(); }

  // What mapping a row of a file-stored image does: read it in (pxaRead), write it back
  // (pxaWrite). Copies narrow it for their duration (TPxAccessScope).
  TPxScanlineAccess Access() const { return FAccess; }
  void SetAccess(TPxScanlineAccess Value) { FAccess = Value; }

private:
  TPxScanlineAccess FAccess = pxaReadWrite;
};

// Sets a bitmap's access set for a scope and restores it afterwards.
class TPxAccessScope {
public:
  TPxAccessScope(TPxBaseBitmap *Bitmap, TPxScanlineAccess Access)
      : FBitmap(Bitmap), FSaved(Bitmap ? Bitmap->Access() : pxaReadWrite) {
    if (FBitmap)
      FBitmap->SetAccess(Access);
  }
  ~TPxAccessScope() {
    if (FBitmap)
      FBitmap->SetAccess(FSaved);
  }
  TPxAccessScope(const TPxAccessScope &) = delete;
  TPxAccessScope &operator=(const TPxAccessScope &) = delete;

private:
  TPxBaseBitmap *FBitmap;
  TPxScanlineAccess FSaved;
};
