/*
 * Reads the primary screen's logical dots per inch from Qt, rounded to whole numbers.
 */
#include "imagecore/PxScreen.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

bool ScreenResolution(int &Horizontal, int &Vertical) {
  Horizontal = Vertical = 0;
  // The cast fails for a plain QCoreApplication and for no application object; neither has screens
  // to ask for.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return false;
  const QScreen *S = QGuiApplication::primaryScreen();
  if (!S)
    return false;
  Horizontal = static_cast<int>(std::nearbyint(S->logicalDotsPerInchX()));
  Vertical = static_cast<int>(std::nearbyint(S->logicalDotsPerInchY()));
  return Horizontal > 0 && Vertical > 0;
}
