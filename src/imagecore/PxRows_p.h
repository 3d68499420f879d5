#pragma once
// Helpers of the processing workers: every row of a bitmap at once, new bitmaps like an existing
// one, and handing a finished image back to the bitmap the caller holds.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/PxBitmap.h"

// Every row of a bitmap addressable at once, for workers that read or write several rows. In
// memory and in a platform bitmap these are the rows themselves; a file-stored image (one valid
// row per GetScanline) is copied into memory, read in when Access holds pxaRead, and written
// back by Commit when it holds pxaWrite. Without Commit nothing goes back to the file.
class TPxRows {
public:
  TPxRows(TPxBitmap *Bitmap, TPxScanlineAccess Access) : FBitmap(Bitmap), FAccess(Access) {
    const int H = Bitmap->GetHeight();
    FRows.resize(static_cast<size_t>(H > 0 ? H : 0));
    if (Bitmap->Location() != pxTempFile) {
      for (int Y = 0; Y < H; ++Y)
        FRows[Y] = Bitmap->GetScanline(Y);
      return;
    }
    const int Len = Bitmap->GetRowLen();
    FCopy.assign(static_cast<size_t>(Len) * FRows.size(), 0);
    for (int Y = 0; Y < H; ++Y)
      FRows[Y] = FCopy.data() + static_cast<int64_t>(Y) * Len;
    if (Access & pxaRead) {
      TPxAccessScope Scope(Bitmap, pxaRead);
      for (int Y = 0; Y < H; ++Y)
        std::memcpy(FRows[Y], Bitmap->GetScanline(Y), static_cast<size_t>(Len));
    }
  }
  TPxRows(const TPxRows &) = delete;
  TPxRows &operator=(const TPxRows &) = delete;

  uint8_t *operator[](int Y) const { return FRows[static_cast<size_t>(Y)]; }
  int Count() const { return static_cast<int>(FRows.size()); }

  void Commit() {
    if (FCopy.empty() || !(FAccess & pxaWrite))
      return;
    const int Len = FBitmap->GetRowLen();
    TPxAccessScope Scope(FBitmap, pxaWrite);
    for (int Y = 0; Y < Count(); ++Y)
      std::memcpy(FBitmap->GetScanline(Y), FRows[Y], static_cast<size_t>(Len));
  }

private:
  TPxBitmap *FBitmap;
  TPxScanlineAccess FAccess;
  std::vector<uint8_t *> FRows;
  std::vector<uint8_t> FCopy;
};

// Clips the rectangle X1..X2 - 1, Y1..Y2 - 1 to Bitmap; false when nothing is left (or there is
// no bitmap or image).
inline bool ClipRect(TPxBitmap *Bitmap, int &X1, int &Y1, int &X2, int &Y2) {
  if (!Bitmap || Bitmap->IsEmpty())
    return false;
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, Bitmap->GetWidth());
  Y2 = std::min(Y2, Bitmap->GetHeight());
  return X1 < X2 && Y1 < Y2;
}

// A new W x H bitmap of Format that stores itself as Like does (threshold, row alignment), with
// Like's palette when both have one.
inline std::unique_ptr<TPxBitmap> NewBitmapLike(TPxBitmap *Like, int W, int H, TPxPixelFormatId Format) {
  auto B = std::make_unique<TPxBitmap>();
  B->SetFileThreshold(Like->FileThreshold());
  B->SetRowAlignment(Like->RowAlignment());
  B->Allocate(W, H, Format);
  for (int I = 0; I < std::min(Like->GetPaletteCount(), B->GetPaletteCount()); ++I)
    B->SetPaletteColor(I, Like->GetPaletteColor(I));
  return B;
}

// Bitmap takes New's size, format, pixels, palette and alpha channel (none when New has none).
// New is left empty or unchanged.
inline void TakeImage(TPxBitmap *Bitmap, TPxBitmap *New) {
  New->SetBlackWhiteConversion(Bitmap->BlackWhiteConversion());
  if (Bitmap->Location() != pxTBitmap && New->Location() != pxTBitmap && !Bitmap->IsAlphaChannel())
    New->MoveContentTo(Bitmap); // no second copy of the pixels
  else
    Bitmap->Assign(New);
}

// Bitmap replaced by a new W x H image of its own format that Copy(Source, Dest) fills; an alpha
// channel goes through the same Copy into the new image's alpha channel and keeps its Full flag.
template <typename CopyFn> void ReplaceByCopy(TPxBitmap *Bitmap, int W, int H, CopyFn Copy) {
  auto New = NewBitmapLike(Bitmap, W, H, Bitmap->GetPixelFormat());
  Copy(Bitmap, New.get());
  if (Bitmap->HasAlphaChannel()) {
    TPxBitmap *SA = Bitmap->GetAlphaChannel();
    TPxBitmap *DA = New->GetAlphaChannel();
    Copy(SA, DA);
    DA->SetFull(SA->Full());
  }
  TakeImage(Bitmap, New.get());
}

// Progress forms of the processing engine: after Done of Rows rows, Trunc(Done * 100 / (Rows -
// 0.5)) (form A) and Trunc(Done * 100 / (Rows + 0.5)) (form B).
inline int ProgressFormA(int Done, int Rows) {
  return static_cast<int>(Done * 100 / (Rows - 0.5));
}
inline int ProgressFormB(int Done, int Rows) {
  return static_cast<int>(Done * 100 / (Rows + 0.5));
}

// Bitmap takes New's size, format, pixels and palette; its own alpha channel stays (cut or grown
// to the new size, new area opaque).
inline void ReplacePixels(TPxBitmap *Bitmap, TPxBitmap *New) {
  if (Bitmap->HasAlphaChannel())
    Bitmap->AssignImage(New);
  else
    TakeImage(Bitmap, New);
}
