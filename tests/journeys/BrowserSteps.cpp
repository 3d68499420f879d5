#include "BrowserSteps.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include "Journey_p.h"

namespace journey {

using namespace detail;

namespace {

QTreeWidget *Tree() {
  return qobject_cast<QTreeWidget *>(TJourney::Find(QStringLiteral("DirTree")));
}

// The node Caption when it is on screen: every folder above it open, its row inside the view.
QTreeWidgetItem *NodeOnScreen(QTreeWidget *T, const QString &Caption) {
  if (!T)
    return nullptr;
  for (QTreeWidgetItem *I : T->findItems(Caption, Qt::MatchExactly | Qt::MatchRecursive)) {
    bool Open = true;
    for (QTreeWidgetItem *P = I->parent(); P && Open; P = P->parent())
      Open = P->isExpanded();
    if (Open && T->viewport()->rect().contains(T->visualItemRect(I).center()))
      return I;
  }
  return nullptr;
}

// Where the node's arrow is drawn: the indentation left of its row.
QRect ArrowRect(QTreeWidget *T, QTreeWidgetItem *I) {
  const QRect R = T->visualItemRect(I);
  return QRect(R.left() - T->indentation(), R.top(), T->indentation(), R.height());
}

// Presses on the item Caption and moves on with the button down, past the list's drag distance:
// the drag starts and runs its own loop, in which the caller's next steps act. False, with nothing
// pressed, when Caption (or Also, when given) is not shown.
bool StartItemDrag(TJourney &J, const QString &ListKey, const QString &Caption, const QString &Also = {}) {
  // Sent to the widgets themselves: the drag loop standing in for the window system takes the
  // widget a move or a release goes to as the one under the mouse.
  bool Found = false;
  J.OnGui([ListKey, Caption, Also, &Found] {
    DeliverDragsLikeTheWindowSystem();
    QAbstractItemView *V = ListOf(ListKey);
    QPoint At, To;
    Found = ItemPoint(V, Caption, At) && (Also.isEmpty() || ItemPoint(V, Also, To));
    if (Found)
      QTest::mousePress(V->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  });
  if (!Found)
    return false;
  J.OnGui([ListKey, Caption] {
    QAbstractItemView *V = ListOf(ListKey);
    QPoint At;
    if (ItemPoint(V, Caption, At))
      QTest::mouseMove(V->viewport(), At + QPoint(30, 30));
  });
  return true;
}

} // namespace

void ClickToType(TJourney &J, const QString &Key) {
  bool Found = false;
  J.OnGui([Key, &Found] {
    QWidget *W = TJourney::Find(Key);
    Found = W != nullptr;
    if (!W)
      return;
    // The click lands on what lies under the mouse: the combo box's edit.
    const QPoint At(W->width() / 3, W->height() / 2);
    QWidget *Under = W->childAt(At) ? W->childAt(At) : W;
    MouseClick(Under, Qt::LeftButton, Qt::NoModifier, Under->mapFrom(W, At));
  });
  ClickPause();
  ASSERT_TRUE(Found) << "nothing shown called " << Key.toStdString();
}

void TypeIntoAddressBox(TJourney &J, const QString &Text) {
  ClickToType(J, QStringLiteral("HistroyList"));
  // The caret in the box, as the user sees it before typing.
  EXPECT_TRUE(J.Eventually([&J] { return J.FocusName() == u"HistroyList"; }, 10000)) << "the address box takes no keys: " << J.FocusName().toStdString() << " in "
      << [&J] { QString N; J.OnGui([&N] { if (QWidget *W = QApplication::activeWindow()) N = QString::fromLatin1(W->metaObject()->className()) + u' ' + W->objectName(); }); return N; }().toStdString();
  J.PressKey(Qt::Key_A, Qt::ControlModifier);
  J.TypeText(Text);
  J.PressKey(Qt::Key_Return);
}

bool TreeShows(TJourney &J, const QString &Caption) {
  bool Shown = false;
  J.OnGui([Caption, &Shown] { Shown = NodeOnScreen(Tree(), Caption) != nullptr; });
  return Shown;
}

QStringList TreeChildren(TJourney &J, const QString &Caption) {
  QStringList Captions;
  J.OnGui([Caption, &Captions] {
    if (QTreeWidgetItem *I = NodeOnScreen(Tree(), Caption))
      for (int K = 0; K < I->childCount(); ++K)
        Captions << I->child(K)->text(0);
  });
  return Captions;
}

QString TreeSelection(TJourney &J) {
  QString Caption;
  J.OnGui([&Caption] {
    if (QTreeWidget *T = Tree(); T && T->currentItem())
      Caption = T->currentItem()->text(0);
  });
  return Caption;
}

bool ClickTreeNode(TJourney &J, const QString &Caption, bool Double, Qt::MouseButton Button) {
  bool Found = false;
  J.OnGui([Caption, Double, Button, &Found] {
    QTreeWidget *T = Tree();
    QTreeWidgetItem *I = NodeOnScreen(T, Caption);
    Found = I != nullptr;
    if (!I)
      return;
    const QPoint At = T->visualItemRect(I).center();
    if (Double)
      MouseDClick(T->viewport(), Button, Qt::NoModifier, At);
    else
      MouseClick(T->viewport(), Button, Qt::NoModifier, At);
  });
  ClickPause();
  return Found;
}

bool TreeArrowShown(TJourney &J, const QString &Caption) {
  QImage Area;
  J.OnGui([Caption, &Area] {
    QTreeWidget *T = Tree();
    if (QTreeWidgetItem *I = NodeOnScreen(T, Caption))
      Area = T->viewport()->grab(ArrowRect(T, I)).toImage().convertToFormat(QImage::Format_RGB32);
  });
  if (Area.isNull())
    return false;
  // The corner shows the row's background; an arrow differs from it.
  const QColor Back = Area.pixelColor(0, 0);
  return TJourney::ColorShare(Area, Back, 60) < 0.98;
}

void OpenTreeNode(TJourney &J, const QString &Caption) {
  bool Found = false;
  J.OnGui([Caption, &Found] {
    QTreeWidget *T = Tree();
    QTreeWidgetItem *I = NodeOnScreen(T, Caption);
    Found = I != nullptr;
    if (I && !I->isExpanded())
      MouseClick(T->viewport(), Qt::LeftButton, Qt::NoModifier, ArrowRect(T, I).center());
  });
  ClickPause();
  EXPECT_TRUE(Found) << Caption.toStdString() << " is not in the tree";
}

bool ClickInItem(TJourney &J, const QString &ListKey, const QString &Caption, QPoint Offset) {
  bool Found = false;
  J.OnGui([ListKey, Caption, Offset, &Found] {
    QAbstractItemView *V = ListOf(ListKey);
    const QModelIndex I = ItemOf(V, Caption);
    const QRect Cell = I.isValid() ? V->visualRect(I) : QRect();
    Found = Cell.isValid() && V->viewport()->rect().contains(Cell.topLeft() + Offset);
    if (Found)
      MouseClick(V->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.topLeft() + Offset);
  });
  ClickPause();
  return Found;
}

bool ClickItemName(TJourney &J, const QString &ListKey, const QString &Caption) {
  QSize Cell;
  J.OnGui([ListKey, Caption, &Cell] {
    QAbstractItemView *V = ListOf(ListKey);
    const QModelIndex I = ItemOf(V, Caption);
    if (I.isValid())
      Cell = V->visualRect(I).size();
  });
  return Cell.isValid() && ClickInItem(J, ListKey, Caption, QPoint(Cell.width() / 2, Cell.height() - 8));
}

bool DragItemToTreeNode(TJourney &J, const QString &ListKey, const QString &Caption, const QString &Node) {
  if (!StartItemDrag(J, ListKey, Caption))
    return false;
  bool Over = false;
  for (int Step = 0; Step < 2; ++Step) // the first move enters the tree, the second moves over it
    J.OnGui([Node, Step, &Over] {
      QTreeWidget *T = Tree();
      QTreeWidgetItem *I = NodeOnScreen(T, Node);
      Over = I != nullptr;
      if (I)
        QTest::mouseMove(T->viewport(), T->visualItemRect(I).center() + QPoint(Step, 0));
    });
  // Let go (also where no node was found, so that the drag ends).
  J.OnGui([Node] {
    QTreeWidget *T = Tree();
    QTreeWidgetItem *I = NodeOnScreen(T, Node);
    if (T)
      QTest::mouseRelease(T->viewport(), Qt::LeftButton, Qt::NoModifier,
                          I ? T->visualItemRect(I).center() : QPoint(1, 1));
  });
  return Over;
}

bool DragItemOntoItem(TJourney &J, const QString &ListKey, const QString &Caption, const QString &Target,
                      bool Before) {
  if (!StartItemDrag(J, ListKey, Caption, Target))
    return false;
  // Inside the target's cell, a quarter of its width from the chosen side.
  const auto Spot = [ListKey, Target, Before](QAbstractItemView *&V, QPoint &P) {
    V = ListOf(ListKey);
    const QModelIndex I = ItemOf(V, Target);
    if (!I.isValid())
      return false;
    const QRect Cell = V->visualRect(I);
    P = QPoint(Before ? Cell.left() + Cell.width() / 4 : Cell.right() - Cell.width() / 4, Cell.center().y());
    return V->viewport()->rect().contains(P);
  };
  bool Over = false;
  for (int Step = 0; Step < 2; ++Step) // the first move enters the target, the second moves over it
    J.OnGui([&Spot, Step, &Over] {
      QAbstractItemView *V = nullptr;
      QPoint P;
      Over = Spot(V, P);
      if (Over)
        QTest::mouseMove(V->viewport(), P + QPoint(Step, 0));
    });
  J.OnGui([&Spot, ListKey] {
    QAbstractItemView *V = nullptr;
    QPoint P(1, 1);
    if (!Spot(V, P))
      V = ListOf(ListKey);
    if (V)
      QTest::mouseRelease(V->viewport(), Qt::LeftButton, Qt::NoModifier, P);
  });
  return Over;
}

bool ItemShownWhole(TJourney &J, const QString &ListKey, const QString &Caption) {
  bool Whole = false;
  J.OnGui([ListKey, Caption, &Whole] {
    QAbstractItemView *V = ListOf(ListKey);
    const QModelIndex I = ItemOf(V, Caption);
    Whole = I.isValid() && V->viewport()->rect().contains(V->visualRect(I));
  });
  return Whole;
}

void PointAtEdge(TJourney &J, Qt::Edge Edge) {
  const QString View = QStringLiteral("Img");
  if (Edge == Qt::LeftEdge) {
    J.MoveMouse(View, QPoint(1, -400));
    TJourney::Pause(200);
    J.MoveMouse(View, QPoint(2, 400));
  } else if (Edge == Qt::BottomEdge) {
    J.MoveMouse(View, QPoint(200, 300));
    J.MoveMouse(View, QPoint(200, -2));
  } else {
    J.MoveMouse(View, QPoint(400, 300));
    J.MoveMouse(View, QPoint(400, 1));
  }
}

void CopyPictureElsewhere(TJourney &J) {
  J.OnGui([] {
    QImage Red(40, 30, QImage::Format_RGB32);
    Red.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(Red);
  });
}

} // namespace journey
