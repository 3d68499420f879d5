/*
 * Converts the class library's fonts and colours to their Qt forms, and Qt colour values back.
 */
#include "Graphics.h"

#include <cmath>

#include <QColor>
#include <QGuiApplication>

int TFont::PixelSize() const {
  // 8 points give 10.67, rounded to 11 pixels. The lower bound is there because Qt refuses a pixel
  // size of 0 or less.
  return std::max(1, static_cast<int>(std::lround(Size * 96.0 / 72.0)));
}

QFont TFont::ToQFont() const {
  QFont F;
  if (!Name.isEmpty())
    F.setFamily(Name);
  F.setPixelSize(PixelSize());
  F.setBold(Style.testFlag(fsBold));
  F.setItalic(Style.testFlag(fsItalic));
  F.setUnderline(Style.testFlag(fsUnderline));
  F.setStrikeOut(Style.testFlag(fsStrikeOut));
  // Exact pixels: the drawing routines measure text and place frames around it.
  F.setStyleStrategy(QFont::NoAntialias);
  return F;
}

QColor ToQColor(TColor Color) {
  const int32_t C = ColorToRGB(Color);
  return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

// Red and blue change places: 0x112233 becomes 0x00332211. An alpha byte on top is dropped.
TColor FromQRgb(uint32_t Rgb) {
  return RGB(static_cast<uint8_t>((Rgb >> 16) & 0xFF), static_cast<uint8_t>((Rgb >> 8) & 0xFF),
             static_cast<uint8_t>(Rgb & 0xFF));
}
