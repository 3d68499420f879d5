// TimgData: the stored sections written back in front of a JPEG's image data, and the date
// shift that patches a file in place.

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <QFile>

#include "formats/exif/ImgData.h"
#include "imagecore/PxSaveStream.h"
#include "platform/JPEGImage.h"
#include "platform/base/Stream.h"

namespace {

QByteArray StreamBytes(TStream *Stream) {
  const int64_t Size = Stream->Size();
  QByteArray B(int(Size), Qt::Uninitialized);
  Stream->SetPosition(0);
  Stream->ReadBuffer(B.data(), B.size());
  return B;
}

// Segments the stored metadata stands for: APPn but the Adobe colour marker (APP14, part of
// how the image data decodes), and comments.
bool IsMetadataMarker(int Marker) {
  return (Marker >= 0xE0 && Marker <= 0xEF && Marker != 0xEE) || Marker == 0xFE;
}

bool IsExifSegment(const QByteArray &J, int64_t Pos, int64_t Size) {
  return uint8_t(J[int(Pos + 1)]) == 0xE1 && Size >= 10 && J.mid(int(Pos + 4), 5) == QByteArray("Exif\0", 5);
}

struct TSpan {
  int64_t Pos = 0, Size = 0; // from the 0xFF of the marker, marker and length included
  int Marker = 0;
};

// The segments of a JPEG after SOI up to its scan (or end) and where the scan starts; false when
// it lacks SOI or a marker, or a segment runs past its end.
bool SplitJpeg(const QByteArray &J, std::vector<TSpan> &Spans, int64_t &ScanStart) {
  Spans.clear();
  if (J.size() < 4 || uint8_t(J[0]) != 0xFF || uint8_t(J[1]) != 0xD8)
    return false;
  int64_t Pos = 2;
  for (;;) {
    if (Pos + 2 > J.size() || uint8_t(J[int(Pos)]) != 0xFF)
      return false;
    int64_t M = Pos + 1;
    while (M < J.size() && uint8_t(J[int(M)]) == 0xFF)
      ++M; // fill bytes
    if (M >= J.size())
      return false;
    const int Marker = uint8_t(J[int(M)]);
    if (Marker == 0xDA || Marker == 0xD9) {
      ScanStart = M - 1;
      return true;
    }
    if (M + 3 > J.size())
      return false;
    const int64_t Length = (uint8_t(J[int(M + 1)]) << 8) | uint8_t(J[int(M + 2)]);
    if (Length < 2 || M + 1 + Length > J.size())
      return false;
    Spans.push_back(TSpan{M - 1, Length + 2, Marker});
    Pos = M + 1 + Length;
  }
}

void PutSection(QByteArray &Out, int Marker, const QByteArray &Data) {
  Out.append(char(0xFF)).append(char(Marker)).append(Data);
}

} // namespace

QByteArray TimgData::ExifSectionData() const {
  if (FExif < 0 || FTiffMode)
    return QByteArray();
  return FExifObj ? FExifObj->Data : FSections[size_t(FExif)].Data;
}

void TimgData::WriteMetadataHeader(TStream *Stream) const {
  // The JFIF header stays beside the EXIF block on purpose: readers that take the resolution
  // from either one find it.
  QByteArray Out("\xFF\xD8", 2);
  if (FJfif >= 0)
    PutSection(Out, 0xE0, FSections[size_t(FJfif)].Data);
  for (int I = 0; I < int(FSections.size()); ++I) {
    const TJpegSection &S = FSections[size_t(I)];
    if (I == FJfif || FTiffMode || !IsMetadataMarker(S.Marker))
      continue;
    PutSection(Out, S.Marker, I == FExif ? ExifSectionData() : S.Data);
  }
  Stream->WriteBuffer(Out.constData(), Out.size());
}

void TimgData::SetResolution(int X, int Y) {
  if (X < 1 || Y < 1)
    return;
  if (FExifObj && !FTiffMode)
    FExifObj->SetResolution(X, Y);
  if (FJfif < 0)
    return;
  // Length, "JFIF\0", version, units, X and Y density.
  QByteArray &D = FSections[size_t(FJfif)].Data;
  if (D.size() < 14)
    return;
  X = std::min(X, 65535);
  Y = std::min(Y, 65535);
  D[9] = 1;
  D[10] = char(X >> 8);
  D[11] = char(X & 0xFF);
  D[12] = char(Y >> 8);
  D[13] = char(Y & 0xFF);
}

