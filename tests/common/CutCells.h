#pragma once
// The cells of a view's column that a user cannot read whole: the text wider than the cell's
// room ("text" in ROOM for NEED px), or a tooltip that is not the text. Empty when all read whole.

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>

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

} // namespace twtest
