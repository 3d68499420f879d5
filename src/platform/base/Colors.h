/*
 * Defines the colour type, its named constants and the helpers that build and split colour values.
 * A system colour holds just an index until ColorToRGB resolves it, so its result can change with
 * the installed resolver. Code that needs red, green and blue should resolve first and take the
 * channels afterwards.
 */
#pragma once
// TColor: 0x00BBGGRR, or a system colour (0x80000000 | index) resolved by ColorToRGB.
// A meta-type of its own (not an int alias), so that streams can tell colours from integers.

#include <cstdint>

#include <QMetaType>

// Converts implicitly from and to int32_t, so constants, masks and comparisons work as on
// integers. Equality compares the raw value: a system colour differs from the plain colour it
// resolves to.
struct TColor {
  int32_t Value = 0;
  constexpr TColor() = default;
  constexpr TColor(int32_t V) : Value(V) {}
  constexpr operator int32_t() const { return Value; }
};
Q_DECLARE_METATYPE(TColor)

constexpr int32_t clSystemColor = static_cast<int32_t>(0x80000000u);

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
// Index 25 is left out; the numbers must match the cases of DefaultSysColor.
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// Blue is the high byte and red the low one, the reverse of the usual web notation: clRed is
// 0x0000FF and clBlue 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
// Same value as clSilver, as clDkGray is the same as clGray; a switch cannot hold both names of a
// pair.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// This and clDefault are markers above the 24-bit range, not system colours. ColorToRGB passes
// them through, so test for them before using the channels.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// RGB(0x12, 0x34, 0x56) gives 0x563412.
constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<int32_t>(R | (G << 8) | (B << 16));
}
// The three getters do not resolve system colours: for clWindow this returns 5, its index.
constexpr uint8_t GetRValue(int32_t C) {
  return static_cast<uint8_t>(C & 0xFF);
}
constexpr uint8_t GetGValue(int32_t C) {
  return static_cast<uint8_t>((C >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(int32_t C) {
  return static_cast<uint8_t>((C >> 16) & 0xFF);
}

// The RGB value of a colour; system colours go through the installed resolver.
int32_t ColorToRGB(TColor Color);

// Resolves system colour indexes (0..30) to 0x00BBGGRR. The platform layer installs one over
// QPalette; the default answers the classic Windows scheme.
using TSysColorResolver = int32_t (*)(int Index);
// nullptr brings back DefaultSysColor. ColorToRGB passes on the low byte unchecked, so a resolver
// must cope with indexes up to 255.
void SetSysColorResolver(TSysColorResolver Resolver);
int32_t DefaultSysColor(int Index);
