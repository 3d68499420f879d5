// Wiring of the viewer's input: the view's events to the key, mouse and wheel handlers, the lens
// widgets, the GIF picture's and the zoom combo's events, and the viewer's two pop-up menus; the
// pan/select list of the image tool bar.

#include "viewer/ViewerInput.h"
#include "imagecore/PxBitmap.h"
#include "browser/FrameRooms.h"
#include "browser/FileCommands.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "controls/GifPicture.h"
#include "platform/KeyMapping.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput_p.h"

namespace {

// The lens's paint box: every paint is the input's PaintBoxPaint.
class TLensBox : public QWidget {
public:
  TLensBox(TViewerInput &Input, QWidget *Parent) : QWidget(Parent), FInput(Input) {
    // Mouse events pass through the box, and through the panel around it, so the view under the
    // lens still gets the moves and clicks while the lens covers the cursor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the background first, so PaintBoxPaint has to cover the whole box; pixels
    // it leaves out can show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    // An exception must not travel out into Qt's event loop; a failed paint is dropped and the
    // next one tries again.
    try {
      FInput.PaintBoxPaint(P);
    } catch (...) {
    }
  }

private:
  TViewerInput &FInput;
};

// Events of controls that have no handlers of their own: the GIF picture, the navigator's host
// panel, the navigator panel's size and the zoom combo's keys.
class TViewerEventFilter : public QObject {
public:
  // The form's widget owns the filter, but ReleaseInput normally deletes it earlier, while the
  // handlers it calls still exist.
  TViewerEventFilter(TFrameRooms &Rooms, TViewerInput &Input)
      : QObject(&Rooms.Form().FormWidget()), FRooms(Rooms), FInput(Input) {}

protected:
  // False lets the watched control handle the event as usual; true, which swallows it, is returned
  // only for Enter in the zoom box.
  bool eventFilter(QObject *Watched, QEvent *E) override {
    TFrameRooms &F = FRooms;
    TFrameWidgets &W = F.W();
    TViewerInput &In = FInput;
    const QEvent::Type T = E->type();
    if (Watched == F.View().GetGifPic()) {
      if (T == QEvent::MouseButtonPress || T == QEvent::MouseMove || T == QEvent::MouseButtonDblClick) {
        auto *M = static_cast<QMouseEvent *>(E);
        const TShiftState S = ShiftStateOf(M->modifiers(), M->buttons());
        const int X = static_cast<int>(M->position().x()), Y = static_cast<int>(M->position().y());
        if (T == QEvent::MouseMove) {
          In.GifPicMouseMove(S, X, Y);
        } else if (T == QEvent::MouseButtonDblClick) {
          // Qt sends the double click in place of the second press, so GifPicMouseDown has run
          // once, for the first press, by the time this is called.
          F.Editing().GifPicDblClick();
        } else {
          // Any button other than right and middle counts as left, side buttons included.
          const TMouseButton B = M->button() == Qt::RightButton    ? mbRight
                                 : M->button() == Qt::MiddleButton ? mbMiddle
                                                                   : mbLeft;
          In.GifPicMouseDown(B, S, X, Y);
        }
      }
    } else if (Watched == W.ImageMainPanel1 && T == QEvent::MouseMove) {
      In.ImageMainPanel1MouseMove();
    } else if (Watched == W.ImageMainPanel && T == QEvent::Resize) {
      // Filters see the resize before the panel's layout sizes the view inside it: fit once the
      // view has its new size.
      QTimer::singleShot(0, &F.Form().FormWidget(), [Rooms = &F] {
        // This runs on a later pass of the event loop, so readiness is tested at that moment; Qt
        // drops the call if the form's widget is gone by then.
        if (Rooms->Form().MainWinReady())
          Rooms->View().ImageMainPanelResize();
      });
    } else if (Watched == In.NavigatorPanelInner() && T == QEvent::Resize) {
      In.NavigatorPanelInnerResize();
    } else if ((Watched == W.ZoomCombo || Watched == W.ZoomCombo->lineEdit()) &&
               (T == QEvent::ShortcutOverride || T == QEvent::KeyPress || T == QEvent::KeyRelease)) {
      // Enter typed into the zoom box is the box's: no short-cut (Enter is Full Screen) and no
      // window key handler sees it; its release applies the typed zoom. The box has the focus
      // and hands its keys to its edit directly, past the edit's filters.
      auto *K = static_cast<QKeyEvent *>(E);
      // Qt has separate codes for the main Enter key and the keypad's, and both count.
      const bool Enter = K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter;
      if (T == QEvent::ShortcutOverride && Enter) {
        E->accept();
        return true;
      }
      // A press of Enter stops here; other presses go on to the box, so typing works normally.
      if (T == QEvent::KeyPress)
        return Enter;
      // Besides releases, the override of a key other than Enter gets here too; ZoomComboboxKeyUp
      // acts on VK_RETURN alone, so it has no effect.
      TShiftState S;
      In.ZoomComboboxKeyUp(KeyEventToVirtualKey(*K, S));
    }
    return false;
  }

private:
  TFrameRooms &FRooms;
  TViewerInput &FInput;
};

// The pan/select list's glyphs: a four-way arrow, then the outlines of the three selections.
QIcon PanSelectGlyph(int Kind) {
  // The same 20 x 20 as the list's icon size, so the coordinates below are icon pixels.
  QPixmap Pix(20, 20);
  // A new pixmap's content is undefined until it is filled.
  Pix.fill(Qt::transparent);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5, Kind == 0 ? Qt::SolidLine : Qt::DashLine));
  switch (Kind) {
  case 0: {
    P.drawLine(QPointF(10, 2), QPointF(10, 18));
    P.drawLine(QPointF(2, 10), QPointF(18, 10));
    P.setBrush(QColor(0x30, 0x30, 0x30));
    // Each row is one arrow head, tip first: {10, 1} with its base at y 5, from x 7 to 13, caps
    // the vertical shaft, which starts at y 2 under the tip.
    const QPointF Tips[4][3] = {{{10, 1}, {7, 5}, {13, 5}},
                                {{10, 19}, {7, 15}, {13, 15}},
                                {{1, 10}, {5, 7}, {5, 13}},
                                {{19, 10}, {15, 7}, {15, 13}}};
    for (const auto &T : Tips)
      P.drawPolygon(T, 3);
    break;
  }
  case 1: P.drawRect(QRectF(3, 5, 14, 10)); break;
  case 2: P.drawEllipse(QRectF(2, 4, 16, 12)); break;
  default: {
    const QPointF Outline[] = {{3, 16}, {6, 4}, {12, 8}, {17, 3}, {16, 17}};
    P.drawPolygon(Outline, 5);
    break;
  }
  }
  return QIcon(Pix);
}

} // namespace

