#pragma once
// Fixtures of the vector layer tests: a shown layer view over a plain image, pixel reads of the
// view's back buffer and of bitmaps, and mouse events with modifiers.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "controls/ImgVect.h"
#include "imagecore/PxBitmap.h"

namespace twtest {

inline void Settle() {
  for (int I = 0; I < 3; ++I)
    QApplication::processEvents();
}

// A 24-bit image of one colour.
inline void FillPlain(TPxBitmap &B, int W, int H, uint8_t R, uint8_t G, uint8_t Bl) {
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{Bl, G, R};
}

inline QRgb PixelOf(TPxBitmap &B, int X, int Y) {
  const TPxPixelBGR24 P = *B.GetPixelRGB24Address(X, Y);
  return qRgb(P.r, P.g, P.b);
}

// A layer view without scroll bars, W x H client pixels, over a white image of IW x IH.
struct TShownVect {
  TImgVect View;
  TShownVect(int W, int H, int IW, int IH) {
    View.SetScrollBars(ivsbNone);
    View.resize(W, H);
    FillPlain(*View.PxBitmap(), IW, IH, 255, 255, 255);
    View.Update();
    View.show();
    Settle();
  }
  QImage Grab() {
    Settle();
    return View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

inline void Mouse(QWidget *W, QEvent::Type T, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
                  Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  const Qt::MouseButtons Held = T == QEvent::MouseButtonRelease ? Qt::NoButton
                                : T == QEvent::MouseMove && B == Qt::NoButton ? Qt::NoButton
                                                                              : Qt::MouseButtons(B);
  QMouseEvent E(T, QPointF(X, Y), W->mapToGlobal(QPointF(X, Y)), T == QEvent::MouseMove ? Qt::NoButton : B, Held,
                Mods);
  QApplication::sendEvent(W, &E);
}

inline void Click(QWidget *W, int X, int Y, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  Mouse(W, QEvent::MouseButtonPress, X, Y, Qt::LeftButton, Mods);
  Mouse(W, QEvent::MouseButtonRelease, X, Y, Qt::LeftButton, Mods);
}

// Press, four moves and a release with the left button.
inline void DragMods(QWidget *W, int X1, int Y1, int X2, int Y2, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  Mouse(W, QEvent::MouseButtonPress, X1, Y1, Qt::LeftButton, Mods);
  for (int I = 1; I <= 4; ++I)
    Mouse(W, QEvent::MouseMove, X1 + (X2 - X1) * I / 4, Y1 + (Y2 - Y1) * I / 4, Qt::LeftButton, Mods);
  Mouse(W, QEvent::MouseButtonRelease, X2, Y2, Qt::LeftButton, Mods);
}

} // namespace twtest
