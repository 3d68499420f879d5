#pragma once
// Soft shadows cast from a bitmap's alpha channel: the alpha is blurred and shifted, and pixels
// that were transparent (or every pixel, ShadowOnly) take the shadow colour with the shadow's
// alpha. px1Bit images are painted black; other formats keep their pixels and get the shadow
// alpha only. The alpha channel is created (opaque) when missing.
// Errors: EOutOfMemory when the enlarged canvas cannot be had (nothing changed), and the
// bitmaps' own I/O errors.

#include "imagecore/PxDefs.h"

class QObject;
class TPxBitmap;

// The whole image. Enlarge first grows the canvas by m = Max(Trunc(Radius x 5) + 2 x Max(|OffsetX|,
// |OffsetY|), 1) in width and in height, centred, the new area black and transparent. The
// shadow colour is ShadowRGB with Lighten added to each channel (at most 255).
void AddSoftShadowToBitmap(TPxBitmap *Bitmap, double Radius, int OffsetX, int OffsetY,
                           const TPxPixelBGR24 &ShadowRGB, int Lighten, bool Enlarge, bool ShadowOnly,
                           QObject *Sender = nullptr, const TPxProgressEvent &OnProgress = {});
// The shadow of the alpha around the rectangle X1..X2, Y1..Y2 (inclusive; a vector object's
// bounds) in the grey Grey; returns the margin m = Max(2 x Max(|OffsetX|, |OffsetY|) +
// Trunc(Radius x 5), 1). Radius 0 means 2 and blurs with the "Blur" convolution preset.
int AddSoftShadowInRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius, int OffsetX,
                        int OffsetY, int Grey, bool ShadowOnly);
// The same, painting the grey on 24-bit pixels whose old alpha is below 100 and differs from the
// shadow's.
int AddSoftShadowInRectTranslucent(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, double Radius,
                                   int OffsetX, int OffsetY, int Grey);
