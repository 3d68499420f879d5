/*
 * Copies runs of bits between byte rows, duplicates platform bitmaps and compares pixel
 * containers. The bit copy goes bit by bit to a destination byte boundary, then by whole bytes,
 * then bit by bit again. The comparison tests sizes and alpha presence before it reads rows, then
 * puts the alpha channels through the same row check.
 */
#include "PxBitRows.h"

#include <cstring>

#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

void CopyBitRun(uint8_t *Destination, const uint8_t *Source, int64_t DestBit, int64_t DestSize, int64_t Count,
                int64_t SourceBit) {
  if (Count < 1 || DestBit < 0 || SourceBit < 0 || !Destination || !Source)
    return;
  // A negative DestSize skips the cut. With DestSize 2 and DestBit 10, a Count of 20 becomes 6.
  // Source has no such limit, so the caller must supply enough bytes.
  if (DestSize >= 0)
    Count = std::min(Count, DestSize * 8 - DestBit);
  if (Count < 1)
    return;
  int64_t D = DestBit, S = SourceBit, N = Count;
  while (N > 0 && (D & 7) != 0) {
    WriteBit(Destination, D++, IsBitSet(Source, S++));
    --N;
  }
  const int64_t Bytes = N >> 3;
  if (Bytes > 0) {
    uint8_t *DP = Destination + (D >> 3);
    const uint8_t *SP = Source + (S >> 3);
    // With Shift 3, a destination byte takes the low 5 bits of one source byte and the top 3 of
    // the next.
    const int Shift = static_cast<int>(S & 7);
    if (Shift == 0) {
      std::memmove(DP, SP, static_cast<size_t>(Bytes));
    } else {
      // The second byte of each pair holds only bits of the run, so it is always inside Source.
      for (int64_t I = 0; I < Bytes; ++I)
        DP[I] = static_cast<uint8_t>((SP[I] << Shift) | (SP[I + 1] >> (8 - Shift)));
    }
    D += Bytes * 8;
    S += Bytes * 8;
    N -= Bytes * 8;
  }
  while (N > 0) {
    WriteBit(Destination, D++, IsBitSet(Source, S++));
    --N;
  }
}

void CopyBitmapScanlines(TBitmap *Source, TBitmap *Target) {
  if (!Source || !Target || Source == Target)
    return;
  if (Source->Empty()) {
    Target->SetSize(0, 0);
    if (Source->PixelFormat() != pfCustom)
      Target->SetPixelFormat(Source->PixelFormat());
    Target->SetSize(1, 1);
    return;
  }
  Target->Assign(Source);
}

std::unique_ptr<TBitmap> CopyTBitmap(TBitmap *Source) {
  auto Result = std::make_unique<TBitmap>();
  CopyBitmapScanlines(Source, Result.get());
  return Result;
}

namespace {

// Takes the height from A alone, so callers compare heights first.
bool SameRows(TPxBitmap *A, TPxBitmap *B) {
  const int H = A->GetHeight();
  const int Len = A->GetRowLen();
  if (Len != B->GetRowLen())
    return false;
  TPxAccessScope SA(A, pxaRead), SB(B, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *RA = A->GetScanline(Y);
    const uint8_t *RB = B->GetScanline(Y);
    if (std::memcmp(RA, RB, static_cast<size_t>(Len)) != 0)
      return false;
  }
  return true;
}

} // namespace

bool SameBitmapPixels(TPxBitmap *A, TPxBitmap *B) {
  if (!A || !B)
    return false;
  if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
    return false;
  if (A->HasAlphaChannel() != B->HasAlphaChannel())
    return false;
  if (A == B)
    return true;
  if (!SameRows(A, B))
    return false;
  // HasAlphaChannel is asked first because GetAlphaChannel would create a missing channel.
  return !A->HasAlphaChannel() || SameRows(A->GetAlphaChannel(), B->GetAlphaChannel());
}
