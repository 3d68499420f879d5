// The TIFF writer's pages: the layout chosen from the bitmap and the parameters, the pixel data
// in strips of about 512 KB through the chosen encoder, the page's tags and IFD, and the header
// of a new file or the link of an inserted page.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/TiffTagWriter_p.h"
#include "formats/tiff/tifccitt.h"
#include "formats/tiff/tiffilt_p.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxImagingAnnot.h"
#include "imagecore/PxPackBits.h"
#include "imagecore/PxQuantizer.h"

using namespace tiffw;

namespace {

// Measured on bitmap rows before encoding, so the strips in the file usually differ from it in
// size.
constexpr int64_t StripTarget = 524288;
// Insertion walks at most this many pages (as the reader's chain walk).
constexpr int MaxInsertPages = 65536;

// The form of the rows that TRowMaker produces. okJPEG is the exception: WriteStrips hands that
// bitmap whole to the JPEG codec.
enum TOut { okBilevel, okGrey, okPalette, okRGB, okRGB16, okCMYK, okLab, okJPEG };

// The decisions for one page. ChooseLayout fills it once; WriteStrips and the tags in
// WriteTIFFPage both read from it, which keeps data and tags in agreement.
struct TLayout {
  std::unique_ptr<TPxBitmap> Copy;
  std::unique_ptr<TPxBitmap> Flat; // the page's picture on white when the page holds no alpha
  // Not owned: points at the caller's bitmap, at Flat or at Copy, so it must not be used after
  // either the layout or the caller's bitmap is gone.
  TPxBitmap *Src = nullptr;
  TOut Out = okRGB;
  int Bits = 8;
  int Samples = 3;      // samples written per pixel
  int Photometric = 2;  // the tag's value
  int Compression = 1;  // the tag's value
  bool TwoD = false;    // Group 3 two-dimensional
  bool Predictor = false;
  bool Alpha = false;
  // The codec's number for the colour space, set along with Photometric: 0 RGB, 1 grey, 2 YCbCr, 3
  // CMYK.
  int JpegSpace = 2;
  std::unique_ptr<TPxQuantizer> Quantizer;
  // The quantizer is handed a pointer to these entries, so the vector must not be resized once the
  // quantizer exists. Overwriting entries is fine.
  std::vector<TPxPixelBGR24> Palette;
  TTIFFLZWCompressorProc LZW = nullptr;
};

// Makes a converted copy that the layout owns, replacing any earlier one. The caller still has to
// point L.Src at the result.
TPxBitmap *CopyOf(TLayout &L, TPxBitmap *Src, TPxPixelFormatId Format) {
  auto C = std::make_unique<TPxBitmap>();
  C->Assign(Src);
  // Alpha survives only in an RGB copy of a source that has it, the one format from which pages
  // with alpha are written.
  if (Format != pxRGB24 || !Src->HasAlphaChannel())
    C->RemoveAlphaChannel();
  C->SetPixelFormat(Format);
  // Only now is the previous copy freed. Src may be that very copy, so the new one has to be
  // complete first.
  L.Copy = std::move(C);
  return L.Copy.get();
}

// Chooses the page's layout, adjusting the parameters as the writer does.
void ChooseLayout(TPxBitmap *Bitmap, TIOParamsVals &P, TLayout &L) {
  // Working values: the steps below depend on each other's results, and the parameters get the
  // final ones further down.
  int B = P.BITSPERSAMPLE, S = P.SAMPLESPERPIXEL, Ph = P.TIFF_PHOTOMETINTEPRET;
  // JPEG and fax pages hold no alpha: what is transparent shows on white, as in a JPEG file.
  if ((P.TIFF_COMPRESSION >= 1 && P.TIFF_COMPRESSION <= 4) || P.TIFF_COMPRESSION == 7)
    Bitmap = FlattenedForWrite(Bitmap, L.Flat);
  L.Src = Bitmap;
  // Fax compressions code black and white only, whatever depth was asked for.
  if (P.TIFF_COMPRESSION >= 1 && P.TIFF_COMPRESSION <= 4)
    B = S = 1;
  if (P.TIFF_COMPRESSION == 7) {
    // JPEG pages carry 8-bit samples of the JPEG's colour space.
    B = 8;
    // The JPEG codec is given RGB or 1-bit bitmaps; all others are converted first.
    if (Bitmap->GetPixelFormat() != pxRGB24 && Bitmap->GetPixelFormat() != px1Bit)
      L.Src = CopyOf(L, Bitmap, pxRGB24);
  } else if (B == 1 && S == 1) {
    if (Bitmap->GetPixelFormat() != px1Bit) {
      TPxPixelBGR24 C1, C2;
      // A picture of just two colours maps straight to black and white; others go through the
      // general conversion. The colours found are not carried into the page.
      if (auto Mono = TwoColorBitmapToMono(Bitmap, C1, C2)) {
        L.Copy = std::move(Mono);
        L.Src = L.Copy.get();
      } else {
        L.Src = CopyOf(L, Bitmap, px1Bit);
      }
    }
  } else if (Bitmap->GetPixelFormat() == px1Bit) {
    L.Src = CopyOf(L, Bitmap, pxRGB24);
  }
  // Grey and palette pages hold no alpha: a picture with transparency goes out as RGB with it.
  if (S == 1 && B != 1 && P.TIFF_COMPRESSION != 7 && AlphaHasTransparency(L.Src)) {
    // An 8-bit grey page with transparent pixels thus becomes 3 samples of 8 bits. The alpha
    // itself is added as a fourth sample near the end.
    S = 3;
    B = 8;
    Ph = 2;
  }
  bool Grey = false;
  if (S == 1 && ((B >= 2 && B <= 8) || B == 16)) {
    const TPxPixelFormatId F = L.Src->GetPixelFormat();
    // Other formats are brought to RGB first, as IndexOf reads only these four.
    if (F != px8Gray && F != px16Gray && F != px8Palette && F != pxRGB24)
      L.Src = CopyOf(L, L.Src, pxRGB24);
    const bool Own = L.Src->GetPixelFormat() == px8Palette;
    // Sixteen colours are enough only for a 4-bit page without a palette of its own.
    L.Palette.assign(B == 4 && !Own ? 16 : 256, TPxPixelBGR24());
    L.Quantizer = std::make_unique<TPxQuantizer>(L.Src, int(L.Palette.size()), L.Palette.data());
    // Grey and palette pages keep only LZW (5) and PackBits (8); any other setting becomes 0,
    // uncompressed.
    if (P.TIFF_COMPRESSION != 5 && P.TIFF_COMPRESSION != 8)
      P.TIFF_COMPRESSION = 0;
    Grey = L.Quantizer->Gray();
    Ph = Grey ? 1 : 3;
    // Grey pages keep the requested depth. Colour needs 8-bit indexes, except at 4 bits with the
    // 16 quantized colours: a colour picture at 6 bits goes to 8, and so does a 4-bit request for
    // a bitmap with its own palette.
    if (!Grey && (B != 4 || Own))
      B = 8;
    // Rows of such a bitmap carry its own indexes, so the map must hold its own colours in their
    // own order, not the quantizer's.
    if (Own)
      for (int I = 0; I < 256; ++I)
        L.Palette[I] = L.Src->GetPaletteColor(I);
  }
  // A palette index is a single sample, so several samples mean RGB.
  if (Ph == 3 && S > 1)
    Ph = 2;
  // A source still in 48-bit RGB here is written at 16 bits even if 8 were requested.
  if (L.Src->GetPixelFormat() == pxRGB48 && P.TIFF_COMPRESSION != 7) {
    S = 3;
    B = 16;
    Ph = 2;
  } else if (B > 8 && S > 1) {
    // Without a 48-bit source, more than 8 bits per colour sample are not written.
    S = 3;
    B = 8;
    Ph = 2;
  }
  if ((Ph == 0 || Ph == 1) && S == 3 && B == 8)
    Ph = 2;
  if (Ph == 2 && S == 1 && B == 1)
    Ph = 1;
  // YCbCr is written only through the JPEG codec; elsewhere the page is RGB.
  if (Ph == 6 && P.TIFF_COMPRESSION != 7)
    Ph = 2;
  if (Ph == 2 && S > 3)
    S = 3;
  // The caller's parameters are changed here and hold the adjusted values afterwards.
  P.BITSPERSAMPLE = B;
  P.SAMPLESPERPIXEL = S;
  P.TIFF_PHOTOMETINTEPRET = uint8_t(Ph);

  L.Bits = B;
  L.Samples = S == 1 ? 1 : 3;
  if (B == 1 && S == 1) {
    L.Out = okBilevel;
    L.Photometric = 1;
  } else if (S == 1) {
    L.Out = Grey ? okGrey : okPalette;
    L.Photometric = Grey ? 1 : 3;
  } else if (Ph == 5) {
    L.Out = okCMYK;
    L.Photometric = 5;
    L.Samples = 4;
  } else if (Ph == 7) {
    L.Out = okLab;
    L.Photometric = 8;
  } else {
    L.Out = B == 16 ? okRGB16 : okRGB;
    L.Photometric = 2;
  }
  switch (P.TIFF_COMPRESSION) {
  case 1: L.Compression = 2; break;
  case 2: L.Compression = 3; break;
  case 3:
    L.Compression = 3;
    L.TwoD = true;
    break;
  case 4: L.Compression = 4; break;
  case 5:
    // The caller's encoder goes first. With none at all the page is stored uncompressed and tagged
    // 1, so the tag still matches the data.
    L.LZW = P.TIFF_LZWENCODER ? P.TIFF_LZWENCODER : TIFFLZWCompressor;
    L.Compression = L.LZW ? 5 : 1;
    break;
  case 7: L.Compression = 7; break;
  case 8: L.Compression = 32773; break;
  default: L.Compression = 1; break;
  }
  // Bilevel fax pages are tagged white-is-zero, and Make inverts their rows to match. On any other
  // kind of page the fax code is replaced by no compression.
  if (L.Compression >= 2 && L.Compression <= 4) {
    if (L.Out == okBilevel)
      L.Photometric = 0;
    else
      L.Compression = 1;
  }
  if (L.Compression == 7) {
    // Overrides the output chosen above, as the codec makes its own samples from the bitmap.
    L.Out = okJPEG;
    L.Bits = 8;
    switch (P.TIFF_JPEGCOLORSPACE) {
    case 0:
    case 4:
      L.JpegSpace = 0;
      L.Photometric = 2;
      L.Samples = 3;
      break;
    case 1:
      L.JpegSpace = 1;
      L.Photometric = 1;
      L.Samples = 1;
      break;
    case 3:
      L.JpegSpace = 3;
      L.Photometric = 5;
      L.Samples = 4;
      break;
    default:
      L.JpegSpace = 2;
      L.Photometric = 6;
      L.Samples = 3;
      break;
    }
  }
  // What the rows are made from.
  const TPxPixelFormatId F = L.Src->GetPixelFormat();
  // The cases where the row maker or the JPEG codec reads the source as it is. All others need RGB
  // rows, so a different format is converted below.
  const bool Direct = (L.Out == okCMYK && F == pxCMYK) || (L.Out == okRGB16 && F == pxRGB48) ||
                      L.Out == okBilevel || L.Out == okJPEG || L.Out == okGrey || L.Out == okPalette;
  if (!Direct && F != pxRGB24)
    L.Src = CopyOf(L, L.Src, pxRGB24);
  // A channel that is opaque throughout is left out, so a fourth sample appears only when some
  // pixel needs it.
  L.Alpha = L.Out == okRGB && L.Src->GetPixelFormat() == pxRGB24 && L.Src->HasAlphaChannel() &&
            AlphaHasTransparency(L.Src) && (L.Compression == 1 || L.Compression == 5 || L.Compression == 32773);
  if (L.Alpha)
    L.Samples = 4;
  // Any alpha channel on the bitmap, even an opaque one, turns prediction off. Differencing in
  // Make can therefore count on 3 bytes per pixel.
  L.Predictor = L.Compression == 5 && L.Out == okRGB && !Bitmap->HasAlphaChannel();
}

// One bitmap row as the page's file row.
class TRowMaker {
public:
  // The 8 spare bytes matter: PutValue also writes to the byte after the one a value starts in,
  // which for the last pixel can lie past the row. The layout and parameters are held by reference
  // and must outlive the maker.
  TRowMaker(TLayout &L, TIOParamsVals &P, int Width)
      : FL(L), FP(P), FW(Width), FRow(size_t((int64_t(Width) * L.Samples * L.Bits + 7) / 8) + 8),
        FWork(size_t(Width) * 4 + 8) {}
  // Rounded up to whole bytes: 10 pixels of 1 bit take 2.
  int64_t RowBytes() const { return (int64_t(FW) * FL.Samples * FL.Bits + 7) / 8; }

