/*
 * Draws frames, text boxes, dots and drop shadows with the pen, brush and pixel calls of a canvas,
 * and turns a font record into style flags. The exported drawing routines do nothing on a null
 * canvas and leave their pen, font and brush settings behind on it. Horizontal and vertical
 * shadows share one template, which works in lengths along and across the shadow.
 */
#include "PxDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

void DrawShadowFrame(TCanvas *Canvas, int Left, int Top, int Right, int Bottom, TColor TopLeftColor,
                     TColor BottomRightColor) {
  if (!Canvas)
    return;
  TPen &Pen = Canvas->Pen();
  Pen.Style = psSolid;
  Pen.Mode = pmCopy;
  Pen.Width = 1;
  Pen.Color = TopLeftColor;
  Canvas->MoveTo(Left, Bottom);
  Canvas->LineTo(Left, Top);
  Canvas->LineTo(Right, Top);
  Pen.Color = BottomRightColor;
  Canvas->MoveTo(Left, Bottom);
  Canvas->LineTo(Right, Bottom);
  Canvas->LineTo(Right, Top);
}

void DrawTextBox(TCanvas *Canvas, int &X, int &Y, const QString &Text, const TFont &Font, const TBrush &Brush,
                 TBitmap *SaveBitmap, int MaxWidth, int MaxHeight, TColor TopLeftColor,
                 TColor BottomRightColor) {
  if (!Canvas)
    return;
  // The font must be set before measuring, because the box size follows from the text size.
  Canvas->Font() = Font;
  Canvas->Brush() = Brush;
  const int W = Canvas->TextWidth(Text), H = Canvas->TextHeight(Text);
  // With MaxWidth 200 and W 50, an X of 180 becomes 137. The upper limit is applied last, so a
  // text too wide for the area gives a negative X.
  X = std::min(std::max(X, 0), MaxWidth - W - 13);
  Y = std::min(std::max(Y, 0), MaxHeight - H - 13);
  if (SaveBitmap) {
    SaveBitmap->SetPixelFormat(pf24bit);
    SaveBitmap->SetSize(W + 12, H + 12);
    SaveBitmap->Canvas()->CopyRect(TRect(0, 0, W + 12, H + 12), Canvas, TRect(X, Y, X + W + 12, Y + H + 12));
    SaveBitmap->EndPaint();
  }
  // The box starts 6 pixels inside the saved area. The frame ends one pixel before the fill's
  // limits, as a rectangle excludes its right and bottom edges.
  Canvas->FillRect(TRect(X + 6, Y + 6, X + W + 12, Y + H + 12));
  DrawShadowFrame(Canvas, X + 6, Y + 6, X + W + 11, Y + H + 11, TopLeftColor, BottomRightColor);
  Canvas->TextOut(X + 9, Y + 9, Text);
}

void DrawDotPixel(TCanvas *Canvas, int X, int Y, TColor Colour) {
  if (!Canvas)
    return;
  // Style and mode are not set here, so the dot takes whatever the pen already has.
  Canvas->Pen().Width = 1;
  Canvas->Pen().Color = Colour;
  Canvas->MoveTo(X, Y);
  Canvas->LineTo(X + 1, Y);
}

namespace {

TColor Scaled(TColor Colour, double F) {
  const int32_t C = ColorToRGB(Colour);
  auto Ch = [F](int V) { return static_cast<uint8_t>(std::clamp(std::nearbyint(V * F), 0.0, 255.0)); };
  return RGB(Ch(GetRValue(C)), Ch(GetGValue(C)), Ch(GetBValue(C)));
}

// Along: the length of the shadow, Across: its thickness; Put(along, across) maps to the canvas.
template <typename TPut>
void DrawShadow(TCanvas *Canvas, int Along, int Across, TColor Colour, int Kind, TPut Put) {
  if (Along <= 0 || Across <= 0)
    return;
  if (Kind == 2) {
    const double Third = Across / 3.0;
    for (int S = 0; S < Across; ++S) {
      // T falls from 3 at the inner edge towards 0. With Across 6 the factor grows from 0.20 to
      // 0.87, so a channel of 200 goes from 40 to 174.
      const double T = (Across - S) / Third;
      Canvas->Pen().Color = Scaled(Colour, std::exp(-0.1 - T * T / 6.0));
      // The far end is cut diagonally: each step ends 3 pixels further.
      const int End = std::max(0, Along - 3 * (Across - 1 - S));
      for (int A = 0; A < End; ++A)
        Put(A, S, Canvas->Pen().Color);
    }
  } else if (Kind == 3) {
    for (int Y = 0; Y < Across; ++Y)
      for (int X = 0; X < Along; ++X) {
        // Row Y loses Y pixels, so this shadow gets shorter outwards, while kind 2 gets longer.
        if (X >= Along - Y)
          continue; // the corner is cut diagonally
        // A rises along the shadow from 94 towards 255, and B falls across it from 255. The larger
        // one wins: with Across 6, the first pixel of row 5 has B 21 and is painted 94. Colour
        // plays no part.
        const double A = 255.0 * std::exp(double(X) / Along - 1.0);
        const double B = std::clamp(255.0 * std::exp(-3.0 * Y / Across), 0.0, 255.0);
        const auto V = static_cast<uint8_t>(std::clamp(std::nearbyint(std::max(A, B)), 0.0, 255.0));
        Put(X, Y, RGB(V, V, V));
      }
  }
}

} // namespace

void DrawShadowH(TCanvas *Canvas, const TRect &Rect, TColor Colour, int Kind) {
  if (!Canvas)
    return;
  if (Kind == 1) {
    Canvas->FillRect(Rect);
    return;
  }
  DrawShadow(Canvas, Rect.Width(), Rect.Height(), Colour, Kind,
             [&](int A, int S, TColor C) { Canvas->SetPixel(Rect.Left + A, Rect.Top + S, C); });
}

void DrawShadowV(TCanvas *Canvas, const TRect &Rect, TColor Colour, int Kind) {
  if (!Canvas)
    return;
  if (Kind == 1) {
    Canvas->FillRect(Rect);
    return;
  }
  // Height is the length here and width the thickness, so A moves down and S to the right.
  DrawShadow(Canvas, Rect.Height(), Rect.Width(), Colour, Kind,
             [&](int A, int S, TColor C) { Canvas->SetPixel(Rect.Left + S, Rect.Top + A, C); });
}

TFontStyles LogFontToStyles(const TLogFont *LogFont) {
  if (!LogFont)
    return {};
  TFontStyles S;
  // Intermediate weights are lost: 600 gives no bold flag.
  if (LogFont->lfWeight >= 700)
    S |= fsBold;
  if (LogFont->lfItalic)
    S |= fsItalic;
  if (LogFont->lfUnderline)
    S |= fsUnderline;
  if (LogFont->lfStrikeOut)
    S |= fsStrikeOut;
  return S;
}
