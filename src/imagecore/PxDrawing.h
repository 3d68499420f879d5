#pragma once
// Canvas routines of the image core, the image view and the draw board: shadowed frames, the
// measuring text box, single dots and the view's drop shadows.

#include <QString>

#include "platform/Graphics.h"
#include "platform/base/Types.h"

class TBitmap;
class TCanvas;

// Solid copy pen: TopLeftColor from (Left, Bottom) up to (Left, Top) and on to (Right, Top);
// BottomRightColor from (Left, Bottom) to (Right, Bottom) and up to (Right, Top).
void DrawShadowFrame(TCanvas *Canvas, int Left, int Top, int Right, int Bottom, TColor TopLeftColor,
                     TColor BottomRightColor);
// Draws Text in a framed box at (X, Y), moved into 0 .. MaxWidth/MaxHeight minus the box; X and Y
// receive the position used. SaveBitmap receives the covered area first (24 bits) so the caller
// can restore it.
void DrawTextBox(TCanvas *Canvas, int &X, int &Y, const QString &Text, const TFont &Font, const TBrush &Brush,
                 TBitmap *SaveBitmap, int MaxWidth, int MaxHeight, TColor TopLeftColor,
                 TColor BottomRightColor);
// One pixel through a one-pixel pen line from (X, Y) to (X + 1, Y).
void DrawDotPixel(TCanvas *Canvas, int X, int Y, TColor Colour);
// The view's drop shadow along its bottom (H) or right (V) edge in Rect. Kind 1 fills with the
// canvas brush, 2 draws fading lines of Colour, 3 paints grey pixels; both cut the far corner.
void DrawShadowH(TCanvas *Canvas, const TRect &Rect, TColor Colour, int Kind);
void DrawShadowV(TCanvas *Canvas, const TRect &Rect, TColor Colour, int Kind);

// Bold from weight 700, italic, underline, strike-out; none for no record.
TFontStyles LogFontToStyles(const TLogFont *LogFont);
