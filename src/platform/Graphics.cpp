#include "Graphics.h"

#include <cmath>

#include <QColor>
#include <QGuiApplication>

int TFont::PixelSize() const {
  return std::max(1, static_cast<int>(std::lround(Size * 96.0 / 72.0)));
}

QFont TFont::ToQFont() const {
  QFont F;
  if (!Name.isEmpty())
    F.setFamily(Name);
  F.setPixelSize(PixelSize());
  F.setBold((Style & fsBold) != 0);
  F.setItalic((Style & fsItalic) != 0);
  F.setUnderline((Style & fsUnderline) != 0);
  F.setStrikeOut((Style & fsStrikeOut) != 0);
  // Exact pixels: the drawing routines measure text and place frames around it.
  F.setStyleStrategy(QFont::NoAntialias);
  return F;
}

QColor ToQColor(TColor Color) {
  const int32_t C = ColorToRGB(Color);
  return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

TColor FromQRgb(uint32_t Rgb) {
  return RGB(static_cast<uint8_t>((Rgb >> 16) & 0xFF), static_cast<uint8_t>((Rgb >> 8) & 0xFF),
             static_cast<uint8_t>(Rgb & 0xFF));
}
