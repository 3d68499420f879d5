/*
 * Reads and writes DCX files, which are a magic number, a table of 32-bit page offsets and whole
 * PCX images behind it. The table gives the offsets, page lengths are derived from them, and both
 * are checked before any page is touched. Reading then hands one page to ReadPCXStream, while
 * writing builds the complete new file in memory and replaces the stream's contents at the end.
 */
#include "formats/pcx/pcxfilter.h"

#include <algorithm>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxStreamHead.h"
#include "platform/base/Stream.h"

namespace {

constexpr uint32_t DCXMagic = 0x3ADE68B1;
constexpr int MaxPages = 1024;

// The table's offsets before its 0 entry; false without the magic.
bool ReadDCXTable(TStream *Stream, std::vector<uint32_t> &Offsets) {
  // The guard restores the position, which lets callers run IsDCXStream and then read the table
  // again from the same place.
  TStreamPositionGuard Guard(Stream);
  uint8_t M[4];
  // The top byte is widened to unsigned first, since shifting it by 24 as an int could overflow.
  if (Stream->Read(M, 4) != 4 || (M[0] | (M[1] << 8) | (M[2] << 16) | (uint32_t(M[3]) << 24)) != DCXMagic)
    return false;
  // A 0 entry, a short read or MaxPages entries end the table, and each of them still counts as
  // success.
  for (int I = 0; I < MaxPages; ++I) {
    uint8_t E[4];
    if (Stream->Read(E, 4) != 4)
      break;
    const uint32_t Off = E[0] | (E[1] << 8) | (E[2] << 16) | (uint32_t(E[3]) << 24);
    if (Off == 0)
      break;
    Offsets.push_back(Off);
  }
  return true;
}

} // namespace

// A magic followed by an empty table passes, so ReadDCXStream tests for no pages itself.
bool IsDCXStream(TStream *Stream) {
  std::vector<uint32_t> Offsets;
  if (!ReadDCXTable(Stream, Offsets))
    return false;
  const int64_t Size = Stream->Size();
  for (uint32_t O : Offsets)
    if (O >= Size)
      return false;
  return true;
}

int DCXPageCountOfStream(TStream *Stream) {
  std::vector<uint32_t> Offsets;
  // The result can be ignored: without the magic Offsets stays empty and the count is 0.
  ReadDCXTable(Stream, Offsets);
  return int(Offsets.size());
}

namespace {

// Each page's length: up to the nearest larger offset, or to the end of the stream.
std::vector<int64_t> PageLengths(const std::vector<uint32_t> &Offsets, int64_t Size) {
  // Offsets need not be in order. With offsets 1000 and 300 in 1500 bytes, the lengths are 500 and
  // 700. Equal offsets get equal lengths.
  std::vector<int64_t> L;
  for (uint32_t O : Offsets) {
    int64_t End = Size;
    for (uint32_t P : Offsets)
      if (P > O && P < End)
        End = P;
    L.push_back(End - O);
  }
  return L;
}

// Pages inside the table, or shorter than a PCX header, make the file unreadable.
bool PagesSound(const std::vector<uint32_t> &Offsets, const std::vector<int64_t> &Lengths) {
  // The magic, the entries and the closing 0 come first, so with two pages no page may start
  // before byte 16.
  const int64_t TableEnd = 4 + 4 * int64_t(Offsets.size() + 1);
  for (size_t I = 0; I < Offsets.size(); ++I)
    if (Offsets[I] < TableEnd || Lengths[I] < 128)
      return false;
  return true;
}

} // namespace

void ReadDCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress) {
  const int64_t Start = Stream->Position();
  std::vector<uint32_t> Offsets;
  if (!IsDCXStream(Stream) || !ReadDCXTable(Stream, Offsets) || Offsets.empty()) {
    Progress.Abort();
    return;
  }
  // Offsets count from Start, so the size must too; an offset past the end gets a negative length,
  // which PagesSound rejects.
  const std::vector<int64_t> Lengths = PageLengths(Offsets, Stream->Size() - Start);
  if (!PagesSound(Offsets, Lengths)) {
    Progress.Abort();
    return;
  }
  // Offsets is not empty here, so the clamp range is valid; index 7 of three pages becomes 2.
  const int Page = std::clamp(Params.DCX_IMAGEINDEX, 0, int(Offsets.size()) - 1);
  Params.SetImageIndex(Page);
  Stream->SetPosition(Start + Offsets[size_t(Page)]);
  ReadPCXStream(Stream, Bitmap, Params, ParamsOnly, Progress, Lengths[size_t(Page)]);
}

void WriteDCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  std::vector<uint32_t> Offsets;
  const int64_t Size = Stream->Size();
  // An empty stream skips the table and goes on with no pages, which makes the new image the first
  // one.
  if (Size > 0) {
    Stream->SetPosition(0);
    if (!IsDCXStream(Stream) || !ReadDCXTable(Stream, Offsets)) {
      Progress.Abort();
      return;
    }
  }
  const std::vector<int64_t> Lengths = PageLengths(Offsets, Size);
  if (!PagesSound(Offsets, Lengths)) {
    Progress.Abort();
    return;
  }
  const size_t Pages = Offsets.size();
  if (Pages + 1 > size_t(MaxPages)) {
    Progress.Abort();
    return;
  }
  // An index past the pages appends the image at the end.
  const size_t Insert = std::min<size_t>(size_t(std::max(0, Params.DCX_IMAGEINDEX)), Pages);
  TMemoryStream New;
  std::vector<uint32_t> Table;
  uint8_t Head[4];
  SetLE32(Head, DCXMagic);
  New.WriteBuffer(Head, 4);
  // The table: every page of the new file, then two 0 entries.
  const std::vector<uint8_t> Zeros(4 * (Pages + 3), 0);
  New.WriteBuffer(Zeros.data(), int64_t(Zeros.size()));
  std::vector<uint8_t> Buf;
  // K runs one past the old pages so that an append is reached. With two old pages and Insert 1
  // the order is old 0, new image, old 1.
  for (size_t K = 0; K <= Pages && !Progress.Aborted(); ++K) {
    if (K == Insert) {
      Table.push_back(uint32_t(New.Position()));
      WritePCXStream(&New, Bitmap, Params, Progress);
    }
    if (K < Pages) {
      Table.push_back(uint32_t(New.Position()));
      Buf.resize(size_t(Lengths[K]));
      Stream->SetPosition(Offsets[K]);
      if (Stream->Read(Buf.data(), Lengths[K]) != Lengths[K]) {
        Progress.Abort();
        return;
      }
      New.WriteBuffer(Buf.data(), Lengths[K]);
    }
  }
  if (Progress.Aborted())
    return;
  // The page positions are known by now, so they overwrite the zeros after the magic; the two
  // entries left at 0 end the table.
  New.SetPosition(4);
  for (uint32_t O : Table) {
    SetLE32(Head, O);
    New.WriteBuffer(Head, 4);
  }
  TCodecWriter Out(Stream, Progress);
  // The old pages have been copied to New, so the stream can be emptied; the failures above return
  // before this and leave its contents alone.
  Stream->SetSize(0);
  Stream->SetPosition(0);
  Out.Put(New.Memory(), New.Size());
}
