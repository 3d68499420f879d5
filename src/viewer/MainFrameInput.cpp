// Wiring of the viewer's input: the view's events to the key, mouse and wheel handlers, the lens
// widgets, the GIF picture's and the zoom combo's events, and the viewer's two pop-up menus.

#include "browser/MainFrame.h"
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
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "controls/GifPicture.h"
#include "platform/KeyMapping.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput_p.h"

namespace {

// The lens's paint box: every paint is the frame's PaintBoxPaint.
class TLensBox : public QWidget {
public:
  TLensBox(TMainFrame &Frame, QWidget *Parent) : QWidget(Parent), FFrame(Frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    try {
      FFrame.PaintBoxPaint(P);
    } catch (...) {
    }
  }

private:
  TMainFrame &FFrame;
};

// Events of controls that have no handlers of their own: the GIF picture, the navigator's host
// panel, the navigator panel's size and the zoom combo's keys.
class TViewerEventFilter : public QObject {
public:
  explicit TViewerEventFilter(TMainFrame &Frame) : QObject(&Frame), FFrame(Frame) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *E) override {
    TMainFrame &F = FFrame;
    const QEvent::Type T = E->type();
    if (Watched == F.GifPic) {
      if (T == QEvent::MouseButtonPress || T == QEvent::MouseMove || T == QEvent::MouseButtonDblClick) {
        auto *M = static_cast<QMouseEvent *>(E);
        TShiftState S = ShiftStateOf(M->modifiers());
        if (M->buttons() & Qt::LeftButton)
          S |= ssLeft;
        if (M->buttons() & Qt::RightButton)
          S |= ssRight;
        if (M->buttons() & Qt::MiddleButton)
          S |= ssMiddle;
        const int X = static_cast<int>(M->position().x()), Y = static_cast<int>(M->position().y());
        if (T == QEvent::MouseMove) {
          F.GifPicMouseMove(S, X, Y);
        } else if (T == QEvent::MouseButtonDblClick) {
          F.Rooms().Editing().GifPicDblClick();
        } else {
          const TMouseButton B = M->button() == Qt::RightButton    ? mbRight
                                 : M->button() == Qt::MiddleButton ? mbMiddle
                                                                   : mbLeft;
          F.GifPicMouseDown(B, S, X, Y);
        }
      }
    } else if (Watched == F.ImageMainPanel1 && T == QEvent::MouseMove) {
      F.ImageMainPanel1MouseMove();
    } else if (Watched == F.ImageMainPanel && T == QEvent::Resize) {
      // Filters see the resize before the panel's layout sizes the view inside it: fit once the
      // view has its new size.
      QTimer::singleShot(0, &F, [Frame = &F] {
        if (Frame->MainWinReady())
          Frame->ImageMainPanelResize();
      });
    } else if (Watched == F.NavigatorPanelInner && T == QEvent::Resize) {
      F.NavigatorPanelInnerResize();
    } else if ((Watched == F.ZoomCombo || Watched == F.ZoomCombo->lineEdit()) &&
               (T == QEvent::ShortcutOverride || T == QEvent::KeyPress || T == QEvent::KeyRelease)) {
      // Enter typed into the zoom box is the box's: no short-cut (Enter is Full Screen) and no
      // window key handler sees it; its release applies the typed zoom. The box has the focus
      // and hands its keys to its edit directly, past the edit's filters.
      auto *K = static_cast<QKeyEvent *>(E);
      const bool Enter = K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter;
      if (T == QEvent::ShortcutOverride && Enter) {
        E->accept();
        return true;
      }
      if (T == QEvent::KeyPress)
        return Enter;
      TShiftState S;
      F.ZoomComboboxKeyUp(KeyEventToVirtualKey(*K, S));
    }
    return false;
  }

private:
  TMainFrame &FFrame;
};

} // namespace

void TMainFrame::BuildViewerInput() {
  CtrlUpInSelectModeTimer = NewTimer(this, "CtrlUpInSelectModeTimer");
  CtrlUpInSelectModeTimer->OnTimer = [this](QObject *Sender) { CtrlUpInSelectModeTimerTimer(Sender); };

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
  Img.OnImageChange = [this](QObject *) { FRooms.Editing().ImgImageChange(); };
  Img.OnMouseWheelUp = [this](QObject *Sender, TShiftState Shift, TPoint P, bool &Handled) {
    ImgMouseWheelUp(Sender, Shift, P, Handled);
  };
  Img.OnMouseWheelDown = [this](QObject *Sender, TShiftState Shift, TPoint P, bool &Handled) {
    ImgMouseWheelDown(Sender, Shift, P, Handled);
  };
  if (!Img.OnSelectionChanging)
    Img.OnSelectionChanging = [this](QObject *) { ImgSelectionChanging(); };

  // The lens: hidden, unaligned and 100 x 100 while it rests.
  auto *Panel = new QFrame(Img.viewport());
  Panel->setObjectName(QStringLiteral("PaintPanel"));
  Panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  PaintPanel = Panel;
  auto *PanelLayout = new QVBoxLayout(Panel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  PaintBox = new TLensBox(*this, Panel);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PanelLayout->addWidget(PaintBox);
  Panel->setGeometry(0, 0, 100, 100);
  Panel->hide();

  BuildNavigatorPanel(*this);
  FRooms.Editing().BuildViewerPopupMenus();

  auto *Filter = new TViewerEventFilter(*this);
  ViewerInputFilter = Filter;
  GifPic->installEventFilter(Filter);
  GifPic->setMouseTracking(true);
  ImageMainPanel1->installEventFilter(Filter);
  ImageMainPanel->installEventFilter(Filter);
  NavigatorPanelInner->installEventFilter(Filter);
  ZoomCombo->installEventFilter(Filter);
  if (ZoomCombo->lineEdit())
    ZoomCombo->lineEdit()->installEventFilter(Filter);
}
