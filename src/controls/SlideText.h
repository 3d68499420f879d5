#pragma once
// The slideshow's text overlay without widgets: where the block goes, how wide its lines wrap,
// the "($T)" file index, drawing the block and turning it into a layer with real alpha and a soft
// shadow. Shared by the slideshow window, its text settings dialog and the stand-alone player.
// GUI thread (fonts); no function raises.

#include <functional>
#include <memory>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"
#include "platform/base/FontStyles.h"
#include "platform/base/Types.h"

class TPxBitmap;

// The text settings (SS_Text...).
struct TSlideTextStyle {
  QString Text = QStringLiteral("($H1)"); // the template, lines separated by line breaks
  int Align = 0;                          // 0 left, 1 centred, 2 right
  int Position = 6;                       // 0 Top-Left .. 6 Bottom-Right
  bool Shadow = true;
  TColor Color = clWhite;
  int X = -5, Y = -4; // offsets added to the position
  bool Background = false;
  TColor BackgroundColor = clRed;
  bool Round = true; // the box's corners cut by a 5 x 5 ellipse
  QString FontName = QStringLiteral("Verdana");
  TFontStyles FontStyle;
  int FontSize = 20; // points
  int Opacity = 80;  // percent
};

// The style of settings that hold the SS_Text... values (the program's, a slideshow program's).
template <class TSettings> TSlideTextStyle SlideTextStyleFromSettings(const TSettings &S) {
  TSlideTextStyle T;
  T.Text = S.SS_Text;
  T.Align = S.SS_TextAlign;
  T.Position = S.SS_TextPosition;
  T.Shadow = S.SS_TextShadow;
  T.Color = S.SS_TextColor;
  T.X = S.SS_TextX;
  T.Y = S.SS_TextY;
  T.Background = S.SS_TextBackground;
  T.BackgroundColor = S.SS_TextBackgroundColor;
  T.Round = S.SS_TextRound;
  T.FontName = S.SS_TextFont;
  T.FontStyle = S.SS_TextStyle;
  T.FontSize = S.SS_TextSize;
  T.Opacity = S.SS_TextTrans;
  return T;
}

// The margin the shadow adds to the block (3 with the shadow, else 0).
int SlideTextShadowMargin(bool Shadow);

// Top left of a W x H block in an AreaW x AreaH area at Position, the offsets added. The shadow
// margin grows the block: with GrowAll (the slide) for every position, else (the preview) the
// width from position 1 on and the height from position 3 on. Unknown positions give (0, 0)
// plus the offsets.
TPoint SlideTextPosition(int Position, int W, int H, int AreaW, int AreaH, bool Shadow, bool GrowAll, int OffsetX,
                         int OffsetY);

// The wrap width of the slide's lines on an image ImageWidth pixels wide (at least 100).
int SlideTextWrapWidth(int ImageWidth, int Position, int OffsetX, bool Shadow);

// When Text contains "($T)" (exactly this case) and 0 < Index <= Count: every "($T)", in any
// case, becomes "[Index/Count]". Otherwise Text unchanged.
QString ExpandFileIndex(const QString &Text, int Index, int Count);

// A slide's lines: Template (any line breaks) with "($T)" as by ExpandFileIndex, then the other
// variables by ExpandVariables, split at its line breaks.
QStringList ExpandSlideText(const QString &Template, int Index, int Count,
                            const std::function<QString(const QString &)> &ExpandVariables);

// Layer transparency 0..255 of an opacity percentage (to the nearest, halves to even).
int SlideTextTransparency(int Opacity);

// The font of the style (antialiased or not).
QFont SlideTextFont(const TSlideTextStyle &Style, bool Antialiased);

// The rectangle of one slide line wrapped at SlideTextWrapWidth (a blank line measured as one
// blank), its left at 0.
QRect MeasureSlideTextLine(const QString &Line, const TSlideTextStyle &Style, int ImageWidth);

// The slide's block: the expanded lines wrapped at SlideTextWrapWidth, a blank line kept at its
// height, the box in the background colour (when on) and the glyphs in the text colour, the rest
// transparent. ARGB32, (widest + 8) x (sum of heights + 3 between lines + 6).
QImage RenderSlideTextBlock(const QStringList &Lines, const TSlideTextStyle &Style, int ImageWidth);
// The preview's block: each line as " " + line + " " without wrapping, aligned within the widest;
// widest x (sum of (height + 3) + Bottom). The slideshow's preview is not antialiased and has
// Bottom 5; the batch text page's is antialiased with Bottom 2.
QImage RenderPreviewTextBlock(const QStringList &Lines, const TSlideTextStyle &Style, bool Antialiased = false,
                              int Bottom = 5);

// The layer of a block: (w + margin) x (h + margin), 24-bit with an alpha channel; the block
// clipped to (0, 0, w, h) with round corners when Style.Round, and the soft shadow (offset 1, 1,
// radius 1, black) when Style.Shadow. nullptr for an empty block.
std::unique_ptr<TPxBitmap> MakeSlideTextLayer(const QImage &Block, const TSlideTextStyle &Style);

// True when the lines hold nothing but blanks (no layer then).
bool SlideTextIsBlank(const QStringList &Lines);

// A slide's text layer: the bitmap (null when there is none), its top left on the slide image
// and its transparency.
struct TSlideTextLayer {
  std::unique_ptr<TPxBitmap> Bitmap;
  TPoint Pos;
  int Transparency = 255;
};
// The layer of a rendered Block of Lines over an ImageW x ImageH slide; none for blank lines.
TSlideTextLayer PlaceSlideTextLayer(const QImage &Block, const QStringList &Lines, const TSlideTextStyle &Style,
                                    int ImageW, int ImageH);
// Draws Layer onto Target with the slide image's top left at Origin.
void DrawSlideTextLayer(QImage &Target, const TSlideTextLayer &Layer, QPoint Origin);
