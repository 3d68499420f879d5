// TimgData: the stored sections written back in front of a JPEG's image data, and the date
// shift that patches a file in place.

#include <cmath>
#include <exception>

#include <QFile>

#include "formats/exif/ImgData.h"
#include "imagecore/PxSaveStream.h"
#include "platform/JPEGImage.h"
#include "platform/base/Stream.h"

namespace {

// JFIF 1.02, dots per inch, 300 x 300, no thumbnail.
const char DefaultJfif[] = "\xFF\xE0\x00\x10JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00";

QByteArray StreamBytes(TStream *Stream) {
  const int64_t Size = Stream->Size();
  QByteArray B(int(Size), Qt::Uninitialized);
  Stream->SetPosition(0);
  Stream->ReadBuffer(B.data(), B.size());
  return B;
}

// Where the image data of a JPEG begins after its own APP0, APP1, APP13 and COM segments (each
// tested once, in this order); -1 when it lacks SOI or a marker, or a segment runs past its end.
int64_t ImageDataStart(const QByteArray &J) {
  if (J.size() < 4 || uint8_t(J[0]) != 0xFF || uint8_t(J[1]) != 0xD8)
    return -1;
  int64_t Pos = 2;
  for (int Marker : {0xE0, 0xE1, 0xED, 0xFE}) {
    if (Pos + 4 > J.size() || uint8_t(J[int(Pos)]) != 0xFF)
      return -1;
    if (uint8_t(J[int(Pos + 1)]) != Marker)
      continue;
    const int64_t Length = (uint8_t(J[int(Pos + 2)]) << 8) | uint8_t(J[int(Pos + 3)]);
    if (Length < 2 || Pos + 2 + Length > J.size())
      return -1;
    Pos += Length + 2;
  }
  if (Pos + 2 > J.size() || uint8_t(J[int(Pos)]) != 0xFF)
    return -1;
  return Pos;
}

} // namespace

void TimgData::WriteMetadataHeader(TStream *Stream) const {
  auto Put = [Stream](int Marker, const TJpegSection *S) {
    const uint8_t M[2] = {0xFF, uint8_t(Marker)};
    Stream->WriteBuffer(M, 2);
    Stream->WriteBuffer(S->Data.constData(), S->Data.size());
  };
  const uint8_t Soi[2] = {0xFF, 0xD8};
  Stream->WriteBuffer(Soi, 2);
  if (FExif >= 0 && !FTiffMode) {
    // The EXIF object holds the section with its patches.
    TJpegSection S = FSections[size_t(FExif)];
    if (FExifObj)
      S.Data = FExifObj->Data;
    Put(0xE1, &S);
  } else if (FJfif >= 0) {
    Put(0xE0, JfifSection());
  } else {
    Stream->WriteBuffer(DefaultJfif, 18);
  }
  if (FIptc >= 0)
    Put(0xED, IptcSection());
  if (FComment >= 0)
    Put(0xFE, CommentSection());
}

QByteArray TimgData::Rebuild(const QByteArray &Jpeg) const {
  const int64_t Pos = ImageDataStart(Jpeg);
  if (Pos < 0)
    return QByteArray();
  TMemoryStream Out;
  WriteMetadataHeader(&Out);
  Out.WriteBuffer(Jpeg.constData() + Pos, Jpeg.size() - Pos);
  return QByteArray(static_cast<const char *>(Out.Memory()), int(Out.Size()));
}

bool TimgData::WriteWholeFile(const QString &FileName, const QByteArray &Jpeg) const {
  const QByteArray All = Rebuild(Jpeg);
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
    return WriteWholeFile(FileName, Image->Bytes());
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
    return WriteWholeFile(FileName, Jpeg);
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::WriteJpegStreamWithExif(TStream *Stream, const QString &FileName) {
  try {
    return WriteWholeFile(FileName, StreamBytes(Stream));
  } catch (const std::exception &) {
    return false;
  }
}

bool TimgData::MergeExifIntoJpegStream(TStream *Source, TStream *Destination) {
  try {
    const QByteArray Jpeg = StreamBytes(Source);
    const int64_t Pos = ImageDataStart(Jpeg);
    if (Pos < 0)
      return false;
    WriteMetadataHeader(Destination);
    Destination->WriteBuffer(Jpeg.constData() + Pos, Jpeg.size() - Pos);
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
