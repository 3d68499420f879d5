#include "WindowSteps.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include "Journey_p.h"

namespace journey {

using namespace detail;

bool ClickTab(TJourney &J, const QString &Caption) {
  bool Found = false;
  J.OnGui([Caption, &Found] {
    QWidget *Win = TJourney::ActiveWindow();
    if (!Win)
      return;
    for (QTabBar *Bar : Win->findChildren<QTabBar *>()) {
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

void ClickCheckBox(TJourney &J, const QString &Caption) {
  bool Found = false;
  J.OnGui([Caption, &Found] {
    auto *Box = qobject_cast<QCheckBox *>(TJourney::Find(Caption));
    Found = Box != nullptr;
    if (!Box)
      return;
    QStyleOptionButton Option;
    Option.initFrom(Box);
    const QRect Mark = Box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, Box);
    MouseClick(Box, Qt::LeftButton, Qt::NoModifier, Mark.center());
  });
  ClickPause();
  EXPECT_TRUE(Found) << "no check box " << Caption.toStdString();
}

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

QColor MiddleColor(TJourney &J, const QString &Key) {
  QColor C;
  J.OnGui([Key, &C] {
    QWidget *W = TJourney::Find(Key);
    if (!W)
      return;
    const QImage Spot = W->grab(QRect(W->rect().center(), QSize(1, 1))).toImage();
    if (!Spot.isNull())
      C = Spot.pixelColor(0, 0);
  });
  return C;
}

} // namespace journey
