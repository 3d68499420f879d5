// The browser's preview on a second monitor: the image panel moves onto a borderless window
// covering the other monitor while the navigator takes its place in the frame.

#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "platform/WindowPlacement.h"
#include "viewer/FullPreviewOn2ndMonitor.h"
#include "viewer/ViewerInput.h"

namespace {

// Lends the browser's image panel to a window on another monitor and fetches it back. Switching on
// makes the window at first need, moves the panel into it and fills the gap with the navigator;
// switching off undoes the navigator's part and hides the window, but leaves the panel inside.
// TakePreviewBack therefore switches off first and then returns the panel. FPreviewOnSecondMonitor
// records the state, and KeepPreviewOffMainMonitor acts only while it is set. Where BoxLayoutOf
// finds no box layout, the layout step is skipped.
QBoxLayout *BoxLayoutOf(QWidget *W) {
  return W ? qobject_cast<QBoxLayout *>(W->layout()) : nullptr;
}

} // namespace

bool TFullScreenRoom::SecondMonitorPreviewWanted() const {
  // Asked afresh at each call, so unplugging a monitor turns the answer to false although the
  // setting stays on.
  return R.App().Settings().PreviewOn2ndScreen && QGuiApplication::screens().size() > 1;
}

TFullPreviewOn2ndMonitor *TFullScreenRoom::SecondMonitorPreview() const {
  return FSecondMonitorPreview;
}

void TFullScreenRoom::SetPreviewOnSecondMonitor(bool On) {
  TProgramSettings &S = R.App().Settings();
  if (On) {
    if (S.PreviewMinimized || !SecondMonitorPreviewWanted())
      return;
    try {
      if (!FSecondMonitorPreview) {
        // The QPointer does not own the window; it turns null when the window is destroyed, and
        // the next switch-on makes another.
        FSecondMonitorPreview = new TFullPreviewOn2ndMonitor(R.App().OwnerWindow());
        auto *Layout = new QVBoxLayout(FSecondMonitorPreview);
        Layout->setContentsMargins(0, 0, 0, 0);
      }
      TFullPreviewOn2ndMonitor *W = FSecondMonitorPreview;
      // Makes a repeated switch-on harmless. After a real move the panel needs the show() below,
      // because setParent hides it.
      if (R.W().ImagePanel->parentWidget() != W) {
        R.W().ImagePanel->setParent(W);
        W->layout()->addWidget(R.W().ImagePanel);
      }
      R.W().ImagePanel->show();
      if (R.W().Img.IO() && !R.W().Img.IsEmpty())
        R.App().Viewer().ZoomBestFit();
      // indexOf gives -1 for a widget not in the layout, so the navigator is never inserted twice.
      if (QBoxLayout *L = BoxLayoutOf(R.W().ImageMainPanel1); L && L->indexOf(R.ViewInput().NavigatorPanelInner()) < 0)
        L->insertWidget(0, R.ViewInput().NavigatorPanelInner(), 1);
      R.ViewInput().NavigatorPanelInner()->show();
      R.ViewInput().LinkNavigator(true);
      R.W().PreviewSwitch->SetCaption(R.App().Msg(84));
      R.Info().ShowInfoPanelInFullScreen(false); // parked at the left, vertically centred
      if (R.Info().PropertiesWindow() && R.Info().PropertiesWindow()->isVisible())
        R.Info().PropertiesWindow()->close();
      W->FormCreate();
      // Wayland does not let a client place its own top-level window, so there it is shown full
      // screen.
      if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        W->showFullScreen();
      else
        W->show();
      FPreviewOnSecondMonitor = true; // a failure on the way leaves it as it was
    } catch (...) {
    }
    return;
  }
  if (!FSecondMonitorPreview || !FSecondMonitorPreview->isVisible())
    return;
  try {
    R.ViewInput().LinkNavigator(false);
    R.ViewInput().NavigatorPanelInner()->hide();
    // removeWidget only ends the layout's hold; the navigator remains a child of its panel, which
    // is why it had to be hidden.
    if (QBoxLayout *L = BoxLayoutOf(R.W().ImageMainPanel1))
      L->removeWidget(R.ViewInput().NavigatorPanelInner());
    // The caption changes back only if the preview is no longer wanted. The menu's mnemonic mark
    // is removed: "&Preview" becomes "Preview".
    if (!SecondMonitorPreviewWanted() && R.App().OwnerWindow()->MenuPreview)
      R.W().PreviewSwitch->SetCaption(R.App().OwnerWindow()->MenuPreview->text().remove(u'&'));
    FSecondMonitorPreview->hide();
  } catch (...) {
  }
  // Outside the try block, so the state is cleared even if a step above threw.
  FPreviewOnSecondMonitor = false;
}

void TFullScreenRoom::TakePreviewBack() {
  // Must come first: it takes the navigator out of the layout, whose first place the image panel
  // then fills.
  SetPreviewOnSecondMonitor(false);
  try {
    if (R.W().ImagePanel->parentWidget() == R.W().ImageMainPanel1)
      return;
    R.W().ImagePanel->setParent(R.W().ImageMainPanel1);
    if (QBoxLayout *L = BoxLayoutOf(R.W().ImageMainPanel1))
      L->insertWidget(0, R.W().ImagePanel, 1);
    R.W().ImagePanel->show();
  } catch (...) {
  }
}

void TFullScreenRoom::KeepPreviewOffMainMonitor() {
  try {
    TFullPreviewOn2ndMonitor *W = FSecondMonitorPreview;
    if (!FPreviewOnSecondMonitor || !W || R.W().ImagePanel->parentWidget() != W)
      return;
    const int Other = R.App().OwnerWindow()->GetOtherMonitorIndex();
    const QList<QScreen *> Screens = QGuiApplication::screens();
    if (Other < 0 || Other >= Screens.size())
      return;
    const QScreen *Main = MainFormScreen();
    // windowHandle() is null until the native window exists.
    const QScreen *Here = W->windowHandle() ? W->windowHandle()->screen() : nullptr;
    // The centre test also catches a window whose reported screen differs. With a main screen 1920
    // wide at x = 0, a centre at x = 959 is on it and one at 2879 is not.
    const bool OnMain = Here == Main || (Main && Main->geometry().contains(W->geometry().center()));
    if (OnMain)
      W->FormCreate();
  } catch (...) {
  }
}
