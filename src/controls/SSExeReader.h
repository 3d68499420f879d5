#pragma once
// TSSExeReader: a slideshow program file opened for playing. The database is read in place,
// read-only, from the offset the trailer gives; the records' names, dates and sizes are read at
// once, the blobs when asked for. Every failure to open raises ESSExeError with a message for the
// user. One thread; InitMiniDB must have run.

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "controls/SSExeFile.h"
#include "platform/base/Exceptions.h"

class QObject;
class TMiniDatabase;
class TMiniTable;
class TSSExeSettings;

TW_DECLARE_EXCEPTION(ESSExeError, Exception)

struct TSSExeImageEntry {
  QString FileName;
  double FileDateTime = 0;
  double ExifDateTime = 0;
};

struct TSSExeThumbEntry {
  QString FileName;
  int Width = 0, Height = 0, Size = 0, ImageType = 0;
};

struct TSSExeMusicEntry {
  QString FileName;
  double FileDateTime = 0;
};

class TSSExeReader {
public:
  explicit TSSExeReader(const QString &FileName);
  ~TSSExeReader();
  TSSExeReader(const TSSExeReader &) = delete;
  TSSExeReader &operator=(const TSSExeReader &) = delete;

  const TSSExeLayout &Layout() const { return FLayout; }
  const TSSExeSettings &Settings() const { return *FSettings; }
  // The cover JPEG; empty without an initial window.
  const QByteArray &Cover() const { return FCover; }
  const std::vector<TSSExeImageEntry> &Images() const { return FImages; }
  const std::vector<TSSExeThumbEntry> &Thumbs() const { return FThumbs; }
  const std::vector<TSSExeMusicEntry> &Musics() const { return FMusics; }
  // The stored bytes of entry Index; raises ESSExeError when they cannot be read.
  QByteArray ImageData(int Index);
  QByteArray ThumbData(int Index);
  QByteArray MusicData(int Index);

private:
  QByteArray BlobAt(TMiniTable *Table, const char *Field, int Index, int Count);

  QString FFileName;
  TSSExeLayout FLayout;
  std::unique_ptr<QObject> FOwner;
  TMiniDatabase *FDatabase = nullptr;
  TMiniTable *FImageTable = nullptr, *FThumbTable = nullptr, *FMusicTable = nullptr;
  std::unique_ptr<TSSExeSettings> FSettings;
  QByteArray FCover;
  std::vector<TSSExeImageEntry> FImages;
  std::vector<TSSExeThumbEntry> FThumbs;
  std::vector<TSSExeMusicEntry> FMusics;
};
