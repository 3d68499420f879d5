#pragma once
// Fixtures of the resampling, rendering and processing-engine tests.

#include <cstdint>
#include <vector>

#include "PxTestUtils.h"
#include "imagecore/PxBitmap.h"

// A W x H bitmap of Format whose bytes come from Values (row-major, pixel bytes only; a px1Bit
// bitmap takes one value per pixel, non-zero for a set bit). Threshold as in MakeBitmap.
inline void MakeFrom(TPxBitmap &B, int W, int H, TPxPixelFormatId F, const std::vector<int> &Values,
                     int64_t Threshold = 1 << 30) {
  MakeBitmap(B, W, H, F, Threshold);
  const int BPP = F == px1Bit ? 0 : PxBitsPerPixel[F] / 8;
  size_t K = 0;
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = B.GetScanline(Y);
    if (F == px1Bit) {
      for (int X = 0; X < W; ++X, ++K)
        if (Values[K])
          Row[X >> 3] = static_cast<uint8_t>(Row[X >> 3] | (0x80 >> (X & 7)));
    } else {
      for (int X = 0; X < W * BPP; ++X, ++K)
        Row[X] = static_cast<uint8_t>(Values[K]);
    }
  }
}

// The pixel bytes of a bitmap (row-major, no row padding; px1Bit one 0/1 value per pixel).
inline std::vector<int> PixelBytes(TPxBitmap &B) {
  std::vector<int> V;
  const TPxPixelFormatId F = B.GetPixelFormat();
  const int BPP = F == px1Bit ? 0 : PxBitsPerPixel[F] / 8;
  TPxAccessScope Scope(&B, pxaRead);
  for (int Y = 0; Y < B.GetHeight(); ++Y) {
    const uint8_t *Row = B.GetScanline(Y);
    if (F == px1Bit) {
      for (int X = 0; X < B.GetWidth(); ++X)
        V.push_back((Row[X >> 3] >> (7 - (X & 7))) & 1);
    } else {
      V.insert(V.end(), Row, Row + B.GetWidth() * BPP);
    }
  }
  return V;
}

// A smooth, photo-like RGB24 test image with edges: gradients plus a few hard steps.
inline void MakePhoto(TPxBitmap &B, int W, int H, int64_t Threshold = 1 << 30) {
  MakeBitmap(B, W, H, pxRGB24, Threshold);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = B.GetScanline(Y);
    for (int X = 0; X < W; ++X) {
      Row[3 * X] = static_cast<uint8_t>(X * 255 / std::max(W - 1, 1));
      Row[3 * X + 1] = static_cast<uint8_t>(Y * 255 / std::max(H - 1, 1));
      Row[3 * X + 2] = static_cast<uint8_t>(((X / 3 + Y / 2) % 2) ? 230 : 20);
    }
  }
}

// An image view with a selection, for the processing engine: a mask as large as the image, the
// selected flag and an outline. The selection stream holds the flag, the points and the mask.
#include <QObject>

#include "IOTestUtils.h"
#include "imagecore/PxMask.h"
#include "platform/base/Stream.h"
#include "platform/base/Types.h"

class TSelView : public TStubView {
public:
  TPxMask Mask;
  bool IsSelected = false;
  std::vector<TPoint> Outline;

  bool IsImageView() override { return true; }
  TPxMask *SelectionMask() override { return Mask.Width() ? &Mask : nullptr; }
  bool Selected() override { return IsSelected; }
  const TPoint *SelectionPoints(int &Count) override {
    Count = static_cast<int>(Outline.size());
    return Outline.data();
  }
  void SaveSelectionToStream(TStream *S) override {
    const int32_t Head[4] = {IsSelected, static_cast<int32_t>(Outline.size()), Mask.Width(), Mask.Height()};
    S->WriteBuffer(Head, sizeof Head);
    if (!Outline.empty())
      S->WriteBuffer(Outline.data(), static_cast<int64_t>(Outline.size() * sizeof(TPoint)));
    for (int Y = 0; Y < Mask.Height(); ++Y)
      S->WriteBuffer(Mask.GetScanline(Y), Mask.RowLength());
  }
  void LoadSelectionFromStream(TStream *S) override {
    int32_t Head[4];
    S->ReadBuffer(Head, sizeof Head);
    IsSelected = Head[0] != 0;
    Outline.resize(static_cast<size_t>(Head[1]));
    if (!Outline.empty())
      S->ReadBuffer(Outline.data(), static_cast<int64_t>(Outline.size() * sizeof(TPoint)));
    Mask.Allocate(Head[2], Head[3], 1);
    for (int Y = 0; Y < Mask.Height(); ++Y)
      S->ReadBuffer(Mask.GetScanline(Y), Mask.RowLength());
    Mask.UpdateBounds();
  }
  // Selects the listed pixels (a 1-bit mask of W x H).
  void Select(int W, int H, const std::vector<TPoint> &Pixels) {
    Mask.Allocate(W, H, 1);
    for (const TPoint &P : Pixels)
      Mask.SetPixel(P.X, P.Y, 1);
    IsSelected = true;
  }
};
