/*
 * Declares a record of tool settings as a component that can be streamed, with the functions that
 * load and save it. Each Q_PROPERTY is bound to a public field of the same name, so the stream and
 * the code using the settings share one storage with no getter or setter between. The field
 * initialisers are the values of a first run, since loading returns a newly made object when it
 * finds no file. The caller owns the loaded object; saving takes it by const reference.
 */
#pragma once
// TTextBoardSettings: the draw board's tool settings between runs ("TBSettings.db"): colours,
// widths, opacities (0..100), drop shadows (as "horizontal,vertical,radius,darkness"), options,
// the text font and alignment (0 left, 1 centre, 2 right, 3 justified), the last callout picture
// and the anti-alias choice. Every property is written, in declaration order.

#include <memory>

#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/Component.h"

// A new setting needs both a field with an initialiser and a Q_PROPERTY, because Qt's meta-object
// system does not see a bare field. The properties have no NOTIFY signal, so a changed value
// announces nothing and whoever displays it must read it again. No setter clamps a value either:
// keeping to the ranges is up to the readers, as SettingsAlignToLayer does by taking an unknown
// alignment as justified.
class TTextBoardSettings : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool TextChkBackground MEMBER TextChkBackground)
  Q_PROPERTY(TColor TextBorderColor MEMBER TextBorderColor)
  Q_PROPERTY(TColor TextBackgroundColor MEMBER TextBackgroundColor)
  Q_PROPERTY(qint32 TextWeight MEMBER TextWeight)
  Q_PROPERTY(bool TextRoundCorner MEMBER TextRoundCorner)
  Q_PROPERTY(qint32 TextTrans MEMBER TextTrans)
  Q_PROPERTY(bool TextShadow MEMBER TextShadow)
  Q_PROPERTY(QString TextShadowValue MEMBER TextShadowValue)
  Q_PROPERTY(qint32 TextSpace MEMBER TextSpace)
  Q_PROPERTY(QString TextFontName MEMBER TextFontName)
  Q_PROPERTY(qint32 TextSize MEMBER TextSize)
  Q_PROPERTY(bool TextBold MEMBER TextBold)
  Q_PROPERTY(bool TextItalic MEMBER TextItalic)
  Q_PROPERTY(bool TextUnderline MEMBER TextUnderline)
  Q_PROPERTY(qint32 TextAlign MEMBER TextAlign)
  Q_PROPERTY(TColor TextColor MEMBER TextColor)
  Q_PROPERTY(TColor FreeHandColor MEMBER FreeHandColor)
  Q_PROPERTY(qint32 FreeHandWeight MEMBER FreeHandWeight)
  Q_PROPERTY(qint32 FreeHandTrans MEMBER FreeHandTrans)
  Q_PROPERTY(bool FreeHandShadow MEMBER FreeHandShadow)
  Q_PROPERTY(QString FreehandShadowValue MEMBER FreehandShadowValue)
  Q_PROPERTY(TColor SLineColor MEMBER SLineColor)
  Q_PROPERTY(qint32 SLineWeight MEMBER SLineWeight)
  Q_PROPERTY(bool SLineArrow MEMBER SLineArrow)
  Q_PROPERTY(qint32 SLineTrans MEMBER SLineTrans)
  Q_PROPERTY(bool SLineShadow MEMBER SLineShadow)
  Q_PROPERTY(QString SlineShadowValue MEMBER SlineShadowValue)
  Q_PROPERTY(TColor RectColor MEMBER RectColor)
  Q_PROPERTY(qint32 RectWeight MEMBER RectWeight)
  Q_PROPERTY(bool RectRoundCorner MEMBER RectRoundCorner)
  Q_PROPERTY(qint32 RectTrans MEMBER RectTrans)
  Q_PROPERTY(bool RectShadow MEMBER RectShadow)
  Q_PROPERTY(QString RectShadowValue MEMBER RectShadowValue)
  Q_PROPERTY(TColor Rect2FColor MEMBER Rect2FColor)
  Q_PROPERTY(TColor Rect2BColor MEMBER Rect2BColor)
  Q_PROPERTY(qint32 Rect2Weight MEMBER Rect2Weight)
  Q_PROPERTY(bool Rect2RoundCorner MEMBER Rect2RoundCorner)
  Q_PROPERTY(qint32 Rect2Trans MEMBER Rect2Trans)
  Q_PROPERTY(bool Rect2Shadow MEMBER Rect2Shadow)
  Q_PROPERTY(QString Rect2ShadowValue MEMBER Rect2ShadowValue)
  Q_PROPERTY(TColor EllipseColor MEMBER EllipseColor)
  Q_PROPERTY(qint32 EllipseWeight MEMBER EllipseWeight)
  Q_PROPERTY(qint32 EllipseTrans MEMBER EllipseTrans)
  Q_PROPERTY(bool EllipseShadow MEMBER EllipseShadow)
  Q_PROPERTY(QString EllipseShadowValue MEMBER EllipseShadowValue)
  Q_PROPERTY(TColor Ellipse2FColor MEMBER Ellipse2FColor)
  Q_PROPERTY(TColor Ellipse2BColor MEMBER Ellipse2BColor)
  Q_PROPERTY(qint32 Ellipse2Weight MEMBER Ellipse2Weight)
  Q_PROPERTY(qint32 Ellipse2Trans MEMBER Ellipse2Trans)
  Q_PROPERTY(bool Ellipse2Shadow MEMBER Ellipse2Shadow)
  Q_PROPERTY(QString Ellipse2ShadowValue MEMBER Ellipse2ShadowValue)
  Q_PROPERTY(TColor MarkerColor MEMBER MarkerColor)
  Q_PROPERTY(qint32 MarkerTrans MEMBER MarkerTrans)
  Q_PROPERTY(bool MarkerShadow MEMBER MarkerShadow)
  Q_PROPERTY(QString MarkerShadowValue MEMBER MarkerShadowValue)
  Q_PROPERTY(bool MarkerBlur MEMBER MarkerBlur)
  Q_PROPERTY(TColor FreeHand2Color MEMBER FreeHand2Color)
  Q_PROPERTY(qint32 FreeHand2Weight MEMBER FreeHand2Weight)
  Q_PROPERTY(qint32 FreeHand2Trans MEMBER FreeHand2Trans)
  Q_PROPERTY(bool FreeHand2Shadow MEMBER FreeHand2Shadow)
  Q_PROPERTY(QString Freehand2ShadowValue MEMBER Freehand2ShadowValue)
  Q_PROPERTY(bool Freehand2Blur MEMBER Freehand2Blur)
  Q_PROPERTY(bool WatermarkBackground MEMBER WatermarkBackground)
  Q_PROPERTY(qint32 WatermarkTrans MEMBER WatermarkTrans)
  Q_PROPERTY(bool WatermarkShadow MEMBER WatermarkShadow)
  Q_PROPERTY(QString WatermarkShadowValue MEMBER WatermarkShadowValue)
  Q_PROPERTY(TColor CalloutFColor MEMBER CalloutFColor)
  Q_PROPERTY(TColor CalloutBColor MEMBER CalloutBColor)
  Q_PROPERTY(qint32 CalloutWeight MEMBER CalloutWeight)
  Q_PROPERTY(qint32 CalloutTrans MEMBER CalloutTrans)
  Q_PROPERTY(qint32 CalloutIndex MEMBER CalloutIndex)
  Q_PROPERTY(bool CalloutShadow MEMBER CalloutShadow)
  Q_PROPERTY(QString CalloutShadowValue MEMBER CalloutShadowValue)
  Q_PROPERTY(bool AntiAlias MEMBER AntiAlias)

