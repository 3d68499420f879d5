#pragma once
// The file-name caption under a tool window's thumbnail: a name wider than 130 pixels is cut to
// the characters that fit, in order, with "..." within 124 pixels.

#include <QString>

class QFontMetrics;

// Characters that do not fit are skipped and the later ones still tried; then "..." follows.
QString ShortenThumbCaption(const QString &Name, const QFontMetrics &Metrics);

class QPainter;
class QRect;

// A tool window's entry drawing after its thumbnail: the file name (no folder) in Verdana 9
// black, shortened, centred in Band; with more than one page, the badge "N P" in Verdana 7 bold
// red on a white box with a red frame at the cell's top-left corner.
void DrawThumbCaptionAndBadge(QPainter &Painter, const QRect &Cell, const QRect &Band, const QString &FileName,
                              int Pages);
