// Whole-file operations of the GIF unit: inserting a frame, counting (and leaving out) frames,
// and rewriting the header with a screen size and the looping extension. Each builds the new
// file in memory; files are replaced through a temporary file only when that succeeded.

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/gif/GifLzwKernel_p.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giffilter_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "platform/base/Stream.h"

namespace {

using TBytes = std::vector<uint8_t>;

constexpr uint8_t LoopExtensionHead[14] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S',
                                           'C',  'A',  'P',  'E', '2', '.', '0'};

// The size is tested first, so a short buffer is not compared. 13 bytes are the 6 of signature and
// version plus the 7 of the logical screen descriptor; the version is not checked.
bool IsGIFHeader(const uint8_t *H, int64_t Size) {
  return Size >= 13 && std::memcmp(H, "GIF", 3) == 0;
}

// Bytes of the global colour table that follows a 13-byte header.
int64_t GlobalTableSize(const uint8_t *H) {
  // The low three flag bits hold the table's size: 0x80 gives 3 << 1 = 6 bytes for 2 colours, 0x87
  // gives 3 << 8 = 768 for 256.
  return (H[10] & 0x80) ? int64_t(3) << ((H[10] & 7) + 1) : 0;
}

// Copies the sub-blocks at Pos, terminator included, as far as the data goes; false when they
// run past the end.
bool CopySubBlocks(const TBytes &In, size_t &Pos, TBytes &Out) {
  while (Pos < In.size()) {
    // Each sub-block is a length byte and that many data bytes. For 02 AA BB 00 the first pass
    // copies three bytes, the second the terminator, and Pos ends behind it.
    const size_t L = In[Pos];
    const size_t End = std::min(In.size(), Pos + 1 + L);
    Out.insert(Out.end(), In.begin() + ptrdiff_t(Pos), In.begin() + ptrdiff_t(End));
    Pos = End;
    if (L == 0)
      return true;
  }
  return false;
}

TBytes ReadRest(TStream *S) {
  TBytes B(size_t(std::max<int64_t>(0, S->Size() - S->Position())));
  B.resize(size_t(std::max<int64_t>(0, S->Read(B.data(), int64_t(B.size())))));
  return B;
}

void Append(TBytes &Out, const void *Data, size_t Count) {
  const auto *P = static_cast<const uint8_t *>(Data);
  Out.insert(Out.end(), P, P + Count);
}

void SaveBytes(const QString &FileName, const void *Data, int64_t Count) {
  TPxSaveStream Out(FileName);
  Out.WriteBuffer(Data, Count);
  if (!Out.Commit())
    throw EFCreateError(QStringLiteral("Cannot replace %1").arg(FileName));
}

} // namespace