  // Returns the maker's own buffer, so a row must be encoded before the next call replaces it.
  const uint8_t *Make(int Y) {
    TPxBitmap *B = FL.Src;
    const uint8_t *Src = B->GetScanline(Y);
    uint8_t *D = FRow.data();
    const TPxPixelFormatId F = B->GetPixelFormat();
    switch (FL.Out) {
    case okBilevel:
      // Fax codes count white as 0.
      for (int64_t I = 0; I < RowBytes(); ++I)
        D[I] = FL.Compression >= 2 && FL.Compression <= 4 ? uint8_t(~Src[I]) : Src[I];
      break;
    case okGrey:
    case okPalette:
      // PutValue only sets bits, so the previous row's must be gone.
      std::fill(FRow.begin(), FRow.end(), 0);
      for (int X = 0; X < FW; ++X)
        PutValue(D, X, IndexOf(B, F, Src, X));
      break;
    case okRGB:
      for (int X = 0; X < FW; ++X) {
        // Bitmap pixels are blue, green, red, and the file wants red first. Stepping by Samples
        // leaves the fourth byte free for alpha.
        uint8_t *O = D + X * FL.Samples;
        O[0] = Src[3 * X + 2];
        O[1] = Src[3 * X + 1];
        O[2] = Src[3 * X];
      }
      if (FL.Alpha) {
        const uint8_t *A = B->GetAlphaChannel()->GetScanline(Y);
        for (int X = 0; X < FW; ++X)
          D[4 * X + 3] = A[X];
      }
      // Runs from the right so that each sample is reduced by its still unchanged left neighbour:
      // reds 10, 12, 15 become 10, 2, 3. The first pixel stays whole.
      if (FL.Predictor)
        for (int64_t I = int64_t(FW) * 3 - 1; I >= 3; --I)
          D[I] = uint8_t(D[I] - D[I - 3]);
      break;
    case okRGB16: std::memcpy(D, Src, size_t(FW) * 6); break;
    case okCMYK:
      if (F == pxCMYK)
        std::memcpy(FWork.data(), Src, size_t(FW) * 4);
      else
        ConvertColorRun(Src, ccBGR24, FWork.data(), &FP, FW, ccCMYK);
      // The page holds the complement of the bitmap's values: 255 becomes 0, which in TIFF is no
      // ink.
      for (int I = 0; I < FW * 4; ++I)
        D[I] = uint8_t(255 - FWork[I]);
      break;
    case okLab: ConvertColorRun(Src, ccBGR24, D, &FP, FW, ccLab); break;
    default: break;
    }
    return D;
  }

private:
  // The grey level or palette index of pixel X at the page's depth.
  unsigned IndexOf(TPxBitmap *B, TPxPixelFormatId F, const uint8_t *Src, int X) {
    const int Bits = FL.Bits;
    if (FL.Out == okPalette) {
      if (F == px8Palette)
        return Src[X];
      const TPxPixelBGR24 C{Src[3 * X], Src[3 * X + 1], Src[3 * X + 2]};
      // A negative result from the lookup falls back to entry 0.
      return unsigned(std::max(0, FL.Quantizer->RGBIndex(C)));
    }
    // Every source is first brought to 16 bits; the factor 257 takes 255 to exactly 65535. For
    // palette and RGB sources red alone is read, which suffices because this branch is for
    // pictures the quantizer found grey.
    unsigned G16;
    if (F == px16Gray)
      G16 = reinterpret_cast<const uint16_t *>(Src)[X];
    else if (F == px8Gray)
      G16 = Src[X] * 257u;
    else if (F == px8Palette)
      G16 = B->GetPaletteColor(Src[X]).r * 257u;
    else
      G16 = Src[3 * X + 2] * 257u;
    if (Bits == 16)
      return G16;
    const unsigned G = G16 >> 8;
    if (Bits == 8)
      return G;
    if (Bits == 4)
      return G >> 4;
    // Other depths: the nearest of the 2^Bits grey levels.
    const unsigned Max = (1u << Bits) - 1;
    // At 2 bits, level 128 gives (128 * 3 + 127) / 255 = 2, and 100 gives 1. Adding 127 rounds to
    // the nearest where plain division would round down.
    return (G * Max + 127) / 255;
  }
  void PutValue(uint8_t *D, int X, unsigned V) {
    const int Bits = FL.Bits;
    if (Bits == 8) {
      D[X] = uint8_t(V);
    } else if (Bits == 16) {
      // Low byte first, to suit the "II" byte order of the file.
      D[2 * X] = uint8_t(V);
      D[2 * X + 1] = uint8_t(V >> 8);
    } else {
      // Packs from the high bit down through a 16-bit window, so a value may straddle two bytes.
      // At 6 bits, pixel 1 starts at bit 6 and is shifted by 16 - 6 - 6 = 4: the value 63 puts 03
      // into the first byte and F0 into the second.
      const int64_t Bit = int64_t(X) * Bits;
      const unsigned Shifted = (V & ((1u << Bits) - 1)) << (16 - Bits - (Bit & 7));
      D[Bit >> 3] |= uint8_t(Shifted >> 8);
      D[(Bit >> 3) + 1] |= uint8_t(Shifted);
    }
  }

