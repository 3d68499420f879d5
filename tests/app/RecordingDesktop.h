#pragma once
// A desktop back end that records the addresses it is asked to open and, when given a list, the
// wallpapers it is asked to set, instead of opening or setting them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/DesktopBackend.h"

namespace twtest {

class TRecordingDesktop : public TDesktopBackend {
public:
  explicit TRecordingDesktop(QList<QUrl> *Urls, QStringList *Wallpapers = nullptr)
      : FUrls(Urls), FWallpapers(Wallpapers) {}
  bool OpenUrl(const QUrl &Url) override {
    FUrls->append(Url);
    return true;
  }
  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    if (!FWallpapers)
      return TDesktopBackend::SetWallpaper(FileName, Tile, Stretch);
    FWallpapers->append(FileName);
    return true;
  }

private:
  QList<QUrl> *FUrls;
  QStringList *FWallpapers;
};

} // namespace twtest
