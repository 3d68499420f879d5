// YUV frames (video capture and video files) to blue, green, red.
#include "imagecore/DIB_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"

namespace {

void PutYUV(uint8_t *P, int Y, int U, int V) {
  // Luma 16 is black and 235 is white: 1.164 * 219 = 254.9. Y = 0 gives -18.6 and Y = 255 gives
  // 278.2, so the sums can leave the range of a byte before RoundByte.
  const double L = 1.164 * (Y - 16);
  P[0] = RoundByte(L + 2.018 * (U - 128));
  P[1] = RoundByte(L - 0.813 * (V - 128) - 0.391 * (U - 128));
  P[2] = RoundByte(L + 1.596 * (V - 128));
}

// Packed codes: P pixels in G bytes per group.
struct TPacked {
  uint32_t Code;
  int P, G;
  // Rows are stored bottom-up, so DecodeYUV writes them from the last scanline upwards.
  bool Reversed;
};

// P has to equal the number of Add calls for the code in DecodeGroup, and G has to cover the bytes
// read there. A code added here without its own branch there is read as UYVY.
constexpr TPacked Packed[] = {
    {FourCC('Y', 'U', 'Y', '2'), 2, 4, false}, {FourCC('Y', 'U', 'N', 'V'), 2, 4, false},
    {FourCC('Y', 'V', 'Y', 'U'), 2, 4, false}, {FourCC('U', 'Y', 'V', 'Y'), 2, 4, false},
    {FourCC('U', 'Y', 'N', 'V'), 2, 4, false}, {FourCC('c', 'y', 'u', 'v'), 2, 4, true},
    {FourCC('I', 'Y', 'U', '1'), 4, 6, false}, {FourCC('I', 'Y', 'U', '2'), 1, 3, false},
    {FourCC('Y', '4', '1', 'P'), 8, 12, true}, {FourCC('Y', '2', '1', '1'), 4, 4, false},
    {FourCC('C', 'L', 'J', 'R'), 4, 4, false},
};

const TPacked *FindPacked(uint32_t Code) {
  for (const TPacked &P : Packed)
    if (P.Code == Code)
      return &P;
  return nullptr;
}

// Chroma subsampling of the planar codes (0 for packed ones).
int PlanarStep(uint32_t Code) {
  // The result doubles as a condition in the callers: 0 sends a code on to the packed table.
  if (Code == FourCC('I', '4', '2', '0') || Code == FourCC('I', 'Y', 'U', 'V') ||
      Code == FourCC('Y', 'V', '1', '2'))
    return 2;
  if (Code == FourCC('Y', 'V', 'U', '9'))
    return 4;
  return 0;
}

int64_t PackedStride(const TPacked &P, int W) {
  // A started group counts in full: 5 pixels of YUY2 take 3 groups, 12 bytes.
  return (int64_t(W) + P.P - 1) / P.P * P.G;
}

// One group of a packed row: writes the group's pixels below W.
void DecodeGroup(uint32_t Code, const uint8_t *S, uint8_t *Row, int X, int W) {
  // Eight entries hold the largest group, that of Y41P. The samples are collected first so that
  // one loop at the end can clip them.
  int Ys[8], Us[8], Vs[8], N = 0;
  auto Add = [&](int Y, int U, int V) {
    Ys[N] = Y;
    Us[N] = U;
    Vs[N] = V;
    ++N;
  };
  if (Code == FourCC('Y', 'U', 'Y', '2') || Code == FourCC('Y', 'U', 'N', 'V')) {
    Add(S[0], S[1], S[3]);
    Add(S[2], S[1], S[3]);
  } else if (Code == FourCC('Y', 'V', 'Y', 'U')) {
    Add(S[0], S[3], S[1]);
    Add(S[2], S[3], S[1]);
  } else if (Code == FourCC('I', 'Y', 'U', '1')) {
    // Bytes 0 and 3 are the chroma shared by the four luma bytes around them.
    for (int K : {1, 2, 4, 5})
      Add(S[K], S[0], S[3]);
  } else if (Code == FourCC('I', 'Y', 'U', '2')) {
    Add(S[1], S[0], S[2]);
  } else if (Code == FourCC('Y', '4', '1', 'P')) {
    // Two sets of chroma lie among the first eight bytes: 0 and 2 serve the first four pixels, 4
    // and 6 the last four.
    for (int K : {1, 3, 5, 7})
      Add(S[K], S[0], S[2]);
    for (int K : {8, 9, 10, 11})
      Add(S[K], S[4], S[6]);
  } else if (Code == FourCC('Y', '2', '1', '1')) {
    // Each luma sample covers two pixels, and one chroma pair covers the four.
    Add(S[0], S[1], S[3]);
    Add(S[0], S[1], S[3]);
    Add(S[2], S[1], S[3]);
    Add(S[2], S[1], S[3]);
  } else if (Code == FourCC('C', 'L', 'J', 'R')) {
    uint32_t Word;
    std::memcpy(&Word, S, 4);
    const int V = Word & 63, U = (Word >> 6) & 63;
    for (int Shift : {12, 17, 22, 27})
      Add(int((Word >> Shift) & 31), U, V);
  } else { // UYVY, UYNV, cyuv
    Add(S[1], S[0], S[2]);
    Add(S[3], S[0], S[2]);
  }
  // A group that crosses the right edge is cut there, so nothing is written past pixel W - 1.
  for (int I = 0; I < N && X + I < W; ++I)
    PutYUV(Row + 3 * (X + I), Ys[I], Us[I], Vs[I]);
}

} // namespace

