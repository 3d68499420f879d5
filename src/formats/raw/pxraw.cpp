// The built-in RAW entry and the Canon CRW (CIFF) heap walkers. A CIFF file: "II" or "MM", the
// header length (32-bit), "HEAPCCDR"; the top heap runs from the header's end to the file's end.
// A heap's last 4 bytes give the offset of its record table (a 16-bit count, then 10-byte
// records: type, size, offset from the heap's start); types of 0x4000 or more keep their 8 bytes
// of data in the record itself. Sub-heaps are walked the same way, each at most once and at most
// 8 deep; every table, record and data range is checked against its heap and the file.

#include "formats/raw/pxraw.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

// Walks the heaps of a CRW file and turns their records into image parameters, a thumbnail and a
// maker note, or into a preview bitmap. TCiffWalker::Open has to succeed before Walk, because it
// sets the byte order and file size that the later reads and range checks use. Walk hands data
// records to a visitor; ReadCRWInfo and LoadCRWPreviewJpeg each supply one, measure candidate
// JPEGs with JpegSize and pass the chosen one to DecodeJpeg. Both catch standard exceptions raised
// during the walk. The built-in RAW reader decodes nothing and just aborts.
constexpr int MaxHeapDepth = 8;
// 256 << 20 is 268,435,456 bytes; JpegSize refuses a longer record before copying it into memory.
constexpr int64_t MaxJpegRecord = int64_t(256) << 20;

// One record's data: where it starts and how long it is.
struct TCiffRecord {
  int Kind = 0; // the low 14 bits of the type
  int64_t Position = 0;
  int64_t Size = 0;
};

using TRecordVisitor = std::function<void(const TCiffRecord &)>;

// Takes the kind without its two top type bits. A kind outside this list reaches the visitor as
// plain data and is not opened as a heap.
bool IsSubHeap(int Kind) {
  switch (Kind) {
  case 0x2800: case 0x2807: case 0x3000: case 0x3002: case 0x3003: case 0x3004: case 0x300A: case 0x300B:
    return true;
  default: return false;
  }
}

// Reads a stream it does not own. One instance serves one walk: FVisited keeps the heap starts
// already seen, so a second Walk over the same heap would return at once.
class TCiffWalker {
public:
  explicit TCiffWalker(TStream *S) : FS(S) {}

  // The header test: byte order and signature; false leaves the stream alone.
  bool Open(int64_t &HeapStart, int64_t &HeapLength) {
    FSize = FS->Size();
    // The header's 14 bytes plus the smallest heap: a 2-byte record count and the 4-byte table
    // offset.
    if (FSize < 14 + 6)
      return false;
    uint8_t H[14];
    FS->SetPosition(0);
    if (FS->Read(H, 14) != 14)
      return false;
    if (H[0] == 'I' && H[1] == 'I')
      FBig = false;
    else if (H[0] == 'M' && H[1] == 'M')
      FBig = true;
    else
      return false;
    if (std::memcmp(H + 6, "HEAPCCDR", 8) != 0)
      return false;
    const uint32_t HeaderLength = Get32(H + 2);
    if (HeaderLength < 14 || HeaderLength >= FSize)
      return false;
    HeapStart = HeaderLength;
    HeapLength = FSize - HeaderLength;
    return true;
  }

