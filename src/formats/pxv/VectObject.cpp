/*
 * Holds the rules that the object records share: unit names and sizes, box order, copying, and
 * turning a logical font into a character format. CopyVectObject empties the fields its source's
 * kind does not use, and asks HasCharFormats and KeepsPointOrder what to do with formats and
 * corners. CharFormatOfLogFont gets its face through LogFontFace, the counterpart of
 * SetLogFontFace.
 */
#include "formats/pxv/VectObject.h"

#include <algorithm>
#include <cstring>

QString PxUnitText(int Unit) {
  static const char *const Texts[] = {"pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers"};
  return Unit >= 0 && Unit <= MaxPxUnit ? QString::fromLatin1(Texts[Unit]) : QString();
}

double PxUnitSize(int Unit, int Dpi) {
  if (Unit == pxuPIXELS || Dpi <= 0)
    return 1;
  // Units in one inch, indexed by TPxUnits. At 254 dots per inch a pixel in millimetres is 25.4 /
  // 254 = 0.1.
  static const double PerInch[] = {1, 1, 2.54 / 100000, 2.54 / 100, 2.54, 2.54 * 10, 2.54 * 10000, 2.54 * 10000000};
  return Unit > 0 && Unit <= MaxPxUnit ? PerInch[Unit] / Dpi : 1;
}

bool TVectObject::HasCharFormats() const {
  // Compares UTF-16 units, so text changed without its indices counts as having no formats.
  return !CharFormats.empty() && qsizetype(CharFormatIndex.size()) == Text.size();
}

bool TVectObject::KeepsPointOrder() const {
  return Kind == okLine || Kind == okRuler || Kind == okPolyline || Kind == okLineLabel;
}

void TVectObject::OrderBox() {
  if (Left > Right)
    std::swap(Left, Right);
  if (Top > Bottom)
    std::swap(Top, Bottom);
}

TRect TVectObject::OrderedBox() const {
  return TRect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom));
}

TVectObject CopyVectObject(const TVectObject &Source) {
  TVectObject C = Source;
  // The copy holds no counted reference to the table entry, so it must not carry the index.
  C.BitmapIndex = -1;
  C.ScreenPoints.clear();
  switch (Source.Kind) {
  case okText:
  case okLineLabel:
    C.CharFormatIndex.clear();
    C.CharFormats.clear();
    break;
  case okTextBox:
    C.PathPoints.clear();
    if (!Source.HasCharFormats()) {
      C.CharFormatIndex.clear();
      C.CharFormats.clear();
    }
    break;
  case okRuler:
    C.Text.clear();
    C.PathPoints.clear();
    C.CharFormatIndex.clear();
    C.CharFormats.clear();
    break;
  default:
    C.Text.clear();
    C.Font.reset();
    C.PathPoints.clear();
    C.CharFormatIndex.clear();
    C.CharFormats.clear();
    break;
  }
  if (Source.Kind != okPolyline) {
    C.Points.clear();
    C.PointsBox = TRect();
    C.Closed = false;
  }
  // For the excluded kinds, swapping corners would change where the line starts and ends.
  if (!C.KeepsPointOrder())
    C.OrderBox();
  return C;
}

QString LogFontFace(const TLogFont &Font) {
  const char *F = Font.lfFaceName;
  // Bounded by the field's size, as a face filling it completely has no closing zero.
  const size_t N = strnlen(F, sizeof Font.lfFaceName);
  return QString::fromUtf8(F, qsizetype(N));
}

void SetLogFontFace(TLogFont &Font, const QString &Face) {
  // One byte is kept back for the closing zero.
  const QByteArray U = Utf8Prefix(Face, int(sizeof Font.lfFaceName) - 1);
  std::memset(Font.lfFaceName, 0, sizeof Font.lfFaceName);
  std::memcpy(Font.lfFaceName, U.constData(), size_t(U.size()));
}

TPxCharFormatRec CharFormatOfLogFont(const TLogFont &Font, TColor Color, TColor BackColor, uint8_t BrushStyle,
                                     uint8_t Align) {
  TPxCharFormatRec R;
  R.SetFaceName(LogFontFace(Font));
  R.Height = Font.lfHeight;
  R.Style = uint8_t((Font.lfWeight >= 700 ? pxcsBold : 0) | (Font.lfItalic ? pxcsItalic : 0) |
                    (Font.lfUnderline ? pxcsUnderline : 0) | (Font.lfStrikeOut ? pxcsStrikeOut : 0));
  R.Color = Color;
  R.BackColor = BackColor;
  R.BrushStyle = BrushStyle;
  R.Align = Align;
  return R;
}
