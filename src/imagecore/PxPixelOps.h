#pragma once
// Per-pixel operations of the editing commands over the rectangle X1..X2 - 1, Y1..Y2 - 1 of a
// bitmap (clipped to it): gamma, transparency by colour range and red-eye removal. Rows are
// walked one at a time (file-stored images too); progress only when assigned.

#include <cstdint>

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// Channels: bit 0 red, bit 1 green, bit 2 blue.
constexpr int GammaRed = 1;
constexpr int GammaGreen = 2;
constexpr int GammaBlue = 4;

// Lut[i] = Clamp(Round((i / 255) ^ (1 / Gamma) x 255)).
void GammaTable(double Gamma, uint8_t (&Lut)[256]);
// pxRGB24 only: the chosen channels through Clamp(Round((i / 255) ^ (1 / Gamma) x 255)).
// Progress Trunc(row * 100 / height) after each row.
void GammaCorrectRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Gamma, int Channels,
                      const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// The alpha channel (created opaque when missing) receives Alpha where pxRGB24 pixels lie
// between MinColor and MaxColor channel by channel, or at the black (MinColor's red 0) or the
// white pixels of a px1Bit image; other formats: nothing. The alpha's Full flag is recomputed.
// Progress Trunc(rows done * 100 / (rows + 0.5)).
void SetTransparentColorsOnBitmap(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2,
                                  const TPxPixelBGR24 &MinColor, const TPxPixelBGR24 &MaxColor, int Alpha,
                                  const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: pixels red enough lose their red (see the .cpp). Progress as above.
void RemoveRedEyesRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2,
                       const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
