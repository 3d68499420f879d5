// Row renderers: each source pixel format drawn into 24-bit destination rows, opaque or blended
// by alpha.
#include "imagecore/RenderRows_p.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "imagecore/BlendOps.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxColorSpace.h"
#include "imagecore/PxNumbers.h"

namespace {

// Negative, so Walk skips the combining step.
constexpr int NoOperation = -1;

// Walks the destination rows; Pixel(source row, source column) gives the colour drawn. With an
// Operation (>= 0) the colour is combined with the destination pixel first.
template <class TPixel>
void Walk(const TPxRenderRows &R, bool Alpha, bool CanRepeat, int Operation, TPixel Pixel) {
  TPxBitmap *S = R.Source;
  // Null when the source's channel is not in use; the constant AlphaRow then stands in for it.
  TPxBitmap *AlphaChannel = Alpha && R.UseAlpha ? S->GetAlphaChannel() : nullptr;
  const size_t Span = static_cast<size_t>(R.X1 - R.X0 + 1) * 3;
  int PrevSy = INT_MIN;
  for (int Y = R.Y0; Y <= R.Y1; ++Y) {
    const int Sy = R.YLookup[Y - R.YDst];
    uint8_t *D = R.Rows[Y];
    // Y > Y0 matters because the row above Y0 is not drawn by this call, and another band may be
    // writing it.
    if (CanRepeat && R.RowRepeat && Y > R.Y0 && Sy == PrevSy) {
      // Only the drawn columns: whatever lies outside the update rectangle stays.
      std::memcpy(D + 3 * R.X0, R.Rows[Y - 1] + 3 * R.X0, Span);
      continue;
    }
    PrevSy = Sy;
    const uint8_t *Src = S->GetScanline(Sy);
    const uint8_t *A = Alpha ? (AlphaChannel ? AlphaChannel->GetScanline(Sy) : R.AlphaRow) : nullptr;
    for (int X = R.X0; X <= R.X1; ++X) {
      const int Sx = R.XLookup[X - R.XDst];
      TPxPixelBGR24 P = Pixel(Src, Sx);
      uint8_t *Q = D + 3 * X;
      // The destination pixel is loaded into T, which BlendPixelOperation combines with P; T then
      // goes on as the colour to draw.
      if (Operation >= 0) {
        TPxPixelBGR24 T = PxLoad<TPxPixelBGR24>(Q);
        BlendPixelOperation(P, T, Operation);
        P = T;
      }
      if (!Alpha) {
        PxStore(Q, P);
      } else {
        // Transparency caps the pixel's alpha: with 128, an alpha of 200 counts as 128 and one of
        // 50 stays 50. At 128, a destination of 100 and a source of 200 blend to 150.
        const int Av = std::min<int>(R.Transparency, A[Sx]);
        Q[0] = BlendChannel(Q[0], P.b, Av);
        Q[1] = BlendChannel(Q[1], P.g, Av);
        Q[2] = BlendChannel(Q[2], P.r, Av);
      }
    }
  }
}

// Keeps the low byte alone, so callers clamp or mask to 0..255 first.
TPxPixelBGR24 Grey(int V) {
  const auto B = static_cast<uint8_t>(V);
  return TPxPixelBGR24{B, B, B};
}

// The display contrast as a factor.
double ContrastFactor(int Contrast) {
  // 0 gives 1 (unchanged), 10 gives 2, -25 gives 0.5 and -100 gives 0, a flat picture.
  return Contrast < 0 ? 1 - std::sqrt(double(-Contrast)) / 10 : Contrast / 10.0 + 1;
}

// ClampInt: Low when Low >= V, else min(V, High).
int ClampLowFirst(int V, int Low, int High) {
  // Defined even when Low exceeds High, where std::clamp is not: with Low 200 and High 100, 150
  // gives 200 and 250 gives 100.
  return Low >= V ? Low : std::min(V, High);
}

// Three paths: a lookup table for each channel when colours are adjusted or combined, straight row
// copies at 1:1, and plain scaled pixels for the rest.
void RGB24(const TPxRenderRows &R, bool Alpha) {
  TPxBitmap *S = R.Source;
  const bool Adjust = S->ChannelOffsetEnabled() || S->DisplayContrast() != 0 || R.Operation != 0;
  if (Adjust) {
    // The factor in 16-bit fixed point. Contrast 10 gives 131072, so without an offset 150 becomes
    // (150 - 128) * 2 + 128 = 172; 128 is the value contrast leaves alone.
    const int64_t U = TruncToInt32(ContrastFactor(S->DisplayContrast()) * 65536);
    std::array<std::array<uint8_t, 256>, 3> Lut; // blue, green, red
    const int Offsets[3] = {S->BlueOffset(), S->GreenOffset(), S->RedOffset()};
    for (int Ch = 0; Ch < 3; ++Ch)
      for (int C = 0; C < 256; ++C)
        Lut[Ch][C] = static_cast<uint8_t>(
            std::clamp<int64_t>((int64_t(C) + Offsets[Ch] - 128) * U / 65536 + 128, 0, 255));
    Walk(R, Alpha, true, R.Operation, [&Lut](const uint8_t *Row, int X) {
      const uint8_t *P = Row + 3 * X;
      return TPxPixelBGR24{Lut[0][P[0]], Lut[1][P[1]], Lut[2][P[2]]};
    });
    return;
  }
  // RenderToTPxBitmap may leave both lookups null for exactly this case, so nothing here may touch
  // them.
  if (!Alpha && R.ZoomX == 16384 && R.ZoomY == 16384) {
    // 1:1: straight row copies, kept inside the source.
    const int LastRow = std::min(R.Y1, S->GetHeight() - 1 - R.YSrc + R.YDst);
    // With X0 20, XDst 10 and XSrc 5 the copy starts at source column 15.
    const int FirstCol = R.X0 + R.XSrc - R.XDst;
    const int Count = std::min(R.X1 - R.X0 + 1, S->GetWidth() - FirstCol);
    if (FirstCol < 0 || Count <= 0)
      return;
    for (int Y = R.Y0; Y <= LastRow; ++Y) {
      const uint8_t *Src = S->GetScanline(Y + R.YSrc - R.YDst);
      std::memcpy(R.Rows[Y] + 3 * R.X0, Src + 3 * static_cast<int64_t>(FirstCol),
                  static_cast<size_t>(Count) * 3);
    }
    return;
  }
  Walk(R, Alpha, true, NoOperation,
       [](const uint8_t *Row, int X) { return PxLoad<TPxPixelBGR24>(Row + 3 * X); });
}

// Works in 16 bits and keeps the high byte of each channel, so 65535 becomes 255.
void RGB48(const TPxRenderRows &R, bool Alpha) {
  TPxBitmap *S = R.Source;
  const bool Adjust = S->ChannelOffsetEnabled() || S->DisplayContrast() != 0 || R.Operation != 0;
  if (!Adjust) {
    Walk(R, Alpha, true, NoOperation, [](const uint8_t *Row, int X) {
      const auto P = PxLoad<TPxPixelRGB48>(Row + 6 * X);
      return PxBGR(static_cast<uint8_t>(P.r >> 8), static_cast<uint8_t>(P.g >> 8),
                   static_cast<uint8_t>(P.b >> 8));
    });
    return;
  }
  const double F = ContrastFactor(S->DisplayContrast());
  const int RO = S->RedOffset(), GO = S->GreenOffset(), BO = S->BlueOffset();
  auto Channel = [F](int C, int Offset) {
    // Contrast turns about 32768, the 16-bit middle. With factor 2 and no offset, 40000 becomes
    // 47232, and its high byte is 184. Shifting before the clamp turns negative results into 0.
    const int V = TruncToInt32((double(C) + Offset - 32768) * F + 32768);
    return static_cast<uint8_t>(std::clamp(V >> 8, 0, 255));
  };
  Walk(R, Alpha, true, R.Operation, [&](const uint8_t *Row, int X) {
    const auto P = PxLoad<TPxPixelRGB48>(Row + 6 * X);
    return PxBGR(Channel(P.r, RO), Channel(P.g, GO), Channel(P.b, BO));
  });
}

// From here on the formats pass NoOperation, so R.Operation has no effect on them.
void Mono(const TPxRenderRows &R, bool Alpha) {
  Walk(R, Alpha, true, NoOperation,
       [](const uint8_t *Row, int X) { return Grey(IsBitSet(Row, X) ? 255 : 0); });
}

// Maps the display window to 0..255 through a table built once for each call. With a window of 50
// to 150, 100 gives 127.5, truncated to 127; values outside it become black or white.
void Gray8(const TPxRenderRows &R, bool Alpha) {
  TPxBitmap *S = R.Source;
  const double Low = S->DisplayWindowLow(), High = S->DisplayWindowHigh();
  std::array<uint8_t, 256> Lut;
  for (int V = 0; V < 256; ++V) {
    // Equal bounds mean no window: values pass unchanged and the division by zero is avoided.
    if (High != Low) {
      const int L = TruncToInt32(Low), H = TruncToInt32(High);
      const double W = (ClampLowFirst(V, L, H) - double(L)) / (High - Low) * 255;
      Lut[V] = static_cast<uint8_t>(std::clamp(TruncToInt32(W), 0, 255));
    } else {
      Lut[V] = static_cast<uint8_t>(V);
    }
  }
  // CanRepeat is false, so every row is drawn from the source even when RowRepeat is set.
  Walk(R, Alpha, false, NoOperation, [&Lut](const uint8_t *Row, int X) { return Grey(Lut[Row[X]]); });
}

void Palette8(const TPxRenderRows &R, bool Alpha) {
  const TPxPixelBGR24 *Pal = R.Source->Palette();
  // Without a palette the destination rows stay as they are.
  if (!Pal)
    return;
  Walk(R, Alpha, false, NoOperation, [Pal](const uint8_t *Row, int X) { return Pal[Row[X]]; });
}

// The window as in Gray8, but computed for each pixel instead of through a table. A window of 1000
// to 3000 turns 1500 into 63; without a window the high byte is shown.
void Gray16(const TPxRenderRows &R, bool Alpha) {
  TPxBitmap *S = R.Source;
  const double Low = S->DisplayWindowLow(), High = S->DisplayWindowHigh();
  const int L = TruncToInt32(Low), H = TruncToInt32(High);
  const bool Window = High != Low;
  Walk(R, Alpha, false, NoOperation, [=](const uint8_t *Row, int X) {
    const int W = PxLoad<uint16_t>(Row + 2 * X);
    if (!Window)
      return Grey(W >> 8);
    return Grey(std::clamp(TruncToInt32((ClampLowFirst(W, L, H) - double(L)) / (High - Low) * 255), 0, 255));
  });
}

void Float(const TPxRenderRows &R, bool Alpha) {
  TPxBitmap *S = R.Source;
  const double Low = S->DisplayWindowLow(), High = S->DisplayWindowHigh();
  const bool Window = High != Low;
  Walk(R, Alpha, false, NoOperation, [=](const uint8_t *Row, int X) {
    double F = PxLoad<float>(Row + 4 * X);
    if (!Window)
      return Grey(TruncToInt32(F * 255) & 0xFF); // a byte of the value, unclamped
    // Written as a negation so that a NaN also lands on Low and draws black.
    if (!(F > Low))
      F = Low;
    else if (F >= High)
      F = High;
    return Grey(TruncToInt32((F - Low) / (High - Low) * 255) & 0xFF);
  });
}

// Reads each pixel as one 32-bit value and converts it on the fly.
void CMYK(const TPxRenderRows &R, bool Alpha) {
  Walk(R, Alpha, false, NoOperation,
       [](const uint8_t *Row, int X) { return CMYKToBGR(PxLoad<uint32_t>(Row + 4 * X)); });
}

} // namespace

