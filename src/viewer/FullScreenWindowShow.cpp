// The full-screen window's creation, show, first activation and close, and the borrowing of the
// frame's widgets.

#include "FullScreenWindow.h"
#include "browser/ListInput.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QWindow>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/FolderListComboBox.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "editing/Editing.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "viewer/FullScreenStrip.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/Translation.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

// ---- Borrowing

void TFullScreenWindow::Borrow(QWidget *W, QWidget *Host, bool InLayout) {
  if (!W || !Host)
    return;
  // Only the first borrowing is recorded, so a widget moved on to a second host still goes back to
  // its place in the frame and not to the first host.
  const bool Known = std::any_of(FBorrowed.begin(), FBorrowed.end(), [W](const TBorrowed &B) { return B.Widget == W; });
  if (!Known && W->parentWidget() != Host) {
    TBorrowed B;
    B.Widget = W;
    B.Parent = W->parentWidget();
    B.Geometry = W->geometry();
    // isHidden tells the widget's own state. isVisible would also be false when merely the frame
    // around it is hidden, and the widget would then come back hidden.
    B.Visible = !W->isHidden();
    if (auto *Split = qobject_cast<QSplitter *>(B.Parent.data())) {
      // A splitter manages its children by its own index, not through a box layout, so it is asked
      // first.
      B.LayoutIndex = Split->indexOf(W);
    } else if (B.Parent && B.Parent->layout()) {
      B.LayoutIndex = B.Parent->layout()->indexOf(W);
      // Only a box layout has stretch factors. An index of -1 means the widget was placed by hand,
      // and its geometry alone is restored.
      if (auto *Box = qobject_cast<QBoxLayout *>(B.Parent->layout()); Box && B.LayoutIndex >= 0)
        B.Stretch = Box->stretch(B.LayoutIndex);
    }
    FBorrowed.push_back(B);
  }
  if (W->parentWidget() != Host) {
    // setParent also takes the widget out of its old layout, so index and stretch had to be read
    // above.
    W->setParent(Host);
    if (InLayout && Host->layout())
      Host->layout()->addWidget(W);
  }
  // This runs even when the widget is already on Host. A caller that wants it hidden must hide it
  // after Borrow, as FormShow does.
  W->show(); // setParent hides
}

void TFullScreenWindow::GiveBackAll() {
  // Reverse order makes the stored indexes fit again, as each was read with the earlier widgets
  // already gone. With A at 0 and B at 1 in one layout, borrowing A then B records 0 for both;
  // putting back B at 0 and then A at 0 gives A, B.
  for (auto It = FBorrowed.rbegin(); It != FBorrowed.rend(); ++It) {
    // The QPointer reads null if the widget was freed in the meantime, and its record is skipped.
    QWidget *W = It->Widget;
    if (!W)
      continue;
    const QSignalBlocker Block(W);
    W->setParent(It->Parent);
    if (auto *Split = qobject_cast<QSplitter *>(It->Parent.data()); Split && It->LayoutIndex >= 0) {
      Split->insertWidget(It->LayoutIndex, W);
    } else if (auto *Box = It->Parent ? qobject_cast<QBoxLayout *>(It->Parent->layout()) : nullptr;
               Box && It->LayoutIndex >= 0) {
      Box->insertWidget(It->LayoutIndex, W, It->Stretch);
    } else if (It->Parent && It->Parent->layout() && It->LayoutIndex >= 0) {
      // Other layouts cannot insert by index here, so the widget goes to the end.
      It->Parent->layout()->addWidget(W);
    }
    W->setGeometry(It->Geometry);
    W->setVisible(It->Visible);
  }
  // Emptied so that the next show records the places afresh.
  FBorrowed.clear();
}

// ---- Creation

