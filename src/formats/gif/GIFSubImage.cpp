// A frame of TGIFImage: loading its blocks and decoding its LZW data.

#include "formats/gif/GIFSubImage.h"

#include <algorithm>

#include "formats/gif/GIFExtensions.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFImage_p.h"
#include "formats/gif/GifLzwKernel_p.h"
#include "imagecore/ImageLimits.h"
#include "platform/base/Stream.h"

TGIFSubImage::TGIFSubImage(TGIFImage *Image) : TGIFItem(Image), ColorMap(this) {}

TGIFSubImage::~TGIFSubImage() = default;

// FGCE points into FExtensions and has to be reset along with it. Resetting FPixels gives up only
// this frame's share, as Assign lets frames share one index buffer.
void TGIFSubImage::Clear() {
  std::fill(std::begin(FDescriptor), std::end(FDescriptor), uint8_t(0));
  FDescriptor[0] = 0x2C;
  FExtensions.clear();
  FGCE = nullptr;
  FTransparent = false;
  FCodeSize = 8;
  FPixels.reset();
  ColorMap.Clear();
  FreeFrameBitmap();
}

// True for a frame of extensions alone, which never gets pixels.
bool TGIFSubImage::Empty() const {
  return !FPixels || Width() == 0 || Height() == 0;
}

// Consumes extensions (0x21) up to an image separator (0x2C), the trailer (0x3B) or an unexpected
// byte, and steps back so that the caller reads that byte itself. At the end of the stream nothing
// was read, so there is no step back.
void TGIFSubImage::LoadExtensions(TStream *Stream) {
  uint8_t B = 0;
  if (Stream->Read(&B, 1) != 1)
    return;
  while (B != 0x2C && B != 0x3B) {
    if (B != 0x21) {
      Warning(gsWarning, QStringLiteral("GIF: unexpected byte %1 before an image").arg(B));
      break;
    }
    std::unique_ptr<TGIFExtension> E = CreateGIFExtension(Stream, this);
    if (!E)
      throw GIFException(QStringLiteral("GIF: unrecognised extension"));
    Stream->Seek(-1, soCurrent);
    E->LoadFromStream(Stream);
    if (auto *G = dynamic_cast<TGIFGraphicControlExtension *>(E.get())) {
      if (!FGCE)
        FGCE = G;
      if (G->Transparent())
        FTransparent = true;
    }
    FExtensions.push_back(std::move(E));
    // The end of the stream ends the extensions where they are.
    if (Stream->Read(&B, 1) != 1)
      return;
  }
  Stream->Seek(-1, soCurrent);
}

void TGIFSubImage::LoadFromStream(TStream *Stream) {
  Clear();
  LoadExtensions(Stream);
  uint8_t Next = 0;
  if (Stream->Read(&Next, 1) != 1)
    return;
  Stream->Seek(-1, soCurrent);
  if (Next == 0x3B || Next == 0)
    return; // a frame of extensions alone
  ReadGIFBytes(Stream, FDescriptor, 10);
  if (Width() == 0 || Height() == 0) {
    Warning(gsWarning, QStringLiteral("GIF: frame without size takes the screen's"));
    const int W = FImage ? FImage->GetWidth() : 0, H = FImage ? FImage->GetHeight() : 0;
    // Sizes are stored low byte first: a width of 300 (0x012C) becomes 0x2C, 0x01. Both sizes are
    // replaced even if only one was 0.
    FDescriptor[5] = uint8_t(W);
    FDescriptor[6] = uint8_t(W >> 8);
    FDescriptor[7] = uint8_t(H);
    FDescriptor[8] = uint8_t(H >> 8);
  }
  // Bit 7 announces a local colour table, and the low three bits give its size: 0 means 2 colours,
  // 7 means 256. It lies before the pixel data and must be read first.
  if (FDescriptor[9] & 0x80)
    ColorMap.LoadFromStream(Stream, 2 << (FDescriptor[9] & 7));
  DecodePixels(Stream);
}

