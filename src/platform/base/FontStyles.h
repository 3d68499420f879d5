#pragma once
// TFontStyles: the font style set of option objects. A Q_FLAG, so component streams write it as a
// set of the names fsBold, fsItalic, fsUnderline, fsStrikeOut (in that order).

#include <QFlags>
#include <QObject>

class TFontStyleMeta {
  Q_GADGET

public:
  enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
  Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
  Q_FLAG(TFontStyles)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyleMeta::TFontStyles)

using TFontStyle = TFontStyleMeta::TFontStyle;
using TFontStyles = TFontStyleMeta::TFontStyles;
constexpr TFontStyle fsBold = TFontStyleMeta::fsBold;
constexpr TFontStyle fsItalic = TFontStyleMeta::fsItalic;
constexpr TFontStyle fsUnderline = TFontStyleMeta::fsUnderline;
constexpr TFontStyle fsStrikeOut = TFontStyleMeta::fsStrikeOut;
