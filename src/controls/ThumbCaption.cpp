/*
 * Draws the file name under a thumbnail and, for several pages, a badge with their number. The
 * caption font is set on the painter before its metrics go to ShortenThumbCaption, so the name is
 * measured in the font it is drawn in.
 */
#include "controls/ThumbCaption.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

QString ShortenThumbCaption(const QString &Name, const QFontMetrics &Metrics) {
  // A name 128 pixels wide stays whole; one of 131 is cut to 124 or less, dots included.
  if (Metrics.horizontalAdvance(Name) <= 130)
    return Name;
  const QString Dots = QStringLiteral("...");
  QString Cut;
  for (const QChar C : Name)
    if (Metrics.horizontalAdvance(Cut + C + Dots) <= 124)
      Cut += C;
  return Cut + Dots;
}

void DrawThumbCaptionAndBadge(QPainter &P, const QRect &Cell, const QRect &Band, const QString &FileName,
                              int Pages) {
  P.save();
  QFont Caption(QStringLiteral("Verdana"));
  Caption.setPointSize(9);
  P.setFont(Caption);
  P.setPen(Qt::black);
  P.drawText(Band, Qt::AlignHCenter | Qt::AlignVCenter,
             ShortenThumbCaption(FileName.section(QLatin1Char('/'), -1), P.fontMetrics()));
  if (Pages > 1) {
    QFont Badge(QStringLiteral("Verdana"));
    Badge.setPointSize(7);
    Badge.setBold(true);
    P.setFont(Badge);
    const QString Text = QString::number(Pages) + QStringLiteral(" P");
    const int W = P.fontMetrics().horizontalAdvance(Text);
    const QRect Box(Cell.left() + 5, Cell.top() + 5, W + 4, 12);
    P.fillRect(Box, Qt::white);
    P.setPen(Qt::red);
    // A one-pixel outline covers one pixel more than its rectangle's size, hence the -1.
    P.drawRect(Box.adjusted(0, 0, -1, -1));
    P.drawText(QPoint(Cell.left() + 7, Cell.top() + 4 + P.fontMetrics().ascent()), Text);
  }
  P.restore();
}
