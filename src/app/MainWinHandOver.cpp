// The running instance's side of the hand-over: activation, the handed-over path and the
// screen-rectangle switch.

#include "MainWin.h"
#include "viewer/ViewerDocument.h"
#include "browser/FrameWidgets.h"

#include <climits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include "browser/FolderList.h"
#include "controls/FolderScan.h"
#include "imagecore/FormatDetect.h"
#include "platform/Messager.h"
#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "viewer/FullScreenWindow.h"
#include "controls/ShellFolderTree.h"
#include "platform/ShellUtils.h"
#include "platform/base/Messages.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"

namespace {

int IntOrMinus1(const QString &Text) {
  bool Ok = false;
  const int V = Text.toInt(&Ok);
  return Ok ? V : -1;
}

// The integer before the next comma of R (-1 when there is none or it is no integer); R then
// holds at most 30 characters after that comma.
int TakeValue(QString &R) {
  const qsizetype P = R.indexOf(u',') + 1;
  if (P <= 1)
    return -1;
  const int V = IntOrMinus1(R.left(P - 1));
  R = R.mid(P, 30);
  return V;
}

// Why a handed-over path cannot be shown, in plain words; empty for a folder or a picture.
QString HandedOverFileFault(const QString &Path) {
  const QFileInfo Info(Path);
  if (Info.isDir())
    return {};
  if (!Info.exists())
    return QStringLiteral("The file \"%1\" does not exist.").arg(Path);
  if (!Info.isFile())
    return QStringLiteral("\"%1\" is not a file.").arg(Path);
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(Path, File.errorString().toLower());
  File.close();
  // A listed type whose content is damaged is the viewer's to tell; anything else must be a
  // picture by its content.
  if (!ExtensionFilterFor(2).contains(UpperExtension(Info.fileName())) && FindFileFormat(Path, false) == 0)
    return QStringLiteral("The file \"%1\" is not a picture this program can show.").arg(Path);
  return {};
}

} // namespace

void TMainWin::ParseScreenRectSwitch(const QString &Arg) {
  const QString T = Arg.toUpper();
  if (!T.startsWith(u"-TW="))
    return;
  QString R = T.mid(4, 30);
  int L = -1, Top = -1, W = -1, H = -1;
  L = TakeValue(R);
  if (L >= 0)
    Top = TakeValue(R);
  if (Top >= 0)
    W = TakeValue(R);
  if (W > 0)
    H = IntOrMinus1(R);
  // The far edges must stay within the coordinate range.
  if (H > 0 && W <= INT_MAX - L && H <= INT_MAX - Top)
    FScreenRect = QRect(L, Top, W, H);
}

void TMainWin::WMActivateInstance(TMessage &Message) {
  FActivationToken = QString::fromUtf8(Message.Data);
  if (FReady && FFrameShell)
    ActivateMainWindow();
}

void TMainWin::ActivateMainWindow() {
  // In full screen that window is the program's front: a main window it hid stays hidden.
  if (FFrameShell && FFrameShell->Rooms().Form().IsFullScreen()) {
    if (FFrameShell->Rooms().Full().FullScreenWindow())
      FFrameShell->Rooms().Full().FullScreenWindow()->BringToFront();
    return;
  }
  if (windowState() & Qt::WindowMinimized)
    setWindowState(windowState() & ~Qt::WindowMinimized);
  if (!isVisible())
    show();
  raise();
  if (isActiveWindow())
    return;
  // The platform plug-ins take the second start's token from the environment while they ask
  // the compositor or window manager for the focus.
  if (!FActivationToken.isEmpty()) {
    qputenv("XDG_ACTIVATION_TOKEN", FActivationToken.toUtf8());
    qputenv("DESKTOP_STARTUP_ID", FActivationToken.toUtf8());
  }
  ForceForegroundWindow(this);
  qunsetenv("XDG_ACTIVATION_TOKEN");
  qunsetenv("DESKTOP_STARTUP_ID");
}

void TMainWin::WMCopyData(TMessage &Message) {
  Message.Result = 1;
  if (!FReady || !FFrameShell)
    return;
  try {
    TFrameShell *Fr = FFrameShell;
    const THandOverFields Fields = SplitHandOverText(QString::fromUtf8(Message.Data));
    if (Fields.HasSeparator) {
      try {
        ParseScreenRectSwitch(Fields.Switch);
        if (Fr->Rooms().Form().IsFullScreen() && Fr->Rooms().Full().FullScreenWindow() && FScreenRect.width() >= 30)
          Fr->Rooms().Full().FullScreenWindow()->FitToMonitor();
      } catch (...) {
      }
    }
    // The second start sends full paths; anything else would be taken against this process's
    // folder and name another file.
    QString Path = Fields.Path;
    if (!QDir::isAbsolutePath(Path))
      return;
    if (const QString Why = HandedOverFileFault(Path); !Why.isEmpty()) {
      // Said once the second start has its answer: it waits for that, not for the user.
      TMessager *Messager = Fr->W().Messager;
      QMetaObject::invokeMethod(
          this, [Messager, Why] { Messager->MessageDlg(Why, mtError, mbOKOnly); }, Qt::QueuedConnection);
      return;
    }
    if (FileExistsNotDir(Path)) {
      Path = ShellNormalizedPath(Path);
      const QString Folder = AddTrailingBackslash(QFileInfo(Path).path());
      Fr->W().DirTree->RootAtDesktopUnlessHeld(Folder);
      if (!FolderExistsQuiet(Folder))
        return;
      Fr->Rooms().List().SetFocusFileAfterFill(Path);
      Fr->Viewer().ShowImageFile(Path, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
      if (!IsSameFolder(Folder, Fr->Rooms().Nav().CurrentFolder())) {
        if (!Fr->W().DirTree->Holds(Folder))
          Fr->W().DirTree->RootAtDesktop();
        Fr->Rooms().Nav().GoToFolderDeferred(Folder);
      }
      Fr->Rooms().View().SelectAndShowFile(Path);
      // A file the viewer showed already raises no show of its own: its place and caption follow
      // the list here.
      Fr->Rooms().View().SyncCurrentItemIndex();
      const int Mode = FProgramSettings->LaunchMode;
      if (Mode == 1 && !Fr->Rooms().Form().IsFullScreen()) {
        Fr->W().GoFullScreenTimer->SetInterval(30);
        Fr->W().GoFullScreenTimer->SetEnabled(true);
      } else if (Mode == 2 && !Fr->Rooms().Form().IsWindowedViewer()) {
        Fr->Rooms().Form().BntTreeClick(Fr->W().BntTree);
      } else if (Mode == 0 && !Fr->Rooms().Form().IsBrowserView()) {
        Fr->Rooms().Form().BntTreeClick(Fr->W().BntTree);
      } else if (Fr->Rooms().Form().IsFullScreen() && Fr->Rooms().Full().FullScreenWindow()) {
        Fr->Rooms().Full().FullScreenWindow()->BringToFront();
      }
    } else if (FolderExistsQuiet(Path)) {
      Path = ShellNormalizedPath(Path);
      if (Fr->Rooms().Form().IsFullScreen() && Fr->Rooms().Full().FullScreenWindow())
        Fr->Rooms().Full().FullScreenWindow()->HistroyListNavigateUrl(this, Path);
      else
        Fr->Rooms().Nav().HistroyListNavigateUrl(this, Path);
    }
  } catch (...) {
  }
}
