#pragma once
// TMyMCThumbnail: the record behind one file-list item (a folder, a file, or a mounted volume
// of the Computer folder), and TFolderID, what names a folder the browser can open.
// Owned by the file-list model (one record per row); GUI thread, except that the thumbnail
// thread fills thumbnails while the list is not being rebuilt.

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class TPxBitmap;

// Shell special folders the tree knows (names by SpecialFolderName).
enum TSpecialFolder {
  SF_FILESYSTEMFOLDER = 0, // an ordinary folder: Path names it
  SF_DESKTOP,
  SF_DESKTOPDIRECTORY,
  SF_DRIVES, // Computer: the mounted volumes, no path
  SF_PERSONAL,
};

// A folder: a path (with or without a trailing "/"), or a special folder without a path.
struct TFolderID {
  TSpecialFolder Special = SF_FILESYSTEMFOLDER;
  QString Path;
  bool IsVirtual() const { return Path.isEmpty(); }
  bool IsNull() const { return Special == SF_FILESYSTEMFOLDER && Path.isEmpty(); }
  friend bool operator==(const TFolderID &, const TFolderID &) = default;
};

// "DRIVES" for the Computer folder and the other special names; a path node gives its path.
QString SpecialFolderName(TSpecialFolder Special);

class TMyMCThumbnail {
public:
  TMyMCThumbnail();
  ~TMyMCThumbnail();
  TMyMCThumbnail(const TMyMCThumbnail &) = delete;
  TMyMCThumbnail &operator=(const TMyMCThumbnail &) = delete;

  QString DisplayName; // a volume's display name; empty for file-system items
  QString FolderPath;  // the item's folder with a trailing "/"; empty for volumes
  QString FileName;    // name without folder (a volume: its display name)
  bool IsFolder = false;
  bool IsTagged = false;
  int64_t FileSize = 0; // bytes; 0 for folders
  int32_t FileTime = 0; // last write, UTC, packed DOS date-time
  int64_t FileTimeSeconds = 0; // the same to the second, since 1970-01-01 UTC (0 when unknown)
  int32_t ImageType = 0;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  int32_t PageCount = 0;
  bool ThumbReady = false; // the thumbnail is final (drawn 1:1)
  // Where the thumbnail comes from; the decoded picture lives in the list's TThumbPictures,
  // which decodes it when it is drawn. At most one source is set: the JPEG bytes as the cache
  // stores them, the row of the folder's cache table that holds them, or a small picture shared
  // by many items (placeholders) or held by a list without a cache.
  QByteArray ThumbJpeg;
  int32_t ThumbRecNo = -1;
  std::shared_ptr<const TPxBitmap> ThumbShared;
  // Names the picture in the decoded cache; a new one with every new source (0: none).
  uint64_t ThumbKey = 0;
  QString Caption;                        // the name shown under the thumbnail
  QString CellCaption;                    // Caption cut to the cell with "...", cached
  QString StripCaption;                   // the same for the full-screen strip
  bool Released = false;
  int32_t IconIndex = 0;
  int32_t CustomIndex = -1; // position in the folder's custom order; -1 none
  TFolderID AbsoluteID;     // a volume: the folder it opens
  bool SelectedInList = false;
  bool SelectedInStrip = false;

  // FileName upper-cased once, the key of every name comparison; TypeKey (extension, then
  // the name, upper-cased) is made when a sort by type needs it.
  QString NameKey;
  QString TypeKey;
  // The name's bytes are not valid in the file-name encoding: FileName shows U+FFFD in their
  // place and names another file (or none), so nothing may open the item by it.
  bool NameUndecodable = false;

  QString FullPath() const { return FolderPath + FileName; }
  // Sets FileName, Caption and NameKey.
  void SetName(const QString &Name);
  // A picture source is set.
  bool HasThumbnail() const { return ThumbKey != 0; }
  void SetThumbJpeg(QByteArray Jpeg);
  void SetThumbStored(int32_t RecNo);
  void SetThumbShared(std::shared_ptr<const TPxBitmap> Picture);
  void ClearThumb();
};