// The entry points of each format differ just in the Alpha flag. They share one signature because
// RendererOf hands them out as function pointers; the alpha variants need either UseAlpha or a
// filled AlphaRow.
void RenderRowsRGB24(const TPxRenderRows &R) {
  RGB24(R, false);
}
void RenderRowsRGB24Alpha(const TPxRenderRows &R) {
  RGB24(R, true);
}
void RenderRows1Bit(const TPxRenderRows &R) {
  Mono(R, false);
}
void RenderRows1BitAlpha(const TPxRenderRows &R) {
  Mono(R, true);
}
void RenderRowsGray8(const TPxRenderRows &R) {
  Gray8(R, false);
}
void RenderRowsGray8Alpha(const TPxRenderRows &R) {
  Gray8(R, true);
}
void RenderRowsPalette8(const TPxRenderRows &R) {
  Palette8(R, false);
}
void RenderRowsPalette8Alpha(const TPxRenderRows &R) {
  Palette8(R, true);
}
void RenderRowsGray16(const TPxRenderRows &R) {
  Gray16(R, false);
}
void RenderRowsGray16Alpha(const TPxRenderRows &R) {
  Gray16(R, true);
}
void RenderRowsFloat(const TPxRenderRows &R) {
  Float(R, false);
}
void RenderRowsFloatAlpha(const TPxRenderRows &R) {
  Float(R, true);
}
void RenderRowsCMYK(const TPxRenderRows &R) {
  CMYK(R, false);
}
void RenderRowsCMYKAlpha(const TPxRenderRows &R) {
  CMYK(R, true);
}
// With RGB24, this is the format that honours R.Operation.
void RenderRowsRGB48(const TPxRenderRows &R) {
  RGB48(R, false);
}
void RenderRowsRGB48Alpha(const TPxRenderRows &R) {
  RGB48(R, true);
}
