// Writing Targa images of 1, 8, 24 and 32 bits with the version 2 extension area and footer.

#include "formats/tga/pxtgafil.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxConvertRows.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxQuantizer.h"
#include "platform/base/DateTime.h"

namespace {

// One row of Count pixels of Bpp bytes as run-length packets that stay inside the row.
void EncodeRow(const uint8_t *P, int Count, int Bpp, std::vector<uint8_t> &Out) {
  auto Same = [&](int A, int B) { return std::memcmp(P + A * Bpp, P + B * Bpp, size_t(Bpp)) == 0; };
  int X = 0;
  while (X < Count) {
    // Equal pixels are counted first, and two or more become a repeat packet. The count is stored
    // less one in 7 bits, hence the limit of 128. The row A A A B C gives 0x82 A, then 0x01 B C.
    int N = 1;
    while (X + N < Count && N < 128 && Same(X, X + N))
      ++N;
    if (N >= 2) {
      Out.push_back(uint8_t(0x80 | (N - 1)));
      Out.insert(Out.end(), P + X * Bpp, P + (X + 1) * Bpp);
      X += N;
      continue;
    }
    N = 1;
    // The literal run stops before a pixel that equals its successor, so that the pair can open a
    // repeat packet: B C C gives 0x00 B, then 0x81 C.
    while (X + N < Count && N < 128 && !(X + N + 1 < Count && Same(X + N, X + N + 1)))
      ++N;
    Out.push_back(uint8_t(N - 1));
    Out.insert(Out.end(), P + X * Bpp, P + (X + N) * Bpp);
    X += N;
  }
}

// Writes no terminator, so Dest must be zeroed beforehand. The callers pass 40 for fields read
// back as 41 bytes, which leaves the last byte zero.
void PutText(uint8_t *Dest, const QString &Text, int Max) {
  const QByteArray B = Text.toLatin1().left(Max);
  std::memcpy(Dest, B.constData(), size_t(B.size()));
}

// The denominator is fixed: 2.2 is stored as 22000 over 10000. The numerator has 16 bits, so
// values above 6.5535 are held at 65535 and negative ones become 0.
void PutRatio(uint8_t *Dest, double Value) {
  SetLE16(Dest, uint32_t(std::clamp<long>(std::lround(Value * 10000), 0, 65535)));
  SetLE16(Dest + 2, 10000);
}

} // namespace

void WriteTGAStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TPxMask *Mask,
                    TIOProgressState &Progress) {
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  if (F != pxRGB24 && F != px1Bit)
    return;
  TCodecWriter Out(Stream, Progress);
  const int64_t Start = Stream->Position();
  // These own the converted copies. Work may point at one of them, so both have to live until the
  // last row is written.
  std::unique_ptr<TPxBitmap> Flat, Form;
  TPxBitmap *Work = FlattenedForWrite(Bitmap, Flat);
  // Depth follows Params, not the bitmap's own format: one sample of 1 bit gives 1, one sample of
  // 4 or 8 bits gives 8, and other settings give 24, or 32 when there is a mask that is not full.
  int Depth = 24;
  bool Mapped = false, Gray = false;
  if (Params.SAMPLESPERPIXEL == 1 && Params.BITSPERSAMPLE == 1) {
    Depth = 1;
  } else if (Params.SAMPLESPERPIXEL == 1 && (Params.BITSPERSAMPLE == 4 || Params.BITSPERSAMPLE == 8)) {
    // 4-bit Targa files are not readable here: 4 bits are written colour-mapped at 8.
    Depth = 8;
    Gray = Params.TGA_GRAYLEVEL && Params.BITSPERSAMPLE == 8;
    Mapped = !Gray;
  } else if (Mask && !Mask->Full() && Params.SAMPLESPERPIXEL != 1) {
    Depth = 32;
  }
  if (Depth == 1 && Work->GetPixelFormat() != px1Bit) {
    TPxPixelBGR24 C1, C2;
    Form = TwoColorBitmapToMono(Work, C1, C2);
    if (!Form) {
      Form = std::make_unique<TPxBitmap>();
      // Without a two-colour form, a copy is converted, so the caller's bitmap keeps its format.
      Form->Assign(Work);
      Form->SetPixelFormat(px1Bit);
    }
    Work = Form.get();
  } else if (Depth != 1) {
    Work = RGB24Form(Work, Form);
  }
  // Images of 1 and 32 bits are written raw even when compression is asked for.
  const bool Rle = Params.TGA_COMPRESSED && (Depth == 8 || Depth == 24);
  const int W = Work->GetWidth(), Ht = Work->GetHeight();
  const QByteArray Id = Params.TGA_DESCRIPTOR.toLatin1().left(254);
  TPxPixelBGR24 Pal[256] = {};
  std::unique_ptr<TPxQuantizer> Q;
  if (Depth == 8) {
    const int N = Params.BITSPERSAMPLE == 4 ? 16 : 256;
    // Grey images are quantized too: their rows are first written as palette indexes, then each
    // index is replaced by the grey level of its colour.
    Q = std::make_unique<TPxQuantizer>(Work, N, Pal);
    TPxPixelBGR24 *Map = Params.AllocColorMap(N);
    std::copy(Pal, Pal + N, Map);
    Params.COLORMAPCOUNT = N;
  }
  const int MapLength = Mapped ? (Params.BITSPERSAMPLE == 4 ? 16 : 256) : 0;
  uint8_t H[18] = {};
  // Counts the zero byte written after the text; 254 characters plus that byte make 255, the most
  // this field can hold.
  H[0] = uint8_t(Id.size() + 1);
  H[1] = Mapped ? 1 : 0;
  // Grey with run-length gives 3 + 8 = 11, colour-mapped with run-length 1 + 8 = 9, and plain true
  // colour 2.
  H[2] = uint8_t((Depth == 1 || Gray ? 3 : Mapped ? 1 : 2) + (Rle ? 8 : 0));
  SetLE16(H + 5, MapLength);
  H[7] = Mapped ? 24 : 0;
  SetLE16(H + 8, Params.TGA_XPOS);
  SetLE16(H + 10, Params.TGA_YPOS);
  SetLE16(H + 12, W);
  SetLE16(H + 14, Ht);
  H[16] = uint8_t(Depth);
  // 0x20 marks the top row as first, which matches the row loop counting up from 0; 8 announces
  // the alpha bits.
  H[17] = uint8_t(0x20 | (Depth == 32 ? 8 : 0));
  Out.Put(H, 18);
  Out.Put(Id.constData(), Id.size());
  Out.Byte(0);
  for (int I = 0; I < MapLength; ++I)
    Out.Put(&Pal[I], 3);

  const int Bpp = Depth == 1 ? 0 : Depth / 8;
  const int64_t RowBytes = Depth == 1 ? (int64_t(W) + 7) / 8 : int64_t(W) * Bpp;
  std::vector<uint8_t> Row(static_cast<size_t>(RowBytes) + 4), Code;
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Work, pxaRead);
  for (int Y = 0; Y < Ht && !Out.Stopped(); ++Y) {
    const uint8_t *S = Work->GetScanline(Y);
    if (Depth == 1) {
      std::memcpy(Row.data(), S, size_t(RowBytes));
    } else if (Depth == 8) {
      ConvertScanline(S, Row.data(), 24, Q.get(), 256, Pal, W, 8);
      if (Gray)
        for (int X = 0; X < W; ++X) {
          const TPxPixelBGR24 C = Pal[Row[size_t(X)]];
          Row[size_t(X)] = uint8_t(PixelToGray(uint32_t(C.r) << 16 | uint32_t(C.g) << 8 | C.b));
        }
    } else if (Depth == 24) {
      std::memcpy(Row.data(), S, size_t(RowBytes));
    } else {
      // Depth is 32 only when a mask was passed, so Mask is not null here. It has to cover the
      // full width and height of the image.
      const uint8_t *A = Mask->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        std::memcpy(&Row[4 * size_t(X)], S + 3 * size_t(X), 3);
        Row[4 * size_t(X) + 3] = A[X];
      }
    }
    if (Rle) {
      Code.clear();
      EncodeRow(Row.data(), W, Bpp, Code);
      Out.Put(Code.data(), int64_t(Code.size()));
    } else {
      Out.Put(Row.data(), RowBytes);
    }
    Progress.Advance();
  }

  uint8_t E[495] = {};
  PutText(E + 2, Params.TGA_AUTHOR, 40);
  PutText(E + 379, Params.TGA_IMAGENAME, 40);
  int Ye, Mo, Da, Ho, Mi, Se, Ms;
  DecodeDateTime(Params.TGA_DATE, Ye, Mo, Da, Ho, Mi, Se, Ms);
  // The order matches the fields the reader takes from byte 367 on.
  const int Stamp[6] = {Mo, Da, Ye, Ho, Mi, Se};
  for (int I = 0; I < 6; ++I)
    SetLE16(E + 367 + 2 * I, uint32_t(Stamp[I]));
  E[471] = Params.TGA_BACKGROUND.r;
  E[472] = Params.TGA_BACKGROUND.g;
  E[473] = Params.TGA_BACKGROUND.b;
  PutRatio(E + 474, Params.TGA_ASPECTRATIO);
  PutRatio(E + 478, Params.TGA_GAMMA);
  // Taken before the extension area is written, and relative to Start, since the reader adds its
  // own start position to it.
  const int64_t Ext = Stream->Position() - Start;
  Out.Put(E, 495);
  uint8_t Foot[26] = {};
  SetLE32(Foot, uint32_t(Ext));
  // 17 characters plus the literal's closing zero make the 18 bytes that the reader compares.
  std::memcpy(Foot + 8, "TRUEVISION-XFILE.", 18);
  Out.Put(Foot, 26);
}