void TFullScreenWindow::FormCreate() {
  FActivatePending = true;
  if (!FRooms)
    return;
  TMainWin *Main = FRooms->Form().OwnerWindow();
  try {
    if (Main)
      Main->ApplyLanguage(this);
  } catch (...) {
  }
  try {
    // After a quick launch the window shows itself only at its first activation.
    if (Main && Main->FQuickLaunchForm)
      setWindowOpacity(0);
  } catch (...) {
  }
  try {
    const QScreen *Screen = Main && Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
    if (Screen)
      FMonitorRect = Screen->geometry();
    // A height up to 600 gives 28 rows, above that 40. If no screen was found, the rectangle is
    // null, its height is 0 and the result is 28.
    HistroyList->setMaxVisibleItems(FMonitorRect.height() <= 600 ? 28 : 40);
  } catch (...) {
  }
  try {
    // Despite its name the setting is true once the tip has been shown: FormActivate sets it just
    // before the message.
    FTipShown = FRooms->App().Settings().FirstTimeInFullScreen;
    FRooms->ViewInput().SetNavigatorFile(QString());
    ApplyListColors();
  } catch (...) {
  }
  // Tag is 1 only while code sets the roll state, which tells this change from a user's click.
  // FormCloseQuery puts the same bracket round ChkFolderTree.
  NavigatorRollPanel->Tag = 1;
  NavigatorRollPanel->SetRolled(FRooms->App().Settings().UseTWNavigator);
  NavigatorRollPanel->Tag = 0;
  try {
    // German short-cut names: the function bar's keys read as the main menu shows them.
    if (UseGermanShortCutNames())
      for (QLabel *L : ShortCutLabels) {
        // A label may hold several keys, as in "Ctrl+C, F5". Only the parts that begin with Ctrl+
        // are converted; the others are joined back unchanged.
        QStringList Keys = L->text().split(QStringLiteral(", "));
        for (QString &K : Keys)
          if (K.startsWith(QLatin1String("Ctrl+")))
            K = QKeySequence::fromString(K, QKeySequence::PortableText).toString(QKeySequence::NativeText);
        L->setText(Keys.join(QStringLiteral(", ")));
      }
  } catch (...) {
  }
}

// ---- Placement

QRect TFullScreenWindow::WindowRectFor(const QRect &Monitor, const QRect &Taskbar, bool ShowWindowTaskBar,
                                       bool Primary) {
  // On a 1920 x 1080 primary monitor a full-width taskbar 40 high at the bottom gives a height of
  // 1040. In every other case the whole monitor is covered. The height test keeps the result above
  // zero.
  QRect R = Monitor;
  // Only a taskbar along the whole bottom of the primary monitor stays visible.
  if (ShowWindowTaskBar && Primary && Taskbar.isValid() && Taskbar.left() == Monitor.left() &&
      Taskbar.right() == Monitor.right() && Taskbar.bottom() == Monitor.bottom() &&
      Taskbar.height() < Monitor.height())
    R.setHeight(Monitor.height() - Taskbar.height());
  return R;
}

void TFullScreenWindow::FitToMonitor() {
  TMainWin *Main = FRooms ? FRooms->Form().OwnerWindow() : nullptr;
  if (!Main || !UsableScreenRect(Main->FScreenRect))
    return;
  setGeometry(Main->FScreenRect);
  ShellPanel->resize(width(), ShellPanel->height());
  ShellPanel->raise();
  // Centres the bar by height and keeps its x, so a bar that is out stays out: a window 900 high
  // and a bar of 630 give y = 135.
  FunctionBar->move(FunctionBar->x(), (height() - FunctionBar->height()) / 2);
  if (FImageInfoPanel)
    FImageInfoPanel->move(FImageInfoPanel->x(), (height() - FImageInfoPanel->height()) / 2);
  // FormShow calls this before the window is shown, and the main window must not vanish before
  // there is something in its place.
  if (isVisible() && Main->isVisible())
    Main->hide();
}

void TFullScreenWindow::BringToFront() {
  if (!isVisible())
    return;
  raise();
  activateWindow();
}

// ---- Show

void TFullScreenWindow::ShowModal() {
  FClosing = false;
  // Runs before show(), so the widgets are borrowed and placed by the time the window appears.
  FormShow();
  // Installed for each show and removed by FormCloseQuery once the close is certain.
  qApp->installEventFilter(this);
  show();
  raise();
  activateWindow();
  // The WindowActivate event calls this too. Whichever comes first clears FActivatePending, and
  // the other returns at once.
  FormActivate();
  if (!CanShowModalDialogs())
    return; // the offscreen platform: the window stays shown, its close finishes the switch
  QEventLoop Loop;
  // Points to a local, so it must be null again before this function returns. closeEvent uses it
  // to tell whether a loop is waiting.
  FLoop = &Loop;
  Loop.exec();
  FLoop = nullptr;
  if (OnClosed)
    OnClosed();
}

