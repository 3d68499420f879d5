#pragma once
// Fixtures of the geometry, colour and effect tests: images whose pixels all differ, pixel bytes
// by position, and an engine on a bitmap.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

inline const std::vector<TPxPixelFormatId> &AllFormats() {
  static const std::vector<TPxPixelFormatId> F = {px1Bit,  px8Palette, px8Gray, px16Gray,
                                                  pxRGB24, px32f,      pxCMYK,  pxRGB48};
  return F;
}

// Bytes per pixel (0 for px1Bit).
inline int BytesOf(TPxPixelFormatId F) {
  return F == px1Bit ? 0 : PxBitsPerPixel[F] / 8;
}

// Every pixel different from its neighbours in every byte (1-bit: an irregular pattern), and an
// alpha channel of distinct values when WithAlpha.
inline void MakeDistinct(TPxBitmap &B, int W, int H, TPxPixelFormatId F, bool WithAlpha = false,
                         int64_t Threshold = 1 << 30) {
  MakeBitmap(B, W, H, F, Threshold);
  const int BPP = BytesOf(F);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = B.GetScanline(Y);
    for (int X = 0; X < W; ++X) {
      const int I = Y * W + X;
      if (F == px1Bit) {
        if ((I * 7 + I / 3) % 3 == 1)
          Row[X >> 3] = static_cast<uint8_t>(Row[X >> 3] | (0x80 >> (X & 7)));
      } else {
        for (int K = 0; K < BPP; ++K)
          Row[X * BPP + K] = static_cast<uint8_t>(I * 11 + K * 3 + 1);
      }
    }
  }
  if (WithAlpha) {
    TPxBitmap *A = B.GetAlphaChannel();
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        A->SetPixel8(X, Y, static_cast<uint8_t>(200 - (Y * W + X) * 5));
    A->SetFull(false);
  }
}

// The bytes of pixel (X, Y) (px1Bit: one 0/1 value).
inline std::vector<int> PixelAt(TPxBitmap &B, int X, int Y) {
  const TPxPixelFormatId F = B.GetPixelFormat();
  TPxAccessScope Scope(&B, pxaRead);
  const uint8_t *Row = B.GetScanline(Y);
  if (F == px1Bit)
    return {(Row[X >> 3] >> (7 - (X & 7))) & 1};
  const int BPP = BytesOf(F);
  return std::vector<int>(Row + X * BPP, Row + (X + 1) * BPP);
}

// Result holds every pixel (and alpha value) of Source at Map(x, y), at NewW x NewH.
using TPixelMap = std::function<void(int X, int Y, int &NX, int &NY)>;
inline void ExpectMapped(TPxBitmap &Source, TPxBitmap &Result, int NewW, int NewH, const TPixelMap &Map,
                         const std::string &What) {
  ASSERT_EQ(Result.GetWidth(), NewW) << What;
  ASSERT_EQ(Result.GetHeight(), NewH) << What;
  ASSERT_EQ(Result.GetPixelFormat(), Source.GetPixelFormat()) << What;
  ASSERT_EQ(Result.HasAlphaChannel(), Source.HasAlphaChannel()) << What;
  for (int Y = 0; Y < Source.GetHeight(); ++Y)
    for (int X = 0; X < Source.GetWidth(); ++X) {
      int NX, NY;
      Map(X, Y, NX, NY);
      ASSERT_EQ(PixelAt(Result, NX, NY), PixelAt(Source, X, Y)) << What << " at " << X << "," << Y;
      if (Source.HasAlphaChannel()) {
        ASSERT_EQ(Result.GetAlphaChannel()->GetPixel8(NX, NY), Source.GetAlphaChannel()->GetPixel8(X, Y))
            << What << " alpha at " << X << "," << Y;
      }
    }
}

// A copy of a bitmap (pixels, palette, alpha).
inline std::unique_ptr<TPxBitmap> CopyOf(TPxBitmap &B) {
  auto C = std::make_unique<TPxBitmap>();
  C->SetFileThreshold(1 << 30);
  C->Assign(&B);
  return C;
}

// A pxRGB24 image of one colour.
inline void MakeSolid(TPxBitmap &B, int W, int H, TPxPixelBGR24 C, int64_t Threshold = 1 << 30) {
  MakeBitmap(B, W, H, pxRGB24, Threshold);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B.GetPixelRGB24Address(X, Y) = C;
}
