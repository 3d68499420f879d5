/*
 * Lays out a picture for the screen and makes it the background of the X root window.
 * LayOutRootPicture works on images alone; SetX11RootBackground uploads its result to a pixmap in
 * strips, installs that and clears the root so it shows. Both sides rely on RGB32 pixels, which is
 * why the server's format is checked before anything is sent. The first screen of the connection
 * is the one used.
 */
#include "X11RootWallpaper.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <xcb/xcb.h>

#include "platform/X11Connection.h"

namespace {

xcb_screen_t *FirstScreen(xcb_connection_t *C) {
  const xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(C));
  return It.rem > 0 ? It.data : nullptr;
}

// The root visual must be 24-bit true colour with red, green and blue in bytes 2, 1 and 0 of a
// 32-bit pixel: QImage's RGB32 rows then go to the server as they are.
bool PlainTrueColor(xcb_connection_t *C, const xcb_screen_t *S) {
  if (S->root_depth != 24)
    return false;
  bool Pixel32 = false;
  // A depth of 24 does not tell the pixel size: a server may store such pixels in 24 or in 32
  // bits.
  for (auto F = xcb_setup_pixmap_formats_iterator(xcb_get_setup(C)); F.rem; xcb_format_next(&F))
    if (F.data->depth == 24)
      Pixel32 = F.data->bits_per_pixel == 32;
  if (!Pixel32 || xcb_get_setup(C)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return false;
  for (auto D = xcb_screen_allowed_depths_iterator(S); D.rem; xcb_depth_next(&D))
    for (auto V = xcb_depth_visuals_iterator(D.data); V.rem; xcb_visualtype_next(&V))
      if (V.data->visual_id == S->root_visual)
        return V.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && V.data->red_mask == 0xFF0000 &&
               V.data->green_mask == 0xFF00 && V.data->blue_mask == 0xFF;
  return false;
}

// Waits for the server's answer to one request, which costs a round trip. The cookie must come
// from a _checked call; the error, if there is one, is released with free.
bool Checked(xcb_connection_t *C, xcb_void_cookie_t Cookie) {
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> E(xcb_request_check(C, Cookie), &std::free);
  return !E;
}

} // namespace

bool X11RootAvailable() {
  xcb_connection_t *C = X11Connection();
  const xcb_screen_t *S = C ? FirstScreen(C) : nullptr;
  return S && PlainTrueColor(C, S);
}

QSize X11RootSize() {
  xcb_connection_t *C = X11Connection();
  const xcb_screen_t *S = C ? FirstScreen(C) : nullptr;
  return S ? QSize(S->width_in_pixels, S->height_in_pixels) : QSize();
}

QImage LayOutRootPicture(const QImage &Picture, QSize Screen, const QColor &Color, bool Tile, bool Stretch) {
  if (Screen.isEmpty())
    return QImage();
  // Tile wins over Stretch, and the result then has the picture's size, not the screen's.
  if (!Picture.isNull() && Tile)
    return Picture.convertToFormat(QImage::Format_RGB32);
  QImage Out(Screen, QImage::Format_RGB32);
  Out.fill(Color);
  if (Picture.isNull())
    return Out;
  QPainter P(&Out);
  if (Stretch)
    P.drawImage(QRect(QPoint(0, 0), Screen), Picture);
  else
    P.drawImage((Screen.width() - Picture.width()) / 2, (Screen.height() - Picture.height()) / 2, Picture);
  return Out;
}

bool SetX11RootBackground(const QImage &Picture, const QColor &Color) {
  xcb_connection_t *C = X11Connection();
  xcb_screen_t *S = C ? FirstScreen(C) : nullptr;
  if (!S || !PlainTrueColor(C, S))
    return false;
  const xcb_window_t Root = S->root;
  if (Picture.isNull()) {
    const uint32_t Pixel = Color.rgb() & 0xFFFFFF;
    const bool Ok = Checked(C, xcb_change_window_attributes_checked(C, Root, XCB_CW_BACK_PIXEL, &Pixel));
    xcb_clear_area(C, 0, Root, 0, 0, 0, 0);
    xcb_flush(C);
    return Ok;
  }
  const QImage Image = Picture.convertToFormat(QImage::Format_RGB32);
  // Each strip's top row goes to the server as a signed 16-bit number.
  if (Image.width() > 32767 || Image.height() > 32767)
    return false;
  const auto W = uint16_t(Image.width()), H = uint16_t(Image.height());
  const xcb_pixmap_t Pixmap = xcb_generate_id(C);
  if (!Checked(C, xcb_create_pixmap_checked(C, 24, Pixmap, Root, W, H)))
    return false;
  const xcb_gcontext_t Gc = xcb_generate_id(C);
  bool Ok = Checked(C, xcb_create_gc_checked(C, Gc, Pixmap, 0, nullptr));
  // In strips that fit one request (the length limit counts 4-byte units).
  const uint32_t RowBytes = uint32_t(W) * 4;
  // With a limit of 65535 units this gives 262076 bytes, the 64 leaving room for the request
  // header. A row 1920 pixels wide takes 7680 bytes, so 34 rows go in one strip, and 1080 rows
  // need 32 strips, the last of 26 rows.
  const uint32_t Limit = xcb_get_maximum_request_length(C) * 4 - 64;
  // At least one row, or the loop below would never advance.
  const int Rows = std::max(1, int(Limit / RowBytes));
  for (int Y = 0; Ok && Y < H; Y += Rows) {
    const int N = std::min(Rows, H - Y);
    QImage Strip = Image.copy(0, Y, W, N); // rows packed without padding
    Ok = Checked(C, xcb_put_image_checked(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap, Gc, W, uint16_t(N), 0, int16_t(Y), 0,
                                          24, uint32_t(Strip.sizeInBytes()), Strip.constBits()));
  }
  if (Ok)
    Ok = Checked(C, xcb_change_window_attributes_checked(C, Root, XCB_CW_BACK_PIXMAP, &Pixmap));
  // A new background does not show by itself; clearing repaints the root with it. Zero width and
  // height reach to the far edges.
  xcb_clear_area(C, 0, Root, 0, 0, 0, 0);
  // The root keeps its own reference to the background: the pixmap can go.
  xcb_free_gc(C, Gc);
  xcb_free_pixmap(C, Pixmap);
  xcb_flush(C);
  return Ok;
}
