#pragma once
// The file-name caption under a tool window's thumbnail: a name wider than 130 pixels is cut to
// the characters that fit, in order, with "..." within 124 pixels.

#include <QString>

class QFontMetrics;

// Characters that do not fit are skipped and the later ones still tried; then "..." follows.
QString ShortenThumbCaption(const QString &Name, const QFontMetrics &Metrics);
