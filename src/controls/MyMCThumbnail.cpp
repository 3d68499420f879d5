/*
 * Holds the code that sets a record's name and its thumbnail source. A name is stored with its
 * upper-cased key, so comparisons need no conversion. The picture setters first clear whatever
 * source was there, then store theirs with a new ThumbKey; empty input leaves the record without a
 * picture and with key 0.
 */
#include "MyMCThumbnail.h"

#include <atomic>

#include "imagecore/PxBitmap.h"

QString SpecialFolderName(TSpecialFolder Special) {
  switch (Special) {
  case SF_FILESYSTEMFOLDER: return QStringLiteral("Normal");
  case SF_DESKTOP: return QStringLiteral("DESKTOP");
  case SF_DESKTOPDIRECTORY: return QStringLiteral("DESKTOPDIRECTORY");
  case SF_DRIVES: return QStringLiteral("DRIVES");
  case SF_PERSONAL: return QStringLiteral("PERSONAL");
  }
  return {};
}

TMyMCThumbnail::TMyMCThumbnail() = default;
TMyMCThumbnail::~TMyMCThumbnail() = default;

void TMyMCThumbnail::SetName(const QString &Name) {
  FileName = Name;
  Caption = Name;
  NameKey = Name.toUpper();
}

namespace {

// Starts at 1, because 0 stands for no picture; the atomic count keeps keys distinct when several
// threads take them.
uint64_t NewThumbKey() {
  static std::atomic<uint64_t> Last{0};
  return ++Last;
}

} // namespace

void TMyMCThumbnail::SetThumbJpeg(QByteArray Jpeg) {
  ClearThumb();
  if (Jpeg.isEmpty())
    return;
  ThumbJpeg = std::move(Jpeg);
  ThumbKey = NewThumbKey();
}

void TMyMCThumbnail::SetThumbStored(int32_t RecNo) {
  ClearThumb();
  if (RecNo < 0)
    return;
  ThumbRecNo = RecNo;
  ThumbKey = NewThumbKey();
}

void TMyMCThumbnail::SetThumbShared(std::shared_ptr<const TPxBitmap> Picture) {
  ClearThumb();
  if (!Picture || const_cast<TPxBitmap &>(*Picture).IsEmpty())
    return;
  ThumbShared = std::move(Picture);
  ThumbKey = NewThumbKey();
}

void TMyMCThumbnail::ClearThumb() {
  ThumbJpeg = QByteArray();
  ThumbRecNo = -1;
  ThumbShared.reset();
  ThumbKey = 0;
}
