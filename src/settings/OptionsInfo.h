/*
 * Gathers the settings of a batch conversion in one component that can be streamed. Each property
 * is bound by MEMBER to the public field of the same name, so code works on the fields while the
 * streaming code finds them by name. The steps are grouped, each behind its own Use flag, with its
 * details stored whether the flag is on or off. The two functions at the end exchange the border
 * details with the border effect's own structure.
 */
#pragma once
// TOptionsInfo: the chain of operations of the batch converter (resize, rotate, crop, canvas,
// colour depth, adjustments, DPI, text, watermark, border, shadow). Stored as component text in
// the settings (ResizerSettings3) and as option files. Declaration order is stream order.

#include <QString>

#include "platform/base/AnsiString.h"
#include "platform/base/Colors.h"
#include "platform/base/Component.h"
#include "platform/base/FontStyles.h"

// Declared here without its header, which keeps the image code out of files that just need the
// options. Code that calls the two functions below has to include imagecore/BorderEffects.h for
// the full type.
struct TBorderOptions;

// Property names are part of the saved texts: renaming or removing one makes older settings fail
// to load. Moving a property changes the order in which values are written.
class TOptionsInfo : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool UseResize MEMBER UseResize)
  Q_PROPERTY(bool InPixel MEMBER InPixel)
  Q_PROPERTY(bool InPercentage MEMBER InPercentage)
  Q_PROPERTY(qint32 resizeWidth MEMBER resizeWidth)
  Q_PROPERTY(qint32 resizeHeight MEMBER resizeHeight)
  Q_PROPERTY(qint32 ResizePercentage MEMBER ResizePercentage)
  Q_PROPERTY(bool PreserveAspectRatio MEMBER PreserveAspectRatio)
  Q_PROPERTY(bool SmartCropping MEMBER SmartCropping)
  Q_PROPERTY(bool ResizeOnlyLargerThan MEMBER ResizeOnlyLargerThan)
  Q_PROPERTY(bool BasedOneSide MEMBER BasedOneSide)
  Q_PROPERTY(qint32 BasedSideNo MEMBER BasedSideNo)
  Q_PROPERTY(qint32 BasedSize MEMBER BasedSize)
  Q_PROPERTY(bool FastResize MEMBER FastResize)
  Q_PROPERTY(qint32 ResizeFilter MEMBER ResizeFilter)
  Q_PROPERTY(bool SwitchWH MEMBER SwitchWH)
  Q_PROPERTY(bool UseRotate MEMBER UseRotate)
  Q_PROPERTY(bool FlipHorizontal MEMBER FlipHorizontal)
  Q_PROPERTY(bool FlipVertical MEMBER FlipVertical)
  Q_PROPERTY(bool Rotate MEMBER Rotate)
  Q_PROPERTY(qint32 RotateIndex MEMBER RotateIndex)
  Q_PROPERTY(bool UseCrop MEMBER UseCrop)
  Q_PROPERTY(qint32 CropMethod MEMBER CropMethod)
  Q_PROPERTY(bool CropUseXY MEMBER CropUseXY)
  Q_PROPERTY(qint32 CropX MEMBER CropX)
  Q_PROPERTY(qint32 CropY MEMBER CropY)
  Q_PROPERTY(qint32 CropW MEMBER CropW)
  Q_PROPERTY(qint32 CropH MEMBER CropH)
  Q_PROPERTY(AnsiString CropRW MEMBER CropRW)
  Q_PROPERTY(AnsiString CropRH MEMBER CropRH)
  Q_PROPERTY(AnsiString CropPW MEMBER CropPW)
  Q_PROPERTY(AnsiString CropPH MEMBER CropPH)
  Q_PROPERTY(qint32 CropUnit MEMBER CropUnit)
  Q_PROPERTY(bool CropSwitchWH MEMBER CropSwitchWH)
  Q_PROPERTY(bool CropLossless MEMBER CropLossless)
  Q_PROPERTY(bool UseCanvasResize MEMBER UseCanvasResize)
  Q_PROPERTY(bool canvasInPixel MEMBER canvasInPixel)
  Q_PROPERTY(qint32 canvasW MEMBER canvasW)
  Q_PROPERTY(qint32 canvasH MEMBER canvasH)
  Q_PROPERTY(qint32 canvasW2 MEMBER canvasW2)
  Q_PROPERTY(qint32 canvasH2 MEMBER canvasH2)
  Q_PROPERTY(TColor canvasBackgroundColor MEMBER canvasBackgroundColor)
  Q_PROPERTY(bool canvasExpand MEMBER canvasExpand)
  Q_PROPERTY(qint32 canvasWAlign MEMBER canvasWAlign)
  Q_PROPERTY(qint32 canvasHAlign MEMBER canvasHAlign)
  Q_PROPERTY(bool canvasBasePortrait MEMBER canvasBasePortrait)
  Q_PROPERTY(bool UseColorDepth MEMBER UseColorDepth)
  Q_PROPERTY(qint32 colorDepthIndex MEMBER colorDepthIndex)
  Q_PROPERTY(bool UseEffects MEMBER UseEffects)
  Q_PROPERTY(qint32 brightness MEMBER brightness)
  Q_PROPERTY(qint32 contrast MEMBER contrast)
  Q_PROPERTY(double gamma MEMBER gamma)
  Q_PROPERTY(qint32 hue MEMBER hue)
  Q_PROPERTY(qint32 saturation MEMBER saturation)
  Q_PROPERTY(qint32 lightness MEMBER lightness)
  Q_PROPERTY(qint32 red MEMBER red)
  Q_PROPERTY(qint32 green MEMBER green)
  Q_PROPERTY(qint32 blue MEMBER blue)
  Q_PROPERTY(qint32 Sharpen MEMBER Sharpen)
  Q_PROPERTY(bool grayScale MEMBER grayScale)
  Q_PROPERTY(bool Negative MEMBER Negative)
  Q_PROPERTY(bool Sepia MEMBER Sepia)
  Q_PROPERTY(bool AdjustBeforeResize MEMBER AdjustBeforeResize)
  Q_PROPERTY(bool UseDPI MEMBER UseDPI)
  Q_PROPERTY(qint32 DPIX MEMBER DPIX)
  Q_PROPERTY(qint32 DPIY MEMBER DPIY)
  Q_PROPERTY(bool UseText MEMBER UseText)
  Q_PROPERTY(QString Text MEMBER Text)
  Q_PROPERTY(qint32 TextAlign MEMBER TextAlign)
  Q_PROPERTY(qint32 TextPosition MEMBER TextPosition)
  Q_PROPERTY(bool TextShadow MEMBER TextShadow)
  Q_PROPERTY(TColor TextColor MEMBER TextColor)
  Q_PROPERTY(qint32 TextX MEMBER TextX)
  Q_PROPERTY(qint32 TextY MEMBER TextY)
  Q_PROPERTY(bool TextBackground MEMBER TextBackground)
  Q_PROPERTY(TColor TextBackgroundColor MEMBER TextBackgroundColor)
  Q_PROPERTY(bool TextRound MEMBER TextRound)
  Q_PROPERTY(QString TextFont MEMBER TextFont)
  Q_PROPERTY(TFontStyles TextStyle MEMBER TextStyle)
  Q_PROPERTY(qint32 TextSize MEMBER TextSize)
  Q_PROPERTY(qint32 TextTrans MEMBER TextTrans)
  Q_PROPERTY(bool UseWatermark MEMBER UseWatermark)
  Q_PROPERTY(QString ImageFilename MEMBER ImageFilename)
  Q_PROPERTY(qint32 WaterPosition MEMBER WaterPosition)
  Q_PROPERTY(qint32 WaterX MEMBER WaterX)
  Q_PROPERTY(qint32 WaterY MEMBER WaterY)
  Q_PROPERTY(bool WaterShadow MEMBER WaterShadow)
  Q_PROPERTY(bool WaterBackground MEMBER WaterBackground)
  Q_PROPERTY(bool WaterRound MEMBER WaterRound)
  Q_PROPERTY(qint32 WaterTrans MEMBER WaterTrans)
  Q_PROPERTY(bool UseBorder MEMBER UseBorder)
  Q_PROPERTY(bool Frame1 MEMBER Frame1)
  Q_PROPERTY(qint32 F1W MEMBER F1W)
  Q_PROPERTY(TColor F1C MEMBER F1C)
  Q_PROPERTY(bool Frame2 MEMBER Frame2)
  Q_PROPERTY(qint32 F2W MEMBER F2W)
  Q_PROPERTY(TColor F2C MEMBER F2C)
  Q_PROPERTY(bool Frame3 MEMBER Frame3)
  Q_PROPERTY(qint32 F3W MEMBER F3W)
  Q_PROPERTY(TColor F3C MEMBER F3C)
  Q_PROPERTY(bool InFrame MEMBER InFrame)
  Q_PROPERTY(qint32 InFD MEMBER InFD)
  Q_PROPERTY(qint32 InFW MEMBER InFW)
  Q_PROPERTY(TColor InFC MEMBER InFC)
  Q_PROPERTY(TColor InFFC MEMBER InFFC)
  Q_PROPERTY(qint32 InFO MEMBER InFO)
  Q_PROPERTY(bool BorderShadow MEMBER BorderShadow)
  Q_PROPERTY(qint32 RadiusEdit MEMBER RadiusEdit)
  Q_PROPERTY(qint32 DepthEdit MEMBER DepthEdit)
  Q_PROPERTY(TColor ShadowBK MEMBER ShadowBK)
  Q_PROPERTY(TColor ShadowColor MEMBER ShadowColor)

