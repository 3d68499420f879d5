// Reading PNM images (P1-P6) and WBMP images.

#include "formats/pnm/pnmfilt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/pnm/pnmfilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxConvertRows.h"

namespace {

constexpr int64_t HeadBytes = 65536;

// A sample of 0..Max (clamped) on 0..255.
inline uint8_t Scale8(int64_t V, int64_t Max) {
  if (V >= Max)
    return 255;
  // Rounds to nearest by adding half the divisor: 50 of 100 gives (25500 + 100) / 200 = 128.
  return Max == 255 ? uint8_t(V) : uint8_t((V * 255 * 2 + Max) / (2 * Max));
}

void SetCommon(TIOParamsVals &P, int W, int H, int Bps, int Spp) {
  P.FreeColorMap();
  P.WIDTH = W;
  P.HEIGHT = H;
  P.DPIX = DefaultDPIX;
  P.DPIY = DefaultDPIY;
  P.BITSPERSAMPLE = Bps;
  P.SAMPLESPERPIXEL = Spp;
}

} // namespace

void ReadPNMStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress) {
  const int64_t Start = Stream->Position();
  const int64_t Size = Stream->Size();
  QByteArray Head(int(std::min(HeadBytes, std::max<int64_t>(0, Size - Start))), Qt::Uninitialized);
  // A failed or short read leaves a shorter head, whose missing fields then stay -1 and are
  // rejected below.
  Head.truncate(int(std::max<int64_t>(0, Stream->Read(Head.data(), Head.size()))));
  Params.PNM_COMMENTS.Clear();
  TPnmTokenizer T(Head.constData(), Head.size());
  QByteArray Tok, Magic;
  int Fields[3] = {-1, -1, -1};
  int Got = 0;
  // The first token that is no comment is the magic, the next ones are numbers. The loop stops
  // right behind the last number needed, so T.Pos() is where the header ends: "P5 640 480 255"
  // fills Fields with 640, 480 and 255.
  while (T.Next(Tok)) {
    if (Tok.startsWith('#')) {
      Params.PNM_COMMENTS.Add(QString::fromUtf8(Tok.mid(1).trimmed()));
      continue;
    }
    if (Magic.isEmpty()) {
      Magic = Tok;
      continue;
    }
    Fields[Got++] = PnmNumberOrMinus1(Tok);
    // P1 and P4 carry no maximum; going on would take pixel data for a third field.
    if (Got == 3 || (Got == 2 && (Magic == "P1" || Magic == "P4")))
      break;
  }
  const int W = Fields[0], H = Fields[1];
  const int64_t Max = Magic == "P1" || Magic == "P4" ? 1 : Fields[2];
  const char Kind = Magic.size() == 2 && Magic[0] == 'P' ? Magic[1] : 0;
  if (W <= 0 || H <= 0 || Kind < '1' || Kind > '6' || Max <= 0 || Max > 65535) {
    Progress.Abort();
    return;
  }
  const bool Words = Max > 255 && (Kind == '5' || Kind == '6');
  const int Spp = Kind == '3' || Kind == '6' ? 3 : 1;
  const int Bps = Kind == '1' || Kind == '4' ? 1 : Words ? 16 : 8;
  SetCommon(Params, W, H, Bps, Spp);
  if (ParamsOnly)
    return;

  // Densest encodings: P1 one byte a pixel, P2/P3 two a sample, P4 bits, P5/P6 the samples.
  const int64_t DataStart = Start + T.Pos() + 1;
  const int64_t Remaining = Size - DataStart;
  const double PerPixel = Kind == '1'   ? 1
                          : Kind == '2' ? 2
                          : Kind == '3' ? 6
                          : Kind == '4' ? 1.0 / 8
                                        : double(Spp) * (Words ? 2 : 1);
  // Tested before Allocate, so a short stream that declares a huge size gets no bitmap. An 8-bit
  // P6 of 1000 x 1000 takes 3000000 bytes and is refused with less than 375000 left.
  if (!DeclaredSizeFits(W, H, Remaining, 1 / PerPixel, 1.0 / 8)) {
    Progress.Abort();
    return;
  }
  const bool Mono = Kind == '1' || Kind == '4';
  // Without NativePixelFormat 16-bit colour is reduced to 24 bits. Grey is stored as three equal
  // channels of pxRGB24, though Params says one sample.
  const bool Native48 = Kind == '6' && Words && Params.NativePixelFormat;
  Bitmap->Allocate(W, H, Mono ? px1Bit : Native48 ? pxRGB48 : pxRGB24);
  StartProgress(Progress, H);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);

  if (Kind <= '3') {
    // ASCII: the rest of the stream in memory.
    Stream->SetPosition(Start + T.Pos());
    QByteArray Text(int(std::max<int64_t>(0, Size - Start - T.Pos())), Qt::Uninitialized);
    Text.truncate(int(std::max<int64_t>(0, Stream->Read(Text.data(), Text.size()))));
    TPnmTokenizer D(Text.constData(), Text.size());
    int64_t I = 0;
    for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
      uint8_t *Row = Bitmap->GetScanline(Y);
      if (Kind == '1') {
        // Pixels start as 0, black here, and a '0' sets its bit, since PNM has 1 for black: "0110"
        // gives 0x90. Other characters do not advance X.
        std::memset(Row, 0, size_t(Bitmap->GetRowLen()));
        for (int X = 0; X < W;) {
          if (I >= Text.size())
            return;
          const char C = Text[qsizetype(I++)];
          if (C == '0')
            Row[X >> 3] |= uint8_t(0x80 >> (X & 7));
          if (C == '0' || C == '1')
            ++X;
        }
      } else {
        for (int X = 0; X < W; ++X)
          for (int C = 0; C < Spp; ++C) {
            // Tokens are counted, not lines, so rows may wrap anywhere. The end of the text ends
            // the read and leaves the remaining pixels untouched.
            const int64_t V = D.NextNumber();
            if (V < 0)
              return;
            const uint8_t S = Scale8(V, Max);
            if (Spp == 1)
              Row[3 * X] = Row[3 * X + 1] = Row[3 * X + 2] = S;
            else
              Row[3 * X + 2 - C] = S;
          }
      }
      Progress.Advance();
    }
    return;
  }

  // One separator byte follows the last header number; skipping more could swallow pixel bytes
  // that look like white space.
  Stream->SetPosition(DataStart);
  const int64_t RowBytes = Kind == '4' ? (int64_t(W) + 7) / 8 : int64_t(W) * Spp * (Words ? 2 : 1);
  std::vector<uint8_t> Buf(static_cast<size_t>(RowBytes));
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    // A short row is dropped whole; the rows before it stay, and the abort flag is not set.
    if (Stream->Read(Buf.data(), RowBytes) != RowBytes)
      break;
    uint8_t *Row = Bitmap->GetScanline(Y);
    if (Kind == '4') {
      for (int64_t K = 0; K < RowBytes; ++K)
        Row[K] = uint8_t(~Buf[size_t(K)]);
    } else if (Native48) {
      auto *P = reinterpret_cast<uint16_t *>(Row);
      for (int64_t K = 0; K < int64_t(W) * 3; ++K) {
        // Clamping keeps the scaled value within 16 bits. With Max 1023, 512 becomes (67107840 +
        // 1023) / 2046 = 32800.
        const int64_t V = std::min<int64_t>(GetBE16(&Buf[size_t(2 * K)]), Max);
        P[K] = uint16_t(Max == 65535 ? V : (V * 65535 * 2 + Max) / (2 * Max));
      }
    } else {
      for (int X = 0; X < W; ++X)
        for (int C = 0; C < Spp; ++C) {
          const size_t K = size_t(X) * Spp + C;
          // With Max 65535 the high byte is taken, so 0x01FF gives 1, while Scale8 would round it
          // to 2. The index 2 - C turns R, G, B into the bitmap's B, G, R.
          uint8_t S;
          if (!Words)
            S = Scale8(Buf[K], Max);
          else if (Max == 65535)
            S = Buf[2 * K];
          else
            S = Scale8(GetBE16(&Buf[2 * K]), Max);
          if (Spp == 1)
            Row[3 * X] = Row[3 * X + 1] = Row[3 * X + 2] = S;
          else
            Row[3 * X + 2 - C] = S;
        }
    }
    Progress.Advance();
  }
}

