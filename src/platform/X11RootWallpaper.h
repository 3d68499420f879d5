#pragma once
// The wallpaper of a bare X window manager (no desktop program drawing the background): the
// root window's background, set through the program's own X connection. The picture is laid
// out here (tiled, centred on the desktop colour or stretched to the screen). GUI thread only.

#include <QColor>
#include <QSize>

class QImage;

// True while the program runs on an X server whose root window can take a picture.
bool X11RootAvailable();
// The root window's size in pixels; empty when X11RootAvailable() is false.
QSize X11RootSize();
// The laid-out picture for a screen of Screen pixels: Tile keeps the picture's own size (the
// server repeats it from the top-left corner), Stretch scales it to the screen, otherwise it is
// centred on Color. A null picture gives the colour alone.
QImage LayOutRootPicture(const QImage &Picture, QSize Screen, const QColor &Color, bool Tile, bool Stretch);
// Sets Picture (already laid out) as the root window's background, or the plain colour when the
// picture is null, and repaints the root. False when the server refuses or its pixel format is
// not 24-bit true colour.
bool SetX11RootBackground(const QImage &Picture, const QColor &Color);
