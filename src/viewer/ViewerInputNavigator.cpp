// The navigator panel: NavImg showing the whole image with the frame of what Img shows, its
// four zoom buttons, its handlers, and the one routine that links it to Img.

#include "viewer/ViewerInput.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"

#include <QAbstractItemView>
#include <QGuiApplication>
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
#include "settings/ProgramSettings.h"
#include "viewer/FullScreenRoom.h"

// Runs a small overview image beside the main view, with zoom buttons below it.
// BuildNavigatorPanel creates the widgets once and wires NavImg's events to the handlers here; it
// has to run before NavigatorPanelInnerResize, which places the buttons. The buttons and the wheel
// act on the main view, not on NavImg. LinkNavigator connects the two views or parts them, and
// FNavigatorFile remembers the file at the last link.
void TViewerInput::NavigatorPanelInnerResize() {
  const int A = FNavigatorPanelInner->width() / 2;
  // Spreads the buttons about the middle. At width 240, A is 120 and the left edges are 33, 78,
  // 124 and 169; with buttons 42 wide the gaps are 3 to 4 pixels.
  const int Lefts[] = {A - 87, A - 42, A + 4, A + 49};
  for (int I = 0; I < 4; ++I)
    FBntNav[I]->move(Lefts[I], FBntNav[I]->y());
}

void TViewerInput::BntNav0Click() {
  R.App().Viewer().ZoomBestFit(true);
  // The click may have moved focus to the button; giving it back keeps the keys going to
  // NavImgKeyDown.
  R.W().NavImg.setFocus();
}

void TViewerInput::BntNavZoomClick(int Percent) {
  R.View().ZoomTo(Percent, false);
  R.W().NavImg.setFocus();
}

void TViewerInput::NavImgMouseWheel(bool Up, bool &Handled) {
  if (Up)
    R.View().ZoomIn();
  else
    R.View().ZoomOut();
  Handled = true;
}

void TViewerInput::NavImgMouseMove() {
  // Hovering takes focus only while the application is active, so keys typed elsewhere are not
  // disturbed.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive && !R.W().NavImg.hasFocus())
    R.W().NavImg.setFocus();
}

void TViewerInput::NavImgDblClick() {
  R.Full().ToggleFullScreen();
}

void TViewerInput::NavImgMouseDown(TMouseButton Button) {
  if (Button != mbMiddle)
    return;
  // LaunchMode 2 outside full screen goes through BntTreeClick instead, the same split
  // SwitchFullScreen makes.
  if (R.Full().IsFullScreen() || R.App().Settings().LaunchMode != 2)
    R.Editing().FullScreenMenu1Click();
  else
    R.Form().BntTreeClick(&R.Form().FormWidget());
}

void TViewerInput::ImageMainPanel1MouseMove() {
  if (R.W().ListView->isVisible() && !R.W().ListView->ActiveView()->hasFocus())
    R.W().ListView->ActiveView()->setFocus();
}

void TViewerInput::LinkNavigator(bool Link) {
  if (!Link) {
    R.W().Img.SetNavigator(nullptr);
    // Tag mirrors the link, 1 when linked and 0 when not. FNavigatorFile is kept, so linking again
    // with the same file skips the update lock.
    R.W().NavImg.Tag = 0;
    return;
  }
  // A new file is drawn once, not once per step of the link.
  const bool Lock = R.App().Viewer().GetCurrentFile() != FNavigatorFile;
  if (Lock)
    R.W().NavImg.LockUpdate();
  R.W().Img.SetNavigator(&R.W().NavImg);
  R.W().NavImg.Tag = 1;
  FNavigatorFile = R.App().Viewer().GetCurrentFile();
  if (Lock)
    R.W().NavImg.UnlockUpdate();
}

// Builds NavigatorPanelInner around NavImg (hidden until a host shows it).
void TViewerInput::BuildNavigatorPanel() {
  TImgView &NavImg = R.W().NavImg;
  FNavigatorPanelInner = new QWidget(R.W().ImageMainPanel1);
  FNavigatorPanelInner->setObjectName(QStringLiteral("NavigatorPanelInner"));
  FNavigatorPanelInner->resize(240, 200);
  auto *Layout = new QVBoxLayout(FNavigatorPanelInner);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  NavImg.setParent(FNavigatorPanelInner);
  NavImg.SetBackground(0xFFFFFF);
  NavImg.SetScrollBars(ivsbNone);
  NavImg.SelectionOptions = pxsoMoveable | pxsoScrollable;
  NavImg.show();
  // The stretch of 1 gives NavImg what the button row leaves: 200 - 24 = 176 pixels of height at
  // the initial size.
  Layout->addWidget(&NavImg, 1);
  FNavBottomPanel = new QWidget(FNavigatorPanelInner);
  FNavBottomPanel->setObjectName(QStringLiteral("NavBottomPanel"));
  FNavBottomPanel->setFixedHeight(24);
  Layout->addWidget(FNavBottomPanel);
  // Percent 0 selects the best fit and is never passed on as a zoom. The order of the rows must
  // match the positions in NavigatorPanelInnerResize.
  const struct {
    const char *Name, *Caption, *Hint;
    int Percent;
  } Buttons[] = {{"BntNav0", "Fit", "Best Fit", 0},
                 {"BntNav1", "100%", "100%", 100},
                 {"BntNav2", "200%", "200%", 200},
                 {"BntNav3", "300%", "300%", 300}};
  int Index = 0;
  for (const auto &B : Buttons) {
    auto *Button = new QToolButton(FNavBottomPanel);
    Button->setObjectName(QString::fromLatin1(B.Name));
    Button->setText(QString::fromLatin1(B.Caption));
    Button->setToolTip(QString::fromLatin1(B.Hint));
    Button->setAutoRaise(true);
    Button->setGeometry(0, 1, 42, 22);
    FBntNav[Index++] = Button;
    // Copied for the lambda, because the table is local and gone by the time a button is clicked.
    const int Percent = B.Percent;
    QObject::connect(Button, &QToolButton::clicked, this, [this, Percent] {
      if (Percent == 0)
        BntNav0Click();
      else
        BntNavZoomClick(Percent);
    });
  }
  // These handlers capture this, so the object must stay alive for as long as NavImg can call
  // them.
  NavImg.OnKeyDown = [this](QObject *Sender, int &Key, TShiftState Shift) { NavImgKeyDown(Sender, Key, Shift); };
  NavImg.OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) { NavImgMouseWheel(true, Handled); };
  NavImg.OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) { NavImgMouseWheel(false, Handled); };
  NavImg.OnMouseMove = [this](QObject *, TShiftState, int, int) { NavImgMouseMove(); };
  NavImg.OnDblClick = [this](QObject *) { NavImgDblClick(); };
  NavImg.OnMouseDown = [this](QObject *, TMouseButton Button, TShiftState, int, int) { NavImgMouseDown(Button); };
  FNavigatorPanelInner->hide();
  // Comes last because it moves all four buttons, which were created at x 0.
  NavigatorPanelInnerResize();
}