  // Visits a heap's records in table order and enters a sub-heap where its record stands. A heap
  // that fails a check is passed over without an error, so a visitor may see just part of a
  // damaged file. The top heap has depth 0, and sub-heaps are read down to depth 8.
  void Walk(int64_t Start, int64_t Length, int Depth, const TRecordVisitor &Visit) {
    // The insert stands last, so a heap is marked as visited after the other checks have passed. A
    // sub-heap at offset 0 starts where its parent does and is refused here, which ends such
    // loops.
    if (Depth > MaxHeapDepth || Length < 6 || Start < 0 || Start + Length > FSize || !FVisited.insert(Start).second)
      return;
    const uint32_t Table = Read32(Start + Length - 4);
    // Widened to 64 bits first, so a table offset near 0xFFFFFFFF cannot wrap round and pass.
    if (int64_t(Table) + 2 > Length - 4)
      return;
    const int Count = Read16(Start + Table);
    const int64_t First = Start + Table + 2;
    // In a heap of 100 bytes with Table 60, records start at 62 and have 100 - 4 - 62 = 34 bytes:
    // a count of 3 passes, while 4 needs 40 and the heap is dropped.
    if (int64_t(Count) * 10 > Start + Length - 4 - First)
      return;
    for (int I = 0; I < Count; ++I) {
      const int64_t At = First + 10 * int64_t(I);
      uint8_t R[10];
      ReadAt(At, R, 10);
      const int Type = Get16(R);
      TCiffRecord Rec;
      Rec.Kind = Type & 0x3FFF;
      // Type 0x5029 becomes Kind 0x1029, and its 8 bytes start right after the 2-byte type. Such a
      // record goes to the visitor even if its kind is on the sub-heap list.
      if (Type >= 0x4000) {
        Rec.Position = At + 2;
        Rec.Size = 8;
      } else {
        const uint32_t Size = Get32(R + 2), Offset = Get32(R + 6);
        // Data has to end at or before the record table. With Table 60, a record at offset 50
        // passes with size 10 and is skipped with size 11.
        if (int64_t(Offset) + Size > Length - 4 || int64_t(Offset) + Size > Table)
          continue; // outside its heap's data
        Rec.Position = Start + Offset;
        Rec.Size = Size;
        if (IsSubHeap(Rec.Kind)) {
          Walk(Rec.Position, Rec.Size, Depth + 1, Visit);
          continue;
        }
      }
      Visit(Rec);
    }
  }

  // A record longer than Max is cut, not refused. Max has to fit an int, as the array's size is
  // one.
  QByteArray Bytes(const TCiffRecord &R, int64_t Max) {
    QByteArray B(int(std::min(R.Size, Max)), '\0');
    ReadAt(R.Position, B.data(), B.size());
    return B;
  }
  uint16_t Get16(const uint8_t *P) const { return FBig ? uint16_t(P[0] << 8 | P[1]) : uint16_t(P[1] << 8 | P[0]); }
  uint32_t Get32(const uint8_t *P) const {
    return FBig ? uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]
                : uint32_t(P[3]) << 24 | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0];
  }

private:
  // Sets the position before each read, so a visitor can fetch record data in the middle of a walk
  // without upsetting it.
  void ReadAt(int64_t Pos, void *Buffer, int64_t Count) {
    FS->SetPosition(Pos);
    FS->ReadBuffer(Buffer, Count);
  }
  uint16_t Read16(int64_t Pos) {
    uint8_t B[2];
    ReadAt(Pos, B, 2);
    return Get16(B);
  }
  uint32_t Read32(int64_t Pos) {
    uint8_t B[4];
    ReadAt(Pos, B, 4);
    return Get32(B);
  }

  TStream *FS;
  bool FBig = false;
  int64_t FSize = 0;
  std::set<int64_t> FVisited;
};

// A text up to the record's end or a zero byte.
QString Text(const QByteArray &B, int From = 0) {
  const int End = B.indexOf('\0', From);
  return QString::fromLatin1(B.mid(From, (End < 0 ? B.size() : End) - From));
}

