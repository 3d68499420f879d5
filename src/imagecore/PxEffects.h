#pragma once
// Effects of the edit dialogs: a spot light over an embossed image, a spherical lens and
// grey-level and binary morphology. Rectangles are X1..X2 - 1, Y1..Y2 - 1 (clipped). Rounding
// is half to even; channels are clamped to 0..255. Progress only when assigned.

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// pxRGB24 only; nothing when Width or Height is 0. The light (LightX, LightY, in bitmap
// coordinates) tilts an embossed grey map; Opacity (percent) keeps that much of the image.
// Progress Trunc(rows done * 100 / (rows - 0.5)).
void BumpMapRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int LightX, int LightY, int Width,
                 int Height, int Opacity, const TPxPixelBGR24 &LightColour,
                 const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: the ellipse inscribed in the rectangle of Width x Height centred on (X, Y) (cut at
// the edges) refracts the pixels under it; Refraction below 1 acts as 1. Pixels outside the
// ellipse stay. Progress Trunc(columns done * 100 / (w + 0.5)) after each column.
void LensBitmap(TPxBitmap *Bitmap, int X, int Y, int Width, int Height, double Refraction,
                const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);

// Morphology modes: one maximum pass (dilation), one minimum pass (erosion), minimum then maximum
// (opening), maximum then minimum (closing).
constexpr int MorphDilate = 0;
constexpr int MorphErode = 1;
constexpr int MorphOpen = 2;
constexpr int MorphClose = 3;

// pxRGB24 only: every pixel takes the colour of the brightest (darkest) pixel by grey of the
// (2 Radius + 1)^2 window, clamped to the rectangle; the first in row order wins ties and the
// pixel stays when none is brighter than 0 (darker than 255). A negative Radius keeps every
// pixel. Progress Trunc((pass x rows + rows done) x f), f = 100 / (rows - 0.5) per pass count.
void MorphologyRGB24(TPxBitmap *Bitmap, int Radius, int Mode, int X1, int Y1, int X2, int Y2,
                     const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// px1Bit (1 white) only; binary morphology over a Window x Window neighbourhood (d = Window div 2)
// away from a frame of d + 1 pixels along the edges, which is cleared. Modes 1 and 3 set a pixel
// with any set neighbour, 2 and 4 clear it unless Window x Window are set; 3 and 4 alternate
// between iterations. Invert works on the inverted image. A negative Window keeps every pixel.
// Progress Trunc(row x 100 / H) after each row.
void MorphologyMono(TPxBitmap *Bitmap, int Iterations, int Mode, bool Invert, int Window,
                    const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
