#pragma once
// Resampling of whole TPxBitmaps into destinations the caller has allocated at the wanted size.
// The kernel resamplers (ResampleRGB24, Resample1Bit, ResampleGray8) hand the five fast filters
// (rfFastLinear .. rfProjectWB) to the fast paths before anything else. Sources may live in
// memory, in a temporary file or in a platform bitmap: every routine reads one source row at a
// time (or keeps row copies). A destination or source of the wrong pixel format is left alone.
// Progress goes to OnProgress (Sender, percent) only when it is assigned; nothing cancels.
// Errors: only EOutOfMemory and the bitmaps' own I/O errors pass.

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// The 8 kernel filters (rfTriangle .. rfLinear): half-width and value at x.
double ResampleFilterSupport(TResampleFilter Filter);
double ResampleFilterKernel(TResampleFilter Filter, double X);

// pxRGB24 to pxRGB24 (any other source: nothing). Progress with T = 100 / (SH + DW + 0.5):
// Trunc((y + 1) T) after each source row, Trunc((SH + x + 1) T) for each destination column.
void ResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter, QObject *Sender = nullptr,
                   const TPxProgressEvent &OnProgress = {});
// px1Bit into a pxRGB24 grey destination; the projection filters write a px1Bit destination.
void Resample1Bit(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter);
// px8Gray to px8Gray (alpha channels).
void ResampleGray8(TPxBitmap *Source, TPxBitmap *Dest, TResampleFilter Filter);

// Fixed-point linear interpolation (enlarging axis) or run means (reducing axis); an axis whose
// scale is 1 is copied. Both scales 1: Dest is assigned from Source.
// Progress with T = 100 / (SH + DH + 0.5): Trunc(y T) per source row, Trunc((SH + j) T) per
// destination row.
void FastResampleGray8(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender = nullptr,
                       const TPxProgressEvent &OnProgress = {});
void FastResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender = nullptr,
                       const TPxProgressEvent &OnProgress = {});
// px1Bit into a pxRGB24 grey destination; reducing both ways goes through BoxReduce1Bit.
void FastResample1Bit(TPxBitmap *Source, TPxBitmap *Dest, QObject *Sender = nullptr,
                      const TPxProgressEvent &OnProgress = {});
// The inclusive rectangle X1..X2, Y1..Y2 of a px1Bit Source into the whole pxRGB24 Dest as grey
// (255 * set bits div pixels covered).
void BoxReduce1Bit(TPxBitmap *Source, int X1, int Y1, int X2, int Y2, TPxBitmap *Dest);
// Reductions that keep one colour's thin detail: WhiteOnBlack false keeps black (a source pixel
// with R, G and B below 128), true keeps white (all above 128). Dest becomes px1Bit at its own
// size when it is not. Progress Trunc(j * 100 / (DH + 0.5)) per destination row.
void ProjectResample1Bit(TPxBitmap *Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender = nullptr,
                         const TPxProgressEvent &OnProgress = {});
void ProjectResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, bool WhiteOnBlack, QObject *Sender = nullptr,
                          const TPxProgressEvent &OnProgress = {});
// Area-weighted resampling with linear or cubic samples, pxRGB24 to pxRGB24. Progress
// Trunc(rows done / DH * 100) per destination row.
void AreaResampleRGB24(TPxBitmap *Source, TPxBitmap *Dest, bool Cubic, QObject *Sender = nullptr,
                       const TPxProgressEvent &OnProgress = {});
// Cubic convolution (a = -1) of samples at -1, 0, 1, 2 at position T in 0..1, clamped to 0..255.
double CubicInterpolate4(double P0, double P1, double P2, double P3, double T);

// Nearest-pixel scaling into Target of Source's format (any format; nothing otherwise). Progress
// Trunc(j * 100 / (H' + 0.5)) per target row.
void StretchNearest(TPxBitmap *Source, TPxBitmap *Target, QObject *Sender = nullptr,
                    const TPxProgressEvent &OnProgress = {});

// The projection filters, whose px1Bit results stay px1Bit.
inline bool IsProjectionFilter(TResampleFilter Filter) {
  return Filter == rfProjectBW || Filter == rfProjectWB;
}
// The rectangle XSrc, YSrc, DXSrc x DYSrc of a px1Bit or pxRGB24 Source resampled with Filter into
// Sized, allocated at DXDst x DYDst: pxRGB24, or px1Bit for a px1Bit source and a projection
// filter. WithAlpha takes Source's alpha channel (and its Full flag) along.
void ResampleRect(TPxBitmap *Source, int XSrc, int YSrc, int DXSrc, int DYSrc, TPxBitmap *Sized, int DXDst,
                  int DYDst, TResampleFilter Filter, bool WithAlpha);

// Every pixel of alpha 0 of a pxRGB24 bitmap with an alpha channel gets the colour 128, 128, 128
// (others: nothing).
void FillTransparentPixels(TPxBitmap *Bitmap);
// Source into Target, which the caller allocated at the wanted size in Source's format, alpha
// channel along (Target's alpha created when missing, taking Source's Full flag). rfNone:
// StretchNearest. Filtered: px1Bit through Resample1Bit (Target becomes px1Bit for the
// projections, else pxRGB24), px8Gray through ResampleGray8, pxRGB24 through ResampleRGB24; the
// other formats through a pxRGB24 copy converted back to their format, except px8Palette, whose
// Target stays pxRGB24 (filtering makes new colours). A pxRGB24 Source with alpha first gets
// FillTransparentPixels (Source changes).
void ResampleBitmap(TPxBitmap *Source, TPxBitmap *Target, TResampleFilter Filter, QObject *Sender = nullptr,
                    const TPxProgressEvent &OnProgress = {});
