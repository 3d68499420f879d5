// The GIF reader: the block walk to the wanted frame, its parameters, and its indexes turned into
// a px1Bit, px8Palette or pxRGB24 bitmap with a transparency mask.

#include "formats/gif/giffilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/gif/GifLzwKernel_p.h"
#include "formats/gif/giffilter_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/base/Stream.h"

namespace {

using TTable = std::vector<TPxPixelBGR24>;

// Count entries of R, G, B; entries past the end of the stream stay black.
TTable ReadTable(TStream *S, int Count) {
  std::vector<uint8_t> Raw(size_t(Count) * 3, 0);
  S->Read(Raw.data(), int64_t(Raw.size()));
  TTable T(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I)
    T[size_t(I)] = PxBGR(Raw[size_t(I) * 3], Raw[size_t(I) * 3 + 1], Raw[size_t(I) * 3 + 2]);
  return T;
}

// An entry, or entry 0 for an index outside the table.
TPxPixelBGR24 Entry(const TTable &T, int Index) {
  if (T.empty())
    return TPxPixelBGR24();
  return Index >= 0 && Index < int(T.size()) ? T[size_t(Index)] : T[0];
}

void SkipSubBlocks(TStream *S) {
  TGIFSubBlocks B;
  B.Read(S, TGIFSubBlocks::sbSkip);
}

// Non-empty comment sub-blocks, each cut at its first zero byte.
void ReadComments(TStream *S, TIOParamsVals &P) {
  // Large enough for the longest sub-block, 255 bytes.
  uint8_t Block[256];
  uint8_t L = 0;
  while (S->Read(&L, 1) == 1 && L != 0) {
    // A block cut short by the end of the stream still yields the bytes that arrived.
    const int64_t Got = S->Read(Block, L);
    const auto *End = std::find(Block, Block + std::max<int64_t>(Got, 0), uint8_t(0));
    if (End != Block)
      P.GIF_COMMENTS.Add(QString::fromUtf8(reinterpret_cast<const char *>(Block), int(End - Block)));
  }
}

// What the block walk has gathered for the next image. Local may still hold an earlier frame's
// table, so it counts only while HasLocal is set. Descriptor holds the nine bytes after the 0x2C:
// position, size and flags.
struct TFrameInfo {
  uint8_t Descriptor[9] = {};
  bool HasLocal = false;
  TTable Local;
  uint8_t Gce[4] = {}; // flags, delay (2 bytes), transparent index
};

// The wanted frame: parameters, then (unless ParamsOnly) its pixels and mask.
void ReadFrame(TStream *S, TPxBitmap *Bitmap, bool NoMask, std::unique_ptr<TPxMask> &Mask, bool ParamsOnly,
               TIOProgressState &Progress, TIOParamsVals &P, const TTable &Global, int GlobalBits,
               const TFrameInfo &F, int64_t &PixelBudget) {
  // The stream must stand at the LZW code size byte, after any local table. On success it is left
  // behind the frame's data, where the walk goes on.
  GIFReportProgress(Progress, 30);
  if (Progress.Aborted())
    return;
  const int W = GIFWord(F.Descriptor + 4), H = GIFWord(F.Descriptor + 6);
  const bool Interlaced = (F.Descriptor[8] & 0x40) != 0;
  const int TransparentIndex = F.Gce[3];
  // The code size tells how many colours a frame without any colour table uses.
  uint8_t CodeSize = 8;
  // The code size is only peeked at, since the decoder reads it again from DataStart. If the read
  // fails, 8 is kept.
  const int64_t DataStart = S->Position();
  if (S->Read(&CodeSize, 1) == 1)
    S->SetPosition(DataStart);
  TTable Table = F.HasLocal ? F.Local : Global;
  int Bits = F.HasLocal ? (F.Descriptor[8] & 7) + 1 : GlobalBits;
  if (Table.empty()) {
    // A code size of 2 gives four greys, and a nonsense value such as 200 is limited to 256 greys.
    Bits = std::clamp(int(CodeSize), 1, 8);
    for (QRgb C : GIFGreyRamp(Bits))
      Table.push_back(PxBGR(uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))));
  }
  // These parameters are set before any decoding, so they hold the frame's values even when its
  // pixels are refused below.
  P.GIF_TRANSPCOLOR = Entry(Table, TransparentIndex);
  P.GIF_XPOS = GIFWord(F.Descriptor);
  P.GIF_YPOS = GIFWord(F.Descriptor + 2);
  P.WIDTH = W;
  P.HEIGHT = H;
  P.GIF_DELAYTIME = GIFWord(F.Gce + 1);
  P.GIF_TRANSPARENT = (F.Gce[0] & 1) != 0;
  P.GIF_INTERLACED = Interlaced;
  P.GIF_DISPOSAL = uint8_t((F.Gce[0] >> 2) & 7);

  std::vector<uint8_t> Pixels;
  if (ParamsOnly) {
    // Step over the code size byte to reach the first sub-block.
    S->Seek(1, soCurrent);
    SkipSubBlocks(S);
  } else {
    const TGIFLZWDecompressorProc Decode = P.GIF_LZWDECODER ? P.GIF_LZWDECODER : GIFLZWDecompressor;
    // The check comes before the allocation: a descriptor can declare 65535 x 65535 pixels, over 4
    // GB of indexes, in a file of a few bytes. The budget is shared by all frames of one walk, and
    // the 64-bit product avoids overflow.
    if (!Decode || !DeclaredSizeFits(W, H, S->Size() - DataStart, LzwBytesPerByte) ||
        int64_t(W) * H > PixelBudget) {
      Progress.Abort();
      return;
    }
    PixelBudget -= int64_t(W) * H;
    // Pixels that the decoder does not reach keep index 0.
    Pixels.assign(size_t(W) * size_t(H), 0);
    Decode(S, H, W, Pixels.data(), Interlaced);
    // An unmoved stream is taken as a failed decode, so a decoder supplied through GIF_LZWDECODER
    // must advance the stream when it succeeds.
    if (S->Position() == DataStart) {
      Progress.Abort();
      return;
    }
    GIFReportProgress(Progress, 70);
    if (Progress.Aborted())
      return;
  }

  P.BITSPERSAMPLE = Bits;
  const int Count = 1 << Bits;
  TPxPixelBGR24 *Map = P.AllocColorMap(Count);
  P.COLORMAPCOUNT = Count;
  for (int I = 0; I < Count; ++I)
    Map[I] = Entry(Table, I);
  if (ParamsOnly)
    return;

  // The order matters: a one-bit table of white, black does not qualify and takes one of the other
  // formats.
  const bool Mono = Bits == 1 && Map[0] == PxBGR(0, 0, 0) && Map[1] == PxBGR(255, 255, 255);
  const TPxPixelFormatId Format = Mono ? px1Bit : P.NativePixelFormat ? px8Palette : pxRGB24;
  Bitmap->Allocate(W, H, Format);
  if (Format == px8Palette)
    for (int I = 0; I < Count; ++I)
      Bitmap->SetPaletteColor(I, Map[I]);
  TPxMask *M = nullptr;
  // With NoMask the caller's Mask is left untouched. Otherwise it starts fully opaque, and only
  // transparent pixels are cleared later.
  if (!NoMask) {
    if (!Mask)
      Mask = std::make_unique<TPxMask>();
    M = Mask.get();
    M->Allocate(W, H, 8);
    M->Fill(255);
  }
  // Indexes past the table show entry 0.
  uint8_t Remap[256];
  TPxPixelBGR24 Colour[256];
  // All 256 byte values get an entry, so the pixel loops need no range check. In a table of 16,
  // index 20 maps to 0.
  for (int I = 0; I < 256; ++I) {
    Remap[I] = uint8_t(I < Count ? I : 0);
    Colour[I] = Map[Remap[I]];
  }
  const bool Transparent = P.GIF_TRANSPARENT && M;
  TPxAccessScope Scope(Bitmap, pxaWrite);
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Src = Pixels.data() + size_t(Y) * size_t(W);
    uint8_t *Dst = Bitmap->GetScanline(Y);
    switch (Format) {
    case px1Bit:
      // Bits are only ever set below, so the row is cleared first; a width of 10 takes 2 bytes.
      std::memset(Dst, 0, size_t(W + 7) / 8);
      for (int X = 0; X < W; ++X)
        if (Remap[Src[X]] == 1)
          Dst[X >> 3] |= uint8_t(0x80 >> (X & 7));
      break;
    case px8Palette:
      for (int X = 0; X < W; ++X)
        Dst[X] = Remap[Src[X]];
      break;
    default:
      for (int X = 0; X < W; ++X, Dst += 3) {
        const TPxPixelBGR24 &C = Colour[Src[X]];
        Dst[0] = C.b;
        Dst[1] = C.g;
        Dst[2] = C.r;
      }
      break;
    }
    // The raw index is compared, not the remapped one. Otherwise, with entry 0 transparent,
    // indexes past the table would turn transparent too.
    if (Transparent) {
      uint8_t *A = M->GetScanline(Y);
      for (int X = 0; X < W; ++X)
        if (Src[X] == TransparentIndex)
          A[X] = 0;
    }
  }
  // This has to wait until all rows are written. A mask that stayed opaque is dropped, which tells
  // the caller that nothing is transparent.
  if (M) {
    M->CheckFull();
    if (M->Full())
      Mask.reset();
    else
      M->UpdateBounds();
  }
}

} // namespace

