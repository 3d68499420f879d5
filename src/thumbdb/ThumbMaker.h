#pragma once
// TThumbMaker: makes one thumbnail (a file's picture scaled to the thumbnail size, or a folder's
// picture with up to four samples) in its work bitmap and encodes it as the cache's JPEG. Each
// decode worker of the thumbnail thread owns one; an object is used by one thread at a time.
// Errors never escape: a file that cannot be read gives type 0 and the bad-image picture.

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include "formats/media/RawLoaders.h"

class TImgIO;
class TImgProc;
class TPxBitmap;

// What a file's thumbnail reports: the image's size (as stored), type number, pages.
struct TMadeThumb {
  int Width = 0, Height = 0, ImageType = 0, Pages = 0;
};

// The four sample cells of a folder thumbnail at a thumbnail width.
struct TFolderSampleCells {
  int Width = 0, Height = 0;
  QPoint Pos[4];
};
TFolderSampleCells FolderSampleCellsOf(int ThumbnailWidth);

// The type number of a Photoshop, camera RAW or video extension (upper case with dot); 0 for
// the rest, which the I/O engine reads.
int SpecialImageTypeOfExtension(const QString &UpperExt);

// Reads a Photoshop file into an engine (the frame's loader); false on any error.
using TPSDLoader = std::function<bool(const QString &Path, TImgIO *IO, int &Width, int &Height)>;

class TThumbMaker {
public:
  TThumbMaker();
  ~TThumbMaker();
  TThumbMaker(const TThumbMaker &) = delete;
  TThumbMaker &operator=(const TThumbMaker &) = delete;

  // Settings of the making, set before use.
  int ThumbnailWidth = 120, ThumbnailHeight = 90;
  bool AutoOrientation = true;
  bool ShowHiddenFiles = false;
  QSet<QString> Extensions; // what the browser shows (upper case, with dot): folder samples
  TPSDLoader LoadPSD;       // none: Photoshop files are unreadable
  TRawOptions RawOptions;   // camera RAW files: the RAW settings (read once the plug-in is ready)
  bool VideoThumbnail = true; // videos show their still (else the placeholder)
  // Waits until a file can be opened (WaitForFileUnlocked); replaceable by tests.
  std::function<void(const QString &Path)> WaitUnlocked;

  std::unique_ptr<TPxBitmap> ThumbWorkBitmap;
  std::unique_ptr<TImgIO> ThumbLoadIO;
  std::unique_ptr<TImgIO> ThumbSaveIO;
  std::unique_ptr<TImgProc> ThumbWorkProc;

  // A file's thumbnail into ThumbWorkBitmap.
  TMadeThumb MakeThumbnail(const QString &Path);
  // A folder's picture into ThumbWorkBitmap (the placeholder with up to four samples).
  void MakeFolderThumbnail(const QString &FolderPath);
  void DrawFolderSamples(const QStringList &Files, TPxBitmap &Picture);
  // ThumbWorkBitmap as the cache's JPEG (baseline, quality 80, 4:2:0); empty on failure.
  QByteArray SaveJpeg();

  // Decodes a cached JPEG into Target; false (Target untouched) when it cannot be read.
  static bool LoadJpegBlob(const QByteArray &Jpeg, TPxBitmap &Target);

private:
  // Loads Path into ThumbWorkBitmap at the wanted size; its type (0 when nothing was read).
  int LoadForThumbnail(const QString &Path, int WantWidth, int WantHeight, bool EmbeddedThumbnails, TMadeThumb *Made);
  // Scales ThumbWorkBitmap down into Width x Height by the thumbnail rule.
  void ScaleDown(int Width, int Height);

  std::unique_ptr<TPxBitmap> FPlaceholder; // the folder picture at ThumbnailWidth
  int FPlaceholderWidth = 0;
};