public:
  explicit TOptionsInfo(QObject *AOwner = nullptr);

  // The ten Use flags start false, so a new object has no step switched on, although many details
  // already hold usable values.
  bool UseResize = false;
  // Pixel starts on and percentage off, but the class does not link the two: code that changes one
  // has to write the other if they are to stay opposite.
  bool InPixel = true;
  bool InPercentage = false;
  // No size is preset: width, height and percentage start at 0, unlike the crop size below.
  qint32 resizeWidth = 0;
  qint32 resizeHeight = 0;
  qint32 ResizePercentage = 0;
  bool PreserveAspectRatio = true;
  bool SmartCropping = false;
  bool ResizeOnlyLargerThan = false;
  // A flag of its own, not tied to InPixel or InPercentage; setting it leaves both unchanged.
  bool BasedOneSide = false;
  qint32 BasedSideNo = 0;
  qint32 BasedSize = 0;
  bool FastResize = false;
  qint32 ResizeFilter = 7;
  bool SwitchWH = false;
  bool UseRotate = false;
  // The two flips and Rotate are separate flags, so they can be on together; UseRotate is the
  // switch for the group.
  bool FlipHorizontal = false;
  bool FlipVertical = false;
  bool Rotate = false;
  qint32 RotateIndex = 90;
  bool UseCrop = false;
  qint32 CropMethod = 0;
  bool CropUseXY = false;
  qint32 CropX = 0;
  qint32 CropY = 0;
  // The preset of 640 by 480 has the same 4:3 shape as the "4" and "3" in CropRW and CropRH. The
  // class does not keep them in step: changing one pair leaves the other.
  qint32 CropW = 640;
  qint32 CropH = 480;
  // This and the next three hold text, so an entry such as "3.5" is kept as typed; it has to be
  // converted before it can be used in arithmetic, and the conversion may fail.
  AnsiString CropRW = "4";
  AnsiString CropRH = "3";
  // A second pair beside CropRW and CropRH, with a different shape: 6 by 4 is 3:2, not 4:3.
  AnsiString CropPW = "6";
  AnsiString CropPH = "4";
  qint32 CropUnit = 0;
  bool CropSwitchWH = true;
  bool CropLossless = true;
  bool UseCanvasResize = false;
  // One flag makes the choice here, where the resize group uses a pair of flags.
  bool canvasInPixel = true;
  qint32 canvasW = 0;
  qint32 canvasH = 0;
  // Stored apart from canvasW and canvasH, so writing one pair leaves the other as it was.
  qint32 canvasW2 = 0;
  qint32 canvasH2 = 0;
  // Has its own default and is independent of the other background colours, TextBackgroundColor
  // and ShadowBK.
  TColor canvasBackgroundColor = clWhite;
  bool canvasExpand = false;
  qint32 canvasWAlign = 2;
  qint32 canvasHAlign = 2;
  bool canvasBasePortrait = false;
  bool UseColorDepth = false;
  qint32 colorDepthIndex = 167;
  bool UseEffects = false;
  // The adjustments start at neutral values, so switching on UseEffects alone asks for no change
  // until one of them is set.
  qint32 brightness = 0;
  qint32 contrast = 0;
  // The neutral value is 1.0 and not 0, because gamma is an exponent: 0.5 to the power of 1.0
  // stays 0.5, whereas a power of 0 would turn it into 1.
  double gamma = 1.0;
  qint32 hue = 0;
  qint32 saturation = 0;
  qint32 lightness = 0;
  qint32 red = 0;
  qint32 green = 0;
  qint32 blue = 0;
  qint32 Sharpen = 0;
  // These three are separate flags and not one choice, so more than one can be on at the same
  // time.
  bool grayScale = false;
  bool Negative = false;
  bool Sepia = false;
  bool AdjustBeforeResize = false;
  bool UseDPI = false;
  // The horizontal and vertical values are stored separately and start at 0; setting one does not
  // set the other.
  qint32 DPIX = 0;
  qint32 DPIY = 0;
  bool UseText = false;
  QString Text = "($H1)";
  qint32 TextAlign = 0;
  qint32 TextPosition = 6;
  bool TextShadow = true;
  TColor TextColor = clWhite;
  qint32 TextX = 0;
  qint32 TextY = 0;
  bool TextBackground = false;
  // Kept while TextBackground is off, so the chosen colour is still there when the background is
  // switched on again.
  TColor TextBackgroundColor = clRed;
  bool TextRound = true;
  QString TextFont = "Verdana";
  // The type is a set of styles, and the default set contains bold alone.
  TFontStyles TextStyle = fsBold;
  qint32 TextSize = 28;
  qint32 TextTrans = 100;
  bool UseWatermark = false;
  // Needs no initialiser, as a QString starts out empty. The plain numbers and flags around it do:
  // without one they would hold indeterminate values.
  QString ImageFilename;
  qint32 WaterPosition = 6;
  qint32 WaterX = 0;
  qint32 WaterY = 0;
  bool WaterShadow = false;
  // On by default, unlike TextBackground; the text and watermark groups have similar fields but do
  // not share their defaults.
  bool WaterBackground = true;
  bool WaterRound = false;
  qint32 WaterTrans = 100;
  // The switch for the whole border group. BorderOptionsOf and SetBorderOptions leave it out, so
  // code that loads border values has to set it itself.
  bool UseBorder = false;
  // From here to ShadowColor the fields match those of TBorderOptions by name. A new one needs a
  // property, a member and a line in both copy functions.
  bool Frame1 = true;
  qint32 F1W = 10;
  TColor F1C = clWhite;
  bool Frame2 = false;
  qint32 F2W = 1;
  TColor F2C = clBlack;
  bool Frame3 = false;
  qint32 F3W = 2;
  TColor F3C = clWhite;
  // Off by default, like Frame2 and Frame3, while Frame1 and BorderShadow are on. Switching on
  // UseBorder in a new object therefore selects one frame and the shadow.
  bool InFrame = false;
  qint32 InFD = 20;
  qint32 InFW = 1;
  TColor InFC = clWhite;
  TColor InFFC = clBlack;
  qint32 InFO = 30;
  bool BorderShadow = true;
  qint32 RadiusEdit = 3;
  qint32 DepthEdit = 3;
  // Declared before ShadowColor, and their properties follow the same order; keep the two lists
  // parallel when adding fields.
  TColor ShadowBK = clWhite;
  TColor ShadowColor = clBlack;
};

// The border group as the border effect takes it.
TBorderOptions BorderOptionsOf(const TOptionsInfo &Info);
// Writes the border group into Info; its other fields stay.
void SetBorderOptions(TOptionsInfo &Info, const TBorderOptions &Options);