void TFullScreenWindow::FormShow() {
  if (!FRooms)
    return;
  TFrameRooms &F = *FRooms;
  TProgramSettings &S = F.App().Settings();
  TMainWin *Main = F.Form().OwnerWindow();
  FActivatePending = true;
  // Each step from here on has its own try block, so a failure costs the rest of that step only
  // and the window still comes up.
  try {
    F.ListInput().SetDragOrigin(-1, F.ListInput().DragAnchor());
    if (ListView)
      ListView->ThumbDelegate()->ShowTips = S.ShowFloatingHintBox;
    const QScreen *Screen = Main && Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
    if (Screen)
      FMonitorRect = Screen->geometry();
    const bool Wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (Main && UsableScreenRect(Main->FScreenRect)) {
      FitToMonitor();
    } else if (Wayland) {
      // A Wayland client cannot choose its position on the desktop, so the target screen is also
      // set on the window handle.
      setGeometry(FMonitorRect);
      if (windowHandle() && Screen)
        windowHandle()->setScreen(const_cast<QScreen *>(Screen));
    } else {
      TRect Bar;
      QRect Taskbar;
      // TRect's right and bottom lie one past the edge, while QRect's are the last pixel. A bar
      // ending at 1080 becomes 1079, which is what WindowRectFor compares with the monitor's
      // bottom.
      if (Screen && TaskbarRectOf(Screen->geometry(), Screen->availableGeometry(), Bar))
        Taskbar = QRect(QPoint(Bar.Left, Bar.Top), QPoint(Bar.Right - 1, Bar.Bottom - 1));
      setGeometry(WindowRectFor(FMonitorRect, Taskbar, S.ShowWindowTaskBar,
                                Screen && Screen == QGuiApplication::primaryScreen()));
    }
  } catch (...) {
  }
  // Read only now, after the geometry is set; the placements below depend on the final size.
  const int W = width(), H = height();
  try {
    F.Full().SetPreviewOnSecondMonitor(false);
  } catch (...) {
  }
  try {
    Borrow(F.W().BntTag, ShellControl);
    if (F.W().BntTag) {
      F.W().BntTag->move(FMonitorRect.width() - 322, BntFolderPrev->y() + 1);
      F.W().BntTag->setVisible(S.EnableImageTagging);
    }
    Borrow(F.ViewInput().NavigatorPanelInner(), NavigatorPanel, true);
    Borrow(FImagePanel, this);
    FImagePanel->setGeometry(0, 0, W, H);
    F.W().Img.SetBackground(S.FullBKColor);
    QPalette Pal = FImagePanel->palette();
    Pal.setColor(QPalette::Window, ToQColor(S.FullBKColor));
    FImagePanel->setPalette(Pal);
  } catch (...) {
  }
  try {
    // The panels start at negative coordinates, out past the left or top edge. At H = 1080 the
    // bar's y is 225.
    FunctionBar->setGeometry(-300, (H - 630) / 2, FunctionBar->width(), 630);
    NavigatorPanel->setGeometry(0, -300, NavigatorPanel->width(), NavigatorPanelHeight());
  } catch (...) {
  }
  try {
    Borrow(FImageControlPanel, this);
    FImageControlPanel->setGeometry(0, -300, 810, FImageControlPanel->height());
    Borrow(FImageInfoPanel, FImagePanel);
    // Needed because Borrow has just shown the panel. At x = -350 and 320 wide it ends at -30,
    // outside the window; H = 1080 gives y = 264.5, rounded to 265.
    FImageInfoPanel->hide();
    FImageInfoPanel->setGeometry(-350, static_cast<int>(std::lround((H - 551) / 2.0)), 320, 551);
    Borrow(F.W().ThumbPBar, StatusBar, true);
    F.W().ThumbPBar->setVisible(false);
  } catch (...) {
  }
  try {
    F.Full().SetViewerToolbarMode(true);
  } catch (...) {
  }
  try {
    // Fit for the new screen size; a pending second stage is drawn first.
    F.App().Viewer().FlushDelayedImageUpdates(false);
    // Depends on the image panel having its new size, so it cannot move above the placement steps.
    if (S.BestFitWhenOpen != 0)
      F.App().Viewer().ZoomBestFit();
    else
      F.App().Viewer().ZoomToOriginalSize(S.ResetImagePosition && F.W().BntTree->isChecked());
  } catch (...) {
  }
  try {
    F.View().ImgViewChange();
    ShellPanel->setGeometry(0, -300, W, ShellPanel->height());
    ShellPanel->raise();
    for (QLabel *Message : {F.W().RetrieveingInfoMessage, F.W().NoItemsMessage}) {
      if (!Message)
        continue;
      // Must be read before Borrow, which shows the widget; the state is put back after the move.
      const bool Visible = !Message->isHidden();
      Borrow(Message, ShellPanel);
      Message->move((W - Message->width()) / 2, (ShellPanel->height() - Message->height()) / 2);
      Message->setVisible(Visible);
      Message->raise();
    }
    ShowFolderTreePanel(false);
    // Puts the image, which fills the window, beneath the edge panels that share its parent.
    FImagePanel->lower();
  } catch (...) {
  }
  try {
    for (const char *Name : {"FullScreen1", "FullScreenMenu1"})
      if (auto *A = Main ? Main->findChild<QAction *>(QLatin1String(Name)) : nullptr;
          A && F.W().MenuImageList.size() > 15)
        A->setIcon(F.W().MenuImageList.at(15));
  } catch (...) {
  }
  try {
    F.Full().ExchangeListWithFullScreen(0);
  } catch (...) {
  }
  try {
    if (Main && Main->FScreenRect.width() > 30 && Main->FScreenRect.height() > 30)
      Main->hide();
    TaggedNumberPanel->setVisible(S.EnableImageTagging);
    if (F.ViewInput().MagnifierSourceValid() && F.W().Img.PxBitmap() && F.W().Img.PxBitmap()->HasAlphaChannel())
      F.App().Viewer().InvalidateMagnifierSource();
  } catch (...) {
  }
}

