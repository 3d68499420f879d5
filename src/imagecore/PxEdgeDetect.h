#pragma once
// Edge and skew detection. DetectEdgesShenCastan finds edges with the Shen-Castan detector (a
// recursive exponential smoothing filter, the zero crossings of the band-limited Laplacian, an
// adaptive gradient and thresholding with hysteresis) on the image wrapped around a 27-pixel
// border; HoughSkewAngle finds the dominant line direction of a 1-bit page near the horizontal.
// Errors: EOutOfMemory.

#include <cstdint>

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// Source pxRGB24 (others: nothing); Dest becomes a px1Bit black-on-white edge map of Source's
// size without alpha channel (Source and Dest may be one bitmap). Column 0 and the last row are
// white. Progress Trunc(k x 100 / 6) after each of the six stages.
void DetectEdgesShenCastan(TPxBitmap *Source, TPxBitmap *Dest, int WindowSize, QObject *Sender,
                           const TPxProgressEvent &Progress, bool Hysteresis, int ThinFactor,
                           double Smoothing, double Ratio);

// The tracing stage on a W x H gradient plane G (row-major): from every pixel at least 25 from
// the edges with G > High, in row order, the chain of first traceable neighbours is marked 1
// (G > Low) or 255, thinned by ThinFactor; Marks (W x H, cleared here) ends with 1 on the edges
// and 0 elsewhere. Works with an explicit stack.
void TraceEdgeMarks(const float *G, int W, int H, double High, double Low, int ThinFactor, uint8_t *Marks);

// Whether a pixel whose Laplacian sign is 1 is a zero crossing: the first neighbour in the order
// below, right, above, left whose sign is 0 decides, by the smoothed difference across the pixel
// in its direction (DRow = s(row + 1) - s(row - 1), DCol likewise along the row).
bool IsZeroCrossing(bool BelowZero, bool RightZero, bool AboveZero, bool LeftZero, double DRow, double DCol);

// Degrees of the dominant line direction of a px1Bit page minus 90 (0 for horizontal lines),
// searched in steps of Trunc(Precision x 10) / 10 degree over AngleRange degrees around the
// horizontal. 0 for other formats, precisions outside 0.1 .. 1 and ranges outside 0 .. 180; -90
// without black pixels. Progress Trunc(y x 100 / H) after each row.
double HoughSkewAngle(TPxBitmap *Bitmap, QObject *Sender, const TPxProgressEvent &Progress, int AngleRange,
                      double Precision);
