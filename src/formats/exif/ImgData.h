#pragma once
// TimgData: the metadata of one file as stored: the sections of a JPEG up to its scan (with
// its EXIF, JFIF, IPTC and comment sections) or the directories of a TIFF-structured file, the
// EXIF tags decoded by a TImageInfo, and the writers that put the stored sections back in front
// of a JPEG's image data. Created per task (read level 255); one thread at a time.
//
// A rewrite keeps every segment it does not mean to change, in its order, once, the JFIF
// header first after SOI: WriteExifToJpegFile puts all stored APPn (but the Adobe colour
// marker) and comment segments in place of the target's own; the writers of a new image
// (stream, image holder, merge) replace only the target's EXIF block by the stored one.
//
// Reads never raise: the result and ErrorText tell the outcome. Writers and the date shift
// return false on any error and leave the target as it was: whole files are written to a
// temporary file renamed over the target only on success; the date shift patches 19 bytes in
// place, and only where the file still holds what was read.

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/exif/ImageInfo.h"
#include "platform/base/DateTime.h"

class TJPEGImage;
class TStream;

// The IPTC section kept with the metadata; nothing parses it here.
class TIPTCdata {
public:
  explicit TIPTCdata(const QByteArray &Section) : Data(Section) {}
  QByteArray Data;
};

struct TJpegSection {
  uint8_t Marker = 0;
  uint16_t Length = 0;
  QByteArray Data; // the two length bytes, then Length - 2 payload bytes
};

class TimgData : public tEndInd {
public:
  // Beyond this many sections before the scan the file is not taken as a whole.
  static constexpr int MaxSections = 4096;

  explicit TimgData(int ReadLevel = 255);
  ~TimgData();
  TimgData(const TimgData &) = delete;
  TimgData &operator=(const TimgData &) = delete;

  // By extension (.jpg .jpeg .jpe; .tif .tiff .nef); true when metadata was found.
  bool ReadFromFile(const QString &FileName);
  bool ReadByExtension(const QString &FileName);
  bool ReadJpegSections(TStream *Stream);
  bool ReadTiff(TStream *Stream);
  bool HasMetadata() const;
  bool HasExif() const { return FExifObj != nullptr; }
  void Reset();

  // Writers (see the class comment).
  bool WriteJpegImageWithExif(TJPEGImage *Image, const QString &FileName, bool AdjustSize);
  bool WriteExifToJpegFile(const QString &FileName);
  bool WriteJpegStreamWithExif(TStream *Stream, const QString &FileName);
  bool MergeExifIntoJpegStream(TStream *Source, TStream *Destination);
  // SOI, the stored JFIF header and then every other stored metadata section in file order,
  // the EXIF section with its patches.
  void WriteMetadataHeader(TStream *Stream) const;
  // The resolution in the EXIF block (when it holds one) and in the stored JFIF header, in dots
  // per inch; values below 1 leave both.
  void SetResolution(int X, int Y);
  // The EXIF block's JPEG thumbnail (empty when it has none) and its replacement; false when
  // the block has no thumbnail or the new one does not fit a segment.
  QByteArray ExifThumbnail() const;
  bool SetExifThumbnail(const QByteArray &Jpeg);
  // Shifts the EXIF dates of the file last read by Hours and Minutes (Hours 1000000: to
  // NewDateTime's day, keeping the time; 2000000: to NewDateTime); only dates after 1980 and
  // before 2100 move. True once the file was opened.
  bool ShiftExifDates(const QString &FileName, int Hours, int Minutes, TDateTime NewDateTime);

  TImageInfo *ExifObj() const { return FExifObj.get(); }
  TIPTCdata *IptcObj() const { return FIptcObj.get(); }
  int SectionCount() const { return int(FSections.size()); }
  const TJpegSection &Section(int I) const { return FSections[size_t(I)]; }
  const TJpegSection *ExifSection() const { return Ref(FExif); }
  const TJpegSection *JfifSection() const { return Ref(FJfif); }
  const TJpegSection *IptcSection() const { return Ref(FIptc); }
  const TJpegSection *CommentSection() const { return Ref(FComment); }
  int64_t FirstApp1Pos() const { return FFirstApp1Pos; }
  const QString &ErrorText() const { return FErrorText; }
  void SetErrorText(const QString &Text) { FErrorText = Text; }
  const QString &FileName() const { return FFileName; }
  TDateTime FileDateTime() const { return FFileDateTime; }
  int64_t FileSize() const { return FFileSize; }
  bool TiffMode() const { return FTiffMode; }
  // The JPEG's sections were read up to its scan (or end), so a rewrite can keep them all.
  bool AllSectionsRead() const { return FAllRead; }

private:
  const TJpegSection *Ref(int I) const { return I >= 0 ? &FSections[size_t(I)] : nullptr; }
  void ReadExifSection();
  // Jpeg with the stored metadata (WholeMetadata) or only the stored EXIF block in place of
  // its own; empty when Jpeg does not start with SOI, its segments do not hold together, or the
  // stored sections were not all read.
  QByteArray Rebuild(const QByteArray &Jpeg, bool WholeMetadata) const;
  bool WriteWholeFile(const QString &FileName, const QByteArray &Jpeg, bool WholeMetadata) const;
  // The EXIF section as it is to be written (with the EXIF object's patches).
  QByteArray ExifSectionData() const;

  int FReadLevel;
  std::vector<TJpegSection> FSections;
  int FExif = -1, FJfif = -1, FIptc = -1, FComment = -1;
  int64_t FFirstApp1Pos = -1;
  QString FFileName;
  TDateTime FFileDateTime = 0;
  int64_t FFileSize = 0;
  QString FErrorText;
  std::unique_ptr<TImageInfo> FExifObj;
  std::unique_ptr<TIPTCdata> FIptcObj;
  bool FTiffMode = false;
  bool FAllRead = false;
};
