#include "controls/ThumbCaption.h"

#include <QFontMetrics>

QString ShortenThumbCaption(const QString &Name, const QFontMetrics &Metrics) {
  if (Metrics.horizontalAdvance(Name) <= 130)
    return Name;
  const QString Dots = QStringLiteral("...");
  QString Cut;
  for (const QChar C : Name)
    if (Metrics.horizontalAdvance(Cut + C + Dots) <= 124)
      Cut += C;
  return Cut + Dots;
}
