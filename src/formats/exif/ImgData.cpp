// TimgData: reading the sections of a JPEG file and the directories of a TIFF-structured file.

#include "formats/exif/ImgData.h"

#include <algorithm>
#include <exception>

#include <QFileInfo>

#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "platform/base/OstrelUtils.h"

namespace {

// How much of a TIFF-structured file the directory walk may reach.
constexpr int64_t TiffReadLimit = 32 * 1024 * 1024;

// Gives 0 to 255, or -1 at the end of the stream, so the end cannot be mistaken for a byte 0xFF.
int ReadByte(TStream *S) {
  uint8_t B = 0;
  return S->Read(&B, 1) == 1 ? B : -1;
}

} // namespace

TimgData::TimgData(int ReadLevel) : FReadLevel(ReadLevel) {
  Reset();
}

TimgData::~TimgData() = default;

void TimgData::Reset() {
  FSections.clear();
  // These are indices into FSections, so they must be cleared together with it.
  FExif = FJfif = FIptc = FComment = -1;
  FFirstApp1Pos = -1;
  FFileName.clear();
  FFileDateTime = 0;
  FFileSize = 0;
  FErrorText.clear();
  FExifObj.reset();
  FIptcObj.reset();
  FTiffMode = false;
  FAllRead = false;
  Data.clear();
}

// A JFIF header alone does not count as metadata.
bool TimgData::HasMetadata() const {
  return FExif >= 0 || FIptc >= 0 || FComment >= 0 || (FTiffMode && FExifObj);
}

bool TimgData::ReadFromFile(const QString &FileName) {
  try {
    ReadByExtension(FileName);
  } catch (...) {
  }
  // Asks what was stored, not what ReadByExtension returned: a file whose reading failed midway
  // still counts if a metadata section was found before.
  return HasMetadata();
}

bool TimgData::ReadByExtension(const QString &FileName) {
  Reset();
  if (!FileExistsNotDir(FileName))
    return false;
  const QFileInfo Info(FileName);
  FFileName = FileName;
  FFileDateTime = QDateTimeToDateTime(Info.lastModified());
  FFileSize = Info.size();
  // Set in advance, so that the failing returns below leave it in place; a file that does not
  // exist leaves the text empty.
  FErrorText = QStringLiteral("Not an EXIF file");
  const QString Ext = Info.suffix().toLower();
  try {
    bool Ok = false;
    if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg") || Ext == QLatin1String("jpe")) {
      TFileStream F(FileName, fmOpenRead);
      Ok = ReadJpegSections(&F);
    } else if (Ext == QLatin1String("tif") || Ext == QLatin1String("tiff") || Ext == QLatin1String("nef")) {
      TFileStream F(FileName, fmOpenRead);
      Ok = ReadTiff(&F);
    } else {
      return false;
    }
    if (!Ok)
      return false;
    FErrorText = QStringLiteral("<none>");
    return true;
  } catch (const std::exception &) {
    FErrorText = QStringLiteral("Illegal Exif construction");
    return false;
  }
}

