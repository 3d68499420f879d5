/*
 * Mirrors and turns bitmaps by working out, for each destination pixel, which source pixel it
 * comes from. FlipPixels needs one source row per destination row; the quarter turns, transpose
 * and transverse go through GatherRows, which picks from many. The in-place functions hand a
 * copying callback to ReplaceByCopy together with the new size, with width and height swapped for
 * all but the flips. Each destination row is built in a zeroed buffer and then stored whole.
 */
#include "imagecore/PxFlip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxRows_p.h"

namespace {

// Pixel X of a row to pixel DX of another, by pixel size (0: one bit).
inline void CopyPixel(const uint8_t *S, int X, uint8_t *D, int DX, int BPP) {
  // One-bit pixels run from the high bit down: DX 10 is byte 1, mask 0x80 >> 2 = 0x20. Only set
  // bits are written, so the target row must be zeroed beforehand, as both callers do.
  if (BPP == 0) {
    if (IsBitSet(S, X))
      D[DX >> 3] = static_cast<uint8_t>(D[DX >> 3] | (0x80 >> (DX & 7)));
  } else {
    std::memcpy(D + static_cast<int64_t>(DX) * BPP, S + static_cast<int64_t>(X) * BPP,
                static_cast<size_t>(BPP));
  }
}

// Dest of Source's format at W x H, with its palette.
void PrepareDest(TPxBitmap *Source, TPxBitmap *Dest, int W, int H) {
  const TPxPixelFormatId F = Source->GetPixelFormat();
  // A Dest that already has the right format and size keeps its memory; its old pixels are
  // overwritten row by row later.
  if (Dest->GetPixelFormat() != F || Dest->GetWidth() != W || Dest->GetHeight() != H)
    Dest->Allocate(W, H, F);
  // The counts can differ when Dest is reused, so the copy stops at the shorter palette.
  for (int I = 0; I < std::min(Source->GetPaletteCount(), Dest->GetPaletteCount()); ++I)
    Dest->SetPaletteColor(I, Source->GetPaletteColor(I));
}

// Dest row J (of DW pixels) from the source rows: Pick(J, I) gives the source (x, y) of pixel I.
template <typename PickFn> void GatherRows(TPxBitmap *Source, TPxBitmap *Dest, int DW, int DH, PickFn Pick) {
  const int BPP = PxBytesPerPixel(Source->GetPixelFormat());
  // Rows are fetched by index because neighbouring pixels of a turned row come from different
  // source rows.
  TPxRows S(Source, pxaRead);
  std::vector<uint8_t> Row(static_cast<size_t>(Dest->GetRowLen()));
  TPxAccessScope Scope(Dest, pxaWrite);
  for (int J = 0; J < DH; ++J) {
    std::fill(Row.begin(), Row.end(), 0);
    for (int I = 0; I < DW; ++I) {
      int X, Y;
      Pick(J, I, X, Y);
      CopyPixel(S[Y], X, Row.data(), I, BPP);
    }
    std::memcpy(Dest->GetScanline(J), Row.data(), Row.size());
  }
}

} // namespace

void FlipPixels(TPxBitmap *Source, TPxBitmap *Dest, int Direction) {
  if (!Source || !Dest || Source == Dest || Source->IsEmpty())
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  PrepareDest(Source, Dest, W, H);
  // Directions 0 and 2 reverse the columns, 1 and 2 the rows; any other value reverses neither and
  // gives a plain copy.
  const bool Horizontal = Direction == 0 || Direction == 2;
  const bool Vertical = Direction == 1 || Direction == 2;
  const int BPP = PxBytesPerPixel(Source->GetPixelFormat());
  // Row by row: each bitmap keeps its own current row, so file-stored images work too.
  std::vector<uint8_t> Row(static_cast<size_t>(Dest->GetRowLen()));
  TPxAccessScope SS(Source, pxaRead), SD(Dest, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *S = Source->GetScanline(Vertical ? H - 1 - Y : Y);
    if (Horizontal) {
      std::fill(Row.begin(), Row.end(), 0);
      for (int X = 0; X < W; ++X)
        CopyPixel(S, W - 1 - X, Row.data(), X, BPP);
    } else {
      // Takes Dest's row length from Source's row, which relies on PrepareDest having given both
      // the same width and format.
      std::memcpy(Row.data(), S, Row.size());
    }
    std::memcpy(Dest->GetScanline(Y), Row.data(), Row.size());
  }
}

