#pragma once
// The EXIF data of one file decoded into named tag entries (TImageInfo), and the in-place
// patches of dates, resolution, image size and single values in the stored section S.
//
// Positions count from 1 in S. In a JPEG, S is the APP1 section (two length bytes, "Exif", two
// zero bytes, the TIFF header at position 9: the base of stored offsets is 9). In a TIFF file S
// holds the file from offset 8 on (base -7). Every value is read only when it lies wholly
// inside S; a malformed entry or directory is skipped and what was read before stays. Nothing
// here raises to the caller.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/base/DateTime.h"

class TimgData;

// Byte order of the EXIF data and the buffer the values are read from.
class tEndInd {
public:
  bool BigEndian = false;
  QByteArray Data;
  // 16- and 32-bit values at position P (from 1); ERangeError when not wholly inside Data.
  uint32_t ReadWord(int64_t P) const;
  uint32_t ReadLong(int64_t P) const;
  bool Inside(int64_t P, int64_t Size) const { return P >= 1 && Size >= 0 && P - 1 + Size <= Data.size(); }
};

class TTagEntry {
public:
  int TagSet = 0; // 0 main directories, 1 GPS
  int ValueType = 0;
  int RecordNumber = 0;
  int TagNumber = 0; // 0: the empty entry
  QString TagName;
  QString Description;
  QString ValueTexts;
  QString DisplayText;
  QByteArray RawBytes;
  int64_t RawPosition = 0;
  QString FormatPattern;
  int64_t RawSize = 0;
};

class TImageInfo : public tEndInd {
public:
  TImageInfo(TimgData *Owner, int ReadLevel);
  virtual ~TImageInfo() = default;

  // Index of the first stored entry named Name (ignoring case), -1 when none.
  virtual int FindTagIndex(const QString &Name) const;
  // Its display text, empty when none.
  virtual QString GetTagText(const QString &Name) const;
  // Its numeric value rounded, 0 when none.
  int GetTagInteger(const QString &Name) const;
  const TTagEntry *GetTagByName(const QString &Name) const;
  // DateTimeOriginal, else DateTimeDigitized, else 0.
  TDateTime GetDateTimeOriginal() const;
  TDateTime GetDateTime() const { return DateTimePos > 0 ? ReadDateAt(DateTimePos) : 0; }

  // Patches of S (the stored section the writers emit); display texts are not refreshed.
  bool SetTagValue(const QString &Name, int Value);
  void SetResolution(int X, int Y);
  void SetImageSize(int Width, int Height);
  static TDateTime ExifTextToDateTime(const QString &Text);
  TDateTime ReadDateAt(int64_t P) const;
  void WriteDateAt(int64_t P, TDateTime Value);
  void PutWord(uint32_t Value, int64_t P);
  void PutLong(uint32_t Value, int64_t P);

  // The directory walk from Start (see the header comment); Kind 0 main, 1 GPS.
  void ProcessDirectory(int64_t Start, int64_t Base, int Kind, int64_t Limit, int Depth = 0);
  QString FormatValue(const QByteArray &Raw, int Type, const QString &ValueTexts,
                      const QString &Pattern) const;
  double NumericValue(const QByteArray &Raw, int Type) const;

  int ReadLevel() const { return FReadLevel; }
  const std::vector<TTagEntry> &Tags() const { return FTags; }
  int TagCount() const { return int(FTags.size()); }
  const QStringList &VisitedDirectories() const { return FVisited; }

  // Patchable positions in S (0 when absent).
  int64_t XResolutionPos = 0, YResolutionPos = 0, ResolutionUnitPos = 0;
  int64_t DateTimePos = 0, DateTimeOriginalPos = 0, DateTimeDigitizedPos = 0;
  int64_t WidthPos = 0, HeightPos = 0;
  int WidthType = 0, HeightType = 0;
  int64_t WidthValue = 0, HeightValue = 0;
  QString CameraMake;
  QByteArray MakerNote;
  int64_t MakerNotePos = 0;
  // The maker the maker note was recognised as ("NIKON", "CANON", ...), empty when none.
  QString MakerNoteMaker;
  bool TiffMode = false;

private:
  void ProcessEntry(int64_t E, int64_t Base, int Kind, int64_t Limit, int Depth);
  void ReadMakerNote();

  TimgData *FOwner;
  int FReadLevel;
  std::vector<TTagEntry> FTags;
  QStringList FVisited;
  int64_t FEntriesRead = 0;
};