void TFullScreenWindow::FormActivate() {
  if (!FActivatePending || !FRooms)
    return;
  // Cleared first, so an activation that arrives while the steps below run, such as after the
  // tip's dialog, does not start them again.
  FActivatePending = false;
  TFrameRooms &F = *FRooms;
  TMainWin *Main = F.Form().OwnerWindow();
  try {
    F.W().Img.viewport()->update();
    update();
    raise();
    // Undoes the zero opacity FormCreate sets after a quick launch. It comes before the
    // quick-launch form is freed, so this window can already be seen when that one goes.
    if (windowOpacity() < 1.0)
      setWindowOpacity(1.0);
  } catch (...) {
  }
  try {
    if (Main && Main->FQuickLaunchForm)
      Main->FreeQuickLaunchForm(this);
  } catch (...) {
  }
  try {
    const bool Bars = F.Info().ScrollBarinFullScreenMenu() && F.Info().ScrollBarinFullScreenMenu()->isChecked();
    F.W().Img.SetScrollBars(Bars ? ivsbBoth : ivsbNone);
  } catch (...) {
  }
  try {
    if (Main && !Main->FStartFileForBrowser.isEmpty()) {
      const QString File = Main->FStartFileForBrowser;
      QString Folder = QFileInfo(File).path();
      // QFileInfo leaves out the final slash except at a root, so it is added for the comparison:
      // /pics/a.gif gives /pics and then /pics/.
      if (!Folder.endsWith(u'/'))
        Folder += u'/';
      if (Folder != F.Nav().CurrentFolder()) {
        // Set before the folder is opened, so that it is in place whenever the list is filled.
        F.List().SetFocusFileAfterFill(File);
        F.Nav().OpenFolderKeepTree(Folder);
        F.View().TrimCurrentFile();
        F.App().Viewer().UpdateImageCaption();
        F.W().Img.viewport()->update(0, 0, F.W().Img.viewport()->width(), 30);
      }
      // Cleared even if the folder was already open, so a later show does not act on the same file
      // again.
      Main->FStartFileForBrowser.clear();
    }
  } catch (...) {
  }
  try {
    if (!FTipShown && Main && Main->isVisible()) {
      FTipShown = true;
      F.App().Settings().FirstTimeInFullScreen = true;
      F.W().Messager->MessageDlg(Msg(1), mtInformation, mbOKOnly);
      // The keys are full screen's again, not the covered main window's.
      BringToFront();
    }
  } catch (...) {
  }
  try {
    F.Full().HideCursorInFullScreen();
    F.Form().UpdateImageControlsEnabled();
    if (F.W().Img.isVisible())
      F.W().Img.setFocus();
    else if (F.Form().OwnerWindow())
      F.Form().OwnerWindow()->HideBusyCursor();
  } catch (...) {
  }
}

