#pragma once
// The batch chain's text and watermark overlays, without widgets: the block laid out with font
// metrics, composed through a layer (key colour made transparent, soft shadow, opacity) and
// merged so that only the part of the block that meets the image changes it. The image never
// grows, and only that part is allocated. Fonts need a QGuiApplication; one thread at a time.
// No function raises: a failure leaves the image as it was.

#include <memory>

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"
#include "platform/base/FontStyles.h"
#include "platform/base/Types.h"

class TOptionsInfo;
class TPxBitmap;

// The text options of the overlay.
struct TTextOverlay {
  QString Text;
  QString FontName = QStringLiteral("Verdana");
  TFontStyles FontStyle = fsBold;
  int FontSize = 28; // points
  TColor Color = clWhite;
  int Align = 0;    // 0 left, 1 centred, 2 right
  int Position = 6; // 0 Top-Left .. 6 Bottom-Right; others count as 0
  int X = 0, Y = 0;
  bool Shadow = true;
  bool Background = false;
  TColor BackgroundColor = clRed;
  bool Round = true;
  int Opacity = 100; // percent
};
TTextOverlay TextOverlayOf(const TOptionsInfo &Info);

// The watermark options of the overlay.
struct TWatermarkOverlay {
  QString FileName;
  int Position = 6;
  int X = 0, Y = 0;
  bool Shadow = false;
  bool Background = true;
  bool Round = false;
  int Opacity = 100;
};
TWatermarkOverlay WatermarkOverlayOf(const TOptionsInfo &Info);

// Key colours of a text block without background and of a box with background.
constexpr TColor TextBlockKey = TColor(0x754D07);  // RGB 7, 77, 117
constexpr TColor OverlayBoxKey = TColor(0x6F0B01); // RGB 1, 11, 111

// Top left of a W x H block at Position in an IW x IH image: the shadow margin (3) grows the
// block, the offsets are added; the result may lie outside the image.
TPoint OverlayPosition(int Position, int W, int H, int IW, int IH, bool Shadow, int OffsetX, int OffsetY);

// The font of the block (antialiased or not), never with mnemonics.
QFont OverlayFont(const TTextOverlay &O, bool Antialiased);

// The width lines wrap at on an image ImageWidth pixels wide (at least 100).
int OverlayWrapWidth(int ImageWidth, const TTextOverlay &O);

// The rectangle (left at 0) one line needs, wrapped at Wrap; a blank line is measured as one
// blank, and a word wider than the line ends in an ellipsis.
QRect MeasureTextLine(const QFont &Font, const QString &Line, int Wrap, int Align);

// The block's geometry: (widest line + 8) x (sum of line heights + 3 per gap + 2).
struct TTextBlockLayout {
  QStringList Lines; // as drawn: over-wide words elided
  QList<int> Heights;
  int Wrap = 100;
  int Width = 0, Height = 0;
};
TTextBlockLayout LayOutTextBlock(const QStringList &Lines, const TTextOverlay &O, int ImageWidth);

// Draws the text overlay of Lines (variables already expanded) onto Image. Blank text changes
// nothing. False when nothing was drawn.
bool DrawTextOverlay(TPxBitmap *Image, const QStringList &Lines, const TTextOverlay &O);

// Loads FileName (orientation applied, alpha kept) into Into. On failure Into is emptied and
// Error (when given) names the reason.
bool LoadWatermarkImage(const QString &FileName, TPxBitmap &Into, QString *Error = nullptr);

// Stamps Watermark onto Image. A watermark with its own alpha keeps it (no key colour, no round
// corners); otherwise its bottom-right colour (or, with Background, only the rounded-off corners)
// becomes transparent. An image with an alpha channel keeps it, merged with the layer's.
bool DrawWatermark(TPxBitmap *Image, TPxBitmap *Watermark, const TWatermarkOverlay &O);
