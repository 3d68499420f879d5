// The navigator panel: NavImg showing the whole image with the frame of what Img shows, its
// four zoom buttons, its handlers, and the one routine that links it to Img.

#include "browser/MainFrame.h"
#include "editing/Editing.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/ProgramSettings.h"
#include "viewer/ViewerInput_p.h"

// Centres the row of four buttons, each 42 wide. A panel 240 wide gives A = 120 and left edges 33,
// 78, 124 and 169, so the row ends at 211. Below a width of 174 the first edge turns negative and
// that button is cut off.
void TMainFrame::NavigatorPanelInnerResize() {
  const int A = NavigatorPanelInner->width() / 2;
  const int Lefts[] = {A - 87, A - 42, A + 4, A + 49};
  QToolButton *Buttons[] = {BntNav0, BntNav1, BntNav2, BntNav3};
  for (int I = 0; I < 4; ++I)
    Buttons[I]->move(Lefts[I], Buttons[I]->y());
}

void TMainFrame::BntNav0Click() {
  ZoomBestFit(true);
  // The click may have moved the focus to the button; giving it back lets the keys reach
  // NavImgKeyDown again.
  NavImg.setFocus();
}

void TMainFrame::BntNavZoomClick(int Percent) {
  ZoomTo(Percent, false);
  NavImg.setFocus();
}

void TMainFrame::NavImgMouseWheel(bool Up, bool &Handled) {
  if (Up)
    ZoomIn();
  else
    ZoomOut();
  // Reports the wheel turn as used, since the zoom of the main image is the whole answer to it.
  Handled = true;
}

void TMainFrame::NavImgMouseMove() {
  // The focus follows the pointer so that keys work without a click, but only while the
  // application is active.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive && !NavImg.hasFocus())
    NavImg.setFocus();
}

void TMainFrame::NavImgDblClick() {
  ToggleFullScreen();
}

void TMainFrame::NavImgMouseDown(TMouseButton Button) {
  if (Button != mbMiddle)
    return;
  // The middle button runs the full-screen command, except in launch mode 2 outside full screen,
  // where it acts like the tree button.
  if (IsFullScreen() || Settings().LaunchMode != 2)
    FRooms.Editing().FullScreenMenu1Click();
  else
    BntTreeClick(this);
}

void TMainFrame::ImageMainPanel1MouseMove() {
  // Moving over the panel hands the keyboard back to the list; a hidden list is left alone because
  // it could not use the focus.
  if (ListView->isVisible() && !ListView->ActiveView()->hasFocus())
    ListView->ActiveView()->setFocus();
}

// The one place that joins or parts the two images, keeping the tag at 1 while linked and 0
// otherwise. Unlinking leaves NavigatorFile as it is, so linking again for the same file takes no
// paint lock.
void TMainFrame::LinkNavigator(bool Link) {
  if (!Link) {
    Img.SetNavigator(nullptr);
    NavImg.Tag = 0;
    return;
  }
  // A new file is drawn once, not once per step of the link.
  const bool Lock = CurrentFile != NavigatorFile;
  if (Lock)
    NavImg.LockUpdate();
  Img.SetNavigator(&NavImg);
  NavImg.Tag = 1;
  NavigatorFile = CurrentFile;
  // Uses the answer taken before NavigatorFile was updated; comparing again here would find the
  // names equal and leave the lock in place.
  if (Lock)
    NavImg.UnlockUpdate();
}

// Builds NavigatorPanelInner around NavImg (hidden until a host shows it).
void BuildNavigatorPanel(TMainFrame &F) {
  F.NavigatorPanelInner = new QWidget(F.ImageMainPanel1);
  F.NavigatorPanelInner->setObjectName(QStringLiteral("NavigatorPanelInner"));
  F.NavigatorPanelInner->resize(240, 200);
  auto *Layout = new QVBoxLayout(F.NavigatorPanelInner);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  F.NavImg.setParent(F.NavigatorPanelInner);
  F.NavImg.SetBackground(0xFFFFFF);
  F.NavImg.SetScrollBars(ivsbNone);
  F.NavImg.SelectionOptions = pxsoMoveable | pxsoScrollable;
  F.NavImg.show();
  Layout->addWidget(&F.NavImg, 1);
  F.NavBottomPanel = new QWidget(F.NavigatorPanelInner);
  F.NavBottomPanel->setObjectName(QStringLiteral("NavBottomPanel"));
  F.NavBottomPanel->setFixedHeight(24);
  Layout->addWidget(F.NavBottomPanel);
  // Each row names the frame's field through a member pointer, so one loop can create and store
  // all four buttons. Percent 0 stands for best fit.
  const struct {
    QToolButton *TMainFrame::*Button;
    const char *Name, *Caption, *Hint;
    int Percent;
  } Buttons[] = {{&TMainFrame::BntNav0, "BntNav0", "Fit", "Best Fit", 0},
                 {&TMainFrame::BntNav1, "BntNav1", "100%", "100%", 100},
                 {&TMainFrame::BntNav2, "BntNav2", "200%", "200%", 200},
                 {&TMainFrame::BntNav3, "BntNav3", "300%", "300%", 300}};
  for (const auto &B : Buttons) {
    auto *Button = new QToolButton(F.NavBottomPanel);
    Button->setObjectName(QString::fromLatin1(B.Name));
    Button->setText(QString::fromLatin1(B.Caption));
    Button->setToolTip(QString::fromLatin1(B.Hint));
    Button->setAutoRaise(true);
    // The buttons are in no layout. The left edge of 0 is provisional, and
    // NavigatorPanelInnerResize sets the real one.
    Button->setGeometry(0, 1, 42, 22);
    F.*(B.Button) = Button;
    // Copied because the table is local and gone by the time a button is clicked.
    const int Percent = B.Percent;
    QObject::connect(Button, &QToolButton::clicked, &F, [&F, Percent] {
      if (Percent == 0)
        F.BntNav0Click();
      else
        F.BntNavZoomClick(Percent);
    });
  }
  // The handlers hold the frame by reference, so it has to outlive every event they receive.
  F.NavImg.OnKeyDown = [&F](QObject *Sender, int &Key, TShiftState Shift) { F.NavImgKeyDown(Sender, Key, Shift); };
  F.NavImg.OnMouseWheelUp = [&F](QObject *, TShiftState, TPoint, bool &Handled) { F.NavImgMouseWheel(true, Handled); };
  F.NavImg.OnMouseWheelDown = [&F](QObject *, TShiftState, TPoint, bool &Handled) {
    F.NavImgMouseWheel(false, Handled);
  };
  F.NavImg.OnMouseMove = [&F](QObject *, TShiftState, int, int) { F.NavImgMouseMove(); };
  F.NavImg.OnDblClick = [&F](QObject *) { F.NavImgDblClick(); };
  F.NavImg.OnMouseDown = [&F](QObject *, TMouseButton Button, TShiftState, int, int) { F.NavImgMouseDown(Button); };
  F.NavigatorPanelInner->hide();
  // Must come after the loop, since it moves all four buttons through their fields.
  F.NavigatorPanelInnerResize();
}