namespace {

// A WBMP multi-byte integer: 7 bits a byte, most significant first, top bit set while more
// follow. False past the stream or beyond 28 bits.
bool ReadMultiByte(TStream *Stream, int &Value) {
  Value = 0;
  // Four groups of 7 bits fill 28, so the shift cannot overflow an int. The bytes 0x81 0x00 give
  // (1 << 7) | 0 = 128.
  for (int I = 0; I < 4; ++I) {
    uint8_t B;
    if (Stream->Read(&B, 1) != 1)
      return false;
    Value = (Value << 7) | (B & 0x7F);
    if (!(B & 0x80))
      return true;
  }
  return false;
}

} // namespace

void ReadWBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                    TIOProgressState &Progress) {
  uint8_t Head[2];
  int W = 0, H = 0;
  if (Stream->Read(Head, 2) != 2 || Head[0] != 0 || Head[1] != 0 || !ReadMultiByte(Stream, W) ||
      !ReadMultiByte(Stream, H)) {
    Progress.Abort();
    return;
  }
  SetCommon(Params, W, H, 1, 1);
  if (ParamsOnly)
    return;
  const int64_t RowBytes = (int64_t(W) + 7) / 8;
  if (!DeclaredSizeFits(W, H, Stream->Size() - Stream->Position(), 8, 1.0 / 8)) {
    Progress.Abort();
    return;
  }
  Bitmap->Allocate(W, H, px1Bit);
  StartProgress(Progress, H);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    // Rows go straight into the bitmap without the inversion of P4, since WBMP has 1 for white.
    if (Stream->Read(Bitmap->GetScanline(Y), RowBytes) != RowBytes)
      break;
    Progress.Advance();
  }
}
