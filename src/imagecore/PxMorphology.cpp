// Grey-level morphology of colour images and binary morphology of 1-bit images.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEffects.h"
#include "imagecore/PxRows_p.h"

namespace {

// For each position I of N values, the index of the best value in the window
// Max(0, I - R) .. Min(N - 1, I + R): the first of the largest (Max) or smallest values.
void SlidingBest(const uint8_t *V, int N, int R, bool Max, int *Best) {
  std::deque<int> Q; // indexes of candidates, best first
  auto Better = [Max](int A, int B) { return Max ? A > B : A < B; };
  int Next = 0;
  for (int I = 0; I < N; ++I) {
    const int Lo = std::max(0, I - R), Hi = std::min(N - 1, I + R);
    for (; Next <= Hi; ++Next) {
      // Equal values stay behind the earlier ones, so the first of equals is kept at the front.
      while (!Q.empty() && Better(V[Next], V[Q.back()]))
        Q.pop_back();
      Q.push_back(Next);
    }
    while (Q.front() < Lo)
      Q.pop_front();
    Best[I] = Q.front();
  }
}

// One maximum (Max) or minimum pass over a W x H rectangle of colours with their greys.
void MorphPass(std::vector<TPxPixelBGR24> &Colours, std::vector<uint8_t> &Greys, int W, int H, int R,
               bool Max, const std::function<void(int)> &AfterRow) {
  const std::vector<TPxPixelBGR24> SnapColours = Colours;
  const std::vector<uint8_t> SnapGreys = Greys;
  // Per row, the best column of each column's window, and that grey.
  std::vector<int> RowBest(static_cast<size_t>(W) * H);
  std::vector<uint8_t> RowGrey(static_cast<size_t>(W) * H);
  for (int Y = 0; Y < H; ++Y) {
    const size_t O = static_cast<size_t>(Y) * W;
    SlidingBest(SnapGreys.data() + O, W, R, Max, RowBest.data() + O);
    for (int X = 0; X < W; ++X)
      RowGrey[O + X] = SnapGreys[O + RowBest[O + X]];
  }
  // Then down each column: the first row of the best grey, which is the first in row order.
  std::vector<uint8_t> Column(static_cast<size_t>(H));
  std::vector<int> Best(static_cast<size_t>(H));
  std::vector<int> BestRow(static_cast<size_t>(W) * H);
  for (int X = 0; X < W; ++X) {
    for (int Y = 0; Y < H; ++Y)
      Column[Y] = RowGrey[static_cast<size_t>(Y) * W + X];
    SlidingBest(Column.data(), H, R, Max, Best.data());
    for (int Y = 0; Y < H; ++Y)
      BestRow[static_cast<size_t>(Y) * W + X] = Best[Y];
  }
  const int Start = Max ? 0 : 255;
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const size_t I = static_cast<size_t>(Y) * W + X;
      const size_t Src = static_cast<size_t>(BestRow[I]) * W;
      const uint8_t G = RowGrey[Src + X];
      // Only a strictly brighter (darker) neighbour than the start replaces the pixel.
      if (G == Start)
        continue;
      const size_t From = Src + RowBest[Src + X];
      Colours[I] = SnapColours[From];
      Greys[I] = G;
    }
    if (AfterRow)
      AfterRow(Y);
  }
}

} // namespace