// ---- Close

void TFullScreenWindow::FormCloseQuery(bool &CanClose) {
  CanClose = true;
  if (!FRooms)
    return;
  TFrameRooms &F = *FRooms;
  TProgramSettings &S = F.App().Settings();
  TMainWin *Main = F.Form().OwnerWindow();
  try {
    // Handed over before the next lines may clear the setting.
    F.Full().KeepSmoothBeforeShown(S.SmoothBeforeShown);
    if (S.SmoothView2)
      S.SmoothBeforeShown = false;
  } catch (...) {
  }
  try {
    if (F.W().NavImg.Tag == 1)
      F.Editing().HideImageControlPanel();
  } catch (...) {
  }
  try {
    const bool Ends = Main && !Main->FBackToBrowser;
    const bool Minimised = F.W().BntTree->isChecked() && S.PreviewMinimized;
    // The question comes only if the program ends, or if the preview is minimised with BntTree
    // checked. Otherwise the close goes on and the edits are left alone.
    if ((Ends || Minimised) && F.App().Viewer().HasUnsavedChanges()) {
      const QString Question = Main ? Main->MyStringCollection->S04().str() : QString();
      const int Answer = F.W().Messager->MessageDlg(Question, mtConfirmation, mbYesNoCancel);
      if (Answer == mrCancel) {
        // Returns before anything is given back or hidden, so the window goes on with its borrowed
        // widgets and its event filter.
        CanClose = false;
        return;
      }
      if (Answer == mrYes)
        F.Editing().BntSaveAsClick();
      else
        F.Editing().ClearUndoRedo();
    }
  } catch (...) {
  }
  // Holds back the image's repaints while the widgets move, until the quiet unlock at the end. The
  // catch round RestoreAfterFullScreen keeps an exception there from leaving the image locked.
  F.W().Img.LockUpdate();
  try {
    F.Full().RestoreAfterFullScreen();
  } catch (...) {
  }
  ChkFolderTree->Tag = 1;
  ChkFolderTree->SetRolled(false);
  ChkFolderTree->Tag = 0;
  HideThumbnailPanel();
  HideFunctionBar();
  qApp->removeEventFilter(this);
  hide();
  F.W().Img.UnlockUpdateQuiet();
}

void TFullScreenWindow::closeEvent(QCloseEvent *Event) {
  // A close event that arrives while FormCloseQuery is still running, or after the window is
  // hidden, is just accepted. The question is not asked twice and OnClosed does not run twice.
  if (FClosing || !isVisible()) {
    Event->accept();
    return;
  }
  bool CanClose = true;
  FClosing = true;
  FormCloseQuery(CanClose);
  FClosing = false;
  if (!CanClose) {
    Event->ignore();
    return;
  }
  Event->accept();
  // With a loop running, quitting it is enough, since ShowModal calls OnClosed after the loop has
  // returned. Without one ShowModal is long gone, so the call is made here.
  if (FLoop)
    FLoop->quit();
  else if (OnClosed)
    OnClosed();
}

void TFullScreenWindow::showEvent(QShowEvent *Event) {
  QWidget::showEvent(Event);
}

bool TFullScreenWindow::event(QEvent *Event) {
  if (Event->type() == QEvent::WindowActivate)
    FormActivate();
  return QWidget::event(Event);
}