// The JPEG's size by a parameter read; false when it is none.
bool JpegSize(TCiffWalker &W, const TCiffRecord &R, QByteArray &Jpeg, int &Width, int &Height) {
  if (R.Size < 4 || R.Size > MaxJpegRecord)
    return false;
  // Jpeg is filled before the check, so it may hold bytes that are no JPEG; callers use it after a
  // true result.
  Jpeg = W.Bytes(R, R.Size);
  TMemoryStream S;
  S.WriteBuffer(Jpeg.constData(), Jpeg.size());
  S.SetPosition(0);
  TImgIO Probe;
  Probe.ParamsFromStreamFormat(&S, ioJPEG);
  Width = Probe.IOParams()->WIDTH;
  Height = Probe.IOParams()->HEIGHT;
  return !Probe.AbortFlag() && Width > 0 && Height > 0;
}

// Decodes into a bitmap of its own and copies that over on success, so a failed decode leaves
// Bitmap as it was.
bool DecodeJpeg(const QByteArray &Jpeg, TPxBitmap *Bitmap) {
  TPxBitmap Decoded;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Decoded);
  TMemoryStream S;
  S.WriteBuffer(Jpeg.constData(), Jpeg.size());
  S.SetPosition(0);
  IO.LoadFromStreamJpeg(&S);
  IO.SetAttachedPxBitmap(nullptr);
  if (IO.AbortFlag() || Decoded.IsEmpty())
    return false;
  Bitmap->Assign(&Decoded);
  return true;
}

// Low byte first, whatever the byte order of the CRW file; the values were already converted by
// Get16.
void PutLE16(QByteArray &B, uint32_t V) {
  B.append(char(V & 0xFF));
  B.append(char(V >> 8 & 0xFF));
}
void PutLE32(QByteArray &B, uint32_t V) {
  PutLE16(B, V & 0xFFFF);
  PutLE16(B, V >> 16);
}

} // namespace

void ReadCameraRawStream(TStream *, TPxBitmap *, TIOParamsVals &, bool, TIOProgressState &Progress) {
  Progress.Abort();
}

bool IsCameraRawStream(TStream *) {
  return false;
}

