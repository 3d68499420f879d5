// Writing PCX images of 1, 4, 8 and 24 bits, raw or run-length encoded.

#include "formats/pcx/pcxfilter.h"

#include <cstring>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxQuantizer.h"

namespace {

// One line of Count data bytes: runs of up to 63 as (192 + n, byte), single bytes of 192 and
// more as (193, byte); a 0 byte follows when Count is odd, so the line decodes to even length.
void EncodeLine(const uint8_t *P, int Count, std::vector<uint8_t> &Out) {
  // The five bytes 7 7 7 200 9 become 195 7 193 200 9 and then a 0, since five is odd. A lone 200
  // needs its 193, or a decoder would take it for a run count.
  for (int X = 0; X < Count;) {
    int N = 1;
    // 192 + 63 = 255 is the largest count a byte can hold, so a longer run goes on as a new one.
    while (X + N < Count && N < 63 && P[X + N] == P[X])
      ++N;
    if (N > 1 || P[X] >= 192)
      Out.push_back(uint8_t(192 + N));
    Out.push_back(P[X]);
    X += N;
  }
  if (Count & 1)
    Out.push_back(0);
}

} // namespace

// Work points at the bitmap to encode, while Flat and Form own the converted copies and must
// outlive it. The palette has to be ready before the header goes out, because the header carries
// it for 1 and 4 bits.
void WritePCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  TCodecWriter Out(Stream, Progress);
  std::unique_ptr<TPxBitmap> Flat, Form;
  TPxBitmap *Work = FlattenedForWrite(Bitmap, Flat);
  uint8_t H[128] = {};
  TPxPixelBGR24 Two[2] = {TPxPixelBGR24{0, 0, 0}, TPxPixelBGR24{255, 255, 255}};
  int Depth = Params.BITSPERSAMPLE * Params.SAMPLESPERPIXEL;
  if (Params.BITSPERSAMPLE == 1) {
    Depth = 1;
    if (Work->GetPixelFormat() != px1Bit) {
      Form = TwoColorBitmapToMono(Work, Two[0], Two[1]);
      if (!Form) {
        // Without a two-colour form the palette is plain black and white, matching the px1Bit
        // conversion below.
        Two[0] = TPxPixelBGR24{0, 0, 0};
        Two[1] = TPxPixelBGR24{255, 255, 255};
        Form = std::make_unique<TPxBitmap>();
        Form->Assign(Work);
        Form->RemoveAlphaChannel();
        Form->SetPixelFormat(px1Bit);
      }
      Work = Form.get();
    }
  } else {
    // Four samples of 8 bits, for example, give 32 and are written as 24.
    if (Depth != 4 && Depth != 8)
      Depth = 24;
    Work = RGB24Form(Work, Form);
  }
  const int W = Work->GetWidth(), Ht = Work->GetHeight();
  const int Bits = Depth == 24 ? 8 : Depth, Planes = Depth == 24 ? 3 : 1;
  // At 4 bits a width of 5 takes 3 data bytes, and Bpl rounds that up to 4.
  const int DataBytes = Depth == 1 ? (W + 7) / 8 : Depth == 4 ? (W + 1) / 2 : W;
  const int Bpl = DataBytes + (DataBytes & 1);
  const bool Rle = Params.PCX_COMPRESSION != 0;
  TPxPixelBGR24 Pal[256] = {};
  std::unique_ptr<TPxQuantizer> Q;
  if (Depth == 4 || Depth == 8)
    Q = std::make_unique<TPxQuantizer>(Work, 1 << Depth, Pal);
  else if (Depth == 1)
    Pal[0] = Two[0], Pal[1] = Two[1];
  H[0] = 10;
  H[1] = uint8_t(Params.PCX_VERSION);
  H[2] = Rle ? 1 : 0;
  H[3] = uint8_t(Bits);
  // The header stores the last column and row, counted from the zeros left in H, so a width of 640
  // is stored as 639.
  SetLE16(H + 8, W - 1);
  SetLE16(H + 10, Ht - 1);
  SetLE16(H + 12, Params.DPIX);
  SetLE16(H + 14, Params.DPIY);
  if (Depth <= 4)
    for (int I = 0; I < 16; ++I) {
      H[16 + 3 * I] = Pal[I].r;
      H[17 + 3 * I] = Pal[I].g;
      H[18 + 3 * I] = Pal[I].b;
    }
  H[65] = uint8_t(Planes);
  SetLE16(H + 66, Bpl);
  SetLE16(H + 68, Depth == 24 ? 0 : 1);
  Out.Put(H, 128);

  std::vector<uint8_t> Line(static_cast<size_t>(Bpl)), Code;
  StartProgress(Progress, Ht);
  TPxAccessScope Scope(Work, pxaRead);
  for (int Y = 0; Y < Ht && !Out.Stopped(); ++Y) {
    const uint8_t *S = Work->GetScanline(Y);
    for (int P = 0; P < Planes; ++P) {
      // The 4-bit branch ORs its nibbles in, so old contents must go; this also zeroes the pad
      // byte.
      std::fill(Line.begin(), Line.end(), 0);
      if (Depth == 1) {
        std::memcpy(Line.data(), S, size_t(DataBytes));
      } else if (Depth == 24) {
        // Pixels are stored B, G, R, so plane 0 picks offset 2 (red), plane 1 green and plane 2
        // blue.
        for (int X = 0; X < W; ++X)
          Line[size_t(X)] = S[3 * X + 2 - P];
      } else {
        for (int X = 0; X < W; ++X) {
          // A negative index falls back to entry 0.
          const int I = std::max(0, Q->RGBIndex(reinterpret_cast<const TPxPixelBGR24 *>(S)[X]));
          if (Depth == 8)
            Line[size_t(X)] = uint8_t(I);
          else
            Line[size_t(X / 2)] |= uint8_t(X % 2 ? I : I << 4);
        }
      }
      if (Rle) {
        Code.clear();
        // DataBytes, not Bpl, is passed because EncodeLine adds the pad itself.
        EncodeLine(Line.data(), DataBytes, Code);
        Out.Put(Code.data(), int64_t(Code.size()));
      } else {
        Out.Put(Line.data(), Bpl);
      }
    }
    Progress.Advance();
  }
  // The 256-colour palette does not fit the header, so it follows the image data behind a marker
  // byte of 12.
  if (Depth == 8) {
    uint8_t P[769];
    P[0] = 12;
    for (int I = 0; I < 256; ++I) {
      P[1 + 3 * I] = Pal[I].r;
      P[2 + 3 * I] = Pal[I].g;
      P[3 + 3 * I] = Pal[I].b;
    }
    Out.Put(P, 769);
  }
}