void FlipBitmap(TPxBitmap *Bitmap, int Direction) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  // FlipPixels refuses the same bitmap as source and target, so the in-place form works through a
  // second one.
  ReplaceByCopy(Bitmap, Bitmap->GetWidth(), Bitmap->GetHeight(),
                [Direction](TPxBitmap *S, TPxBitmap *D) { FlipPixels(S, D, Direction); });
}

void RotateQuarterCW(TPxBitmap *Source, TPxBitmap *Dest) {
  if (!Source || !Dest || Source == Dest || Source->IsEmpty())
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  PrepareDest(Source, Dest, H, W);
  // Dest (c, r) comes from Source (r, H - 1 - c).
  GatherRows(Source, Dest, H, W, [H](int J, int I, int &X, int &Y) {
    // For a 3 x 2 source, J = 0 and I = 0 pick (0, 1): the bottom left pixel moves to the top
    // left.
    X = J;
    Y = H - 1 - I;
  });
}

void RotateQuarterCCW(TPxBitmap *Source, TPxBitmap *Dest) {
  if (!Source || !Dest || Source == Dest || Source->IsEmpty())
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  PrepareDest(Source, Dest, H, W);
  // Dest (c, r) comes from Source (W - 1 - r, c).
  GatherRows(Source, Dest, H, W, [W](int J, int I, int &X, int &Y) {
    // For a 3 x 2 source, J = 0 and I = 0 pick (2, 0): the top right pixel moves to the top left.
    X = W - 1 - J;
    Y = I;
  });
}

void TurnQuarters(TPxBitmap *Bitmap, int Turns) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  // The % operator keeps the sign, so 4 is added before the second one: -1 becomes 3 (one
  // clockwise turn), 6 becomes 2, and -4 becomes 0, which changes nothing.
  Turns = ((Turns % 4) + 4) % 4;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  if (Turns == 1)
    ReplaceByCopy(Bitmap, H, W, [](TPxBitmap *S, TPxBitmap *D) { RotateQuarterCCW(S, D); });
  else if (Turns == 3)
    ReplaceByCopy(Bitmap, H, W, [](TPxBitmap *S, TPxBitmap *D) { RotateQuarterCW(S, D); });
  else if (Turns == 2)
    FlipBitmap(Bitmap, 2);
}

void TransposeBitmap(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  ReplaceByCopy(Bitmap, H, W, [W, H](TPxBitmap *S, TPxBitmap *D) {
    // The size must match the H x W given to ReplaceByCopy; GatherRows does not size Dest itself.
    PrepareDest(S, D, H, W);
    GatherRows(S, D, H, W, [](int J, int I, int &X, int &Y) {
      X = J;
      Y = I;
    });
  });
}

void TransverseBitmap(TPxBitmap *Bitmap) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  ReplaceByCopy(Bitmap, H, W, [W, H](TPxBitmap *S, TPxBitmap *D) {
    PrepareDest(S, D, H, W);
    GatherRows(S, D, H, W, [W, H](int J, int I, int &X, int &Y) {
      // Both axes are swapped and reversed: for a 3 x 2 source the first destination pixel comes
      // from (2, 1), the bottom right one.
      X = W - 1 - J;
      Y = H - 1 - I;
    });
  });
}

bool IsMultipleOf90(double Angle) {
  // Infinities and NaN are turned away first. Negative angles work: fmod of -180 gives -0, which
  // equals 0.
  return std::isfinite(Angle) && Angle == std::trunc(Angle) && std::fmod(Angle, 90.0) == 0;
}

int QuarterTurnsOf(double Angle) {
  // Full turns drop out and the sign stays: 450 gives 5, then 1; -90 gives -1, which TurnQuarters
  // accepts. Call it only for angles that pass IsMultipleOf90, since 45 would truncate to 0.
  return static_cast<int>(std::fmod(Angle / 90.0, 4.0));
}
