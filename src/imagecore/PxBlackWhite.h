#pragma once
// Workers of the colour-depth operations: black and white by threshold or ordered dither, grey
// histogram, mean colour and colour-count reduction of a TPxBitmap. Grey level of a pixel:
// (R * 21 + G * 71 + B * 8) div 100 of its colour (px16Gray and pxRGB48 by their high bytes,
// px32f by Trunc(value * 255), pxCMYK after conversion to RGB).
// Progress, when given, goes after each row with Trunc(rows done * 100 / (rows + 0.5)).

#include <cstdint>

#include "imagecore/PxDefs.h"

class TPxBitmap;

// Threshold values of ConvertToBlackWhite and ThresholdToMono.
constexpr int BWThresholdMean = -1;       // grey of the image's mean colour
constexpr int BWThresholdMaxEntropy = -2; // chosen by maximum entropy

// Dest becomes a px1Bit image of Source's size (allocated anew unless it is one already): black
// where the grey level is below Threshold, white elsewhere. A px1Bit Source is copied.
void ConvertToBlackWhite(TPxBitmap *Source, TPxBitmap *Dest, int Threshold,
                         const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// The threshold ConvertToBlackWhite uses: Threshold itself, the mean grey (-1), or the maximum
// entropy choice (-2; stays -2, every pixel white, when no level scores above 0).
int BlackWhiteThreshold(TPxBitmap *Source, int Threshold);
// Dest becomes px1Bit of Source's size, dithered by the 8 x 8 ordered matrix (white is white).
void DitherBitmapToBW(TPxBitmap *Source, TPxBitmap *Dest, const TPxProgressEvent &Progress = {},
                      QObject *Sender = nullptr);
// The dither's verdict for a pixel of colour C at (X, Y): true for white.
bool DitherIsWhite(const TPxPixelBGR24 &C, int X, int Y);

// Counts[g] = number of pixels of grey level g.
void GreyHistogram(TPxBitmap *Bitmap, int64_t Counts[256]);
// Per row the channel sums div the width, those row means summed div the height. pxRGB24 as
// stored; other formats through their colour (GetPixelAsRGB's rules). Black for an empty image.
// With Tables (blue, green, red), the mean of the colours each channel's table maps to.
TPxPixelBGR24 MeanColor(TPxBitmap *Bitmap, const uint8_t (*Tables)[256] = nullptr);

// pxRGB24 only (others are left alone): the image becomes px1Bit, keeping its alpha channel.
void ThresholdToMono(TPxBitmap *Bitmap, int Threshold, const TPxProgressEvent &Progress = {},
                     QObject *Sender = nullptr);
void DitherToBW(TPxBitmap *Bitmap, const TPxProgressEvent &Progress = {}, QObject *Sender = nullptr);
// pxRGB24 only: every pixel replaced by its entry of an NColors palette (TPxQuantizer); the
// image stays pxRGB24. NColors below 1 raises EInvalidArgument.
void QuantizeRGB24(TPxBitmap *Bitmap, int NColors, const TPxProgressEvent &Progress = {},
                   QObject *Sender = nullptr);
