// Projection reductions: a destination pixel takes the kept colour when any source pixel of its
// block has it, so thin black (or white) lines survive a reduction.
#include "imagecore/Resample.h"

#include <cmath>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

namespace {

// Hit test of one source row (a 1-bit row from bit First): 1 where the pixel has the kept colour.
using THitRow = void (*)(const uint8_t *Row, int First, int Width, bool WhiteOnBlack, uint8_t *Hits);

// A set bit counts as white. Hits are ORed in, so calls for successive rows gather a whole block;
// the caller clears the array before each block.
void Hits1Bit(const uint8_t *Row, int First, int Width, bool WhiteOnBlack, uint8_t *Hits) {
  for (int X = 0; X < Width; ++X)
    Hits[X] |= IsBitSet(Row, First + X) == WhiteOnBlack ? 1 : 0;
}

// All three channels must be on the same side of 128, and 128 itself is a hit for neither colour:
// 200, 200, 100 counts as neither white nor black. The bit offset has no meaning for whole bytes
// and is ignored.
void HitsRGB24(const uint8_t *Row, int, int Width, bool WhiteOnBlack, uint8_t *Hits) {
  for (int X = 0; X < Width; ++X) {
    const uint8_t *P = Row + 3 * X;
    const bool Hit =
        WhiteOnBlack ? (P[0] > 128 && P[1] > 128 && P[2] > 128) : (P[0] < 128 && P[1] < 128 && P[2] < 128);
    Hits[X] |= Hit ? 1 : 0;
  }
}

// Marks the columns hit in any row of a destination row's block, turns the marks into prefix sums,
// and sets a pixel when its column range contains a hit.
void Project(const TSourcePart &Source, TPxBitmap *Dest, bool WhiteOnBlack, THitRow HitRow, QObject *Sender,
             const TPxProgressEvent &OnProgress) {
  const int SW = Source.W, SH = Source.H;
  // Dest keeps its size but is made 1-bit whatever it was before, and this happens even if the
  // size check below then returns.
  if (Dest->GetPixelFormat() != px1Bit)
    Dest->Allocate(Dest->GetWidth(), Dest->GetHeight(), px1Bit);
  const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
  if (SW <= 0 || SH <= 0 || DW <= 0 || DH <= 0)
    return;
  // Columns of destination pixel k: Start[k - 1] .. Start[k] (0 .. 0 for k = 0).
  std::vector<int> Start(static_cast<size_t>(DW));
  // With 10 columns onto 5 the starts are 0, 2, 4, 6, 8, so pixel 2 covers columns 2 .. 4.
  // Neighbours share their edge column, and a line lying there shows in both.
  for (int K = 0; K < DW; ++K)
    Start[K] = std::min(static_cast<int>(double(SW) / DW * K), SW - 1);
  const double L = double(SH) / DH;
  const int DestLen = Dest->GetRowLen();
  TPxAccessScope SS(Source.Bitmap, pxaRead), SD(Dest, pxaWrite);
  const TBandRows Src(Source.Bitmap, Source.X, Source.Y), Dst(Dest);
  TProgressSteps Steps(Sender, OnProgress, DH,
                       [DH](int I) { return static_cast<int>(I * 100 / (DH + 0.5)); });
  auto Band = [&](int First, int End, TProgressSteps *Progress) {
    std::vector<uint8_t> Hits(static_cast<size_t>(SW));
    std::vector<int> Prefix(static_cast<size_t>(SW) + 1);
    for (int J = First; J < End; ++J) {
      // Rows follow the same scheme as columns: with L = 2, destination row 3 reads source rows 4
      // .. 6. Bands may read the same source row, but each writes only its own destination rows.
      const int R0 = J == 0 ? 0 : std::min(static_cast<int>(L * (J - 1)), SH - 1);
      const int R1 = J == 0 ? 0 : std::min(static_cast<int>(L * J), SH - 1);
      std::fill(Hits.begin(), Hits.end(), 0);
      for (int R = R0; R <= R1; ++R)
        HitRow(Src.Row(R), Src.FirstBit(), SW, WhiteOnBlack, Hits.data());
      for (int X = 0; X < SW; ++X)
        Prefix[X + 1] = Prefix[X] + Hits[X];
      uint8_t *D = Dst.Row(J);
      // Fills the whole row, padding included, with the background, so only hits need writing
      // afterwards.
      std::memset(D, WhiteOnBlack ? 0x00 : 0xFF, static_cast<size_t>(DestLen));
      for (int K = 0; K < DW; ++K) {
        const int A = K == 0 ? 0 : Start[K - 1], B = K == 0 ? 0 : Start[K];
        // The difference is the number of marked columns in A .. B; one is enough, however wide
        // the block.
        if (Prefix[B + 1] - Prefix[A] > 0)
          WriteBit(D, K, WhiteOnBlack);
      }
      if (Progress)
        Progress->Reach(J + 1);
    }
  };
  RunBands(DH, BandThreadCount(Src, Dst, static_cast<int64_t>(std::max(SW, DW)) * std::max(SH, DH)), Band,
           &Steps);
  Steps.Finish();
}

} // namespace

// Other source formats return before Dest is touched. The format picks the hit test, which must
// match the row layout.
void ProjectResamplePart(const TSourcePart &Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender,
                         const TPxProgressEvent &OnProgress) {
  if (!Source.Bitmap || !Dest || Source.Bitmap == Dest)
    return;
  const TPxPixelFormatId F = Source.Bitmap->GetPixelFormat();
  if (F == px1Bit || F == pxRGB24)
    Project(Source, Dest, WhiteOnBlack, F == px1Bit ? Hits1Bit : HitsRGB24, Sender, OnProgress);
}

// The format is checked here so that a 24-bit source is ignored rather than projected, as
// ProjectResamplePart would accept both.
void ProjectResample1Bit(TPxBitmap *Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender,
                         const TPxProgressEvent &OnProgress) {
  if (Source && Source->GetPixelFormat() == px1Bit)
    ProjectResamplePart(WholeImage(Source), Dest, WhiteOnBlack, Sender, OnProgress);
}

void ProjectResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender,
                          const TPxProgressEvent &OnProgress) {
  if (Source && Source->GetPixelFormat() == pxRGB24)
    ProjectResamplePart(WholeImage(Source), Dest, WhiteOnBlack, Sender, OnProgress);
}
