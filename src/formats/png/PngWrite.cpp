// The PNG writer: colour type and palette from BITSPERSAMPLE and SAMPLESPERPIXEL, transparency
// from the mask, the header chunks from the PNG options, then the rows.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QByteArray>

#include "formats/png/pngfilt.h"
#include "formats/png/pngfilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxQuantizer.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

// Encodes a bitmap as PNG in two steps: first it settles the pixel source, colour type, palette,
// background and texts in a TPngWriteSetup, then it sends the rows. TRowKind links the two,
// telling the row loop how to turn a scanline into samples of the chosen type. The guarded calls
// run as PngCreateWrite, PngSetupWrite, PngWriteRow and PngWriteEnd on one context, which this
// guard releases on leaving. The setup holds bare pointers into local vectors, so those must stay
// alive and unchanged while it is used.
struct TWriteGuard {
  TPngContext C;
  ~TWriteGuard() { PngDestroyWrite(&C); }
};

// A parked stream exception takes precedence, so the caller sees the real cause instead of the
// general message.
[[noreturn]] void Raise(TPngContext &C) {
  if (C.Pending)
    std::rethrow_exception(C.Pending);
  throw EInvalidGraphic(QStringLiteral("Error on creating PNG"));
}

bool IsLatin1(const QString &S) {
  for (QChar Ch : S)
    if (Ch.unicode() > 0xFF)
      return false;
  return true;
}

// The reverse of the reader's Dpi: 300 gives 30000 / 2.54 = 11811.02, so 11811, which reads back
// as 300.
png_uint_32 PerMetre(int Dpi) {
  return png_uint_32(std::nearbyint((Dpi > 0 ? Dpi : 0) * 100 / 2.54));
}

// Works on a copy because the caller's bitmap must not change. The alpha channel is dropped since
// transparency is taken from the separate mask.
std::unique_ptr<TPxBitmap> CopyAs(TPxBitmap *Source, TPxPixelFormatId Format) {
  auto Copy = std::make_unique<TPxBitmap>();
  Copy->Assign(Source);
  Copy->RemoveAlphaChannel();
  Copy->SetPixelFormat(Format);
  return Copy;
}

// An alpha level between clear and opaque: a palette's one transparent entry cannot hold it.
bool HasPartialAlpha(TPxMask *Mask) {
  for (int Y = 0; Y < Mask->Height(); ++Y) {
    const uint8_t *A = Mask->GetScanline(Y);
    for (int X = 0; X < Mask->Width(); ++X)
      if (A[X] != 0 && A[X] != 255)
        return true;
  }
  return false;
}

// The bits, indices, grey and RGB kinds send the scanline as it is; the quantized kinds and RGBA
// build each row in a buffer.
enum TRowKind { rkBits, rkIndices, rkQuantized, rkGray, rkGrayQuantized, rkRGB, rkRGBA };

} // namespace

void WritePNGStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                    TPxMask *AlphaMask) {
  TWriteGuard G;
  TPngContext &C = G.C;
  C.Stream = Stream;
  C.Aborting = Progress.Aborting;
  if (!PngCreateWrite(&C))
    throw EInvalidGraphic(QStringLiteral("Error on creating PNG"));

  const int W = Bitmap->GetWidth();
  const int H = Bitmap->GetHeight();
  if (W <= 0 || H <= 0) {
    Progress.Abort();
    return;
  }
  // A mask of another size cannot be matched to the pixels, so the image is written as opaque.
  if (AlphaMask && (AlphaMask->Width() != W || AlphaMask->Height() != H))
    AlphaMask = nullptr;
  if (AlphaMask)
    AlphaMask->CheckFull();
  const bool Alpha = AlphaMask && !AlphaMask->Full();
  // Levels of transparency go out as RGBA, where a palette would make them clear.
  const bool OneSample = Params.SAMPLESPERPIXEL <= 1 &&
                         !(Alpha && Params.BITSPERSAMPLE != 1 && HasPartialAlpha(AlphaMask));
  // Params belongs to the caller, who sees the corrected depth afterwards.
  if (OneSample && Params.BITSPERSAMPLE != 1)
    Params.BITSPERSAMPLE = 8; // the only other depth written with one sample
  const int Bits = OneSample && Params.BITSPERSAMPLE == 1 ? 1 : 8;

  // The pixels to write, in a copy when their format does not suit.
  std::unique_ptr<TPxBitmap> Copy;
  TPxBitmap *Src = Bitmap;
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  if (Bits == 1) {
    if (Format != px1Bit) {
      TPxPixelBGR24 C1, C2;
      // An image of two colours converts directly; a null result means it has others, and the
      // general conversion takes over.
      Copy = TwoColorBitmapToMono(Bitmap, C1, C2);
      if (!Copy)
        Copy = CopyAs(Bitmap, px1Bit);
    }
  } else if (OneSample) {
    // With transparency the indices cannot be kept, because entry 0 has to be free for the clear
    // pixels; the image is then quantized again from 24 bits.
    const bool Keep = (Format == px8Palette || Format == px8Gray) && !Alpha;
    if (!Keep && Format != pxRGB24)
      Copy = CopyAs(Bitmap, pxRGB24);
  } else if (Format != pxRGB24) {
    Copy = CopyAs(Bitmap, pxRGB24);
  }
  if (Copy)
    Src = Copy.get();
  const TPxPixelFormatId SrcFormat = Src->GetPixelFormat();

  TPngWriteSetup S;
  S.Width = png_uint_32(W);
  S.Height = png_uint_32(H);
  S.Interlaced = Params.PNG_INTERLACED;
  S.PpmX = PerMetre(Params.DPIX > 0 ? Params.DPIX : DefaultDPIX);
  S.PpmY = PerMetre(Params.DPIY > 0 ? Params.DPIY : DefaultDPIY);
  S.Level = std::clamp(int(Params.PNG_COMPRESSION), 0, 9);
  const TPxPixelBGR24 Back = Params.PNG_BACKGROUND;
  std::vector<png_color> Palette;
  std::unique_ptr<TPxQuantizer> Quantizer;
  TRowKind Kind = rkRGB;
  if (Bits == 1) {
    S.Depth = 1;
    S.ColorType = PNG_COLOR_TYPE_GRAY;
    Kind = rkBits;
  } else if (OneSample && SrcFormat == px8Palette) {
    S.ColorType = PNG_COLOR_TYPE_PALETTE;
    Kind = rkIndices;
    // All 256 entries are written, so no index in the rows can point past the palette.
    for (int I = 0; I < 256; ++I) {
      const TPxPixelBGR24 E = Src->GetPaletteColor(I);
      Palette.push_back(png_color{E.r, E.g, E.b});
    }
  } else if (OneSample && SrcFormat == px8Gray) {
    S.ColorType = PNG_COLOR_TYPE_GRAY;
    Kind = rkGray;
  } else if (OneSample && Alpha) {
    // Entry 0 is the transparent background, the quantizer's colours follow.
    std::vector<TPxPixelBGR24> Colours(256);
    Colours[0] = Back;
    Quantizer = std::make_unique<TPxQuantizer>(Src, 255, Colours.data() + 1);
    for (const TPxPixelBGR24 &E : Colours)
      Palette.push_back(png_color{E.r, E.g, E.b});
    S.ColorType = PNG_COLOR_TYPE_PALETTE;
    S.TransparentEntry0 = true;
    Kind = rkQuantized;
  } else if (OneSample) {
    std::vector<TPxPixelBGR24> Colours(256);
    Quantizer = std::make_unique<TPxQuantizer>(Src, 256, Colours.data());
    // For a grey result the indices themselves go out as grey samples, with no palette.
    if (Quantizer->Gray()) {
      S.ColorType = PNG_COLOR_TYPE_GRAY;
      Kind = rkGrayQuantized;
    } else {
      for (const TPxPixelBGR24 &E : Colours)
        Palette.push_back(png_color{E.r, E.g, E.b});
      S.ColorType = PNG_COLOR_TYPE_PALETTE;
      Kind = rkQuantized;
    }
  } else {
    S.ColorType = Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    Kind = Alpha ? rkRGBA : rkRGB;
  }
  // Palette must not grow after this, or the pointer in the setup would dangle.
  if (!Palette.empty()) {
    S.Palette = Palette.data();
    S.PaletteCount = int(Palette.size());
  }
  if (!OneSample)
    S.Filter = Params.PNG_FILTER == 0   ? PNG_FILTER_NONE
               : Params.PNG_FILTER == 1 ? PNG_FILTER_SUB
               : Params.PNG_FILTER == 2 ? PNG_FILTER_PAETH
                                        : -1;
  else
    S.Filter = PNG_FILTER_NONE;

  // bKGD: for palettes an entry holding the background colour itself (an opaque one first,
  // then the transparent entry 0 made from it), else the quantizer's entry for it; its grey; or
  // its colour.
  if (S.ColorType == PNG_COLOR_TYPE_PALETTE) {
    int Index = -1;
    for (size_t I = S.TransparentEntry0 ? 1 : 0; I < Palette.size() && Index < 0; ++I)
      if (Palette[I].red == Back.r && Palette[I].green == Back.g && Palette[I].blue == Back.b)
        Index = int(I);
    if (Index < 0 && S.TransparentEntry0)
      Index = 0;
    // Reached only without a transparent entry, so the index needs no shift. A negative result
    // stays negative and no bKGD is written.
    if (Index < 0 && Quantizer)
      Index = std::min(Quantizer->RGBIndex(Back), 255);
    if (Index >= 0) {
      S.HasBackground = true;
      S.Background.index = png_byte(Index);
    }
  } else if (S.ColorType == PNG_COLOR_TYPE_GRAY) {
    const int Gray = PixelToGray((uint32_t(Back.r) << 16) | (uint32_t(Back.g) << 8) | Back.b);
    S.HasBackground = true;
    // At one bit the grey is cut at the middle: 127 >> 7 is 0 and 128 >> 7 is 1.
    S.Background.gray = png_uint_16(S.Depth == 1 ? Gray >> 7 : Gray);
  } else {
    S.HasBackground = true;
    S.Background.red = Back.r;
    S.Background.green = Back.g;
    S.Background.blue = Back.b;
  }

  // Texts: tEXt when key and value are Latin-1, else iTXt; keys PNG cannot hold are left out.
  const int TextCount = std::min(Params.PNG_TEXTKEYS.Count(), Params.PNG_TEXTVALUES.Count());
  std::vector<QByteArray> Keys, Values;
  std::vector<bool> Latin;
  for (int I = 0; I < TextCount; ++I) {
    const QString Key = Params.PNG_TEXTKEYS[I];
    const QString Value = Params.PNG_TEXTVALUES[I];
    // PNG keywords are 1 to 79 Latin-1 characters.
    if (Key.isEmpty() || Key.size() > 79 || !IsLatin1(Key))
      continue;
    // Latin grows only together with Keys and Values, so the three stay aligned when a key is
    // skipped.
    Latin.push_back(IsLatin1(Value));
    Keys.push_back(Key.toLatin1());
    Values.push_back(Latin.back() ? Value.toLatin1() : Value.toUtf8());
  }
  std::vector<png_text> Texts(Keys.size());
  for (size_t I = 0; I < Keys.size(); ++I) {
    png_text &T = Texts[I];
    // These pointers reach into Keys and Values, which own the bytes and are complete by now.
    T.key = Keys[I].data();
    T.text = Values[I].data();
    T.compression = Latin[I] ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
  }
  S.Texts = Texts.empty() ? nullptr : Texts.data();
  S.TextCount = int(Texts.size());

  int Passes = 1;
  if (!PngSetupWrite(&C, &S, &Passes))
    Raise(C);

  // Sized for the widest kind, RGBA with 4 bytes per pixel.
  const size_t RowBytes = size_t(W) * 4 + 1;
  std::vector<uint8_t> Buf(RowBytes);
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / (double(H) * Passes);
  TPxAccessScope Scope(Src, pxaRead);
  // With interlacing every pass is given all the rows again, and the library picks the pixels that
  // belong to it.
  for (int Pass = 0; Pass < Passes; ++Pass) {
    for (int Y = 0; Y < H; ++Y) {
      uint8_t *Row = Src->GetScanline(Y);
      uint8_t *Out = Buf.data();
      const uint8_t *A = Alpha ? AlphaMask->GetScanline(Y) : nullptr;
      switch (Kind) {
      case rkBits:
      case rkIndices:
      case rkGray:
      case rkRGB: Out = Row; break;
      case rkQuantized:
        for (int X = 0; X < W; ++X) {
          const TPxPixelBGR24 *P = reinterpret_cast<const TPxPixelBGR24 *>(Row) + X;
          const int I = std::max(0, Quantizer->RGBIndex(*P));
          // With a mask, opaque pixels skip the transparent entry: index 4 becomes 5, and 254, the
          // highest of 255 colours, becomes 255. Partial levels do not get here, since such images
          // are written as RGBA.
          Out[X] = uint8_t(A ? (A[X] == 255 ? I + 1 : 0) : I);
        }
        break;
      case rkGrayQuantized:
        // The clamp keeps a negative or too large index from wrapping around in the byte.
        for (int X = 0; X < W; ++X)
          Out[X] = uint8_t(
              std::clamp(Quantizer->RGBIndex(reinterpret_cast<const TPxPixelBGR24 *>(Row)[X]), 0, 255));
        break;
      case rkRGBA:
        for (int X = 0; X < W; ++X) {
          Out[4 * X] = Row[3 * X];
          Out[4 * X + 1] = Row[3 * X + 1];
          Out[4 * X + 2] = Row[3 * X + 2];
          // The colour bytes keep the scanline's order and the mask supplies the fourth.
          Out[4 * X + 3] = A[X];
        }
        break;
      }
      if (!PngWriteRow(&C, Out))
        Raise(C);
      Progress.Advance();
      // Leaves without PngWriteEnd, so an aborted file has no proper end.
      if (Progress.Aborted())
        return;
    }
  }
  if (!PngWriteEnd(&C))
    Raise(C);
}
