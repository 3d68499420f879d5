/*
 * Carries a capture from the menu command to its destination. RunCapture gets the program out of
 * the way, freezes the desktop through a TScreenGrabber, lets PickArea choose the part, brings the
 * program back and hands the image to DeliverCapture, which sends it to the viewer, the clipboard
 * or SaveNewImage. A null QImage stands for "nothing captured" all along this path, whether the
 * user cancelled or a step failed. Function-local statics hold replaceable sources and the overlay
 * runner, shared by the whole process, so they must be set before RunCapture starts.
 */
#include "ScreenCapture.h"
#include "viewer/ViewerDocument.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerInput.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/FrameRooms.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "tools/capture/CaptureFreeHand.h"
#include "tools/capture/RectangleCapture.h"
#include "tools/capture/WindowsCapture.h"
#include "tools/common/PxImageBridge.h"

namespace screencapture {

namespace {

// RunCapture also tests this source: once one is set, the main window is not hidden and the pauses
// are skipped.
TScreenGrabber::TScreenSource &ScreenSource() {
  static TScreenGrabber::TScreenSource Source;
  return Source;
}

TScreenGrabber::TWindowSource &WindowSource() {
  static TScreenGrabber::TWindowSource Source;
  return Source;
}

std::shared_ptr<TScreenshotPortal> &Portal() {
  static std::shared_ptr<TScreenshotPortal> P;
  return P;
}

std::function<void(TCaptureOverlay &)> &OverlayRunner() {
  static std::function<void(TCaptureOverlay &)> Runner;
  return Runner;
}

// Lets pending events through for Ms milliseconds (the desktop repaints behind the hidden program).
void Pause(int Ms) {
  // The local loop goes on handling events until the timer fires, so other slots, timers and user
  // input can run in the middle of a capture.
  QCoreApplication::processEvents();
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

int ScreenDpi(QWidget *W) {
  const QScreen *S = W && W->screen() ? W->screen() : QGuiApplication::primaryScreen();
  return S ? int(std::lround(S->logicalDotsPerInch())) : 96;
}

QRect MainMonitor(TFrameRooms &F) {
  // The main window decides the monitor, or the form itself when there is none; 800 x 600 is used
  // only when Qt reports no screen at all.
  QWidget *W = F.Form().OwnerWindow() ? static_cast<QWidget *>(F.Form().OwnerWindow()) : &F.Form().FormWidget();
  const QScreen *S = W->screen() ? W->screen() : QGuiApplication::primaryScreen();
  return S ? S->geometry() : QRect(0, 0, 800, 600);
}

// The capture as a 24-bit bitmap in View (no alpha channel) at the screen's resolution.
void LoadInto(TImgView &View, const QImage &Capture, int Dpi) {
  // The image is widened to 32 bits for the bridge, which gives opaque pixels; an alpha channel
  // that appears in the view's bitmap is then removed, as it carries nothing.
  std::unique_ptr<TPxBitmap> B = ArgbToPxBitmap(Capture.convertToFormat(QImage::Format_RGB32));
  View.PxBitmap()->Assign(B.get());
  if (View.PxBitmap()->HasAlphaChannel())
    View.PxBitmap()->RemoveAlphaChannel();
  View.SetDpi(Dpi, Dpi);
  View.Update();
}

void CaptureToViewer(TFrameRooms &F, const QImage &Capture) {
  // A refusal here ends the delivery before the view is locked, and the capture is dropped.
  if (!F.App().Viewer().PrepareNewImage(0, 0, 0))
    return;
  F.W().Img.LockUpdate();
  // Exceptions stop here so that UnlockUpdate below is reached; otherwise the view would stay
  // locked.
  try {
    LoadInto(F.W().Img, Capture, ScreenDpi(&F.Form().FormWidget()));
  } catch (...) {
  }
  F.App().Viewer().UpdateUndoRedoCommands();
  F.App().Viewer().UpdateImageSizeInfo();
  F.ViewInput().UpdateMagnifierSource(true);
  F.App().Viewer().ZoomToOriginalSize(false);
  F.W().Img.SetViewXY(0, 0);
  F.W().Img.UnlockUpdate();
}

// No frame is at hand to ask for a screen, so the resolution is fixed at 96 dpi.
void CaptureToClipboard(const QImage &Capture) {
  TImgView Temp;
  LoadInto(Temp, Capture, 96);
  Temp.Proc()->CopyToClipboard();
}

void CaptureToFile(TFrameRooms &F, const QImage &Capture) {
  F.Form().LoadCursors();
  TImgView Temp;
  LoadInto(Temp, Capture, ScreenDpi(&F.Form().FormWidget()));
  SaveNewImage(F.App(), &F.Form().FormWidget(), Temp, QStringLiteral("Save As"));
}

// The part of the frozen desktop the kind takes, picked in an overlay where the user chooses.
QImage PickArea(TFrameRooms &F, const TScreenGrabber &Grabber, TScreenGrabber::TKind Kind, const QImage &Frozen) {
  QWidget *Main = F.Form().OwnerWindow();
  const QRect Desk = Grabber.DesktopRect();
  QImage Capture;
  // The overlays live on the stack of their branch, so Result is taken over here before they go. A
  // cancelled overlay leaves it null, and so the return value.
  auto Run = [&](TCaptureOverlay &O) {
    if (OverlayRunner())
      OverlayRunner()(O);
    else
      F.Form().ShowModalForm(&O);
    Capture = O.Result;
  };
  if (Kind == TScreenGrabber::ckRectangle) {
    TRectangleCapture O(Frozen, Desk, MainMonitor(F), Main);
    Run(O);
  } else if (Kind == TScreenGrabber::ckFreeHand) {
    TCaptureFreeHand O(Frozen, Desk, MainMonitor(F), Main);
    Run(O);
  } else if (Kind == TScreenGrabber::ckFullScreen) {
    Capture = Frozen;
  } else if (Kind == TScreenGrabber::ckWindow) {
    TWindowsCapture O(Frozen, Desk, MainMonitor(F), Grabber.Windows(), Main);
    Run(O);
  } else if (Kind == TScreenGrabber::ckForeground) {
    TScreenGrabber::TWindow W;
    if (Grabber.ForegroundWindow(W)) {
      // A failed cut becomes a null image, so an exception leads to the same message as an empty
      // result.
      try {
        Capture = Grabber.CaptureWindow(Frozen, W);
      } catch (...) {
        Capture = QImage();
      }
      // A foreground window that cannot be cut out is reported; having none is not.
      if (Capture.isNull() && F.W().Messager)
        F.W().Messager->MessageDlg(F.Form().Msg(29), mtInformation, mbOKOnly);
    }
  }
  return Capture;
}

} // namespace

void SetWindowSource(TScreenGrabber::TWindowSource Source) {
  WindowSource() = std::move(Source);
}

void SetScreenSource(TScreenGrabber::TScreenSource Source) {
  ScreenSource() = std::move(Source);
}

void SetPortal(std::shared_ptr<TScreenshotPortal> P) {
  Portal() = std::move(P);
}

void SetOverlayRunner(std::function<void(TCaptureOverlay &)> Runner) {
  OverlayRunner() = std::move(Runner);
}

QString ProposedNewImageName(TAppServices &App, const QDateTime &Time) {
  TProgramSettings &S = *App.OwnerWindow()->ProgramSettings();
  // The format is normalised and written back before the name is built, since its text is appended
  // as the extension, dot included.
  S.NewImageSaveFormat = App.NewImageExtension(S.NewImageSaveFormat);
  const QString Last = App.Browser().GetLastSaveFolder();
  const QString Folder = !Last.isEmpty() && FolderExistsQuiet(Last) ? Last : App.Browser().GetCurrentFolder();
  const QString Name = Time.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + S.NewImageSaveFormat.str();
  // With no usable folder the bare name is returned; SaveNewImage then sees a relative path and
  // leaves the dialog's initial folder empty.
  return FolderExistsQuiet(Folder) ? AddTrailingBackslash(Folder) + Name : Name;
}

bool SaveNewImage(TAppServices &App, QWidget *DialogOwner, TImgView &View, const QString &Title) {
  bool Saved = false;
  try {
    std::unique_ptr<TSaveImgDialog> Dialog = App.CreateSaveDialog(DialogOwner);
    if (!Dialog)
      return false;
    Dialog->AttachedImgIO = View.IO();
    App.PrepareSaveDialog(Dialog.get(), Title, &View);
    const QString Name = ProposedNewImageName(App, QDateTime::currentDateTime());
    Dialog->InitialDir = QFileInfo(Name).isAbsolute() ? QFileInfo(Name).path() : QString();
    Dialog->FileName = Name;
    Dialog->SelectFilterOf(Name);
    if (Dialog->Execute()) {
      const QString Target = Dialog->FileName;
      const QString Folder = QFileInfo(Target).path();
      // The browser's current folder is not recorded, as ProposedNewImageName falls back to it
      // anyway. The folder is stored before the write, so it is remembered even if saving fails.
      if (!IsSameFolder(Folder, App.Browser().GetCurrentFolder()))
        App.Browser().SetLastSaveFolder(AddTrailingBackslash(Folder));
      try {
        View.IO()->SaveToFile(Target);
        // Returning without an exception is not enough: an aborted save or a missing target file
        // also counts as failure and leads to the error message.
        Saved = !View.IO()->AbortFlag() && FileExistsNotDir(Target);
      } catch (...) {
        Saved = false;
      }
      // Only a file written changes the remembered format.
      if (Saved)
        App.OwnerWindow()->ProgramSettings()->NewImageSaveFormat =
            App.NewImageExtension(u'.' + QFileInfo(Target).suffix());
      else if (App.GetMessager())
        App.GetMessager()->MessageDlg(SaveFailText(App.OwnerWindow()->MyStringCollection->S01(), View.IO()),
                                      mtError, mbOKOnly);
    }
  } catch (...) {
  }
  // These closing steps also run after a cancelled dialog or a failed save.
  App.LoadCursors();
  App.AfterImageSaved();
  return Saved;
}

void DeliverCapture(TFrameRooms &F, const QImage &Capture) {
  // Null is the normal outcome of a cancelled overlay, so it is passed over without a message.
  if (Capture.isNull())
    return;
  try {
    const QImage C = Capture.convertToFormat(QImage::Format_RGB888);
    // 0 is the viewer and 1 the clipboard; any other value, not just 2, goes to a file.
    switch (F.Form().OwnerWindow()->ProgramSettings()->ScreenCaptureDestionation) {
    case 0: CaptureToViewer(F, C); break;
    case 1: CaptureToClipboard(C); break;
    default: CaptureToFile(F, C); break;
    }
  } catch (...) {
  }
}

void RunCapture(TFrameRooms &F, TScreenGrabber::TKind Kind) {
  // One grabber serves the whole run, so the desktop rectangle and window list PickArea asks for
  // come from the object that froze the image.
  TScreenGrabber Grabber(ScreenSource(), WindowSource(), Portal());
  if (!Grabber.Supports(Kind)) {
    if (F.W().Messager)
      F.W().Messager->MessageDlg(QStringLiteral("This kind of screen capture is not supported on this desktop."),
                             mtInformation, mbOKOnly);
    return;
  }
  QWidget *Main = F.Form().OwnerWindow();
  const bool Full = F.Form().IsFullScreen();
  // A full-screen or already hidden program is left as it is; Hide also records whether the window
  // must be shown again afterwards.
  const bool Hide = !Full && Main && Main->isVisible() && !ScreenSource();
  if (Hide)
    Main->hide();
  if (!ScreenSource()) {
    // The image must not be taken before the hidden window has left the screen: two rounds make
    // 600 ms after hiding, 100 ms otherwise.
    Pause(Hide ? 300 : 50);
    Pause(Hide ? 300 : 50);
  }
  QImage Capture;
  QString Error;
  // Nothing may escape from grabbing or picking, or the main window would stay hidden.
  try {
    const QImage Frozen = Grabber.GrabDesktop();
    Error = Grabber.GrabError();
    if (!Frozen.isNull())
      Capture = PickArea(F, Grabber, Kind, Frozen);
  } catch (...) {
    Capture = QImage();
  }
  if (Hide)
    Main->show();
  F.App().Viewer().ReloadGifPicture();
  // Messages and delivery wait until the window is back, since both may open dialogs.
  if (!Error.isEmpty() && F.W().Messager)
    F.W().Messager->MessageDlg(Error, mtError, mbOKOnly);
  DeliverCapture(F, Capture);
}

QMenu *CaptureMenu(TFrameRooms &F) {
  // The menu is a child of the form and found by its name, so later calls reuse it and only the
  // ticks below are renewed.
  auto *Menu = F.Form().FormWidget().findChild<QMenu *>(QStringLiteral("CaptureMenu"), Qt::FindDirectChildrenOnly);
  if (!Menu) {
    Menu = new QMenu(&F.Form().FormWidget());
    Menu->setObjectName(QStringLiteral("CaptureMenu"));
    const struct {
      const char *Item;
      TScreenGrabber::TKind Kind;
    } Items[] = {{"CaptureForegroundWIndowMenu", TScreenGrabber::ckForeground},
                 {"CaptureAwindowOrObjectMenu", TScreenGrabber::ckWindow},
                 {"CaptureRectangleMenu", TScreenGrabber::ckRectangle},
                 {"CaptureFreeHandMenu", TScreenGrabber::ckFreeHand},
                 {"CapturetheEntireScreenMenu", TScreenGrabber::ckFullScreen}};
    for (const auto &I : Items) {
      // Text and icon are borrowed from the main window's item of the same name; without a main
      // window the item name itself serves as text.
      QAction *Main = F.Form().OwnerWindow() ? F.Form().OwnerWindow()->MenuItem(QString::fromLatin1(I.Item)) : nullptr;
      QAction *A = Menu->addAction(Main ? Main->icon() : QIcon(), Main ? Main->text() : QString::fromLatin1(I.Item));
      A->setObjectName(QString::fromLatin1(I.Item));
      // The kind is copied because the lambda outlives the loop. F is held by reference and must
      // live as long as the form widget, whose destruction ends the connection.
      const TScreenGrabber::TKind K = I.Kind;
      QObject::connect(A, &QAction::triggered, &F.Form().FormWidget(), [&F, K] { RunCapture(F, K); });
    }
    Menu->addSeparator();
    const char *Dest[] = {"To Image Viewer", "To Clipboard", "To File"};
    for (int T = 1; T <= 3; ++T) {
      QAction *A = Menu->addAction(QString::fromLatin1(Dest[T - 1]));
      A->setObjectName(QStringLiteral("PopupMenuTo%1").arg(T));
      A->setCheckable(true);
      A->setProperty("Tag", T);
      QObject::connect(A, &QAction::triggered, &F.Form().FormWidget(), [&F, A] { F.Form().PopupMenuToViewerClick(A); });
    }
  }
  // Tags run from 1 to 3 and the setting from 0, hence the + 1: setting 1 ticks tag 2, "To
  // Clipboard". The capture commands are not checkable and stay unticked.
  const int Tick = F.Form().OwnerWindow() ? F.Form().OwnerWindow()->ProgramSettings()->ScreenCaptureDestionation + 1 : 1;
  for (QAction *A : Menu->actions())
    if (A->isCheckable())
      A->setChecked(A->property("Tag").toInt() == Tick);
  return Menu;
}

void BntScreenClick(TFrameRooms &F) {
  QMenu *Menu = CaptureMenu(F);
  // popup returns at once, unlike exec; the chosen action runs later through its connection.
  if (F.W().BntScreen)
    Menu->popup(F.W().BntScreen->mapToGlobal(QPoint(15, 28)));
}

} // namespace screencapture
