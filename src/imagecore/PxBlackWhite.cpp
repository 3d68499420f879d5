/*
 * Reduces images to fewer colours: to px1Bit by a grey threshold or an ordered dither, or to a
 * limited palette within pxRGB24. Both black and white routes run through one row loop,
 * MonoFromColors, which turns source rows into colours and asks a per-pixel test for white. A
 * threshold may first be derived from the image, by the histogram or the mean colour, so that scan
 * finishes before the conversion starts. The in-place variants convert into a temporary bitmap and
 * then assign it back, because source and destination have to be different objects.
 */
#include "PxBlackWhite.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxPixelRead_p.h"
#include "imagecore/PxQuantizer.h"
#include "imagecore/ResampleBands_p.h"

namespace {

// The ordered-dither matrix; the first index is x mod 8.
constexpr uint8_t DitherMatrix[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The extra 0.5 keeps the figure below 100 even after the last row: 10 of 10 rows gives 1000 /
// 10.5, reported as 95.
void Report(const TPxProgressEvent &Progress, QObject *Sender, int Done, int Rows) {
  if (Progress)
    Progress(Sender, static_cast<int>(Done * 100 / (Rows + 0.5)));
}

// Dest as a px1Bit image of W x H.
void PrepareMono(TPxBitmap *Dest, int W, int H) {
  // A Dest that already fits keeps its old pixels here, so the caller has to overwrite every row.
  if (Dest->GetPixelFormat() != px1Bit || Dest->GetWidth() != W || Dest->GetHeight() != H)
    Dest->Allocate(W, H, px1Bit);
}

// Walks Source's rows as colours and writes Dest's px1Bit rows whole; Bit(colour, x, y) gives
// white.
template <typename BitFn>
void MonoFromColors(TPxBitmap *Source, TPxBitmap *Dest, const TPxProgressEvent &Progress, QObject *Sender,
                    BitFn Bit) {
  const int W = Source->GetWidth(), H = Source->GetHeight();
  PrepareMono(Dest, W, H);
  if (Dest->IsEmpty())
    return;
  const TPxPixelFormatId Format = Source->GetPixelFormat();
  const TPxPixelBGR24 *Pal = Source->Palette();
  std::vector<TPxPixelBGR24> Colors(static_cast<size_t>(W));
  std::vector<uint8_t> Out(static_cast<size_t>(Dest->GetRowLen()));
  TPxAccessScope SS(Source, pxaRead), SD(Dest, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    PxRowToBGR(Format, Source->GetScanline(Y), W, Pal, Colors.data());
    // Bits are only ever switched on below, so the buffer must be cleared for each row or white
    // pixels of the previous row would remain.
    std::fill(Out.begin(), Out.end(), 0);
    // The leftmost pixel takes the highest bit: X = 10 goes to byte 1 with mask 0x20.
    for (int X = 0; X < W; ++X)
      if (Bit(Colors[X], X, Y))
        Out[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7));
    std::memcpy(Dest->GetScanline(Y), Out.data(), Out.size());
    Report(Progress, Sender, Y + 1, H);
  }
  Dest->SetFull(false);
}

// Tries each T as a split into levels below T and levels from T up, and scores it by the sum of
// the entropies of the two groups. Running sums make each step constant work. With equal counts at
// 10, 20, 200 and 210, a split into pairs scores 2 ln 2, about 1.39, against ln 3, about 1.10, for
// one level against three, so the result is 21.
int MaxEntropyThreshold(TPxBitmap *Bitmap) {
  int64_t Counts[256];
  GreyHistogram(Bitmap, Counts);
  const double Total = static_cast<double>(Bitmap->GetWidth()) * Bitmap->GetHeight();
  if (Total <= 0)
    return BWThresholdMaxEntropy;
  double P[256], PLnP[256], HTotal = 0;
  for (int I = 0; I < 256; ++I) {
    P[I] = Counts[I] / Total;
    // An empty level counts as 0, the limit of p ln p; computing it directly would give NaN and
    // spoil every later sum.
    PLnP[I] = P[I] > 0 ? P[I] * std::log(P[I]) : 0;
    HTotal -= PLnP[I];
  }
  // The first level that reaches the highest score, when that score is above 0.
  int Threshold = BWThresholdMaxEntropy;
  double Best = 0, HBelow = 0;
  int64_t CountBelow = 0; // decides 0 < P < 1 without rounding
  for (int T = 1; T < 256; ++T) {
    CountBelow += Counts[T - 1];
    HBelow -= PLnP[T - 1];
    // Both groups need pixels, otherwise the score would take the logarithm of 0 and divide by 0.
    if (CountBelow > 0 && CountBelow < static_cast<int64_t>(Total)) {
      const double Below = CountBelow / Total;
      // The entropy of the lower group is ln(Below) + HBelow / Below, and likewise for the upper
      // one; the two logarithms are merged into one. A group holding a single level contributes 0.
      const double Score = std::log(Below * (1 - Below)) + HBelow / Below + (HTotal - HBelow) / (1 - Below);
      if (Score > Best) {
        Best = Score;
        Threshold = T;
      }
    }
  }
  return Threshold;
}

// Replaces Bitmap's pixels by Mono's, keeping Bitmap's alpha channel.
void TakePixels(TPxBitmap *Bitmap, TPxBitmap *Mono) {
  Bitmap->AssignImage(Mono);
}

std::unique_ptr<TPxBitmap> NewLike(TPxBitmap *Bitmap) {
  auto B = std::make_unique<TPxBitmap>();
  B->SetFileThreshold(Bitmap->FileThreshold());
  return B;
}

} // namespace

