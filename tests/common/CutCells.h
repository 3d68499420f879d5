#pragma once
// The cells of a view's column that a user cannot read whole: the text wider than the cell's
// room ("text" in ROOM for NEED px), or a tooltip that is not the text. Empty when all read whole.

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyledItemDelegate>

namespace twtest {

inline QStringList CutCells(const QAbstractItemView &View, int Column) {
  QStringList Cut;
  const QAbstractItemModel *Model = View.model();
  const int Margins = 2 * (View.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &View) + 1);
  for (int Row = 0; Model && Row < Model->rowCount(); ++Row) {
    const QModelIndex Cell = Model->index(Row, Column);
    const QString Text = Cell.data().toString();
    const int Room = View.visualRect(Cell).width() - Margins;
    const int Need = View.fontMetrics().horizontalAdvance(Text);
    if (Room < Need)
      Cut << QStringLiteral("\"%1\" in %2 for %3 px").arg(Text).arg(Room).arg(Need);
    if (Cell.data(Qt::ToolTipRole).toString() != Text)
      Cut << QStringLiteral("\"%1\" without its tooltip").arg(Text);
  }
  return Cut;
}

// Whether View draws Cell, cut to Width pixels, from its end (the start cut away): the view's
// own drawing beside a plain delegate's cut from the left and from the middle.
inline bool DrawnFromItsEnd(QAbstractItemView &View, const QModelIndex &Cell, int Width) {
  QStyleOptionViewItem O;
  O.initFrom(&View);
  O.font = View.font();
  O.fontMetrics = View.fontMetrics();
  O.rect = QRect(0, 0, Width, View.visualRect(Cell).height());
  auto Draw = [&](const QAbstractItemDelegate &D, Qt::TextElideMode Mode) {
    QStyleOptionViewItem P = O;
    P.textElideMode = Mode;
    QImage I(O.rect.size(), QImage::Format_ARGB32);
    I.fill(Qt::white);
    QPainter Painter(&I);
    D.paint(&Painter, P, Cell);
    return I;
  };
  const QStyledItemDelegate Plain;
  const QImage Shown = Draw(*View.itemDelegateForIndex(Cell), View.textElideMode());
  return Shown == Draw(Plain, Qt::ElideLeft) && Shown != Draw(Plain, Qt::ElideMiddle);
}

} // namespace twtest
