/*
 * Checks and converts arguments, then passes desktop requests to the object DesktopBackend()
 * returns. Paths are tested and made absolute before they go there, and a refusal comes back as a
 * plain result value. The panel strip is instead worked out from Qt's screen geometry.
 */
#include "ShellUtils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QRect>
#include <QScreen>
#include <QUrl>

#include "DesktopBackend.h"

int ShellOpenFile(const QString &FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName))
    return 2;
  return DesktopBackend().OpenUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath())) ? 33 : 0;
}

bool HasAssociatedProgram(const QString &FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName))
    return false;
  const QMimeType Type = QMimeDatabase().mimeTypeForFile(FileName);
  if (!Type.isValid())
    return false;
  // An application may be registered under an older alias of the type, so the aliases are tried
  // after the main name.
  QStringList Names{Type.name()};
  Names << Type.aliases();
  for (const QString &N : Names)
    if (!DesktopBackend().DefaultApplication(N).isEmpty())
      return true;
  return false;
}

bool SetDesktopWallpaper(const QString &FileName, bool Tile, bool Stretch) {
  // An empty name skips this test because it asks for removal; a folder is refused.
  if (!FileName.isEmpty() && !QFileInfo(FileName).isFile())
    return false;
  const QString Path = FileName.isEmpty() ? FileName : QFileInfo(FileName).absoluteFilePath();
  return DesktopBackend().SetWallpaper(Path, Tile, Stretch);
}

bool SetDesktopColor(TColor Color) {
  TDesktopBackend &B = DesktopBackend();
  return B.CanSetDesktopColor() && B.SetDesktopColor(Color);
}

TColor GetDesktopColor() {
  TColor Color = clBlack;
  return DesktopBackend().DesktopColor(Color) ? Color : clBlack;
}

void ActivateDesktop() {
  DesktopBackend().ShowDesktop();
}

bool TaskbarRectOf(const QRect &Screen, const QRect &Available, TRect &Rect) {
  if (!Screen.isValid() || !Available.isValid() || Available == Screen)
    return false;
  // QRect's right() and bottom() are the last pixel inside, hence the + 1. For a 1920 by 1080
  // screen at the origin with 1040 rows available, Available.bottom() is 1039 and the first strip
  // is {0, 1040, 1920, 1080}.
  const int L = Screen.left(), T = Screen.top(), R = Screen.right() + 1, B = Screen.bottom() + 1;
  const TRect Strips[] = {{L, Available.bottom() + 1, R, B},
                          {L, T, R, Available.top()},
                          {L, T, Available.left(), B},
                          {Available.right() + 1, T, R, B}};
  for (const TRect &S : Strips)
    if (S.Width() > 0 && S.Height() > 0) {
      Rect = S;
      return true;
    }
  return false;
}

bool GetTaskbarRect(TRect &Rect) {
  const QScreen *S = QGuiApplication::primaryScreen();
  return S && TaskbarRectOf(S->geometry(), S->availableGeometry(), Rect);
}

bool AdjustAeroWindowRect(QWidget *, TRect &) {
  return false;
}
