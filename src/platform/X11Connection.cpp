/*
 * Borrows the xcb connection that Qt itself uses, after checking that a QGuiApplication runs on
 * the xcb platform.
 */
#include "X11Connection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

xcb_connection_t *X11Connection() {
  const auto *App = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  if (!App || QGuiApplication::platformName() != u"xcb")
    return nullptr;
  const auto *X11 = App->nativeInterface<QNativeInterface::QX11Application>();
  return X11 ? X11->connection() : nullptr;
}
