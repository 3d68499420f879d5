// Writing PNM (P4, P5, P6) and WBMP images.

#include "formats/pnm/pnmfilt.h"

#include <cmath>
#include <vector>

#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxConvertRows.h"

namespace {

// A px1Bit form of Bitmap: itself, or a converted copy held in Keep.
TPxBitmap *MonoForm(TPxBitmap *Bitmap, std::unique_ptr<TPxBitmap> &Keep) {
  if (Bitmap->GetPixelFormat() == px1Bit)
    return Bitmap;
  // Keep owns the copy, so the pointer returned is good just as long as the caller's Keep.
  Keep = std::make_unique<TPxBitmap>();
  Keep->Assign(Bitmap);
  Keep->RemoveAlphaChannel();
  Keep->SetPixelFormat(px1Bit);
  return Keep.get();
}

} // namespace

void WritePNMStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  TCodecWriter Out(Stream, Progress);
  QByteArray Comments;
  // The leading line break ends the magic's line, so a comment "hi" puts "P4", "# hi" and "640
  // 480" on lines of their own.
  for (int I = 0; I < Params.PNM_COMMENTS.Count(); ++I)
    Comments += "\n# " + Params.PNM_COMMENTS[I].toUtf8() + "\n";
  const TPxPixelFormatId F = Bitmap->GetPixelFormat();
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const QByteArray Size = QByteArray::number(W) + " " + QByteArray::number(H);
  std::unique_ptr<TPxBitmap> Keep;
  TPxBitmap *Src = Bitmap;
  enum { Bits1, Gray8, Rgb16, Rgb8 } Form;
  // The order decides: a px1Bit bitmap or a one-bit request wins, then 8-bit grey, and pxRGB48
  // gives 16 bits even when three samples of 8 are asked for. With no match nothing is written.
  if ((Params.BITSPERSAMPLE == 1 && Params.SAMPLESPERPIXEL == 1) || F == px1Bit)
    Form = Bits1;
  else if (Params.BITSPERSAMPLE == 8 && Params.SAMPLESPERPIXEL == 1)
    Form = Gray8;
  else if ((Params.BITSPERSAMPLE == 16 && Params.SAMPLESPERPIXEL == 3) || F == pxRGB48)
    Form = Rgb16;
  else if ((Params.BITSPERSAMPLE == 8 && Params.SAMPLESPERPIXEL == 3) || F == pxRGB24)
    Form = Rgb8;
  else
    return;
  // The row loop needs px1Bit for P4 and B, G, R rows otherwise; just the 16-bit form also reads
  // pxRGB48 directly.
  if (Form == Bits1)
    Src = MonoForm(Bitmap, Keep);
  else if (F != pxRGB24 && !(Form == Rgb16 && F == pxRGB48))
    Src = RGB24Form(Bitmap, Keep);
  const QByteArray Header = Form == Bits1   ? "P4 " + Comments + Size + "\n"
                            : Form == Gray8 ? "P5 " + Comments + Size + " 255\n"
                            : Form == Rgb16 ? "P6 " + Comments + Size + " 65535\n"
                                            : "P6 " + Comments + Size + " 255\n";
  Out.Put(Header.constData(), Header.size());
  const int64_t RowBytes = Form == Bits1   ? (int64_t(W) + 7) / 8
                           : Form == Gray8 ? W
                           : Form == Rgb16 ? int64_t(W) * 6
                                           : int64_t(W) * 3;
  std::vector<uint8_t> Row(static_cast<size_t>(RowBytes));
  StartProgress(Progress, H);
  // Declared after Keep, so access to Src ends before a converted copy is freed.
  TPxAccessScope Scope(Src, pxaRead);
  for (int Y = 0; Y < H && !Out.Stopped(); ++Y) {
    const uint8_t *S = Src->GetScanline(Y);
    switch (Form) {
    case Bits1:
      // PNM has 1 for black, the bitmap 0; ReadPNMStream inverts in the same way.
      for (int64_t K = 0; K < RowBytes; ++K)
        Row[size_t(K)] = uint8_t(~S[K]);
      break;
    case Gray8: ConvertColorRun(S, ccBGR24, Row.data(), &Params, W, ccGray8); break;
    case Rgb16:
      for (int X = 0; X < W; ++X)
        for (int C = 0; C < 3; ++C) {
          // The factor 257 spreads a byte over 16 bits: 255 becomes 65535 and 0xAB becomes 0xABAB.
          // pxRGB48 rows already run R, G, B, but 24-bit rows run B, G, R, hence 2 - C.
          const uint16_t V = Src->GetPixelFormat() == pxRGB48 ? reinterpret_cast<const uint16_t *>(S)[3 * X + C]
                                                             : uint16_t(S[3 * X + 2 - C] * 257);
          // High byte first, as PNM asks and ReadPNMStream expects.
          Row[size_t(6 * X + 2 * C)] = uint8_t(V >> 8);
          Row[size_t(6 * X + 2 * C + 1)] = uint8_t(V);
        }
      break;
    case Rgb8: CopySwapRedBlue(Row.data(), S, W); break;
    }
    Out.Put(Row.data(), RowBytes);
    Progress.Advance();
  }
}

void WriteWBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &, TIOProgressState &Progress) {
  TCodecWriter Out(Stream, Progress);
  // The caller's bitmap is never changed: a copy is converted.
  TPxBitmap Copy;
  Copy.Assign(Bitmap);
  Copy.RemoveAlphaChannel();
  if (Copy.GetPixelFormat() != px1Bit)
    Copy.SetPixelFormat(px1Bit);
  const int W = Copy.GetWidth(), H = Copy.GetHeight();
  auto MultiByte = [&](int V) {
    uint8_t B[5];
    int N = 0;
    // Groups of 7 bits are gathered lowest first and written in reverse; all but the last byte
    // written carry the top bit. 300 gives 0x82 0x2C, and 0 still gives one byte.
    do {
      B[N++] = uint8_t(V & 0x7F);
      V >>= 7;
    } while (V);
    for (int I = N - 1; I >= 0; --I)
      Out.Byte(uint8_t(B[I] | (I ? 0x80 : 0)));
  };
  Out.Byte(0);
  Out.Byte(0);
  MultiByte(W);
  MultiByte(H);
  StartProgress(Progress, H);
  const int64_t RowBytes = (int64_t(W) + 7) / 8;
  for (int Y = 0; Y < H && !Out.Stopped(); ++Y) {
    // No inversion here: WBMP has 1 for white, as px1Bit does.
    Out.Put(Copy.GetScanline(Y), RowBytes);
    Progress.Advance();
  }
}
