// The PNG reader: header, texts and parameters, the transformations that bring every colour
// type to one of the container's formats, and the rows with their transparency.

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

#include "formats/png/pngfilt.h"
#include "formats/png/pngfilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

// Decodes a PNG into a bitmap, its parameters and an optional mask, driving one TPngContext
// through PngCreateRead, PngReadInfo, PngSetupRead, PngReadRow and PngReadEnd in that order. This
// guard owns the context, so returns and exceptions in ReadPNGStream alike release the library's
// structures. The helpers after it work on what the info structure already holds. A guarded call
// that returns false may have parked a stream exception in the context, which ReadPNGStream then
// rethrows.
struct TReadGuard {
  TPngContext C;
  ~TReadGuard() { PngDestroyRead(&C); }
};

// Texts from index From on into the two lists (tEXt and zTXt Latin-1, iTXt UTF-8).
int TakeTexts(TPngContext &C, TIOParamsVals &P, int From) {
  png_textp Texts = nullptr;
  int Count = 0;
  png_get_text(C.Png, C.Info, &Texts, &Count);
  for (int I = From; I < Count; ++I) {
    const png_text &T = Texts[I];
    P.PNG_TEXTKEYS.Add(QString::fromLatin1(T.key));
    const bool International =
        T.compression == PNG_ITXT_COMPRESSION_NONE || T.compression == PNG_ITXT_COMPRESSION_zTXt;
    // libpng counts an iTXt value in itxt_length and the other kinds in text_length.
    const int Length = int(International ? T.itxt_length : T.text_length);
    P.PNG_TEXTVALUES.Add(International ? QString::fromUtf8(T.text, Length)
                                       : QString::fromLatin1(T.text, Length));
  }
  // The caller hands this back as From, so texts found before the image data are not added again
  // after it.
  return std::max(Count, From);
}

// A black-and-white palette: two entries or fewer, each black or white.
bool BlackWhitePalette(TPngContext &C, bool &WhiteFirst) {
  png_colorp Pal = nullptr;
  int N = 0;
  if (!png_get_PLTE(C.Png, C.Info, &Pal, &N) || N < 1 || N > 2)
    return false;
  for (int I = 0; I < N; ++I) {
    const bool Black = Pal[I].red == 0 && Pal[I].green == 0 && Pal[I].blue == 0;
    const bool White = Pal[I].red == 255 && Pal[I].green == 255 && Pal[I].blue == 255;
    if (!Black && !White)
      return false;
  }
  // Red alone decides, since the loop let through pure black and pure white only. Two equal
  // entries are refused: white and white gives true != true.
  WhiteFirst = Pal[0].red == 255;
  return N == 1 || WhiteFirst != (Pal[1].red == 255);
}

// Pixels per metre to whole dots per inch: 2835 gives 28.35 * 2.54 = 72.009, so 72. Very small
// densities round to 0, which the caller replaces by the default.
int Dpi(png_uint_32 PerMetre) {
  const int V = int(std::nearbyint(PerMetre / 100.0 * 2.54));
  return V;
}

// The 8-bit colour of the file's bKGD.
TPxPixelBGR24 FileBackground(TPngContext &C, int ColorType, int Depth) {
  // B is filled only when the file has a bKGD chunk, so the caller must have checked for one.
  png_color_16p B = nullptr;
  png_get_bKGD(C.Png, C.Info, &B);
  auto Scale = [Depth](int V) {
    if (Depth == 16)
      return uint8_t(V >> 8);
    // Stretches a low-bit sample to the full range: at depth 2 the value 2 becomes 2 * 255 / 3 =
    // 170.
    if (Depth < 8)
      return uint8_t(V * 255 / ((1 << Depth) - 1));
    return uint8_t(V);
  };
  if (ColorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp Pal = nullptr;
    int N = 0;
    if (png_get_PLTE(C.Png, C.Info, &Pal, &N) && B->index < N)
      return PxBGR(Pal[B->index].red, Pal[B->index].green, Pal[B->index].blue);
    return TPxPixelBGR24();
  }
  if ((ColorType & PNG_COLOR_MASK_COLOR) == 0) {
    const uint8_t G = Scale(B->gray);
    return PxBGR(G, G, G);
  }
  return PxBGR(Scale(B->red), Scale(B->green), Scale(B->blue));
}

} // namespace

void ReadPNGStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                   bool ParamsOnly, std::unique_ptr<TPxMask> &AlphaMask, bool IgnoreAlpha) {
  TReadGuard G;
  TPngContext &C = G.C;
  C.Stream = Stream;
  C.StreamEnd = Stream->Size();
  C.Aborting = Progress.Aborting;
  if (!PngCreateRead(&C)) {
    Progress.Abort();
    return;
  }
  // Does nothing unless a callback parked an exception, so a plain library failure just returns.
  auto Rethrow = [&C] {
    if (C.Pending)
      std::rethrow_exception(C.Pending);
  };
  if (!PngReadInfo(&C))
    return Rethrow();
  // From here on a short read may end quietly and keep the rows decoded so far.
  C.HeaderRead = true;
  png_uint_32 W = 0, H = 0;
  int Depth = 0, ColorType = 0, Interlace = 0;
  png_get_IHDR(C.Png, C.Info, &W, &H, &Depth, &ColorType, &Interlace, nullptr, nullptr);
  const bool HasTrns = png_get_valid(C.Png, C.Info, PNG_INFO_tRNS) != 0;
  const bool HasBkgd = png_get_valid(C.Png, C.Info, PNG_INFO_bKGD) != 0;

  Params.PNG_TEXTKEYS.Clear();
  Params.PNG_TEXTVALUES.Clear();
  int TextsTaken = TakeTexts(C, Params, 0);

  // The layout the rows are delivered in.
  bool WhiteFirst = false;
  const bool Mono = Depth == 1 && !HasTrns &&
                    (ColorType == PNG_COLOR_TYPE_GRAY ||
                     (ColorType == PNG_COLOR_TYPE_PALETTE && BlackWhitePalette(C, WhiteFirst)));
  const bool Native = !Mono && Params.NativePixelFormat && Depth == 8 &&
                      (ColorType == PNG_COLOR_TYPE_PALETTE || ColorType == PNG_COLOR_TYPE_GRAY);
  TPngReadSetup Setup;
  // In grey files a 0 bit is already black; only a palette that starts with white has its bits the
  // other way round.
  const bool InvertBits = Mono && ColorType == PNG_COLOR_TYPE_PALETTE && WhiteFirst;
  if (!Mono && !Native) {
    Setup.Expand = true;
    Setup.Strip16 = true;
    Setup.GrayToRgb = true;
    Setup.Bgr = true;
  }
  // Mono and native rows are delivered unexpanded, so compositing applies to the 24-bit layout
  // alone.
  if (IgnoreAlpha && !Mono && !Native) {
    if (HasBkgd) {
      Params.PNG_BACKGROUND = FileBackground(C, ColorType, Depth);
      Setup.Background = 1;
    } else {
      const TPxPixelBGR24 B = Params.PNG_BACKGROUND;
      Setup.Background = 2;
      Setup.Colour.red = B.r;
      Setup.Colour.green = B.g;
      Setup.Colour.blue = B.b;
      Setup.Colour.gray = png_uint_16(B.g);
    }
  }
  Params.WIDTH = int32_t(W);
  Params.HEIGHT = int32_t(H);
  // Depth and samples describe the file, not the bitmap: a 16-bit RGB file reports 16 and 3
  // although its rows arrive as 8-bit samples.
  Params.BITSPERSAMPLE = Depth;
  switch (ColorType) {
  case PNG_COLOR_TYPE_RGB: Params.SAMPLESPERPIXEL = 3; break;
  case PNG_COLOR_TYPE_GRAY_ALPHA: Params.SAMPLESPERPIXEL = 2; break;
  case PNG_COLOR_TYPE_RGB_ALPHA: Params.SAMPLESPERPIXEL = 4; break;
  default: Params.SAMPLESPERPIXEL = 1; break;
  }
  png_uint_32 Px = 0, Py = 0;
  int Unit = 0;
  // With an unknown unit pHYs gives only the pixel's aspect ratio, so the default resolution is
  // used.
  const bool Phys = png_get_pHYs(C.Png, C.Info, &Px, &Py, &Unit) && Unit == PNG_RESOLUTION_METER;
  Params.DPIX = Phys && Dpi(Px) > 0 ? Dpi(Px) : DefaultDPIX;
  Params.DPIY = Phys && Dpi(Py) > 0 ? Dpi(Py) : DefaultDPIY;
  if (ColorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp Pal = nullptr;
    int N = 0;
    Params.FreeColorMap();
    Params.COLORMAPCOUNT = 0;
    if (png_get_PLTE(C.Png, C.Info, &Pal, &N) && N > 0) {
      TPxPixelBGR24 *Map = Params.AllocColorMap(N);
      for (int I = 0; I < N; ++I)
        Map[I] = PxBGR(Pal[I].red, Pal[I].green, Pal[I].blue);
      Params.COLORMAPCOUNT = N;
    }
  }
  Params.PNG_INTERLACED = Interlace != PNG_INTERLACE_NONE;
  if (ParamsOnly || !Bitmap)
    return;
  // A size past the cap, or more than the rest of the file could hold at deflate's best ratio,
  // is refused before the library or the container allocates rows for it.
  const int64_t FileRowBytes = (int64_t(W) * png_get_channels(C.Png, C.Info) * Depth + 7) / 8;
  // Each row carries one filter byte before its data: 100 pixels of 8-bit RGB take 1 + 300 bytes.
  const double RawBytes = double(H) * double(1 + FileRowBytes);
  const int64_t Remaining = C.StreamEnd - Stream->Position();
  // The last argument is the number of pixels one compressed byte can yield at best.
  if (!DeclaredSizeFits(W, H, Remaining, double(W) * H * DeflateBytesPerByte / RawBytes)) {
    Progress.Abort();
    return;
  }
  int Passes = 1;
  if (!PngSetupRead(&C, &Setup, &Passes))
    return Rethrow();

  const TPxPixelFormatId Format = Mono     ? px1Bit
                                  : Native ? (ColorType == PNG_COLOR_TYPE_PALETTE ? px8Palette : px8Gray)
                                           : pxRGB24;
  try {
    Bitmap->Allocate(int(W), int(H), Format);
  } catch (const EOutOfMemory &) {
    Progress.Abort(); // more than the pixel container can hold
    return;
  }
  if (Format == px8Palette)
    for (int I = 0; I < Params.COLORMAPCOUNT && I < 256; ++I)
      Bitmap->SetPaletteColor(I, Params.ColorMap()[I]);
  // Asked again because PngSetupRead has updated the info: this is the count as delivered, where a
  // grey file with alpha now has 4 channels.
  const int Channels = png_get_channels(C.Png, C.Info);
  const bool SplitAlpha = Channels == 4 && !IgnoreAlpha;
  TPxMask *Mask = nullptr;
  if (!IgnoreAlpha) {
    if (!AlphaMask)
      AlphaMask = std::make_unique<TPxMask>();
    Mask = AlphaMask.get();
    Mask->Allocate(int(W), int(H), 8);
    // Starting opaque keeps rows that a short read never reaches visible.
    Mask->Fill(255);
    if (SplitAlpha)
      Mask->SetFull(false);
  }
  // Interlaced rows with alpha gather in a whole-image buffer, so that the passes accumulate.
  const size_t RowBytes = size_t(W) * 4;
  const bool Interlaced = Passes > 1;
  std::vector<uint8_t> Buf(SplitAlpha ? RowBytes * (Interlaced ? H : 1) : 0);
  Progress.Done = 0;
  // Each pass walks all H rows, so 200 rows in 7 passes advance by 100 / 1400 each.
  Progress.PerUnit = 100.0 / (double(H) * Passes);
  // Interlaced passes add pixels to rows that earlier passes filled, so the bitmap's rows must be
  // readable too.
  TPxAccessScope Scope(Bitmap, Interlaced ? pxaReadWrite : pxaWrite);
  bool Ended = false;
  for (int Pass = 0; Pass < Passes && !Ended; ++Pass) {
    for (png_uint_32 Y = 0; Y < H; ++Y) {
      uint8_t *Row = Bitmap->GetScanline(int(Y));
      uint8_t *Target = SplitAlpha ? Buf.data() + (Interlaced ? RowBytes * Y : 0) : Row;
      // Ends both loops; the rows already decoded stay in the bitmap, and a parked exception waits
      // for the last line.
      if (!PngReadRow(&C, Target)) {
        Ended = true;
        break;
      }
      // Pixels arrive as blue, green, red, alpha. For X = 1, bytes 4 to 6 go to bytes 3 to 5 of
      // the row and byte 7 to A[1].
      if (SplitAlpha) {
        uint8_t *A = Mask->GetScanline(int(Y));
        for (png_uint_32 X = 0; X < W; ++X) {
          Row[3 * X] = Target[4 * X];
          Row[3 * X + 1] = Target[4 * X + 1];
          Row[3 * X + 2] = Target[4 * X + 2];
          A[X] = Target[4 * X + 3];
        }
      }
      Progress.Advance();
      if (Progress.Aborted()) {
        Ended = true;
        break;
      }
    }
  }
  // Done once after the last pass: inverting between passes would flip pixels the library still
  // merges into. It works on whole bytes, so at a width of 10 the 6 padding bits flip as well.
  if (InvertBits) {
    // Palette entry 0 is white: the container's bit 1 is white.
    TPxAccessScope Both(Bitmap, pxaReadWrite);
    for (png_uint_32 Y = 0; Y < H; ++Y) {
      uint8_t *Row = Bitmap->GetScanline(int(Y));
      for (png_uint_32 I = 0; I < (W + 7) / 8; ++I)
        Row[I] = uint8_t(~Row[I]);
    }
  }
  // Texts may also follow the image data, and the library has them only after the end of the file
  // was read.
  if (!Ended && PngReadEnd(&C))
    TextsTaken = TakeTexts(C, Params, TextsTaken);
  if (Mask) {
    Mask->CheckFull();
    if (Mask->Full())
      AlphaMask.reset();
    else
      Mask->UpdateBounds();
  }
  // Comes last so that the bitmap's bits and the mask are settled before a stream exception
  // leaves.
  Rethrow();
}