void TGIFSubImage::DecodePixels(TStream *Stream) {
  const int W = Width(), H = Height();
  // 64 bits, as 65535 x 65535 exceeds a 32-bit int.
  const int64_t Count = int64_t(W) * H;
  // Checked before the allocation; the budget comes last, so a frame refused for its size takes
  // nothing from it.
  if (Count > 0 && (!ImageSizeAllowed(W, H) ||
                    !DeclaredSizeFits(W, H, Stream->Size() - Stream->Position(), LzwBytesPerByte) ||
                    (FImage && !FImage->ReserveIndexBytes(Count))))
    throw TGIFLoadStop();
  // Pixels the data never reaches keep this index, so a frame cut short is transparent there if it
  // has a transparent colour.
  const uint8_t Fill = uint8_t(FTransparent && FGCE ? FGCE->TransparentColorIndex() : 0);
  auto Pixels = std::make_shared<std::vector<uint8_t>>(size_t(Count), Fill);
  // Stored before decoding, so the early returns below keep what was decoded so far.
  FPixels = Pixels;
  uint8_t M = 0;
  if (Stream->Read(&M, 1) != 1)
    return;
  FCodeSize = M;
  TGIFSubBlocks Blocks;
  // Reads the sub-blocks before the code size is judged, so a bad size does not leave the stream
  // at the start of this frame's data.
  Blocks.Read(Stream);
  if (Blocks.Truncated)
    Warning(gsWarning, QStringLiteral("GIF: data sub-block longer than the rest of the file"));
  if (M < 1 || M > 11) {
    Warning(gsWarning, QStringLiteral("GIF: LZW code size %1 out of range").arg(M));
    return;
  }
  if (Count == 0)
    return;

  const int Clear = 1 << M, End = Clear + 1;
  TGIFStringTable T;
  T.InitRoots(Clear);
  TGIFCodeReader R(Blocks.Data(), Blocks.Size());
  TGIFPixelCursor Out(Pixels->data(), W, H, Interlaced());
  // For M = 8: Clear is 256, End 257, the first free code 258, and codes start 9 bits wide with
  // Limit 512. Prev = -1 means no previous string, so data without a leading clear code also
  // decodes.
  int CodeWidth = M + 1, Limit = 1 << CodeWidth, Next = Clear + 2, Prev = -1;
  auto Short = [&] { Warning(gsWarning, QStringLiteral("GIF: LZW data ends before the frame is complete")); };
  int Code = 0;
  // Stops once the frame is full, even if no end code has come.
  while (!Out.Done()) {
    if (!R.Read(CodeWidth, Code)) {
      Short();
      return;
    }
    if (Code == Clear) {
      CodeWidth = M + 1;
      Limit = 1 << CodeWidth;
      Next = Clear + 2;
      do {
        if (!R.Read(CodeWidth, Code)) {
          Short();
          return;
        }
      } while (Code == Clear);
      if (Code == End)
        return;
      // Sends the code just read through the first-code branch. The old table entries need no
      // erasing, since Next bounds the codes accepted.
      Prev = -1;
    }
    if (Code == End)
      return;
    if (Prev < 0) {
      // The first code of a table is a single index.
      if (Code >= Clear) {
        Warning(gsWarning, QStringLiteral("GIF: bad LZW code %1").arg(Code));
        return;
      }
      Out.Put(T.Suffix[Code]);
      Prev = Code;
      // With code size 1 the first free code is already the limit: the next code is wider.
      if (Next >= Limit && Limit <= 4095) {
        Limit <<= 1;
        ++CodeWidth;
      }
      continue;
    }
    // A code past the next free one names an empty entry: corrupt data.
    if (Code > Next)
      throw GIFException(QStringLiteral("GIF: corrupt LZW data"));
    // A full table stays until the next clear code.
    if (Next <= 4095) {
      // The new entry is the previous string plus the first index of the current one. If Code is
      // Next itself, the current string is this very entry and starts like the previous one: after
      // "A" it becomes "AA". It must be stored before PutString uses it.
      T.Set(Next, Prev, Code == Next ? T.First[Prev] : T.First[Code]);
      // With M = 8, storing entry 511 makes Next 512, so Limit becomes 1024 and codes 10 bits
      // wide. At Limit 4096 the width stays at 12.
      if (++Next >= Limit && Limit <= 4095) {
        Limit <<= 1;
        ++CodeWidth;
      }
    }
    Out.PutString(Code, T.Length[Code], T.Prefix, T.Suffix);
    Prev = Code;
  }
}

// The index buffer and the bitmap are shared with Source, while the extensions become objects of
// this frame, so FGCE points to its own copy.
void TGIFSubImage::Assign(const TGIFSubImage &Source) {
  Clear();
  std::copy(std::begin(Source.FDescriptor), std::end(Source.FDescriptor), FDescriptor);
  FCodeSize = Source.FCodeSize;
  FPixels = Source.FPixels;
  ColorMap.Assign(Source.ColorMap);
  // Extensions are copied through their GIF form.
  TMemoryStream M;
  for (const auto &E : Source.FExtensions)
    E->SaveToStream(&M);
  M.SetPosition(0);
  // The memory stream holds no separator, so loading stops at its end.
  LoadExtensions(&M);
  FTransparent = Source.FTransparent;
  // Both cache locks are held so that the bitmap and its tried flag are copied as a matching pair.
  std::lock_guard<std::mutex> G(const_cast<TGIFSubImage &>(Source).FCacheLock);
  std::lock_guard<std::mutex> Own(FCacheLock);
  FBitmap = Source.FBitmap;
  FBitmapTried = Source.FBitmapTried;
}
