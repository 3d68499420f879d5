#pragma once
// Fixtures of the image view tests: a shown view of a known client size and patterned images.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"

namespace twtest {

// Pixel (X, Y) of a W x H pattern that differs from its neighbours.
inline uint32_t PatternColor(int X, int Y) {
  return uint32_t((X * 37 + Y * 11) & 0xFF) | uint32_t((X * 5 + Y * 29) & 0xFF) << 8 |
         uint32_t((X ^ Y) * 3 & 0xFF) << 16;
}

inline void FillPattern(TPxBitmap &B, int W, int H) {
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const uint32_t C = PatternColor(X, Y);
      *B.GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(C), uint8_t(C >> 8), uint8_t(C >> 16)};
    }
}

// A view without scroll bars whose client area is W x H, shown offscreen.
struct TShownView {
  TImgView View;
  TShownView(int W, int H) {
    View.SetScrollBars(ivsbNone);
    View.resize(W, H);
    View.show();
    QApplication::processEvents();
  }
  QImage Grab() { return View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

inline void SendMouse(QWidget *W, QEvent::Type T, int X, int Y, Qt::MouseButton B, Qt::MouseButtons Held) {
  QMouseEvent E(T, QPointF(X, Y), W->mapToGlobal(QPointF(X, Y)), B, Held, Qt::NoModifier);
  QApplication::sendEvent(W, &E);
}

// Press at (X1, Y1), move in steps to (X2, Y2), release there (left button).
inline void Drag(QWidget *W, int X1, int Y1, int X2, int Y2) {
  SendMouse(W, QEvent::MouseButtonPress, X1, Y1, Qt::LeftButton, Qt::LeftButton);
  for (int I = 1; I <= 4; ++I)
    SendMouse(W, QEvent::MouseMove, X1 + (X2 - X1) * I / 4, Y1 + (Y2 - Y1) * I / 4, Qt::NoButton,
              Qt::LeftButton);
  SendMouse(W, QEvent::MouseButtonRelease, X2, Y2, Qt::LeftButton, Qt::NoButton);
}

} // namespace twtest
