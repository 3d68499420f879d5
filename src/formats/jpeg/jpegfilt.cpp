// The JPEG unit's stream probes (signature, quality estimate, stream length, ICC chunks) and
// its registration with the I/O engine.

#include "formats/jpeg/jpegfilt.h"

#include <algorithm>
#include <cmath>

#include <QByteArray>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxStreamHead.h"

namespace {

// Byte-wise reading through an 8192-byte buffer, with skips that never pass the stream's end.
class TByteWalker {
public:
  explicit TByteWalker(TStream *Stream) : FStream(Stream), FSize(Stream->Size()) {}
  // The next byte, -1 at the end.
  int Get() {
    if (FIndex == FCount && !Refill())
      return -1;
    return FBuffer[FIndex++];
  }
  // Big-endian 16-bit value, -1 at the end.
  int GetWord() {
    const int A = Get();
    const int B = A < 0 ? -1 : Get();
    return B < 0 ? -1 : (A << 8) | B;
  }
  // Reads up to Count bytes into Out; the number read.
  int64_t Read(uint8_t *Out, int64_t Count) {
    int64_t Done = 0;
    while (Done < Count) {
      if (FIndex == FCount && !Refill())
        break;
      const int64_t N = std::min<int64_t>(Count - Done, FCount - FIndex);
      std::copy(FBuffer + FIndex, FBuffer + FIndex + N, Out + Done);
      FIndex += int(N);
      Done += N;
    }
    return Done;
  }
  void Skip(int64_t Count) {
    const int64_t InBuffer = std::min<int64_t>(Count, FCount - FIndex);
    FIndex += int(InBuffer);
    Count -= InBuffer;
    if (Count > 0) {
      const int64_t At = FStream->Position();
      FStream->SetPosition(std::min(FSize, At + Count));
    }
  }
  // Absolute position of the next byte.
  int64_t Position() { return FStream->Position() - (FCount - FIndex); }

private:
  bool Refill() {
    const int64_t N = FStream->Read(FBuffer, sizeof FBuffer);
    FIndex = 0;
    FCount = N > 0 ? int(N) : 0;
    return FCount > 0;
  }

