/*
 * Finds widgets by caption or key on the GUI thread, sends them mouse events or reads what they
 * show, and hands the result back to the test's thread. Every step passes a function to OnGui that
 * writes into the caller's locals by reference, which relies on OnGui returning after the function
 * has run. The steps that click or drag end with ClickPause, so the program can react before the
 * next step. A missing widget never stops a test here: it yields false, an empty result or a
 * recorded failure.
 */
#include "WindowSteps.h"

#include <functional>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>

#include "Journey_p.h"

namespace journey {

using namespace detail;

// Searches the tab bars of the active window and clicks the first visible tab with this caption.
// It records no failure itself, so the caller has to check the result.
bool ClickTab(TJourney &J, const QString &Caption) {
  bool Found = false;
  J.OnGui([Caption, &Found] {
    QWidget *Win = TJourney::ActiveWindow();
    if (!Win)
      return;
    for (QTabBar *Bar : Win->findChildren<QTabBar *>()) {
      // Pages inside hidden pages have tab bars too, and one of them may hold the same caption.
      // This OnScreen takes a widget and is not the step of that name below.
      if (!OnScreen(Bar))
        continue;
      for (int I = 0; I < Bar->count(); ++I)
        if (Plain(Bar->tabText(I)) == Caption && Bar->isTabVisible(I)) {
          Found = true;
          MouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->tabRect(I).center());
          return;
        }
    }
  });
  ClickPause();
  return Found;
}

// A widget found under the caption that is neither a check box nor a radio button counts as
// missing. The failure is recorded with EXPECT, so the test goes on.
void ClickCheckBox(TJourney &J, const QString &Caption) {
  bool Found = false;
  J.OnGui([Caption, &Found] {
    QWidget *W = TJourney::Find(Caption);
    auto *Box = qobject_cast<QCheckBox *>(W) || qobject_cast<QRadioButton *>(W) ? W : nullptr;
    Found = Box != nullptr;
    if (!Box)
      return;
    QStyleOptionButton Option;
    // The style works out the mark's place from the option's rectangle, state and layout
    // direction, so these must be filled in first.
    Option.initFrom(Box);
    const QRect Mark = Box->style()->subElementRect(
        qobject_cast<QRadioButton *>(Box) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &Option,
        Box);
    MouseClick(Box, Qt::LeftButton, Qt::NoModifier, Mark.center());
  });
  ClickPause();
  EXPECT_TRUE(Found) << "no check box " << Caption.toStdString();
}

void DragOver(TJourney &J, const QString &Key, QPoint From, QPoint To) {
  // Each step is one input event delivered on its own, as the window system delivers them.
  const auto Over = [Key](const std::function<void(QWidget *)> &Act) {
    // The widget is looked up anew for every event, because the program may rebuild or close it
    // during the drag and a kept pointer would dangle. An event that finds no widget is skipped.
    return [Key, Act] {
      QWidget *W = TJourney::Find(Key);
      if (auto *Area = qobject_cast<QAbstractScrollArea *>(W))
        W = Area->viewport();
      if (W)
        Act(W);
    };
  };
  bool Found = false;
  J.OnGui([&Found, Key] { Found = TJourney::Find(Key) != nullptr; });
  EXPECT_TRUE(Found) << "nothing shown called " << Key.toStdString();
  if (!Found)
    return;
  // The mouse is brought to From before the press, so the widget sees the pointer arrive first.
  J.OnGui(Over([From](QWidget *W) { MouseMove(W, From); }));
  J.OnGui(Over([From](QWidget *W) { MousePress(W, Qt::LeftButton, From); }));
  constexpr int Steps = 5;
  // Multiplying before dividing makes the last step land exactly on To. From (10, 10) to (60, 30)
  // the moves go to (20, 14), (30, 18), (40, 22), (50, 26) and (60, 30).
  for (int I = 1; I <= Steps; ++I)
    J.OnGui(Over([From, To, I](QWidget *W) { MouseMove(W, From + (To - From) * I / Steps); }));
  J.OnGui(Over([To](QWidget *W) { MouseRelease(W, Qt::LeftButton, To); }));
  ClickPause();
}

// Reads the model, not the painted view, so rows scrolled out of sight are included. The result is
// empty when there is no such list.
QStringList ListedItems(TJourney &J, const QString &ListKey) {
  QStringList Captions;
  J.OnGui([ListKey, &Captions] {
    QAbstractItemView *V = ListOf(ListKey);
    if (!V || !V->model())
      return;
    for (int Row = 0; Row < V->model()->rowCount(); ++Row)
      Captions << CaptionOf(V->model()->index(Row, 0));
  });
  return Captions;
}

QStringList ShownRows(TJourney &J, const QString &Key) {
  QStringList Rows;
  J.OnGui([Key, &Rows] {
    auto *V = qobject_cast<QTableView *>(ListOf(Key));
    if (!V || !V->model())
      return;
    for (int Row = 0; Row < V->model()->rowCount(); ++Row) {
      QStringList Cells;
      // Cells come in the model's column order with hidden columns left out: "a.png" and "12 KB"
      // give "a.png | 12 KB".
      for (int Column = 0; Column < V->model()->columnCount(); ++Column)
        if (!V->isColumnHidden(Column))
          Cells << V->model()->index(Row, Column).data(Qt::DisplayRole).toString();
      Rows << Cells.join(QStringLiteral(" | "));
    }
  });
  return Rows;
}

QColor MiddleColor(TJourney &J, const QString &Key) {
  QColor C;
  J.OnGui([Key, &C] {
    QWidget *W = TJourney::Find(Key);
    if (!W)
      return;
    // The grab paints the widget anew into an image of one logical pixel. On a scaled screen that
    // image is larger, and its top left pixel is the one read.
    const QImage Spot = W->grab(QRect(W->rect().center(), QSize(1, 1))).toImage();
    if (!Spot.isNull())
      C = Spot.pixelColor(0, 0);
  });
  return C;
}

QImage OnScreen(TJourney &J, const QString &Key) {
  QImage I;
  J.OnGui([Key, &I] {
    QWidget *W = TJourney::Find(Key);
    QScreen *Screen = W ? W->screen() : nullptr;
    if (!Screen)
      return;
    // grabWindow counts from the window's corner, so the widget's own origin is translated to it
    // first.
    const QPoint At = W->mapTo(W->window(), QPoint(0, 0));
    I = Screen->grabWindow(W->window()->winId(), At.x(), At.y(), W->width(), W->height()).toImage();
  });
  return I;
}

} // namespace journey