// Builds the whole new file in Out and writes to Stream only at the end, so an abort on the way
// leaves its content unchanged. Returns the frame count after the insertion; 0 without an abort
// means that the data is no GIF.
int InsertGIFFrameInStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Pr) {
  GIFReportProgress(Pr, 0);
  if (Pr.Aborted())
    return 0;
  const int64_t Start = Stream->Position();
  const TBytes In = ReadRest(Stream);
  Stream->SetPosition(Start);
  if (!IsGIFHeader(In.data(), int64_t(In.size())))
    return 0;
  TBytes Out(In.begin(), In.begin() + 13);
  std::memcpy(Out.data() + 3, "89a", 3);
  size_t Pos = std::min(In.size(), size_t(13 + GlobalTableSize(In.data())));
  Out.insert(Out.end(), In.begin() + 13, In.begin() + ptrdiff_t(Pos));

  TGIFFrameData F;
  if (!PrepareGIFFrame(Bitmap, P, true, F)) {
    Pr.Abort();
    return 0;
  }
  GIFReportProgress(Pr, 30);
  if (Pr.Aborted())
    return 0;

  int I = 0, Target = P.GIF_IMAGEINDEX;
  bool Inserted = false;
  auto Encode = [&] {
    TMemoryStream M;
    EncodeGIFFrame(&M, F, P, Pr);
    Append(Out, M.Memory(), size_t(M.Size()));
    Target = -1;
    Inserted = true;
  };
  while (!Pr.Aborted()) {
    // Data that ends without a trailer is treated as if one stood there, so the loop still ends
    // and the output gets its trailer.
    const uint8_t B = Pos < In.size() ? In[Pos] : 0x3B;
    if (B == 0x21) {
      // Only index 0 is inserted here: for a higher one the frame before it already triggers the
      // insertion. The new frame goes ahead of the old first frame's control extension, which
      // would otherwise apply to the new frame.
      if (I == Target && Pos + 1 < In.size() && In[Pos + 1] == 0xF9) {
        Encode();
        ++I;
      }
      const size_t Head = std::min(In.size(), Pos + 2);
      Out.insert(Out.end(), In.begin() + ptrdiff_t(Pos), In.begin() + ptrdiff_t(Head));
      Pos = Head;
      CopySubBlocks(In, Pos, Out);
    } else if (B == 0x2C) {
      // A first frame without a control extension: the new frame goes before it.
      if (I == Target) {
        Encode();
        ++I;
      }
      if (Pos + 10 > In.size()) {
        Pr.Abort();
        break;
      }
      const uint8_t Flags = In[Pos + 9];
      // Past the 10 descriptor bytes, the local table and the one byte of LZW minimum code size:
      // flags 0x81 give 10 + 12 + 1 = 23 bytes.
      const size_t Head = Pos + 10 + ((Flags & 0x80) ? size_t(3) << ((Flags & 7) + 1) : 0) + 1;
      if (Head > In.size()) {
        Pr.Abort();
        break;
      }
      Out.insert(Out.end(), In.begin() + ptrdiff_t(Pos), In.begin() + ptrdiff_t(Head));
      Pos = Head;
      if (!CopySubBlocks(In, Pos, Out)) {
        Pr.Abort();
        break;
      }
      if (I + 1 == Target) {
        GIFReportProgress(Pr, 70);
        if (Pr.Aborted())
          return 0;
        Encode();
        I += 2;
      } else {
        ++I;
      }
    } else if (B == 0x3B) {
      if (I == Target) {
        Encode();
        ++I;
      }
      Out.push_back(0x3B);
      break;
    } else {
      // A byte that starts no known block is dropped, not copied.
      ++Pos;
    }
  }
  // An index outside 0..count inserts nothing: a failure, the stream stays as it was.
  if (!Inserted)
    Pr.Abort();
  if (Pr.Aborted())
    return I;
  Stream->WriteBuffer(Out.data(), int64_t(Out.size()));
  Stream->SetSize(Start + int64_t(Out.size()));
  GIFReportProgress(Pr, 100);
  return I;
}

int InsertGIFFrameInFile(const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Pr) {
  TMemoryStream M;
  M.LoadFromFile(FileName);
  const int Frames = InsertGIFFrameInStream(&M, Bitmap, P, Pr);
  if (Pr.Aborted() || Frames == 0)
    return Frames;
  try {
    SaveBytes(FileName, M.Memory(), M.Size());
  } catch (const EStreamError &) {
    // The count is returned even when saving fails, so callers must look at Pr.Aborted().
    Pr.Abort();
  }
  return Frames;
}

