#pragma once
// A generated photo-like pxRGB24 image (smooth light, texture, hard edges and a little noise)
// for the image benchmarks and twbench, the same for every run; the benchmarks' shared source.

#include <cmath>
#include <cstdint>

#include "imagecore/PxBitmap.h"

inline void MakePhotoImage(TPxBitmap &B, int Width, int Height, bool WithAlpha) {
  B.SetFileThreshold(int64_t(1) << 40);
  B.Allocate(Width, Height, pxRGB24);
  uint32_t Seed = 2024;
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t *P = B.GetScanline(Y);
    const double V = double(Y) / Height;
    for (int X = 0; X < Width; ++X, P += 3) {
      const double U = double(X) / Width;
      Seed = Seed * 1664525u + 1013904223u;
      const int Noise = static_cast<int>(Seed >> 29) - 4;
      // Sky over ground, a sun, stripes of texture and a few sharp-edged blocks.
      const double Sky = V < 0.55 ? 1.0 : 0.0;
      const double Sun = std::exp(-((U - 0.7) * (U - 0.7) + (V - 0.25) * (V - 0.25)) * 60);
      const double Texture = 0.5 + 0.5 * std::sin(X * 0.07 + std::sin(Y * 0.013) * 6);
      const bool Block = ((X / 450) + (Y / 380)) % 7 == 0 && V > 0.55;
      int R = static_cast<int>(Sky * (90 + 120 * V) + (1 - Sky) * (60 + 70 * Texture) + 150 * Sun);
      int G = static_cast<int>(Sky * (140 + 90 * V) + (1 - Sky) * (90 + 60 * Texture) + 120 * Sun);
      int Bl = static_cast<int>(Sky * (220 - 40 * V) + (1 - Sky) * (40 + 30 * Texture) + 40 * Sun);
      if (Block) {
        R = 230;
        G = 40;
        Bl = 30;
      }
      P[0] = static_cast<uint8_t>(std::clamp(Bl + Noise, 0, 255));
      P[1] = static_cast<uint8_t>(std::clamp(G + Noise, 0, 255));
      P[2] = static_cast<uint8_t>(std::clamp(R + Noise, 0, 255));
    }
  }
  if (!WithAlpha)
    return;
  // A soft vignette of transparency.
  TPxBitmap *A = B.GetAlphaChannel();
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t *P = A->GetScanline(Y);
    for (int X = 0; X < Width; ++X) {
      const double DX = (X - Width / 2.0) / Width, DY = (Y - Height / 2.0) / Height;
      P[X] = static_cast<uint8_t>(std::clamp(static_cast<int>(255 - 500 * (DX * DX + DY * DY)), 0, 255));
    }
  }
  A->SetFull(false);
}

// The benchmarks' source: a PhotoWidth x PhotoHeight image (with the vignette when WithAlpha),
// made on first use and kept for the run.
constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

inline TPxBitmap &PhotoSource(bool WithAlpha = false) {
  static TPxBitmap *Plain = nullptr;
  static TPxBitmap *Alpha = nullptr;
  TPxBitmap *&B = WithAlpha ? Alpha : Plain;
  if (!B) {
    B = new TPxBitmap;
    MakePhotoImage(*B, PhotoWidth, PhotoHeight, WithAlpha);
  }
  return *B;
}