// Stores the sections in file order and notes the indices of those that hold metadata. FAllRead is
// set only on reaching the scan or the end marker; the other ways out of the loop leave it false.
bool TimgData::ReadJpegSections(TStream *Stream) {
  if (ReadByte(Stream) != 0xFF || ReadByte(Stream) != 0xD8)
    return false;
  // Every section up to the scan is kept; N counts them as the metadata rules do (an APP1 that
  // is not taken as EXIF does not count), and metadata must start within the first four.
  int N = 0;
  bool Late = false;
  while (int(FSections.size()) < MaxSections) {
    int Marker = ReadByte(Stream);
    // Skips the 0xFF that introduces a marker and any fill bytes of the same value after it.
    while (Marker == 0xFF)
      Marker = ReadByte(Stream);
    if (Marker < 0)
      break;
    // Once four sections have counted without metadata, the rest are stored but not interpreted.
    // If a comment was among the four, EXIF may still come fifth.
    if (N == 4 && FExif < 0 && FIptc < 0 && FComment < 0)
      Late = true;
    // The end marker has no length bytes, so it must be handled before they are read.
    if (Marker == 0xD9) {
      FAllRead = true;
      break;
    }
    const int Hi = ReadByte(Stream), Lo = ReadByte(Stream);
    if (Hi < 0 || Lo < 0)
      break;
    // The length includes its own two bytes: 00 10 is 16 and leaves 14 payload bytes.
    const int Length = (Hi << 8) | Lo;
    if (Length < 2)
      break; // a length that cannot hold itself ends the walk
    // The file offset of the first payload byte, which is S.Data[2]; position P in the section,
    // counted from 1, is therefore at file offset DataPos + P - 3.
    const int64_t DataPos = Stream->Position();
    TJpegSection S;
    S.Marker = uint8_t(Marker);
    S.Length = uint16_t(Length);
    S.Data.resize(Length);
    S.Data[0] = char(Hi);
    S.Data[1] = char(Lo);
    // A section cut short is not stored.
    if (Stream->Read(S.Data.data() + 2, Length - 2) != Length - 2)
      break;
    if (Marker == 0xDA) {
      FAllRead = true;
      break;
    }
    FSections.push_back(S);
    const int I = int(FSections.size()) - 1;
    if (Late)
      continue;
    switch (Marker) {
    case 0xE0:
      ++N;
      if (FJfif < 0 && S.Data.mid(2, 5) == QByteArray("JFIF\0", 5))
        FJfif = I;
      break;
    case 0xE1:
      // The first APP1 that holds EXIF; others (XMP) and later ones are only kept.
      if (N >= 5 || FExif >= 0 || !S.Data.mid(2).startsWith(QByteArray("Exif\0", 5)))
        break;
      ++N;
      // Must be set before ReadExifSection, which finds its section through FExif.
      FExif = I;
      FFirstApp1Pos = DataPos;
      ReadExifSection();
      break;
    case 0xED:
      ++N;
      // The first such section is taken, whereas among comments the last one wins.
      if (FIptc < 0) {
        FIptc = I;
        FIptcObj = std::make_unique<TIPTCdata>(S.Data);
      }
      break;
    case 0xFE:
      ++N;
      FComment = I;
      break;
    default: ++N; break;
    }
  }
  return HasMetadata();
}

void TimgData::ReadExifSection() {
  const QByteArray &S = FSections[size_t(FExif)].Data;
  FExifObj = std::make_unique<TImageInfo>(this, FReadLevel);
  // Shares the bytes until one side changes them, so patches made in FExifObj do not alter the
  // stored section.
  FExifObj->Data = S;
  if (S.mid(2, 5) != QByteArray("Exif\0", 5)) {
    FErrorText = QStringLiteral("Incorrect Exif header");
    return;
  }
  const QByteArray Order = S.mid(8, 2);
  if (Order != "II" && Order != "MM") {
    FErrorText = QStringLiteral("Invalid Exif alignment marker");
    return;
  }
  // The byte order must be known before ReadLong below.
  BigEndian = FExifObj->BigEndian = Order == "MM";
  try {
    // The TIFF header starts at position 9 and holds the first directory's offset four bytes in,
    // at 13. An offset of 0 is taken as 17, right behind the eight-byte header, where the usual
    // offset 8 also leads.
    const int64_t O = FExifObj->ReadLong(13);
    FExifObj->ProcessDirectory(O == 0 ? 17 : O + 9, 9, 0, S.size() - 6);
  } catch (const Exception &) {
  }
}

bool TimgData::ReadTiff(TStream *Stream) {
  char Head[8];
  if (Stream->Read(Head, 8) != 8)
    return false;
  const QByteArray Order(Head, 2);
  if (Order != "II" && Order != "MM")
    return false;
  FTiffMode = true;
  const bool Big = Order == "MM";
  const uint8_t *H = reinterpret_cast<const uint8_t *>(Head);
  const uint32_t First = Big ? (uint32_t(H[4]) << 24) | (uint32_t(H[5]) << 16) | (uint32_t(H[6]) << 8) | H[7]
                             : (uint32_t(H[7]) << 24) | (uint32_t(H[6]) << 16) | (uint32_t(H[5]) << 8) | H[4];
  // S runs from file offset 8 as far as the directories may lie.
  const int64_t Length = std::min(Stream->Size() - 8, TiffReadLimit);
  QByteArray S(int(std::max<int64_t>(Length, 0)), '\0');
  // Cut to what was really read, so that Inside refuses positions beyond it.
  S.resize(int(std::max<int64_t>(Stream->Read(S.data(), S.size()), 0)));
  TJpegSection Section;
  Section.Data = S;
  FSections.push_back(Section);
  FExif = 0;
  FExifObj = std::make_unique<TImageInfo>(this, FReadLevel);
  FExifObj->TiffMode = true;
  FExifObj->Data = S;
  BigEndian = FExifObj->BigEndian = Big;
  // Position 1 of S is file offset 8, so a file offset becomes a position by subtracting 7: a
  // first directory at offset 8 starts at position 1.
  FExifObj->ProcessDirectory(int64_t(First) - 7, -7, 0, S.size());
  return true;
}
