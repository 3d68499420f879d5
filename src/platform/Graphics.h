#pragma once
// Drawing tools of the class-library layer: TPen, TBrush and TFont as plain value objects that a
// TCanvas reads when it draws, and the logical-font record some stored data carries.

#include <cstdint>

#include <QFont>
#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/FontStyles.h"

// The platform's pen styles; psClear draws nothing.
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// pmCopy draws the pen colour, pmNot inverts the destination, pmXor XORs the pen colour into it.
enum TPenMode : uint8_t { pmCopy, pmNot, pmXor };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// Size is in points at 96 pixels per inch, as the program's layouts expect.
struct TFont {
  QString Name; // empty: the application's default family
  int Size = 8;
  TColor Color = clWindowText;
  TFontStyles Style;

  int PixelSize() const;
  QFont ToQFont() const;
};

// The logical-font record of stored vector objects (field layout as written to files).
struct TLogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
static_assert(sizeof(TLogFont) == 60);

// A colour of the class library (system colours resolved) as a Qt colour.
QColor ToQColor(TColor Color);
// A Qt colour as 0x00BBGGRR.
TColor FromQRgb(uint32_t Rgb);
