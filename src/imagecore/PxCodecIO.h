#pragma once
// Small helpers the format readers and writers share: little- and big-endian fields from byte
// buffers, a writer that turns short writes into the abort flag, per-row progress, and the
// flattened copy that writers of formats without alpha work on.

#include <cstdint>
#include <cstring>
#include <memory>

#include "imagecore/ImgIODefs.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Stream.h"

inline uint16_t GetLE16(const uint8_t *P) {
  return uint16_t(P[0] | (P[1] << 8));
}
inline uint32_t GetLE32(const uint8_t *P) {
  return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
inline uint16_t GetBE16(const uint8_t *P) {
  return uint16_t((P[0] << 8) | P[1]);
}
inline uint32_t GetBE32(const uint8_t *P) {
  return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | uint32_t(P[3]);
}
inline void SetLE16(uint8_t *P, uint32_t V) {
  P[0] = uint8_t(V);
  P[1] = uint8_t(V >> 8);
}
inline void SetLE32(uint8_t *P, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    P[I] = uint8_t(V >> (8 * I));
}

// Writes through SafeStreamWrite: a short write sets the progress record's abort flag (and
// Failed), and later writes are skipped.
class TCodecWriter {
public:
  TCodecWriter(TStream *Stream, TIOProgressState &Progress) : FStream(Stream), FProgress(Progress) {}
  void Put(const void *Data, int64_t Count) {
    if (FFailed || Count <= 0)
      return;
    SafeStreamWrite(FStream, FFailed, Data, Count);
    if (FFailed)
      FProgress.Abort();
  }
  void Byte(uint8_t B) { Put(&B, 1); }
  void LE16(uint32_t V) {
    uint8_t B[2];
    SetLE16(B, V);
    Put(B, 2);
  }
  void LE32(uint32_t V) {
    uint8_t B[4];
    SetLE32(B, V);
    Put(B, 4);
  }
  void Zeros(int64_t Count) {
    static const uint8_t Z[256] = {};
    while (Count > 0 && !FFailed) {
      const int64_t N = Count < 256 ? Count : 256;
      Put(Z, N);
      Count -= N;
    }
  }
  // A write failed, or the engine asked to stop.
  bool Stopped() const { return FFailed || FProgress.Aborted(); }
  bool Failed() const { return FFailed; }
  TStream *Stream() const { return FStream; }

private:
  TStream *FStream;
  TIOProgressState &FProgress;
  bool FFailed = false;
};

// Starts per-unit progress over Units units (rows).
inline void StartProgress(TIOProgressState &Progress, int64_t Units) {
  Progress.Done = 0;
  Progress.PerUnit = Units > 0 ? 100.0 / double(Units) : 0;
}

// The bitmap a writer of a format without alpha writes: Bitmap itself, or, when it is pxRGB24
// with transparency, a copy flattened on white held in Keep (the caller's bitmap is unchanged).
inline TPxBitmap *FlattenedForWrite(TPxBitmap *Bitmap, std::unique_ptr<TPxBitmap> &Keep) {
  if (!AlphaHasTransparency(Bitmap))
    return Bitmap;
  Keep = std::make_unique<TPxBitmap>();
  Keep->Assign(Bitmap);
  FlattenAlphaOnColor(Keep.get(), clWhite);
  return Keep.get();
}

// A pxRGB24 form of Bitmap: Bitmap itself when it is pxRGB24, else a converted copy in Keep.
inline TPxBitmap *RGB24Form(TPxBitmap *Bitmap, std::unique_ptr<TPxBitmap> &Keep) {
  if (Bitmap->GetPixelFormat() == pxRGB24)
    return Bitmap;
  Keep = std::make_unique<TPxBitmap>();
  Keep->Assign(Bitmap);
  Keep->SetPixelFormat(pxRGB24);
  return Keep.get();
}
