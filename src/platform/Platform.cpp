/*
 * Makes system colour lookups follow the Qt palette. InitPlatform registers PaletteSysColor as the
 * resolver and installs the input filter; indices the palette has no role for here go on to
 * DefaultSysColor.
 */
#include "Platform.h"

#include <QGuiApplication>
#include <QPalette>

#include "Graphics.h"
#include "ShellUtils.h"
#include "platform/base/Colors.h"

namespace {

int32_t ToTColor(const QColor &C) {
  // QColor::rgb drops the alpha, so a translucent palette colour comes out opaque.
  return FromQRgb(C.rgb());
}

int32_t PaletteSysColor(int Index) {
  // The cast also gives null when no application object exists yet, so early lookups and programs
  // without a GUI get the defaults.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return DefaultSysColor(Index);
  // The palette is fetched on each call, so a changed application palette shows at the next
  // lookup.
  const QPalette P = QGuiApplication::palette();
  switch (Index) {
  case 4:
  case 15:
  case 30: return ToTColor(P.color(QPalette::Button));
  case 5: return ToTColor(P.color(QPalette::Base));
  case 7:
  case 8: return ToTColor(P.color(QPalette::WindowText));
  case 13:
  case 29: return ToTColor(P.color(QPalette::Highlight));
  case 14: return ToTColor(P.color(QPalette::HighlightedText));
  case 16: return ToTColor(P.color(QPalette::Mid));
  case 17: return ToTColor(P.color(QPalette::Disabled, QPalette::Text));
  case 18: return ToTColor(P.color(QPalette::ButtonText));
  case 20: return ToTColor(P.color(QPalette::Light));
  case 21: return ToTColor(P.color(QPalette::Shadow));
  case 22: return ToTColor(P.color(QPalette::Midlight));
  case 23: return ToTColor(P.color(QPalette::ToolTipText));
  case 24: return ToTColor(P.color(QPalette::ToolTipBase));
  case 26: return ToTColor(P.color(QPalette::Link));
  default: return DefaultSysColor(Index);
  }
}

} // namespace

void InitPlatform() {
  SetSysColorResolver(&PaletteSysColor);
  InstallInputFilter();
}
