/*
 * Moves EXIF data between a parameter record and TIFF-structured bytes by handing the work to the
 * TIFF reader and writer with no main bitmap. Reads go first into a scratch record, and
 * CopyExifParams then carries the EXIF fields over to the caller's record. A second pass in
 * thumbnail mode fills the record's thumbnail. Both passes start at the TIFF header, so the stream
 * is repositioned between them.
 */
#include "formats/exif/ExifBlock.h"

#include <cstring>
#include <exception>

#include "formats/tiff/tiffilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxMemStream.h"
#include "imagecore/PxStreamHead.h"

namespace {

constexpr int ExifHeaderSize = 6;
constexpr int TiffSearchBytes = 131072;

// A progress record of its own, for reads inside this unit.
struct TLocalProgress {
  // State points at this member, so the record must outlive the read that uses State. The atomic
  // makes the struct non-copyable, which keeps that pointer valid.
  std::atomic<bool> Aborted{false};
  TIOProgressState State;
  TLocalProgress() { State.Aborting = &Aborted; }
};

// Thumbnail-mode read of one page into Thumb; false when it failed or decoded nothing. The
// page's parameters go to a record without owner, so no view hears of them.
bool ReadThumbnailPage(TStream *Stream, int64_t Pos, int Page, TPxBitmap *Thumb) {
  TLocalProgress Progress;
  TIOParamsVals Scratch;
  Scratch.SetImageIndex(Page);
  // An earlier pass has moved the stream, and the TIFF reader must start at the header again.
  Stream->SetPosition(Pos);
  int Count = 0;
  ReadTIFFStream(Thumb, Stream, Count, &Scratch, Progress.State, false, nullptr, true, true, true);
  return !Progress.Aborted && !Thumb->IsEmpty();
}

} // namespace

QByteArray BuildExifApp1(TIOParamsVals &Params) {
  TMemoryStream S;
  TLocalProgress Progress;
  WriteTIFFStream(&S, false, nullptr, Params, Progress.State);
  // The explicit length is needed because the literal contains zero bytes, where a length scan
  // would stop.
  QByteArray B("Exif\0\0", ExifHeaderSize);
  B.append(static_cast<const char *>(S.Memory()), int(S.Size()));
  return B;
}

bool ReadExifFromApp1(const void *Data, int64_t Size, TIOParamsVals &Params) {
  const auto *P = static_cast<const uint8_t *>(Data);
  // The size test comes first, so the comparison has its bytes. The sixth byte is skipped without
  // being compared.
  if (!P || Size < ExifHeaderSize || std::memcmp(P, "Exif\0", 5) != 0)
    return false;
  try {
    TPxMemStream S(P + ExifHeaderSize, Size - ExifHeaderSize);
    TIOParamsVals Scratch(Params.Owner());
    TLocalProgress Progress;
    int Count = 0;
    ReadTIFFStream(nullptr, &S, Count, &Scratch, Progress.State, true, nullptr, true, true, false);
    if (Progress.Aborted)
      return false;
    // Params is first touched here, after the abort check.
    TPxBitmap *Thumb = Params.GetExifThumbnail();
    Thumb->FreeImage(true);
    CopyExifParams(Scratch, Params);
    Params.EXIF_HASEXIF = true;
    // Page 1 is IFD 1, where EXIF keeps its thumbnail. A failed thumbnail is emptied and the
    // result is still true.
    if (!ReadThumbnailPage(&S, 0, 1, Thumb))
      Thumb->FreeImage(true);
    ApplyExifOrientation(Thumb, Params.EXIF_ORIENTATION);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

int64_t FindTiffHeader(TStream *Stream) {
  const int64_t Size = Stream->Size();
  const QByteArray B = PeekStream(Stream, TiffSearchBytes);
  const auto *P = reinterpret_cast<const uint8_t *>(B.constData());
  // A TIFF header takes 8 bytes: byte order, 2-byte magic, 4-byte IFD offset. 49 49 2A 00 08 00 00
  // 00 gives magic 42 and offset 8.
  for (int I = 0; I + 8 <= B.size(); ++I) {
    const bool II = P[I] == 'I' && P[I + 1] == 'I';
    const bool MM = P[I] == 'M' && P[I + 1] == 'M';
    if (!II && !MM)
      continue;
    const uint16_t Magic = II ? uint16_t(P[I + 2] | (P[I + 3] << 8)) : uint16_t((P[I + 2] << 8) | P[I + 3]);
    const int32_t Ifd = int32_t(II ? PeekLE32(B, I + 4) : PeekBE32(B, I + 4));
    if (Ifd >= 0 && Ifd < Size && (Magic == 42 || Magic == 0x4F52 || Magic == 0x5352))
      return I;
  }
  return -1;
}

bool ReadExifFromTiffStream(TStream *Stream, TIOParamsVals &Params) {
  TStreamPositionGuard Guard(Stream);
  const int64_t Pos = Guard.Position();
  TIOParamsVals Scratch(Params.Owner());
  TPxBitmap *Thumb = Params.GetExifThumbnail();
  Thumb->FreeImage(true);
  TLocalProgress Progress;
  int Count = 0;
  ReadTIFFStream(nullptr, Stream, Count, &Scratch, Progress.State, true, nullptr, true, true, false);
  CopyExifParams(Scratch, Params);
  Params.EXIF_HASEXIF = true;
  bool Got = ReadThumbnailPage(Stream, Pos, 0, Thumb) && !BitmapIsAllZero(Thumb);
  if (!Got)
    Got = ReadThumbnailPage(Stream, Pos, 1, Thumb) && !BitmapIsAllZero(Thumb);
  if (!Got)
    Thumb->FreeImage(true);
  return true;
}

void CopyExifParams(TIOParamsVals &S, TIOParamsVals &D) {
  D.AssignExifValues(&S);
  D.EXIF_IMAGEDESCRIPTION = S.TIFF_IMAGEDESCRIPTION;
  // The setters run after the bulk assignment, so their values are the last ones written.
  D.SetEXIFOrientation(S.EXIF_ORIENTATION);
  D.SetEXIFXResolution(S.EXIF_XRESOLUTION);
  D.SetEXIFYResolution(S.EXIF_YRESOLUTION);
}