int GIFFrameCountOfStream(TStream *S, int SkipIndex, TStream *Copy) {
  uint8_t H[13];
  if (S->Read(H, 13) != 13 || !IsGIFHeader(H, 13))
    return 0;
  TBytes Out(H, H + 13);
  std::memcpy(Out.data() + 3, "89a", 3);
  TBytes Table(size_t(GlobalTableSize(H)));
  Table.resize(size_t(std::max<int64_t>(0, S->Read(Table.data(), int64_t(Table.size())))));
  Append(Out, Table.data(), Table.size());
  const TGIFSubBlocks::TMode Mode = Copy ? TGIFSubBlocks::sbRaw : TGIFSubBlocks::sbSkip;
  int I = 0, Count = 0;
  TGIFSubBlocks Blocks;
  for (;;) {
    uint8_t B = 0;
    if (S->Read(&B, 1) != 1)
      break;
    if (B == 0x21) {
      uint8_t Label = 0;
      const bool HasLabel = S->Read(&Label, 1) == 1;
      // The control extension of the skipped frame goes with it; left in, it would apply to the
      // next frame. Other extensions stay.
      const bool Skip = HasLabel && Label == 0xF9 && I == SkipIndex;
      Blocks.Read(S, Skip ? TGIFSubBlocks::sbSkip : Mode);
      if (!Skip && Copy) {
        Out.push_back(0x21);
        if (HasLabel)
          Out.push_back(Label);
        Append(Out, Blocks.Data(), Blocks.Size());
      }
    } else if (B == 0x2C) {
      uint8_t D[10] = {0x2C};
      if (S->Read(D + 1, 9) != 9)
        break;
      TBytes Local(size_t((D[9] & 0x80) ? 3 << ((D[9] & 7) + 1) : 0) + 1);
      if (S->Read(Local.data(), int64_t(Local.size())) != int64_t(Local.size()))
        break;
      const bool Skip = I == SkipIndex;
      Blocks.Read(S, Skip ? TGIFSubBlocks::sbSkip : Mode);
      // A frame cut short ends the walk uncounted and stays out of the copy.
      if (!Blocks.Terminated)
        break;
      ++I;
      if (Skip)
        continue;
      ++Count;
      if (Copy) {
        Append(Out, D, 10);
        Append(Out, Local.data(), Local.size());
        Append(Out, Blocks.Data(), Blocks.Size());
      }
    } else if (B == 0x3B) {
      break;
    }
  }
  if (Copy) {
    Out.push_back(0x3B);
    Copy->WriteBuffer(Out.data(), int64_t(Out.size()));
  }
  return Count;
}

int GIFFrameCountSkipping(const QString &FileName, int SkipIndex, bool WriteBack) {
  if (!WriteBack) {
    TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
    return GIFFrameCountOfStream(&F, SkipIndex);
  }
  TMemoryStream M;
  M.LoadFromFile(FileName);
  TMemoryStream Copy;
  const int Count = GIFFrameCountOfStream(&M, SkipIndex, &Copy);
  // Copy is empty only when the header was rejected; then the file is left alone.
  if (Copy.Size() > 0)
    SaveBytes(FileName, Copy.Memory(), Copy.Size());
  return Count;
}

bool SetGIFLoopAndScreen(const QString &FileName, int LoopCount, int ScreenWidth, int ScreenHeight) {
  try {
    TMemoryStream M;
    M.LoadFromFile(FileName);
    const TBytes In = ReadRest(&M);
    if (!IsGIFHeader(In.data(), int64_t(In.size())))
      return false;
    TBytes Out(In.begin(), In.begin() + 13);
    std::memcpy(Out.data() + 3, "89a", 3);
    // The header holds 16-bit sizes, so 70000 is stored as 65535.
    PutGIFWord(Out.data() + 6, std::clamp(ScreenWidth, 0, 65535));
    PutGIFWord(Out.data() + 8, std::clamp(ScreenHeight, 0, 65535));
    size_t Pos = std::min(In.size(), size_t(13 + GlobalTableSize(In.data())));
    Out.insert(Out.end(), In.begin() + 13, In.begin() + ptrdiff_t(Pos));
    // A looping extension right here is replaced; one elsewhere stays.
    if (In.size() >= Pos + sizeof(LoopExtensionHead) &&
        std::memcmp(In.data() + Pos, LoopExtensionHead, sizeof(LoopExtensionHead)) == 0) {
      // Steps over the old extension, its sub-blocks included, so that only the new one is
      // written.
      Pos += sizeof(LoopExtensionHead);
      TBytes Dropped;
      CopySubBlocks(In, Pos, Dropped);
    }
    Append(Out, LoopExtensionHead, sizeof(LoopExtensionHead));
    // One sub-block of 3 bytes: the id 1, then the count with its low byte first, so 300 gives 2C
    // 01. A count of 0 repeats without end.
    const uint8_t Loop[5] = {0x03, 0x01, uint8_t(LoopCount), uint8_t(LoopCount >> 8), 0x00};
    Append(Out, Loop, 5);
    Out.insert(Out.end(), In.begin() + ptrdiff_t(Pos), In.end());
    SaveBytes(FileName, Out.data(), int64_t(Out.size()));
    return true;
  } catch (const EStreamError &) {
    return false;
  }
}