// Clearing Done and using a unit of 1 makes Percent an absolute position rather than an addition
// to earlier reports.
void GIFReportProgress(TIOProgressState &Progress, int Percent) {
  Progress.Done = 0;
  Progress.PerUnit = 1;
  Progress.Advance(Percent);
}

// Walks the blocks to the end of the file even after Last, because the image count needs every
// descriptor. Frames from First to Last go to the Sink; the others are skipped unread. P is
// overwritten by each wanted frame, so a sink must take per-frame values in FrameRead.
int ReadGIFFrames(TStream *Stream, int First, int Last, bool NoMask, bool ParamsOnly,
                  TIOProgressState &Progress, TIOParamsVals &P, TGIFFrameSink &Sink) {
  GIFReportProgress(Progress, 0);
  if (Progress.Aborted())
    return 0;
  TStream *S = Stream;
  const int64_t Size = S->Size();
  // All frames decoded in one walk: at most twice what the file's bytes can encode.
  int64_t PixelBudget = int64_t(2 * LzwBytesPerByte * double(Size - S->Position()));
  uint8_t Header[13];
  // Only the three letters are checked, so any version text after them is accepted.
  if (S->Read(Header, 13) != 13 || std::memcmp(Header, "GIF", 3) != 0) {
    Progress.Abort();
    return 0;
  }
  P.GIF_VERSION = QString::fromLatin1(reinterpret_cast<const char *>(Header), 6);
  P.GIF_WINWIDTH = GIFWord(Header + 6);
  P.GIF_WINHEIGHT = GIFWord(Header + 8);
  P.GIF_RATIO = Header[12];
  P.SetDpiX(DefaultDPIX);
  P.SetDpiY(DefaultDPIY);
  P.SAMPLESPERPIXEL = 1;
  TTable Global;
  // The three bits hold the exponent less one: 7 means 8 bits, or 256 entries.
  const int GlobalBits = (Header[10] & 7) + 1;
  if (Header[10] & 0x80) {
    Global = ReadTable(S, 1 << GlobalBits);
    P.GIF_BACKGROUND = Entry(Global, Header[11]);
  }
  // Nothing follows the header and table, so there can be no frame.
  if (S->Position() >= Size)
    Progress.Abort();

  int Counter = 0;
  TFrameInfo F;
  while (!Progress.Aborted()) {
    const bool Wanted = Counter >= First && Counter <= Last;
    uint8_t B = 0x3B;
    // A failed read, or a byte that is the stream's last, counts as the trailer, as no block could
    // follow it.
    if (S->Read(&B, 1) != 1 || S->Position() >= Size)
      B = 0x3B;
    if (B == 0x21) {
      uint8_t Label = 0;
      S->Read(&Label, 1);
      // The extension precedes its image, so Counter is already the index of the frame it belongs
      // to.
      if (Label == 0xF9 && Wanted) {
        // A size byte, the four data bytes and the terminator; only the four are kept.
        uint8_t G[6] = {};
        S->Read(G, 6);
        std::memcpy(F.Gce, G + 1, 4);
      } else if (Label == 0xFE) {
        ReadComments(S, P);
      } else {
        SkipSubBlocks(S);
      }
    } else if (B == 0x2C) {
      // An image descriptor cut short ends the walk without an abort, and the frame is not
      // counted.
      if (S->Read(F.Descriptor, 9) != 9)
        break;
      F.HasLocal = (F.Descriptor[8] & 0x80) != 0;
      // The table is read for unwanted frames as well, since that moves the stream to the image
      // data.
      if (F.HasLocal)
        F.Local = ReadTable(S, 2 << (F.Descriptor[8] & 7));
      if (Wanted) {
        ReadFrame(S, Sink.FrameBitmap(Counter), NoMask, Sink.FrameMask(Counter), ParamsOnly, Progress, P,
                  Global, GlobalBits, F, PixelBudget);
        if (!Progress.Aborted())
          Sink.FrameRead(Counter);
      } else {
        S->Seek(1, soCurrent);
        SkipSubBlocks(S);
      }
      // A frame without a graphic control extension has none of the one before.
      std::memset(F.Gce, 0, sizeof(F.Gce));
      ++Counter;
    } else if (B == 0x3B) {
      // Any other byte matches no branch, and the walk simply tries the next one.
      break;
    }
  }
  P.SetImageCount(Counter);
  // ReadFrame's value lasts only until the walk ends.
  P.GIF_TRANSPARENT = false;
  if (!Progress.Aborted())
    GIFReportProgress(Progress, 100);
  return Counter;
}

// Runs the walk with a range of one frame and a sink that hands out the caller's own bitmap and
// mask. The walk still counts all frames, and a negative index matches none.
void ReadGIFStream(TStream *Stream, TPxBitmap *Bitmap, int &FrameCount, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool ParamsOnly, TIOProgressState &Progress,
                   TIOParamsVals &P) {
  struct TOneFrame : TGIFFrameSink {
    TPxBitmap *B;
    // Held by reference, so that creating or resetting the mask in ReadFrame reaches the caller.
    std::unique_ptr<TPxMask> &M;
    TOneFrame(TPxBitmap *Bitmap, std::unique_ptr<TPxMask> &Mask) : B(Bitmap), M(Mask) {}
    TPxBitmap *FrameBitmap(int) override { return B; }
    std::unique_ptr<TPxMask> &FrameMask(int) override { return M; }
    void FrameRead(int) override {}
  } Sink(Bitmap, Mask);
  const int Index = P.GIF_IMAGEINDEX;
  FrameCount = ReadGIFFrames(Stream, Index, Index, NoMask, ParamsOnly, Progress, P, Sink);
}