int64_t YUVRequiredBytes(uint32_t Code, int W, int H) {
  if (W <= 0 || H <= 0)
    return -1;
  if (const int Step = PlanarStep(Code)) {
    // Chroma sizes round down: a 5 x 5 I420 frame has 2 x 2 planes and needs 25 + 2 * 4 = 33
    // bytes. DecodeYUV uses the same division, which keeps its reads within this size.
    const int64_t CW = W / Step, CH = H / Step;
    if (CW < 1 || CH < 1)
      return -1;
    return int64_t(W) * H + 2 * CW * CH;
  }
  if (const TPacked *P = FindPacked(Code))
    return PackedStride(*P, W) * H;
  return -1;
}

void DecodeYUV(uint32_t Code, const uint8_t *Data, int W, int H, TPxBitmap *Bitmap) {
  const int RowLen = Bitmap->GetRowLen();
  TPxAccessScope Scope(Bitmap, pxaWrite);
  if (const int Step = PlanarStep(Code)) {
    const int CW = W / Step, CH = H / Step;
    const uint8_t *YP = Data;
    // The planes follow one another without row padding: luma first, then two chroma planes of CW
    // * CH bytes.
    const uint8_t *First = Data + int64_t(W) * H;
    const uint8_t *Second = First + int64_t(CW) * CH;
    // I420 and IYUV put U first; YV12 and YVU9 put V first.
    const bool UFirst = Code == FourCC('I', '4', '2', '0') || Code == FourCC('I', 'Y', 'U', 'V');
    const uint8_t *UP = UFirst ? First : Second;
    const uint8_t *VP = UFirst ? Second : First;
    for (int Y = 0; Y < H; ++Y) {
      uint8_t *Row = Bitmap->GetScanline(Y);
      std::memset(Row, 0, static_cast<size_t>(RowLen));
      // Odd sizes repeat the last chroma sample rather than read past the plane.
      const int64_t CRow = int64_t(std::min(Y / Step, CH - 1)) * CW;
      for (int X = 0; X < W; ++X) {
        // With W = 5 and a step of 2 there are 2 chroma columns; X = 4 would ask for column 2 and
        // gets column 1.
        const int64_t C = CRow + std::min(X / Step, CW - 1);
        PutYUV(Row + 3 * X, YP[int64_t(Y) * W + X], UP[C], VP[C]);
      }
    }
    return;
  }
  const TPacked *P = FindPacked(Code);
  if (!P)
    return;
  // The same stride is used for the required size, so the row starts agree with what was checked.
  const int64_t Stride = PackedStride(*P, W);
  for (int R = 0; R < H; ++R) {
    const uint8_t *S = Data + Stride * R;
    uint8_t *Row = Bitmap->GetScanline(P->Reversed ? H - 1 - R : R);
    std::memset(Row, 0, static_cast<size_t>(RowLen));
    if (P->P == 1) {
      for (int X = 0; X < W; ++X)
        DecodeGroup(Code, S + 3 * X, Row, X, W);
      continue;
    }
    for (int X = 0, G = 0; X < W - 1; X += P->P, ++G)
      DecodeGroup(Code, S + int64_t(G) * P->G, Row, X, W);
  }
}
