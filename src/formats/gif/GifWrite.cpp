// The GIF writer: a bitmap reduced to indexes and a colour table, written as a one-frame file or
// as one frame (with a local table) of the frame insertion.

#include <algorithm>
#include <cstring>

#include "formats/gif/giffilter.h"
#include "formats/gif/giffilter_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxQuantizer.h"
#include "imagecore/PxSaveStream.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Stream.h"

namespace {

// A GIF_RATIO of this value makes WriteGIFImage write the graphic control extension, and with it
// the delay, even when nothing is transparent.
constexpr uint32_t ForceControlExtension = 18298;

// A palette index for Colour: the quantizer's for pxRGB24 sources, else (or when the quantizer
// does not know the colour) the nearest of the first Count entries.
int MapColour(TPxQuantizer *Q, bool Rgb, const TPxPixelBGR24 *Palette, int Count,
              const TPxPixelBGR24 &Colour) {
  if (Q && Rgb) {
    const int I = Q->RGBIndex(Colour);
    if (I >= 0 && I < Count)
      return I;
  }
  return NearestPaletteIndex(Palette, Count, Colour);
}

// A failed write only raises the abort flag, so callers must test it before going on to costly or
// dependent steps.
void Put(TStream *S, TIOProgressState &Pr, const void *Data, int64_t Count) {
  bool Failed = false;
  SafeStreamWrite(S, Failed, Data, Count);
  if (Failed)
    Pr.Abort();
}

} // namespace