TViewerInput::TViewerInput(TFrameRooms &Rooms) : R(Rooms) {}

// Defined here, where PxBitmap.h is included: the unique_ptr to TPxBitmap needs the complete type
// to delete it, and the header only declares the class.
TViewerInput::~TViewerInput() = default;

// The navigator panel has to be built before the filter is installed, because the filter is also
// set on FNavigatorPanelInner.
void TViewerInput::BuildViewerInput() {
  TImgView &Img = R.W().Img;
  FCtrlUpInSelectModeTimer = new TTimer(this);
  FCtrlUpInSelectModeTimer->SetName(QStringLiteral("CtrlUpInSelectModeTimer"));
  FCtrlUpInSelectModeTimer->SetEnabled(false);
  // Only a resting value: ImgKeyUp sets 10 before it enables the timer.
  FCtrlUpInSelectModeTimer->SetInterval(0);
  FCtrlUpInSelectModeTimer->OnTimer = [this](QObject *Sender) { CtrlUpInSelectModeTimerTimer(Sender); };

  Img.OnKeyDown = [this](QObject *Sender, int &Key, TShiftState Shift) { ImgKeyDown(Sender, Key, Shift); };
  Img.OnKeyUp = [this](QObject *Sender, int &Key, TShiftState Shift) { ImgKeyUp(Sender, Key, Shift); };
  Img.OnMouseDown = [this](QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ImgMouseDown(Sender, Button, Shift, X, Y);
  };
  Img.OnMouseMove = [this](QObject *Sender, TShiftState Shift, int X, int Y) { ImgMouseMove(Sender, Shift, X, Y); };
  Img.OnMouseUp = [this](QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ImgMouseUp(Sender, Button, Shift, X, Y);
  };
  Img.OnMouseEnter = [this](QObject *) { ImgMouseEnter(); };
  Img.OnMouseLeave = [this](QObject *) { ImgMouseLeave(); };
  Img.OnDblClick = [this](QObject *) { ImgDblClick(); };
  Img.OnImageChange = [this](QObject *) { R.Editing().ImgImageChange(); };
  Img.OnMouseWheelUp = [this](QObject *Sender, TShiftState Shift, TPoint P, bool &Handled) {
    ImgMouseWheelUp(Sender, Shift, P, Handled);
  };
  Img.OnMouseWheelDown = [this](QObject *Sender, TShiftState Shift, TPoint P, bool &Handled) {
    ImgMouseWheelDown(Sender, Shift, P, Handled);
  };
  // The events above are taken over outright, but this one only if it is still free: a handler
  // bound earlier stays in place.
  if (!Img.OnSelectionChanging)
    Img.OnSelectionChanging = [this](QObject *) { ImgSelectionChanging(); };

  // The lens: hidden, unaligned and 100 x 100 while it rests.
  auto *Panel = new QFrame(Img.viewport());
  Panel->setObjectName(QStringLiteral("PaintPanel"));
  Panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPaintPanel = Panel;
  auto *PanelLayout = new QVBoxLayout(Panel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  FPaintBox = new TLensBox(*this, Panel);
  FPaintBox->setObjectName(QStringLiteral("PaintBox"));
  PanelLayout->addWidget(FPaintBox);
  Panel->setGeometry(0, 0, 100, 100);
  Panel->hide();

  BuildNavigatorPanel();
  R.Editing().BuildViewerPopupMenus();

  auto *Filter = new TViewerEventFilter(R, *this);
  // Held in a QPointer, which turns null when the filter is deleted, whether by ReleaseInput or by
  // its parent.
  FViewerInputFilter = Filter;
  R.View().GetGifPic()->installEventFilter(Filter);
  // Without tracking, Qt reports moves over the picture only while a button is held.
  R.View().GetGifPic()->setMouseTracking(true);
  R.W().ImageMainPanel1->installEventFilter(Filter);
  R.W().ImageMainPanel->installEventFilter(Filter);
  FNavigatorPanelInner->installEventFilter(Filter);
  R.W().ZoomCombo->installEventFilter(Filter);
  // A combo box has a line edit only while it is editable.
  if (R.W().ZoomCombo->lineEdit())
    R.W().ZoomCombo->lineEdit()->installEventFilter(Filter);
}

void TViewerInput::ReleaseInput() {
  // Widgets destroyed after the frame's own members must not reach its handlers.
  delete FViewerInputFilter;
  // The timer is null if BuildViewerInput never ran. It is only stopped here, as its parent
  // deletes it, so a second call does no harm.
  if (FCtrlUpInSelectModeTimer)
    FCtrlUpInSelectModeTimer->SetEnabled(false);
}

void TViewerInput::BuildPanSelectList() {
  TFrameWidgets &W = R.W();
  FPanSelectList = new QComboBox(W.ImageControlPanel);
  FPanSelectList->setObjectName(QStringLiteral("PanSelectList"));
  FPanSelectList->setToolTip(QStringLiteral("Pan / Select (Hold Ctrl key down and drag mouse to make selection)"));
  FPanSelectList->setIconSize(QSize(20, 20));
  // The item's index is the mode: 0 pans, and 1 to 3 are the same numbers as FSelectKind, so the
  // order of the glyphs must not change.
  for (int Kind = 0; Kind < 4; ++Kind)
    FPanSelectList->addItem(PanSelectGlyph(Kind), QString());
  FPanSelectList->setFixedWidth(48);
  // The activated signal comes from the user's choice, even of the item already shown, and not
  // from setCurrentIndex.
  connect(FPanSelectList, &QComboBox::activated, this, [this] { PanSelectListClick(); });
  W.Bnt_90->setToolTip(QStringLiteral("Rotate Left and Save (Lossless for JPEG files)"));
  W.Bnt90->setToolTip(QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"));
  connect(W.Bnt_90, &QToolButton::clicked, this, [this] { Bnt_90Click(); });
  connect(W.Bnt90, &QToolButton::clicked, this, [this] { Bnt90Click(); });
}

void TViewerInput::ShowPanSelectMode(int Mode) {
  if (!FPanSelectList)
    return;
  // While Tag is 1, PanSelectListClick returns at once, so showing a mode can't set it again.
  FPanSelectList->setProperty("Tag", 1);
  FPanSelectList->setCurrentIndex(Mode);
  FPanSelectList->setProperty("Tag", 0);
}

void TViewerInput::PanSelectListClick() {
  if (!FPanSelectList || FPanSelectList->property("Tag").toInt() == 1)
    return;
  const int Index = FPanSelectList->currentIndex();
  // Choosing pan while panning changes nothing, but a selection kind is passed on even when it is
  // chosen again.
  if (Index == 0 && FPanMode)
    return;
  R.Editing().SetPanSelectMode(Index);
}

void TViewerInput::Bnt_90Click() {
  // The same request as Ctrl+Shift+L in ImgKeyDown; the right-hand button matches Ctrl+Shift+R.
  R.Files().LosslessTransformSelected(QStringLiteral("L"), 0);
}

void TViewerInput::Bnt90Click() {
  R.Files().LosslessTransformSelected(QStringLiteral("R"), 0);
}