bool DitherIsWhite(const TPxPixelBGR24 &C, int X, int Y) {
  // Grey 255 shifted gives only 63, which would leave the matrix cell 63 black, so near-white is
  // raised to 64. Black has level 0 and passes nowhere; grey 128 gives 32, which turns 32 of the
  // 64 cells white.
  const int Level = C.r >= 251 && C.g >= 251 && C.b >= 251 ? 64 : PxGray8(C.r, C.g, C.b) >> 2;
  return DitherMatrix[X & 7][Y & 7] < Level;
}

void DitherBitmapToBW(TPxBitmap *Source, TPxBitmap *Dest, const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Source || !Dest || Source == Dest)
    return;
  MonoFromColors(Source, Dest, Progress, Sender,
                 [](const TPxPixelBGR24 &C, int X, int Y) { return DitherIsWhite(C, X, Y); });
}

void GreyHistogram(TPxBitmap *Bitmap, int64_t Counts[256]) {
  // Cleared before the check, so a null or empty bitmap still yields valid zero counts.
  std::fill(Counts, Counts + 256, 0);
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  std::vector<TPxPixelBGR24> Colors(static_cast<size_t>(W));
  TPxAccessScope Scope(Bitmap, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    PxRowToBGR(Format, Bitmap->GetScanline(Y), W, Bitmap->Palette(), Colors.data());
    for (const TPxPixelBGR24 &C : Colors)
      ++Counts[PxGray8Of(C)];
  }
}