  TLayout &FL;
  TIOParamsVals &FP;
  int FW;
  std::vector<uint8_t> FRow, FWork;
};

// Where the strips lie, one offset (from the page's base) and one byte count for each. Both lists
// become tags as they stand, so they must stay in step.
struct TStrips {
  std::vector<uint32_t> Offsets, Counts;
  int64_t RowsPerStrip = 0;
};

// The image data in strips of about StripTarget bytes of bitmap rows, through the page's encoder.
void WriteStrips(TStream &S, int64_t Base, TLayout &L, TIOParamsVals &P, TStrips &Strips, bool &Aborted,
                 TIOProgressState &Progress) {
  TPxBitmap *B = L.Src;
  const int W = B->GetWidth(), H = B->GetHeight();
  // Records the offset relative to Base but returns the absolute position, which End subtracts to
  // get the strip's length.
  auto Begin = [&]() {
    Strips.Offsets.push_back(uint32_t(S.Position() - Base));
    return S.Position();
  };
  auto End = [&](int64_t Start) { Strips.Counts.push_back(uint32_t(S.Position() - Start)); };
  if (L.Out == okJPEG) {
    // The JPEG stream is one strip that holds all the rows.
    Strips.RowsPerStrip = H;
    // A fresh parameter set, so that only the settings copied here reach the codec and the page's
    // EXIF and other data are not put into the strip as well.
    TIOParamsVals J;
    J.JPEG_QUALITY = P.TIFF_JPEGQUALITY;
    J.JPEG_COLORSPACE = uint8_t(L.JpegSpace);
    J.JPEG_CROMASUBSAMPLING = P.JPEG_CROMASUBSAMPLING;
    J.DPIX = P.DPIX;
    J.DPIY = P.DPIY;
    const int64_t Start = Begin();
    // CMYK as TIFF readers take it: ink, whatever marker the codec adds.
    WriteJpegStream(&S, B, J, Progress, L.JpegSpace == 3);
    End(Start);
    return;
  }
  // 2000 rows of 3000 bytes give 6000000 / 524288 = 11, hence 2000 / 11 = 181 rows per strip. That
  // makes 11 full strips and a twelfth of 9 rows. The lower bounds of 1 serve small pictures and
  // very long rows.
  const int64_t N = std::max<int64_t>(int64_t(H) * B->GetRowLen() / StripTarget, 1);
  Strips.RowsPerStrip = std::max<int64_t>(H / N, 1);
  TRowMaker Maker(L, P, W);
  const int64_t RowBytes = Maker.RowBytes();
  // Sized for the worst case, as PackBits can make a row longer than it was.
  std::vector<uint8_t> Packed(PackBitsMaxEncoded(size_t(RowBytes)));
  TMemoryStream LZWStrip;
  void *LZWState = nullptr;
  // Carried from row to row, since two-dimensional codes describe a row by its difference from the
  // one before.
  TCCITTEncodeState Fax;
  const int Fill = P.TIFF_FILLORDER == 2 ? 2 : 1;
  TPxAccessScope Scope(B, pxaRead);
  Progress.Done = 0;
  int64_t Start = 0;
  // An abort can leave a strip begun but not counted. WriteTIFFPage therefore checks for it before
  // using the lists.
  for (int Y = 0; Y < H && !Aborted && !Progress.Aborted(); ++Y) {
    if (Progress.OnProgress)
      Progress.OnProgress(Progress.Sender, int(int64_t(Y) * 100 / H));
    if (Y % Strips.RowsPerStrip == 0)
      Start = Begin();
    const uint8_t *Row = Maker.Make(Y);
    switch (L.Compression) {
    case 2: EncodeMHRow(Row, W, &S, Fill, Aborted); break;
    case 3:
      if (L.TwoD)
        EncodeG3Row2D(Row, W, &S, Fill, Aborted, Fax);
      else
        EncodeG3Row1D(Row, W, &S, Fill, Aborted, Fax, true);
      break;
    case 4: EncodeG4Row(Row, W, &S, Fill, Aborted, Fax); break;
    case 5: L.LZW(Row, int(RowBytes), &LZWStrip, LZWState); break;
    case 32773:
      SafeStreamWrite(&S, Aborted, Packed.data(), int64_t(PackBitsEncode(Row, size_t(RowBytes), Packed.data())));
      break;
    default: SafeStreamWrite(&S, Aborted, Row, RowBytes); break;
    }
    // A null row tells an encoder to finish, so each strip is closed before the next begins. The
    // last strip may be shorter, hence the test for the last row.
    if ((Y + 1) % Strips.RowsPerStrip == 0 || Y + 1 == H) {
      switch (L.Compression) {
      case 3:
        if (L.TwoD)
          EncodeG3Row2D(nullptr, W, &S, Fill, Aborted, Fax);
        else
          EncodeG3Row1D(nullptr, W, &S, Fill, Aborted, Fax);
        break;
      case 4: EncodeG4Row(nullptr, W, &S, Fill, Aborted, Fax); break;
      case 5:
        L.LZW(nullptr, 0, &LZWStrip, LZWState);
        // LZW output gathers in memory and reaches the stream only here; it has to come before
        // End, which measures the stream's position.
        SafeStreamWrite(&S, Aborted, LZWStrip.Memory(), LZWStrip.Size());
        LZWStrip.Clear();
        break;
      default: break;
      }
      End(Start);
    }
  }
  // An abort in mid-strip can leave the encoder's state open. The same finishing call closes it,
  // and its output is discarded.
  if (LZWState) {
    L.LZW(nullptr, 0, &LZWStrip, LZWState);
  }
}

// For SHORT tags: 70000 becomes 65535 and -1 becomes 0, where a cast would wrap.
uint32_t Clamp16(int V) {
  return uint32_t(std::clamp(V, 0, 65535));
}

// Finds the link that the new page takes: the field pointing at page Index, or the last link when
// there are fewer pages. Returns the page count, -1 for a chain that loops or leaves the stream.
int FindInsertLink(TStream &S, int Index, int64_t &LinkPos, uint32_t &OldLink) {
  const int64_t Size = S.Size();
  // The header's field for the first IFD is itself a link, so inserting at index 0 needs no
  // special case.
  int64_t Pos = 4;
  std::set<uint32_t> Seen;
  bool Found = false;
  for (int I = 0;; ++I) {
    uint8_t B[4];
    if (!TIFFReadAt(&S, Pos, B, 4))
      return -1;
    const uint32_t Off = TIFFU32(B, true);
    // In a file of three pages, index 1 picks the link in page 0, with page 1 as the old target.
    // Index 9 picks the last link, whose target is 0. The walk goes on after a match, to count the
    // pages and check the rest of the chain.
    if (I == Index || (Off == 0 && !Found)) {
      LinkPos = Pos;
      OldLink = Off;
      Found = true;
    }
    if (Off == 0)
      return I;
    // An offset met twice means a loop, which would otherwise run on until the page limit.
    if (I >= MaxInsertPages || !Seen.insert(Off).second)
      return -1;
    uint8_t C[2];
    if (!TIFFReadAt(&S, Off, C, 2))
      return -1;
    // The link stands behind the count and the entries: an IFD at 1000 with 10 entries has it at
    // 1000 + 2 + 120 = 1122.
    Pos = int64_t(Off) + 2 + int64_t(TIFFU16(C, true)) * 12;
    if (Pos + 4 > Size)
      return -1;
  }
}

} // namespace