public:
  // LoadTextBoardSettings relies on the null default: the object it makes has no owner besides the
  // unique_ptr it returns.
  explicit TTextBoardSettings(QObject *AOwner = nullptr);

  bool TextChkBackground = true;
  TColor TextBorderColor = clRed;
  TColor TextBackgroundColor = clWhite;
  qint32 TextWeight = 3;
  bool TextRoundCorner = false;
  // Despite the name, a higher number means more opaque: 100 is the top of the 0..100 range, and
  // the other Trans fields start there too.
  qint32 TextTrans = 100;
  bool TextShadow = true;
  // Read in the order given at the top, this is 2 across, 2 down, radius 3 and darkness 80. The
  // text is kept apart from the TextShadow flag, so switching the shadow off does not lose its
  // numbers.
  QString TextShadowValue = QStringLiteral("2,2,3,80");
  qint32 TextSpace = 0;
  QString TextFontName = QStringLiteral("Arial");
  qint32 TextSize = 12;
  bool TextBold = true;
  bool TextItalic = false;
  bool TextUnderline = false;
  // This is the settings' code, not the layer's: centre is 1 here but 2 in a layer, so the value
  // has to pass through SettingsAlignToLayer and LayerAlignToSettings on its way.
  qint32 TextAlign = 0;
  TColor TextColor = clBlack;
  TColor FreeHandColor = clRed;
  qint32 FreeHandWeight = 3;
  qint32 FreeHandTrans = 100;
  bool FreeHandShadow = true;
  // Spelt with a small h, unlike FreeHandShadow. Qt looks properties up by case-sensitive name, so
  // correcting the spelling would change the name under which the value is known.
  QString FreehandShadowValue = QStringLiteral("2,2,3,100");
  TColor SLineColor = clRed;
  qint32 SLineWeight = 3;
  bool SLineArrow = true;
  qint32 SLineTrans = 100;
  bool SLineShadow = true;
  // The small l differs from SLineShadow in the same way and has to stay for the same reason.
  QString SlineShadowValue = QStringLiteral("2,2,3,100");
  TColor RectColor = clRed;
  qint32 RectWeight = 3;
  bool RectRoundCorner = false;
  qint32 RectTrans = 100;
  bool RectShadow = true;
  QString RectShadowValue = QStringLiteral("2,2,3,100");
  // This group holds two colours where RectColor stands alone, and its shadow starts at darkness
  // 80 instead of 100. The Ellipse and Ellipse2 groups differ in the same two ways.
  TColor Rect2FColor = clRed;
  TColor Rect2BColor = clWhite;
  qint32 Rect2Weight = 3;
  bool Rect2RoundCorner = false;
  qint32 Rect2Trans = 100;
  bool Rect2Shadow = true;
  QString Rect2ShadowValue = QStringLiteral("2,2,3,80");
  TColor EllipseColor = clRed;
  qint32 EllipseWeight = 3;
  qint32 EllipseTrans = 100;
  bool EllipseShadow = true;
  QString EllipseShadowValue = QStringLiteral("2,2,3,100");
  TColor Ellipse2FColor = clRed;
  TColor Ellipse2BColor = clWhite;
  qint32 Ellipse2Weight = 3;
  qint32 Ellipse2Trans = 100;
  bool Ellipse2Shadow = true;
  QString Ellipse2ShadowValue = QStringLiteral("2,2,3,80");
  TColor MarkerColor = clYellow;
  qint32 MarkerTrans = 100;
  bool MarkerShadow = true;
  QString MarkerShadowValue = QStringLiteral("2,2,3,80");
  bool MarkerBlur = false;
  TColor FreeHand2Color = clYellow;
  // Starts at 18, while FreeHandWeight starts at 3; the shadow below is smaller as well, with
  // offsets of 1 and radius 2.
  qint32 FreeHand2Weight = 18;
  qint32 FreeHand2Trans = 100;
  bool FreeHand2Shadow = true;
  QString Freehand2ShadowValue = QStringLiteral("1,1,2,80");
  bool Freehand2Blur = false;
  bool WatermarkBackground = false;
  qint32 WatermarkTrans = 100;
  // The one shadow that starts switched off; its numbers are still set below, ready for when it is
  // turned on.
  bool WatermarkShadow = false;
  QString WatermarkShadowValue = QStringLiteral("2,2,3,80");
  TColor CalloutFColor = clBlack;
  TColor CalloutBColor = clWhite;
  qint32 CalloutWeight = 1;
  qint32 CalloutTrans = 100;
  qint32 CalloutIndex = 0;
  bool CalloutShadow = true;
  QString CalloutShadowValue = QStringLiteral("2,2,3,80");
  bool AntiAlias = true;
};

// "TBSettings.db" in Folder.
QString TextBoardSettingsFile(const QString &Folder);
// The settings of the first of the two folders holding the file (the settings folder, then the
// program's data folder). Missing everywhere: the defaults, and Damaged false. A file that cannot
// be read or holds another class: the defaults, and Damaged true.
std::unique_ptr<TTextBoardSettings> LoadTextBoardSettings(const QString &ConfigFolder, const QString &DataFolder,
                                                          bool &Damaged);
// Writes the file into ConfigFolder through a temporary file; false when that failed (the old
// file stays whole).
bool SaveTextBoardSettings(const QString &ConfigFolder, const TTextBoardSettings &Settings);