TPxPixelBGR24 MeanColor(TPxBitmap *Bitmap, const uint8_t (*Tables)[256]) {
  if (!Bitmap || Bitmap->IsEmpty())
    return TPxPixelBGR24{};
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  // The row means in bands; their sum does not depend on the order.
  std::vector<std::array<int64_t, 3>> Means(static_cast<size_t>(H));
  // Bands may run at the same time, so each row writes only its own slot in Means and keeps its
  // sums and colour buffer local.
  ForRowsInBands(Bitmap, 0, H, pxaRead, W, {}, nullptr, {}, [&](int Y, uint8_t *Row) {
    int64_t R = 0, G = 0, B = 0;
    const auto Add = [&](int BV, int GV, int RV) {
      if (Tables) {
        BV = Tables[0][BV];
        GV = Tables[1][GV];
        RV = Tables[2][RV];
      }
      R += RV;
      G += GV;
      B += BV;
    };
    if (Format == pxRGB24) {
      for (const uint8_t *P = Row, *End = Row + 3 * W; P < End; P += 3)
        Add(P[0], P[1], P[2]);
    } else {
      std::vector<TPxPixelBGR24> Colors(static_cast<size_t>(W));
      PxRowToBGR(Format, Row, W, Bitmap->Palette(), Colors.data());
      for (const TPxPixelBGR24 &C : Colors)
        Add(C.b, C.g, C.r);
    }
    // Divided per row, then again over the rows, truncating both times. Rows {1, 2} and {1, 4}
    // give 1 and 2, then 3 / 2 = 1, whereas one division over all pixels would give 2. Merging the
    // steps would shift mean thresholds.
    Means[static_cast<size_t>(Y)] = {R / W, G / W, B / W};
  });
  int64_t R = 0, G = 0, B = 0;
  for (const auto &M : Means) {
    R += M[0];
    G += M[1];
    B += M[2];
  }
  return PxBGR(static_cast<uint8_t>(R / H), static_cast<uint8_t>(G / H), static_cast<uint8_t>(B / H));
}

int BlackWhiteThreshold(TPxBitmap *Source, int Threshold) {
  if (Threshold == BWThresholdMaxEntropy)
    return MaxEntropyThreshold(Source);
  // Takes the grey of the mean colour, which can differ through truncation from the mean of the
  // pixels' greys.
  if (Threshold == BWThresholdMean) {
    const TPxPixelBGR24 M = MeanColor(Source);
    return PxGray8(M.r, M.g, M.b);
  }
  return Threshold;
}

void ConvertToBlackWhite(TPxBitmap *Source, TPxBitmap *Dest, int Threshold, const TPxProgressEvent &Progress,
                         QObject *Sender) {
  // Source and Dest must differ, since preparing Dest would replace the pixels still to be read.
  if (!Source || !Dest || Source == Dest)
    return;
  // The pixels are two-valued already, so they are copied and Threshold has no effect.
  if (Source->GetPixelFormat() == px1Bit) {
    Dest->AssignImage(Source);
    return;
  }
  // Resolved once, ahead of the row loop, because the derived choices need to see the whole image.
  const int T = BlackWhiteThreshold(Source, Threshold);
  MonoFromColors(Source, Dest, Progress, Sender,
                 [T](const TPxPixelBGR24 &C, int, int) { return PxGray8(C.r, C.g, C.b) >= T; });
}

void ThresholdToMono(TPxBitmap *Bitmap, int Threshold, const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty())
    return;
  auto Mono = NewLike(Bitmap);
  ConvertToBlackWhite(Bitmap, Mono.get(), Threshold, Progress, Sender);
  TakePixels(Bitmap, Mono.get());
}

void DitherToBW(TPxBitmap *Bitmap, const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty())
    return;
  auto Mono = NewLike(Bitmap);
  DitherBitmapToBW(Bitmap, Mono.get(), Progress, Sender);
  TakePixels(Bitmap, Mono.get());
}

void QuantizeRGB24(TPxBitmap *Bitmap, int NColors, const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24)
    return;
  // At least one entry is allocated, so a zero or negative NColors does not become a huge vector
  // size before the quantizer gets to see it.
  std::vector<TPxPixelBGR24> Palette(static_cast<size_t>(std::max(NColors, 1)));
  // Built from the original pixels, so it has to come before the loop that overwrites them.
  TPxQuantizer Quantizer(Bitmap, NColors, Palette.data());
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *P = Bitmap->GetScanline(Y);
    for (int X = 0; X < W; ++X, P += 3) {
      const int I = Quantizer.RGBIndex(PxLoad<TPxPixelBGR24>(P));
      // A pixel whose index falls outside the palette keeps its original colour.
      if (I >= 0 && I < NColors)
        PxStore(P, Palette[I]);
    }
    Report(Progress, Sender, Y + 1, H);
  }
  Bitmap->SetFull(false);
}