// Fills F with one byte per pixel and a full colour table. Insertion matters only for one-bit
// output: an image of more than two colours is then raised to 8 bits instead of being reduced to
// black and white. Params may change, since an alpha channel turns GIF_TRANSPARENT on.
bool PrepareGIFFrame(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Insertion, TGIFFrameData &F) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  // The file stores both sizes as 16-bit words.
  if (W <= 0 || H <= 0 || W > 65535 || H > 65535)
    return false;
  F.Width = W;
  F.Height = H;
  TPxBitmap *Alpha = Bitmap->HasAlphaChannel() ? Bitmap->GetAlphaChannel() : nullptr;
  int Bits = Params.BITSPERSAMPLE;
  if (Bits < 1 || Bits > 8)
    Bits = 8;

  TPxBitmap *Src = Bitmap;
  std::unique_ptr<TPxBitmap> Copy;
  // Conversions work on a copy because the caller's bitmap must stay as it is. The lambda reads
  // Src at the time of the call.
  auto ConvertedCopy = [&](TPxPixelFormatId Format) {
    auto C = std::make_unique<TPxBitmap>();
    C->Assign(Src);
    C->RemoveAlphaChannel();
    C->SetPixelFormat(Format);
    return C;
  };
  const TPxPixelFormatId Format = Src->GetPixelFormat();
  if (Format != px1Bit && Format != px8Palette && Format != pxRGB24) {
    Copy = ConvertedCopy(pxRGB24);
    Src = Copy.get();
  }

  TPxPixelBGR24 Palette[256] = {};
  std::unique_ptr<TPxBitmap> Mono;
  TPxBitmap *MonoSrc = nullptr;
  if (Bits == 1) {
    // Black and white is the default pair, entry 0 being black already; only a two-colour source
    // replaces it with its own colours.
    Palette[1] = PxBGR(255, 255, 255);
    TPxPixelBGR24 Darker, Other;
    if (Src->GetPixelFormat() == px1Bit) {
      MonoSrc = Src;
    } else if ((Mono = TwoColorBitmapToMono(Src, Darker, Other))) {
      MonoSrc = Mono.get();
      Palette[0] = Darker;
      Palette[1] = Other;
    } else if (Insertion) {
      Bits = 8;
    } else {
      Mono = ConvertedCopy(px1Bit);
      MonoSrc = Mono.get();
    }
  }
  // The quantizer branch below handles RGB and 8-bit sources, so a one-bit source that is to get
  // more bits is widened first.
  if (Bits > 1 && Src->GetPixelFormat() == px1Bit) {
    Copy = ConvertedCopy(pxRGB24);
    Src = Copy.get();
  }
  // Two colours and a transparent one need two bits: the reserved last index would take white.
  if (MonoSrc && Alpha)
    Bits = 2;

  F.Bits = Bits;
  int Colours = 1 << Bits;
  if (Alpha) {
    // The last entry is kept out of the quantizer's reach: with 8 bits the colours take 0 to 254
    // and 255 means transparent.
    --Colours;
    F.TransparentIndex = Colours;
    Params.GIF_TRANSPARENT = true;
  }
  F.Indexes.assign(size_t(W) * size_t(H), 0);
  std::unique_ptr<TPxQuantizer> Q;
  const bool Rgb = !MonoSrc && Src->GetPixelFormat() == pxRGB24;
  if (MonoSrc) {
    TPxAccessScope Scope(MonoSrc, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *Row = MonoSrc->GetScanline(Y);
      uint8_t *Out = F.Indexes.data() + size_t(Y) * size_t(W);
      // The leftmost pixel is the highest bit: X = 10 reads byte 1 shifted right by 5.
      for (int X = 0; X < W; ++X)
        Out[X] = (Row[X >> 3] >> (7 - (X & 7))) & 1;
    }
  } else {
    // Nothing else sets Palette in this branch, so the quantizer must be built before any
    // MapColour or Remap lookup.
    Q = std::make_unique<TPxQuantizer>(Src, Colours, Palette);
    TPxAccessScope Scope(Src, pxaRead);
    if (Rgb) {
      for (int Y = 0; Y < H; ++Y) {
        const uint8_t *P = Src->GetScanline(Y);
        uint8_t *Out = F.Indexes.data() + size_t(Y) * size_t(W);
        // Runs of one colour are looked up once. Reading the first pixel here relies on W being
        // above 0.
        TPxPixelBGR24 Last{P[0], P[1], P[2]};
        int LastIndex = MapColour(Q.get(), true, Palette, Colours, Last);
        for (int X = 0; X < W; ++X, P += 3) {
          const TPxPixelBGR24 C{P[0], P[1], P[2]};
          if (!(C == Last)) {
            Last = C;
            LastIndex = MapColour(Q.get(), true, Palette, Colours, C);
          }
          Out[X] = uint8_t(LastIndex);
        }
      }
    } else {
      // Palette indexes the table cannot hold take the nearest colour that it has.
      int Remap[256];
      // With an alpha channel and 8 bits, Colours is 255, so only source index 255 is moved.
      for (int I = 0; I < 256; ++I)
        Remap[I] = I < Colours ? I : NearestPaletteIndex(Palette, Colours, Src->GetPaletteColor(I));
      for (int Y = 0; Y < H; ++Y) {
        const uint8_t *P = Src->GetScanline(Y);
        uint8_t *Out = F.Indexes.data() + size_t(Y) * size_t(W);
        for (int X = 0; X < W; ++X)
          Out[X] = uint8_t(Remap[P[X]]);
      }
    }
  }
  // This runs after the colours are mapped because it overwrites their indexes. GIF has no partial
  // transparency, so even an alpha of 254 becomes fully transparent.
  if (Alpha) {
    TPxAccessScope Scope(Alpha, pxaRead);
    for (int Y = 0; Y < H; ++Y) {
      const uint8_t *A = Alpha->GetScanline(Y);
      uint8_t *Out = F.Indexes.data() + size_t(Y) * size_t(W);
      for (int X = 0; X < W; ++X)
        if (A[X] < 255)
          Out[X] = uint8_t(F.TransparentIndex);
    }
  } else {
    // The index is worked out even when GIF_TRANSPARENT is off; WriteGIFImage sets the flag that
    // puts it into effect.
    F.TransparentIndex = MapColour(Q.get(), Rgb, Palette, Colours, Params.GIF_TRANSPCOLOR);
  }
  F.BackgroundIndex = MapColour(Q.get(), Rgb, Palette, Colours, Params.GIF_BACKGROUND);
  // The table always has 2 ^ Bits entries, as its size field can express only powers of two. The
  // reserved transparent entry stays black.
  F.Table.assign(size_t(3) << Bits, 0);
  for (int I = 0; I < Colours; ++I) {
    F.Table[size_t(I) * 3] = Palette[I].r;
    F.Table[size_t(I) * 3 + 1] = Palette[I].g;
    F.Table[size_t(I) * 3 + 2] = Palette[I].b;
  }
  return true;
}

