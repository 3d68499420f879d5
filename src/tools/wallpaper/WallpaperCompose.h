#pragma once
// The wallpaper composer's rules without widgets: the starting background colour, the size and
// place of a newly added picture, the canvas's fit zoom and the mask list's files. Pure
// functions; any thread.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"
#include "tools/wallpaper/WallpaperModel.h"


namespace wallpaper {

// The composer's first background: the desktop's colour, a black desktop giving (0, 78, 152).
TColor ComposerStartColor(TColor Desktop);

// A new picture: narrower than 4:3 goes to height 300, else to width 400 (aspect kept).
TResample AddedResample(QSize Image);
// Its top-left corner: centred on the canvas, 30 pixels right and down per picture already there.
QPoint AddedPosition(QSize Canvas, QSize Picture, int Count);

// The canvas's zoom in percent: 100 when the picture fits the view, else the fit with 4 pixels
// to spare, at most 5000.
double CanvasFitZoom(QSize Picture, QSize View);

// The image files of Folder whose upper-cased extension (with its dot) is in UpperExtensions,
// sorted by name without regard to case.
QStringList MaskFileList(const QString &Folder, const QStringList &UpperExtensions);


} // namespace wallpaper
