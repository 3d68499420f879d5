/*
 * Combines a source pixel into a destination pixel by a numbered rule. BlendPixelOperation drops
 * numbers out of range, copies for 0, sends 1..30 through Channel once each for blue, green and
 * red, replaces a single channel for 31..33, and takes the rest through HSL and back. Channel
 * works in int, so sums and products cannot wrap before they are narrowed to a byte. Operation 29
 * reads BlendTable, so BuildBlendTable has to run first; until then its zeros turn every result of
 * that operation black.
 */
#include "imagecore/BlendOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "imagecore/PxColorHSL.h"

uint8_t BlendTable[256];

void BuildBlendTable() {
  for (int I = 0; I < 256; ++I)
    BlendTable[I] = static_cast<uint8_t>(std::nearbyint(64 - 64 * std::cos(I * std::numbers::pi / 255)));
}

namespace {

int Clamp(int V) {
  return std::clamp(V, 0, 255);
}

// One channel of the per-channel operations 1..30 (s source, d destination).
int Channel(int Op, int S, int D) {
  switch (Op) {
  case 1: return std::min(D + S, 255);
  case 2: return std::abs(D - S);
  // A source of 0 divides by 1 and leaves the destination as it is.
  case 3: return D / std::clamp(S, 1, 255);
  // The shift divides by 256, so white on white gives 65025 >> 8 = 254.
  case 4: return (S * D) >> 8;
  case 5: return D | S;
  case 6: return D & S;
  case 7: return D ^ S;
  case 8: return std::max(D, S);
  case 9: return std::min(D, S);
  case 10: return (D + S) >> 1;
  case 11: return 255 - (((255 - D) * (255 - S)) >> 8);
  case 12: return 255 - std::abs(255 - S - D);
  case 13: return (D + S - (S * D) / 128) % 256;
  case 14: return D >= 128 ? 255 - (((255 - S) * (255 - D)) >> 7) : (S * D) >> 7;
  case 15: return S >= 128 ? 255 - (((255 - D) * (255 - S)) >> 7) : (S * D) >> 7;
  case 16: {
    const double C = S / 255.0, E = D / 255.0;
    const double R =
        C >= 0.5 ? std::sqrt(E) * (2 * C - 1) + 2 * E * (1 - C) : E * E * (1 - 2 * C) + 2 * C * E;
    return static_cast<int>(R * 255);
  }
  // Mixes multiply (M) and screen (K) with D as the weight: S = D = 128 gives M = 64, K = 192 and
  // 64 + 64 = 128.
  case 17: {
    const int M = (S * D) >> 8;
    const int K = 255 - (((255 - D) * (255 - S)) >> 8);
    return M + (((K - M) * D) >> 8);
  }
  case 18: return S == 255 ? 255 : std::min((D * 256) / (255 - S), 255);
  case 19: return S == 0 ? 0 : std::max(255 - ((255 - D) * 256) / S, 0);
  case 20: return D == 255 ? 255 : std::min((S * 256) / (255 - D), 255);
  case 21: return D == 0 ? 0 : std::max(255 - ((255 - S) * 256) / D, 0);
  case 22:
    if (S + D < 256)
      return S == 255 ? 255 : std::min((D * 128) / (255 - S), 255);
    // S + D is at least 256 here, so D is at least 1 and cannot divide by zero.
    return std::max(255 - ((255 - S) * 128) / D, 0);
  case 23:
    if (S + D < 256)
      return D == 255 ? 255 : std::min((S * 128) / (255 - D), 255);
    return std::max(255 - ((255 - D) * 128) / S, 0);
  case 24: return S == 255 ? 255 : std::min((D * D) / (255 - S), 255);
  case 25: return D == 255 ? 255 : std::min((S * S) / (255 - D), 255);
  case 26: return S == 0 ? 0 : std::max(255 - ((255 - D) * (255 - D)) / S, 0);
  case 27: return D == 0 ? 0 : std::max(255 - ((255 - S) * (255 - S)) / D, 0);
  case 28: return Clamp(D + S - 256);
  // Table entries reach 128, so two of them can sum to 256, one above a byte.
  case 29: return std::min(BlendTable[S] + BlendTable[D], 255);
  case 30: return Clamp(D + 2 * S - 256);
  default: return D;
  }
}

} // namespace

void BlendPixelOperation(const TPxPixelBGR24 &Source, TPxPixelBGR24 &Dest, int Operation) {
  if (Operation < 0 || Operation >= BlendOperationCount)
    return;
  if (Operation == 0) {
    Dest = Source;
    return;
  }
  if (Operation <= 30) {
    Dest.b = static_cast<uint8_t>(Clamp(Channel(Operation, Source.b, Dest.b)));
    Dest.g = static_cast<uint8_t>(Clamp(Channel(Operation, Source.g, Dest.g)));
    Dest.r = static_cast<uint8_t>(Clamp(Channel(Operation, Source.r, Dest.r)));
    return;
  }
  switch (Operation) {
  case 31: Dest.r = Source.r; return;
  case 32: Dest.g = Source.g; return;
  case 33: Dest.b = Source.b; return;
  default: break;
  }
  double SH, SS, SL, DH, DS, DL;
  RGBToHSL(Source, SH, SS, SL);
  RGBToHSL(Dest, DH, DS, DL);
  switch (Operation) {
  case 34: Dest = HSLToRGBPixel(SH, DS, DL); break;
  case 35: Dest = HSLToRGBPixel(DH, SS, DL); break;
  case 36: Dest = HSLToRGBPixel(SH, SS, DL); break;
  // Only 37 gets here, since the range test stopped anything higher.
  default: Dest = HSLToRGBPixel(SH, DS, SL); break;
  }
}
