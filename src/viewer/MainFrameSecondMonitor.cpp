// The browser's preview on a second monitor: the image panel moves onto a borderless window
// covering the other monitor while the navigator takes its place in the frame.

#include "browser/MainFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include "platform/WindowPlacement.h"
#include "viewer/FullPreviewOn2ndMonitor.h"
#include "viewer/InfoPanel.h"

namespace {

// Gives null for a null widget, for one without a layout and for any other kind of layout, so
// callers test the result before using it.
QBoxLayout *BoxLayoutOf(QWidget *W) {
  return W ? qobject_cast<QBoxLayout *>(W->layout()) : nullptr;
}

} // namespace

bool TMainFrame::SecondMonitorPreviewWanted() const {
  // The setting alone is not enough; with one screen left there is nowhere to put the preview.
  return Settings().PreviewOn2ndScreen && QGuiApplication::screens().size() > 1;
}

bool TMainFrame::NameBeingEdited() const {
  // An item's name editor is a focused child of the list's viewport.
  const QAbstractItemView *List = ListView->ActiveView();
  const QWidget *Focus = QApplication::focusWidget();
  // Covers both the list and the folder tree. The null tests guard against no active view and no
  // focused widget.
  return (List && Focus && List->viewport()->isAncestorOf(Focus)) || DirTree->IsEditing();
}

// Switching on moves the image panel out and puts the navigator in its place. Switching off undoes
// only the navigator's part; TakePreviewBack fetches the image panel.
void TMainFrame::SetPreviewOnSecondMonitor(bool On) {
  TProgramSettings &S = Settings();
  if (On) {
    if (S.PreviewMinimized || !SecondMonitorPreviewWanted())
      return;
    try {
      // The window is built on first use and later only hidden, so its layout is set up once.
      if (!FSecondMonitorPreview) {
        FSecondMonitorPreview = new TFullPreviewOn2ndMonitor(FOwner);
        auto *Layout = new QVBoxLayout(FSecondMonitorPreview);
        Layout->setContentsMargins(0, 0, 0, 0);
      }
      TFullPreviewOn2ndMonitor *W = FSecondMonitorPreview;
      if (ImagePanel->parentWidget() != W) {
        ImagePanel->setParent(W);
        W->layout()->addWidget(ImagePanel);
      }
      // Qt hides a widget when its parent changes, so the panel must be shown again.
      ImagePanel->show();
      if (Img.IO() && !Img.IsEmpty())
        ZoomBestFit();
      // The index test keeps a repeated switch-on from inserting the navigator twice.
      if (QBoxLayout *L = BoxLayoutOf(ImageMainPanel1); L && L->indexOf(NavigatorPanelInner) < 0)
        L->insertWidget(0, NavigatorPanelInner, 1);
      NavigatorPanelInner->show();
      LinkNavigator(true);
      PreviewSwitch->SetCaption(Msg(84));
      FRooms.Info().ShowInfoPanelInFullScreen(false); // parked at the left, vertically centred
      if (FRooms.Info().PropertiesWindow() && FRooms.Info().PropertiesWindow()->isVisible())
        FRooms.Info().PropertiesWindow()->close();
      W->FormCreate();
      // Wayland does not let a program position its own top-level windows, so full screen is
      // requested there.
      if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        W->showFullScreen();
      else
        W->show();
      PreviewOnSecondMonitor = true; // a failure on the way leaves it as it was
    } catch (...) {
    }
    return;
  }
  if (!FSecondMonitorPreview || !FSecondMonitorPreview->isVisible())
    return;
  try {
    LinkNavigator(false);
    NavigatorPanelInner->hide();
    if (QBoxLayout *L = BoxLayoutOf(ImageMainPanel1))
      L->removeWidget(NavigatorPanelInner);
    // The switch gets its ordinary caption back only when the second monitor is no longer wanted,
    // not after a passing hide.
    if (!SecondMonitorPreviewWanted() && FOwner->MenuPreview)
      PreviewSwitch->SetCaption(FOwner->MenuPreview->text().remove(u'&'));
    FSecondMonitorPreview->hide();
  } catch (...) {
  }
  // Outside the try block, so the flag is cleared even if a step above failed.
  PreviewOnSecondMonitor = false;
}

void TMainFrame::TakePreviewBack() {
  // Comes first so that the navigator has left the layout before the image panel returns to
  // position 0. It does nothing when the window is already hidden, and the panel is still fetched
  // below.
  SetPreviewOnSecondMonitor(false);
  try {
    if (ImagePanel->parentWidget() == ImageMainPanel1)
      return;
    ImagePanel->setParent(ImageMainPanel1);
    if (QBoxLayout *L = BoxLayoutOf(ImageMainPanel1))
      L->insertWidget(0, ImagePanel, 1);
    ImagePanel->show();
  } catch (...) {
  }
}

void TMainFrame::KeepPreviewOffMainMonitor() {
  try {
    TFullPreviewOn2ndMonitor *W = FSecondMonitorPreview;
    if (!PreviewOnSecondMonitor || !W || ImagePanel->parentWidget() != W)
      return;
    const int Other = FOwner->GetOtherMonitorIndex();
    const QList<QScreen *> Screens = QGuiApplication::screens();
    // An index outside the screen list means there is no other monitor to move to.
    if (Other < 0 || Other >= Screens.size())
      return;
    const QScreen *Main = MainFormScreen();
    const QScreen *Here = W->windowHandle() ? W->windowHandle()->screen() : nullptr;
    // Either the screen reported for the window or its centre point decides. With a main screen
    // 1920 wide starting at 0, a centre at x = 960 can count as on it, one at 2880 cannot.
    const bool OnMain = Here == Main || (Main && Main->geometry().contains(W->geometry().center()));
    if (OnMain)
      W->FormCreate();
  } catch (...) {
  }
}
