#include "MyMCThumbnail.h"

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

bool TMyMCThumbnail::HasThumbnail() const {
  return Thumbnail && !Thumbnail->IsEmpty();
}
