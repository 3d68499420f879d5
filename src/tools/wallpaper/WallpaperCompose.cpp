/*
 * Decides how a picture enters the wallpaper canvas, how far the canvas zooms to fit its view,
 * which background colour it starts with and which mask files are offered.
 */
#include "WallpaperCompose.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>


namespace wallpaper {

TColor ComposerStartColor(TColor Desktop) {
  return ColorToRGB(Desktop) == 0 ? RGB(0, 78, 152) : Desktop;
}

TResample AddedResample(QSize I) {
  // Cross-multiplied in 64 bits to compare with 4:3 without rounding: 300 x 400 gives 900 < 1600,
  // so height 300 and width 225.
  if (int64_t(I.width()) * 3 < int64_t(I.height()) * 4)
    return {false, -1, 300};
  return {false, 400, -1};
}

QPoint AddedPosition(QSize Canvas, QSize Picture, int Count) {
  return {(Canvas.width() - Picture.width()) / 2 + 30 * Count, (Canvas.height() - Picture.height()) / 2 + 30 * Count};
}

double CanvasFitZoom(QSize Picture, QSize View) {
  if (Picture.isEmpty() || (Picture.width() <= View.width() && Picture.height() <= View.height()))
    return 100;
  // The smaller ratio wins: 1920 x 1080 in a 964 x 700 view gives min(0.644, 0.5), so 50.
  const double Z = std::min(double(View.height() - 4) / Picture.height(), double(View.width() - 4) / Picture.width()) * 100;
  return std::clamp(Z, 0.01, 5000.0);
}

QStringList MaskFileList(const QString &Folder, const QStringList &UpperExtensions) {
  QStringList Files;
  if (Folder.isEmpty())
    return Files;
  const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
  for (const QFileInfo &F : Entries)
    if (!F.suffix().isEmpty() && UpperExtensions.contains(u'.' + F.suffix().toUpper()))
      Files << F.absoluteFilePath();
  std::sort(Files.begin(), Files.end(), [](const QString &A, const QString &B) {
    return QFileInfo(A).fileName().compare(QFileInfo(B).fileName(), Qt::CaseInsensitive) < 0;
  });
  return Files;
}

} // namespace wallpaper