// Text and size fields are set while the walk runs, so an exception part-way leaves those read so
// far. The thumbnail and the tags are replaced after the walk has ended.
bool ReadCRWInfo(TStream *Stream, TIOParamsVals &Params) {
  if (!Stream)
    return false;
  const int64_t Saved = Stream->Position();
  try {
    TCiffWalker W(Stream);
    int64_t Start = 0, Length = 0;
    if (!W.Open(Start, Length)) {
      Stream->SetPosition(Saved);
      return false;
    }
    QByteArray Best;
    int BestW = 0, BestH = 0;
    struct TNote {
      int Tag;
      std::vector<uint16_t> Values;
    };
    std::vector<TNote> Notes;
    W.Walk(Start, Length, 0, [&](const TCiffRecord &R) {
      switch (R.Kind) {
      case 0x0805: Params.EXIF_IMAGEDESCRIPTION = Text(W.Bytes(R, 4096)); break;
      case 0x080A: {
        const QByteArray B = W.Bytes(R, 4096);
        Params.EXIF_MAKE = Text(B);
        // Make and model share this record, split by a zero byte; without one, the whole text is
        // the make and the model is emptied.
        const int Zero = B.indexOf('\0');
        Params.EXIF_MODEL = Zero >= 0 ? Text(B, Zero + 1) : QString();
        break;
      }
      case 0x080B: Params.EXIF_SOFTWARE = Text(W.Bytes(R, 4096)); break;
      case 0x1810:
        if (R.Size >= 8) {
          const QByteArray B = W.Bytes(R, 8);
          const auto *P = reinterpret_cast<const uint8_t *>(B.constData());
          Params.EXIF_EXIFIMAGEWIDTH = int32_t(W.Get32(P));
          Params.EXIF_EXIFIMAGEHEIGHT = int32_t(W.Get32(P + 4));
        }
        break;
      case 0x102A:
      case 0x102D: {
        const QByteArray B = W.Bytes(R, 65536);
        TNote N{R.Kind == 0x102A ? 4 : 1, {}};
        // Stops before a lone last byte, so an odd length loses that byte.
        for (int I = 0; I + 1 < B.size(); I += 2)
          N.Values.push_back(W.Get16(reinterpret_cast<const uint8_t *>(B.constData()) + I));
        if (!N.Values.empty())
          Notes.push_back(std::move(N));
        break;
      }
      case 0x2007:
      case 0x2008: {
        QByteArray Jpeg;
        int JW = 0, JH = 0;
        // Both sides must be smaller: after 640 x 480, a 320 x 240 image replaces it but 320 x 480
        // does not. Equal sizes keep the first one found.
        if (JpegSize(W, R, Jpeg, JW, JH) && (Best.isEmpty() || (JW < BestW && JH < BestH))) {
          Best = Jpeg;
          BestW = JW, BestH = JH;
        }
        break;
      }
      default: break;
      }
    });
    TPxBitmap *Thumb = Params.GetExifThumbnail();
    // Cleared before the test, so a file without a usable JPEG does not keep an earlier thumbnail.
    Thumb->FreeImage(true);
    if (!Best.isEmpty())
      DecodeJpeg(Best, Thumb);
    // The maker note as a little-endian IFD: count, 12-byte entries of SHORT arrays, data.
    QByteArray Ifd;
    PutLE16(Ifd, uint32_t(Notes.size()));
    QByteArray Data;
    // Offsets count from the start of Ifd. With two notes the data starts at 2 + 24 = 26; if the
    // first note has 10 values, it takes 20 bytes and the second one's offset is 46.
    const int DataStart = 2 + 12 * int(Notes.size());
    for (const TNote &N : Notes) {
      PutLE16(Ifd, uint32_t(N.Tag));
      PutLE16(Ifd, 3);
      PutLE32(Ifd, uint32_t(N.Values.size()));
      // The entry's last 4 bytes hold up to two values themselves, padded with zeros; a longer
      // array puts its offset there instead.
      if (N.Values.size() <= 2) {
        QByteArray Inline;
        for (uint16_t V : N.Values)
          PutLE16(Inline, V);
        Ifd += Inline.leftJustified(4, '\0');
      } else {
        PutLE32(Ifd, uint32_t(DataStart + Data.size()));
        for (uint16_t V : N.Values)
          PutLE16(Data, V);
      }
    }
    Ifd += Data;
    TMemoryStream &M = Params.EXIF_TAGS.Stream();
    M.SetSize(0);
    M.WriteBuffer(Ifd.constData(), Ifd.size());
    M.SetPosition(0);
    Params.EXIF_TAGS.ReadTags();
  } catch (const std::exception &) {
  }
  // Has its own try block because the stream that failed above may fail again here, and that
  // exception must not reach the caller.
  try {
    Stream->SetPosition(Saved);
  } catch (const std::exception &) {
  }
  return false;
}

// Does not restore the stream position, unlike ReadCRWInfo.
bool LoadCRWPreviewJpeg(TPxBitmap *Bitmap, TStream *Stream) {
  if (!Bitmap || !Stream)
    return false;
  try {
    TCiffWalker W(Stream);
    int64_t Start = 0, Length = 0;
    if (!W.Open(Start, Length))
      return false;
    QByteArray Best;
    int BestW = 0, BestH = 0;
    W.Walk(Start, Length, 0, [&](const TCiffRecord &R) {
      if (R.Kind != 0x2007 && R.Kind != 0x2008)
        return;
      QByteArray Jpeg;
      int JW = 0, JH = 0;
      // Both sides must be larger: after 1024 x 768, an image of 2048 x 700 is passed over.
      if (JpegSize(W, R, Jpeg, JW, JH) && (Best.isEmpty() || (JW > BestW && JH > BestH))) {
        Best = Jpeg;
        BestW = JW, BestH = JH;
      }
    });
    return !Best.isEmpty() && DecodeJpeg(Best, Bitmap);
  } catch (const std::exception &) {
    return false;
  }
}