QByteArray TimgData::Rebuild(const QByteArray &Jpeg, bool WholeMetadata) const {
  std::vector<TSpan> Spans;
  int64_t Scan = 0;
  if (!SplitJpeg(Jpeg, Spans, Scan))
    return QByteArray();
  const QByteArray Exif = ExifSectionData();
  QByteArray Out;
  if (WholeMetadata && !FTiffMode) {
    if (!FAllRead)
      return QByteArray();
    TMemoryStream Head;
    WriteMetadataHeader(&Head);
    Out = QByteArray(static_cast<const char *>(Head.Memory()), int(Head.Size()));
    for (const TSpan &S : Spans)
      if (!IsMetadataMarker(S.Marker))
        Out.append(Jpeg.constData() + S.Pos, int(S.Size));
  } else {
    // The target's own segments with the stored EXIF block in place of its own (or after a
    // leading JFIF header when it has none; the JFIF header is kept beside it on purpose).
    Out = QByteArray("\xFF\xD8", 2);
    const bool HasOwn = std::any_of(Spans.begin(), Spans.end(),
                                    [&](const TSpan &S) { return IsExifSegment(Jpeg, S.Pos, S.Size); });
    bool Placed = Exif.isEmpty();
    for (size_t I = 0; I < Spans.size(); ++I) {
      const TSpan &S = Spans[I];
      const bool Own = IsExifSegment(Jpeg, S.Pos, S.Size);
      if (Own && !Exif.isEmpty()) {
        if (!Placed)
          PutSection(Out, 0xE1, Exif);
        Placed = true;
        continue;
      }
      if (!Placed && !HasOwn && !(I == 0 && S.Marker == 0xE0)) {
        PutSection(Out, 0xE1, Exif);
        Placed = true;
      }
      Out.append(Jpeg.constData() + S.Pos, int(S.Size));
    }
    if (!Placed)
      PutSection(Out, 0xE1, Exif);
  }
  Out.append(Jpeg.constData() + Scan, int(Jpeg.size() - Scan));
  return Out;
}

bool TimgData::WriteWholeFile(const QString &FileName, const QByteArray &Jpeg, bool WholeMetadata) const {
  const QByteArray All = Rebuild(Jpeg, WholeMetadata);
  if (All.isEmpty())
    return false;
  TPxSaveStream Out(FileName);
  Out.WriteBuffer(All.constData(), All.size());
  return Out.Commit();
}

bool TimgData::WriteJpegImageWithExif(TJPEGImage *Image, const QString &FileName, bool AdjustSize) {
  try {
    if (AdjustSize && FExifObj)
      FExifObj->SetImageSize(Image->Width(), Image->Height());
    return WriteWholeFile(FileName, Image->Bytes(), false);
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::WriteExifToJpegFile(const QString &FileName) {
  try {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
      return false;
    const QByteArray Jpeg = F.readAll();
    F.close();
    return WriteWholeFile(FileName, Jpeg, true);
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::WriteJpegStreamWithExif(TStream *Stream, const QString &FileName) {
  try {
    return WriteWholeFile(FileName, StreamBytes(Stream), false);
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::MergeExifIntoJpegStream(TStream *Source, TStream *Destination) {
  try {
    const QByteArray All = Rebuild(StreamBytes(Source), false);
    if (All.isEmpty())
      return false;
    Destination->WriteBuffer(All.constData(), All.size());
    Destination->SetPosition(0);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::ShiftExifDates(const QString &FileName, int Hours, int Minutes, TDateTime NewDateTime) {
  if (FFirstApp1Pos <= 3 || !FExifObj)
    return false;
  TImageInfo &I = *FExifObj;
  const TDateTime Low = EncodeDate(1980, 1, 1), High = EncodeDate(2100, 1, 1);
  std::vector<int64_t> Dates;
  for (int64_t P : {I.DateTimePos, I.DateTimeOriginalPos, I.DateTimeDigitizedPos}) {
    if (P <= 0)
      continue;
    const TDateTime D = I.ReadDateAt(P);
    if (D > Low && D < High)
      Dates.push_back(P);
  }
  if (Dates.empty())
    return false;
  QFile F(FileName);
  if (!F.open(QIODevice::ReadWrite))
    return false;
  bool Written = true;
  for (int64_t P : Dates) {
    const int64_t Offset = FFirstApp1Pos + P - 3;
    // Only where the file still holds the date that was read.
    if (!F.seek(Offset) || F.read(19) != I.Data.mid(int(P - 1), 19))
      continue;
    const TDateTime Old = I.ReadDateAt(P);
    TDateTime New;
    if (Hours == 1000000)
      New = std::floor(NewDateTime) + (Old - std::floor(Old));
    else if (Hours == 2000000)
      New = NewDateTime;
    else
      New = Old + (Hours + Minutes / 60.0) / 24.0;
    I.WriteDateAt(P, New);
    Written = F.seek(Offset) && F.write(I.Data.mid(int(P - 1), 19)) == 19 && Written;
  }
  return F.flush() && Written;
}