void MorphologyRGB24(TPxBitmap *Bitmap, int Radius, int Mode, int X1, int Y1, int X2, int Y2,
                     const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty() || Radius < 0 ||
      Mode < MorphDilate || Mode > MorphClose)
    return;
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  const int W = X2 - X1, H = Y2 - Y1;
  Radius = std::min(Radius, std::max(W, H)); // a larger window reaches no further
  std::vector<TPxPixelBGR24> Colours(static_cast<size_t>(W) * H);
  std::vector<uint8_t> Greys(Colours.size());
  {
    TPxAccessScope Scope(Bitmap, pxaRead);
    for (int Y = 0; Y < H; ++Y)
      std::memcpy(&Colours[static_cast<size_t>(Y) * W], Bitmap->GetScanline(Y1 + Y) + int64_t(X1) * 3,
                  static_cast<size_t>(W) * 3);
  }
  for (size_t I = 0; I < Colours.size(); ++I)
    Greys[I] = static_cast<uint8_t>(PxGray8(Colours[I].r, Colours[I].g, Colours[I].b));
  const bool Passes[4][2] = {{true, true}, {false, false}, {false, true}, {true, false}};
  const int Count = Mode <= MorphErode ? 1 : 2;
  const double F = 100 / (H - 0.5) / Count;
  for (int Pass = 0; Pass < Count; ++Pass)
    MorphPass(Colours, Greys, W, H, Radius, Passes[Mode][Pass], [&](int Y) {
      if (Progress)
        Progress(Sender, static_cast<int>((double(Pass) * H + Y + 1) * F));
    });
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(Bitmap->GetScanline(Y1 + Y) + int64_t(X1) * 3, &Colours[static_cast<size_t>(Y) * W],
                static_cast<size_t>(W) * 3);
}

void MorphologyMono(TPxBitmap *Bitmap, int Iterations, int Mode, bool Invert, int Window,
                    const TPxProgressEvent &Progress, QObject *Sender) {
  // A negative window has no neighbourhood: every pixel stays.
  if (!Bitmap || Bitmap->GetPixelFormat() != px1Bit || Bitmap->IsEmpty() || Window < 0)
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight(), D = Window / 2;
  // One byte (0 or 1) per pixel.
  std::vector<uint8_t> B(static_cast<size_t>(W) * H);
  {
    TPxAccessScope Scope(Bitmap, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *Row = Bitmap->GetScanline(Y);
      for (int X = 0; X < W; ++X)
        B[static_cast<size_t>(Y) * W + X] = (IsBitSet(Row, X) ? 1 : 0) ^ (Invert ? 1 : 0);
    }
  }
  // The frame of D + 1 pixels along every edge is cleared.
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if (X <= D || Y <= D || X >= W - 1 - D || Y >= H - 1 - D)
        B[static_cast<size_t>(Y) * W + X] = 0;
  std::vector<uint8_t> T = B;
  const int64_t Full = int64_t(Window) * Window;
  std::vector<int> Col(static_cast<size_t>(W));
  for (int It = 0; It < Iterations; ++It) {
    // Column counts over the window rows, moved down row by row.
    std::fill(Col.begin(), Col.end(), 0);
    for (int Y = 0; Y <= std::min(2 * D - 1, H - 1); ++Y)
      for (int X = 0; X < W; ++X)
        Col[X] += B[static_cast<size_t>(Y) * W + X];
    for (int Y = D; Y < H - D; ++Y) {
      for (int X = 0; X < W; ++X)
        Col[X] += B[static_cast<size_t>(Y + D) * W + X];
      int64_t Count = 0;
      for (int X = 0; X < std::min(2 * D, W); ++X)
        Count += Col[X];
      for (int X = D; X < W - D; ++X) {
        Count += Col[X + D];
        uint8_t &Out = T[static_cast<size_t>(Y) * W + X];
        if ((Mode == 1 || Mode == 3) && Count > 0)
          Out = 1;
        else if ((Mode == 2 || Mode == 4) && Count < Full)
          Out = 0;
        Count -= Col[X - D];
      }
      for (int X = 0; X < W; ++X)
        Col[X] -= B[static_cast<size_t>(Y - D) * W + X];
      if (Progress)
        Progress(Sender, static_cast<int>(int64_t(Y) * 100 / H));
    }
    B = T;
    if (Mode == 3 || Mode == 4)
      Mode = 7 - Mode;
  }
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = Bitmap->GetScanline(Y);
    for (int X = 0; X < W; ++X)
      WriteBit(Row, X, (T[static_cast<size_t>(Y) * W + X] ^ (Invert ? 1 : 0)) != 0);
  }
}
