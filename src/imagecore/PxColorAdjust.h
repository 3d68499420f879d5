#pragma once
// Colour adjustments of the processing engine, each over the rectangle X1..X2 - 1, Y1..Y2 - 1 of
// a bitmap (clipped to it). Grey g = (R * 21 + G * 71 + B * 8) div 100; results are clamped to
// 0..255 and rounded half to even. Progress after each row: Trunc(rows done * 100 / (rows -
// 0.5)), only when Progress is assigned. Rows are walked one at a time (file-stored images too).

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// A table per channel, blue, green, red.
using TChannelTables = uint8_t[3][256];

// pxRGB24 only: R = G = B = g.
void ConvertToGrayRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2,
                       const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: each channel c with mean m of Mean becomes m + (k * (c - m)) div 65536, k from
// Amount (k = 65536 x (1 - sqrt(-Amount) / 30) below 0, else x (Amount / 60 + 1), truncated).
void ContrastRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Amount, const TPxPixelBGR24 &Mean,
                  const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: each channel plus its offset.
void IntensityRGBRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int R, int G, int B,
                      const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: saturation in percent through the luma, then hue (degrees) and luminosity
// (percent) through HSL.
void HSLVarRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Hue, int Saturation, int Luminosity,
                const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// Every format: the complement of each value (px32f 1 - v, pxCMYK through its colour); px8Palette
// inverts the whole palette instead (no progress).
void NegativeRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, const TPxProgressEvent &Progress = {},
                  QObject *Sender = nullptr);

// The colour dialog's chain: levels (IntensityRGBRect), contrast (ContrastRect around the mean of
// the whole levelled image), saturation and hue (HSLVarRect, luminosity 0) and gamma on every
// channel (GammaCorrectRect), each step only off neutral.
struct TColorChain {
  int R = 0, G = 0, B = 0; // level offsets
  int Contrast = 0, Hue = 0, Saturation = 0;
  double Gamma = 1.0;
};
// pxRGB24 only: the whole image through the chain in one pass over the pixels (the point-wise
// steps folded into tables), byte for byte what the steps give one after the other.
void ColorChainBitmap(TPxBitmap *Bitmap, const TColorChain &Chain, const TPxProgressEvent &Progress = {},
                      QObject *Sender = nullptr);