// Writes pixel data and tags first and the header or link last, so a page that fails earlier is
// never reached from the chain. Returns the number of pages in the file, or 0 on failure, when
// Progress is aborted as well.
int tiffw::WriteTIFFPage(TStream *Stream, bool Insert, TPxBitmap *Bitmap, TIOParamsVals &P,
                         TIOProgressState &Progress) {
  TStream &S = *Stream;
  bool Aborted = false;
  int Pages = 0;
  int64_t LinkPos = 0;
  uint32_t OldLink = 0;
  int64_t Base = S.Position();
  if (Insert) {
    uint8_t H[4] = {};
    // An inserted page joins the file's own chain, whose offsets count from the start of the
    // stream.
    Base = 0;
    // Only little-endian files are accepted, because the new page's tags and link are written in
    // that order.
    if (!TIFFReadAt(&S, 0, H, 4) || H[0] != 'I' || H[1] != 'I' ||
        (Pages = FindInsertLink(S, std::max(P.TIFF_IMAGEINDEX, 0), LinkPos, OldLink)) < 0) {
      Progress.Abort();
      return 0;
    }
    // The page goes to the end whatever its index; its place in the order comes from the link
    // alone.
    S.Seek(0, soEnd);
  } else {
    const char Placeholder[8] = {};
    SafeStreamWrite(&S, Aborted, Placeholder, 8);
  }
  if (Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0) {
    Progress.Abort();
    return 0;
  }
  TLayout L;
  // Must precede all tags and strips: it may change the parameters, and everything below reads the
  // layout.
  ChooseLayout(Bitmap, P, L);
  TTagWriter Ifd(S, Base, Aborted);
  if (Insert)
    Ifd.WriteData(QByteArray()); // the page's data starts at an even position
  AddDescriptionTags(Ifd, P, S, Base);
  TStrips Strips;
  WriteStrips(S, Base, L, P, Strips, Aborted, Progress);
  if (Aborted || Progress.Aborted()) {
    Progress.Abort();
    return 0;
  }

  const int W = L.Src->GetWidth(), H = L.Src->GetHeight();
  Ifd.Long(256, uint32_t(W));
  Ifd.Long(257, uint32_t(H));
  // One depth per sample, so RGB with alpha gets 8, 8, 8, 8.
  Ifd.Shorts(258, std::vector<uint16_t>(size_t(L.Samples), uint16_t(L.Bits)));
  Ifd.Short(259, {L.Compression});
  Ifd.Short(262, {L.Photometric});
  Ifd.Ascii(269, P.TIFF_DOCUMENTNAME);
  if (L.Compression >= 2 && L.Compression <= 4) {
    Ifd.Short(266, {P.TIFF_FILLORDER == 2 ? 2 : 1});
    Ifd.Short(284, {1});
    Ifd.Short(327, {0});
  }
  Ifd.Long(278, uint32_t(Strips.RowsPerStrip));
  Ifd.Longs(273, Strips.Offsets);
  Ifd.Longs(279, Strips.Counts);
  Ifd.Short(277, {L.Samples});
  // 2 is unassociated alpha: the colours are not multiplied by it.
  if (L.Alpha)
    Ifd.Short(338, {2});
  if (L.Predictor)
    Ifd.Short(317, {2});
  Ifd.Ascii(285, P.TIFF_PAGENAME);
  // Positions as (value x 10000) / 10000, within 32 bits.
  if (P.TIFF_XPOS > 0)
    Ifd.Fraction(286, uint32_t(std::min<int64_t>(int64_t(P.TIFF_XPOS) * 10000, UINT32_MAX)), 10000);
  if (P.TIFF_YPOS > 0)
    Ifd.Fraction(287, uint32_t(std::min<int64_t>(int64_t(P.TIFF_YPOS) * 10000, UINT32_MAX)), 10000);
  // Fax options belong to their own codec only: readers reject them on other pages.
  if (L.Compression == 3)
    Ifd.Long(292, L.TwoD ? 1 : 0);
  if (L.Compression == 4)
    Ifd.Long(293, 0);
  Ifd.Long(254, 0);
  if (P.TIFF_PAGENUMBER > 1 || P.TIFF_PAGECOUNT > 1)
    Ifd.Short(297, {int(Clamp16(P.TIFF_PAGENUMBER)), int(Clamp16(P.TIFF_PAGECOUNT))});
  else
    Ifd.Short(297, {1, 1});
  if (L.Out == okJPEG && L.JpegSpace == 2) {
    const int Sub = P.JPEG_CROMASUBSAMPLING;
    // Setting 0 gives 1, 1 (no subsampling), 1 gives 2, 1, and any other 2, 2.
    Ifd.Short(530, {Sub == 0 ? 1 : 2, Sub == 0 || Sub == 1 ? 1 : 2});
  }
  const QByteArray IPTC = P.IPTC_DATASETS.GetCount() > 0 ? P.IPTC_DATASETS.SaveToBuffer(false) : QByteArray();
  if (!IPTC.isEmpty()) {
    QByteArray D = IPTC;
    // The tag is written as LONGs, so the data is padded to a multiple of 4: 10 bytes get 2 zeros
    // and a count of 3. The outer remainder keeps a full multiple from gaining 4 more.
    D.append((4 - D.size() % 4) % 4, '\0');
    Ifd.Add(33723, ttLong, uint32_t(D.size() / 4), D);
  }
  if (!P.XMP_INFO.isEmpty()) {
    const QByteArray X = P.XMP_INFO.toUtf8();
    Ifd.Add(700, ttByte, uint32_t(X.size()), X);
  }
  if (TPxImagingAnnot *A = P.ImagingAnnot()) {
    const QByteArray D = A->SaveToTagData();
    if (!D.isEmpty())
      Ifd.Add(32932, ttByte, uint32_t(D.size()), D);
  }
  if (L.Out == okPalette) {
    const size_t N = L.Bits == 4 ? 16 : 256;
    std::vector<uint16_t> Map(3 * N);
    for (size_t I = 0; I < N && I < L.Palette.size(); ++I) {
      // The map is stored by colour, not by entry. The factor 257 fills 16 bits and ReadColorMap
      // undoes it exactly: 200 becomes 51400, whose high byte is 200.
      Map[I] = uint16_t(L.Palette[I].r * 257);
      Map[N + I] = uint16_t(L.Palette[I].g * 257);
      Map[2 * N + I] = uint16_t(L.Palette[I].b * 257);
    }
    Ifd.Shorts(320, Map);
  }
  // Offsets are 32-bit: a page past 4 GiB cannot be linked.
  if (S.Position() - Base + 2 + 12 * 64 + 4 > int64_t(UINT32_MAX)) {
    // The limit leaves room for an IFD of 64 entries, 2 + 768 + 4 bytes, which is still to be
    // written.
    Progress.Abort();
    return 0;
  }
  // The new page takes over the old target of the link, so the pages behind it stay in the chain.
  const int64_t IfdAt = Ifd.WriteIfd(Insert ? OldLink : 0);
  if (!Aborted) {
    const int64_t End = S.Position();
    if (Insert) {
      // This single 4-byte write puts the page into the chain; up to here the existing pages are
      // unchanged.
      S.SetPosition(LinkPos);
      const QByteArray Link = LE32(uint32_t(IfdAt));
      SafeStreamWrite(&S, Aborted, Link.constData(), 4);
    } else {
      S.SetPosition(Base);
      const QByteArray Header = QByteArray("II") + LE16(42) + LE32(uint32_t(IfdAt));
      SafeStreamWrite(&S, Aborted, Header.constData(), Header.size());
    }
    S.SetPosition(End);
  }
  if (Aborted) {
    Progress.Abort();
    return 0;
  }
  return Insert ? Pages + 1 : 1;
}