void WriteGIFImage(TStream *S, const TGIFFrameData &F, TIOParamsVals &P, bool LocalTable,
                   TIOProgressState &Pr) {
  if (P.GIF_TRANSPARENT || P.GIF_RATIO == ForceControlExtension) {
    // The 0x08 in the flags is disposal method 2, restore to background, and bit 0 marks the
    // transparent index as valid. The delay fills bytes 4 and 5.
    uint8_t G[8] = {
        0x21, 0xF9, 0x04, uint8_t(0x08 | (P.GIF_TRANSPARENT ? 1 : 0)), 0, 0, uint8_t(F.TransparentIndex), 0};
    PutGIFWord(G + 4, P.GIF_DELAYTIME);
    Put(S, Pr, G, 8);
  }
  uint8_t D[10] = {0x2C};
  PutGIFWord(D + 1, P.GIF_XPOS);
  PutGIFWord(D + 3, P.GIF_YPOS);
  PutGIFWord(D + 5, F.Width);
  PutGIFWord(D + 7, F.Height);
  // The low three bits hold the table size as Bits - 1, so 256 entries are stored as 7. Without a
  // local table they stay 0 and the global table applies.
  D[9] = uint8_t((P.GIF_INTERLACED ? 0x40 : 0) | (LocalTable ? 0x80 | (F.Bits - 1) : 0));
  Put(S, Pr, D, 10);
  if (LocalTable)
    Put(S, Pr, F.Table.data(), int64_t(F.Table.size()));
  // A coder given in the parameters goes before the installed default, which may be null.
  const TGIFLZWCompressorProc Encode = P.GIF_LZWENCODER ? P.GIF_LZWENCODER : GIFLZWCompressor;
  if (!Encode) {
    Pr.Abort();
    return;
  }
  if (Pr.Aborted())
    return;
  // Height comes before width in this call. The indexes are in top-to-bottom order; interlacing is
  // left to the encoder.
  Encode(S, F.Height, F.Width, F.Bits, const_cast<uint8_t *>(F.Indexes.data()), P.GIF_INTERLACED);
}

// Writes header, global table, image, comments and trailer in that order. An abort returns at the
// next check and leaves what was already written in the stream.
void WriteGIFStream(TStream *S, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Pr) {
  GIFReportProgress(Pr, 0);
  if (Pr.Aborted())
    return;
  TGIFFrameData F;
  if (!PrepareGIFFrame(Bitmap, P, false, F)) {
    Pr.Abort();
    return;
  }
  GIFReportProgress(Pr, 30);
  if (Pr.Aborted())
    return;
  uint8_t H[13] = {};
  const QByteArray Version = P.GIF_VERSION.toLatin1();
  std::memcpy(H, "GIF89a", 6);
  // At most six characters are laid over the default, so a shorter version string keeps the
  // default's tail.
  std::memcpy(H, Version.constData(), size_t(std::min<qsizetype>(Version.size(), 6)));
  PutGIFWord(H + 6, F.Width);
  PutGIFWord(H + 8, F.Height);
  // Global table present, colour resolution and table size: 8 bits give 0xF7. H[12], the aspect
  // ratio, stays 0.
  H[10] = uint8_t(0x80 | ((F.Bits - 1) << 4) | (F.Bits - 1));
  H[11] = uint8_t(F.BackgroundIndex);
  Put(S, Pr, H, 13);
  Put(S, Pr, F.Table.data(), int64_t(F.Table.size()));
  GIFReportProgress(Pr, 70);
  if (Pr.Aborted())
    return;
  WriteGIFImage(S, F, P, false, Pr);
  if (Pr.Aborted())
    return;
  if (P.GIF_COMMENTS.Count() > 0) {
    Put(S, Pr, "\x21\xFE", 2);
    for (int I = 0; I < P.GIF_COMMENTS.Count(); ++I) {
      // A line longer than a sub-block goes on in further sub-blocks.
      const QByteArray Line = P.GIF_COMMENTS[I].toUtf8();
      // A line of 600 bytes becomes sub-blocks of 255, 255 and 90. An empty line writes nothing,
      // since a zero length byte would end the extension early.
      for (qsizetype Pos = 0; Pos < Line.size(); Pos += 255) {
        const uint8_t L = uint8_t(std::min<qsizetype>(255, Line.size() - Pos));
        Put(S, Pr, &L, 1);
        Put(S, Pr, Line.constData() + Pos, L);
      }
    }
    Put(S, Pr, "", 1);
  }
  Put(S, Pr, "\x3B", 1);
  if (!Pr.Aborted())
    GIFReportProgress(Pr, 100);
}

void WriteGIFFile(const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Pr) {
  TPxSaveStream Out(FileName);
  WriteGIFStream(&Out, Bitmap, P, Pr);
  // Commit is reached only after a complete write, and its failure is reported like any other,
  // through the abort flag.
  if (!Pr.Aborted() && !Out.Commit())
    Pr.Abort();
}