  TStream *FStream;
  int64_t FSize;
  uint8_t FBuffer[8192];
  int FIndex = 0;
  int FCount = 0;
};

// Markers without a length: SOI, RSTn, TEM, stuffed zero bytes and fill bytes.
bool Standalone(int M) {
  return M <= 0xBF || (M >= 0xD0 && M <= 0xD8) || M == 0xFF;
}

// The next marker that opens a segment with a length (standalone markers passed over); -1 at the
// end of the data or at the end-of-image marker.
int NextSegmentMarker(TByteWalker &W) {
  for (;;) {
    int B = W.Get();
    if (B < 0)
      return -1;
    if (B != 0xFF)
      continue;
    B = W.Get();
    if (B < 0 || B == 0xD9)
      return -1;
    if (!Standalone(B))
      return B;
  }
}

// Annex K.1 example tables, in the zig-zag order DQT stores them.
constexpr int StdLuminance[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                                  26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                                  56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                                  95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr int StdChrominance[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The tables of one DQT segment; false ends the scan.
void AnalyseDqt(TByteWalker &W, std::vector<int> &Out) {
  const int Length = W.GetWord();
  int64_t Remaining = int64_t(Length) - 2;
  while (Remaining > 0 && Out.size() < 15) {
    const int PqTq = W.Get();
    --Remaining;
    if (PqTq < 0)
      return;
    const int Bytes = (PqTq >> 4) != 0 ? 2 : 1;
    if (Remaining < 64 * Bytes)
      return; // a table cut short by its segment gives no estimate
    const int Tq = PqTq & 15;
    const int *Ref = Tq == 0 ? StdLuminance : Tq == 1 ? StdChrominance : nullptr;
    double Sum = 0;
    bool AllOne = true;
    for (int K = 0; K < 64; ++K) {
      const int V = Bytes == 2 ? W.GetWord() : W.Get();
      if (V < 0)
        return;
      AllOne = AllOne && V == 1;
      if (Ref)
        Sum += V * 100.0 / Ref[K];
    }
    Remaining -= 64 * Bytes;
    if (!Ref)
      continue;
    const double Mean = Sum / 64;
    const double Q = AllOne ? 100 : Mean > 100 ? 5000 / Mean : (200 - Mean) / 2;
    Out.push_back(int(std::nearbyint(Q)));
  }
}

} // namespace

int64_t FindJpegSignature(TStream *Stream) {
  const int64_t Start = Stream->Position();
  const QByteArray B = PeekStream(Stream, 102);
  for (int I = 0; I < 100 && I + 2 < B.size(); ++I)
    if (uint8_t(B[I]) == 0xFF && uint8_t(B[I + 1]) == 0xD8 && uint8_t(B[I + 2]) == 0xFF)
      return Start + I;
  return -1;
}

int EstimateJpegQualities(TStream *Stream, std::vector<int> &Qualities) {
  Qualities.clear();
  TByteWalker W(Stream);
  for (;;) {
    const int B = NextSegmentMarker(W);
    if (B < 0)
      break;
    if (B == 0xDB) {
      AnalyseDqt(W, Qualities);
      break; // only the first DQT segment counts
    }
    const int Length = W.GetWord();
    if (Length < 0)
      break;
    W.Skip(std::max(0, Length - 2));
  }
  Stream->SetPosition(W.Position());
  return int(Qualities.size());
}

int64_t JpegStreamLength(TStream *Stream) {
  TStreamPositionGuard Guard(Stream);
  TByteWalker W(Stream);
  int B = W.Get();
  while (B >= 0) {
    if (B != 0xFF) {
      B = W.Get();
      continue;
    }
    B = W.Get();
    if (B == 0xD9 || B < 0)
      break;
    if ((B >= 0xC0 && B <= 0xCF) || (B >= 0xDA && B <= 0xFE)) {
      const int Length = W.GetWord();
      if (Length < 0)
        break;
      W.Skip(std::max(0, Length - 2));
      B = W.Get();
    } else if (B != 0xFF) {
      B = W.Get(); // an FF stays to start the next marker
    }
  }
  return W.Position() - Guard.Position();
}

bool ReadJpegICCProfile(TStream *Stream, TIOParamsVals &Params) {
  TStreamPositionGuard Guard(Stream);
  TByteWalker W(Stream);
  std::vector<QByteArray> Chunks;
  int Total = 0, Collected = 0;
  for (;;) {
    const int B = NextSegmentMarker(W);
    if (B < 0)
      break;
    const int Length = W.GetWord();
    if (Length < 2)
      break;
    if (B != 0xE2) {
      W.Skip(Length - 2);
      continue;
    }
    QByteArray Data(Length - 2, Qt::Uninitialized);
    if (W.Read(reinterpret_cast<uint8_t *>(Data.data()), Data.size()) != Data.size())
      break;
    if (Data.size() < 14 || !Data.startsWith(QByteArray("ICC_PROFILE\0", 12)))
      continue;
    const int Seq = uint8_t(Data[12]);
    const int Count = uint8_t(Data[13]);
    // Chunks must agree on the count and name a sequence inside it; repeats are ignored.
    if (Total == 0 && Count > 0) {
      Total = Count;
      Chunks.assign(size_t(Total), QByteArray());
    }
    if (Count != Total || Seq < 1 || Seq > Total || !Chunks[size_t(Seq - 1)].isNull())
      continue;
    Chunks[size_t(Seq - 1)] = Data.mid(14);
    if (Chunks[size_t(Seq - 1)].isNull())
      Chunks[size_t(Seq - 1)] = QByteArray(""); // an empty chunk still counts as present
    if (++Collected == Total)
      break;
  }
  if (Total == 0 || Collected != Total)
    return false;
  QByteArray Profile;
  for (const QByteArray &C : Chunks)
    Profile += C;
  Params.GetInputICCProfile()->LoadFromBuffer(Profile.constData(), Profile.size());
  return true;
}

void RegisterJPEGCodec() {
  TIOBuiltinCodec C;
  C.Read = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
              TIOReadRequest &Request) {
    ReadJpegStream(Stream, nullptr, Bitmap, Params, Progress, Request.ParamsOnly, false, true, false, true);
    return 0;
  };
  C.Write = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
               const TIOWriteRequest &) { WriteJpegStream(Stream, Bitmap, Params, Progress); };
  C.Qualities = [](TStream *Stream) {
    std::vector<int> Q;
    EstimateJpegQualities(Stream, Q);
    return Q;
  };
  SetBuiltinCodec(ioJPEG, C);
}
