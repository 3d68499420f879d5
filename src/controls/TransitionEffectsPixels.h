#pragma once
// Pixel moves of the transition frames. Every image is Format_RGB32; rectangles are (left, top,
// right, bottom) with right and bottom exclusive, and whatever falls outside an image is cut off.
// An empty or inverted rectangle moves nothing.

#include <vector>

#include <QImage>

#include "platform/base/Types.h"

class QPainterPath;

// Copies rectangle R of Src to the same place of Dst (images of one size).
void CopyInPlace(QImage &Dst, const QImage &Src, const TRect &R);
// Copies the union of Rects of Src to the same places of Dst (overlaps copy the same pixels).
void CopyRectsInPlace(QImage &Dst, const QImage &Src, const std::vector<TRect> &Rects);
// Copies the pixels of Src covered by both unions, A and B, to the same places of Dst.
void CopyRectsIntersection(QImage &Dst, const QImage &Src, const std::vector<TRect> &A,
                           const std::vector<TRect> &B);
// Copies Src through Path (its own fill rule, no antialiasing) to the same places of Dst.
void CopyThroughPath(QImage &Dst, const QImage &Src, const QPainterPath &Path);

// Stretches rectangle SrcRect of Src into DstRect of Dst with a smooth (bilinear) scaler; equal
// sizes copy the pixels unchanged. MirrorX and MirrorY flip the picture left to right or top to
// bottom. Src may be Dst: the source pixels are read before any is written. The part of SrcRect
// outside Src is never read.
void StretchRect(QImage &Dst, const TRect &DstRect, const QImage &Src, const TRect &SrcRect,
                 bool MirrorX = false, bool MirrorY = false);

// Per byte of every pixel: (A x (1024 - P) + B x P) >> 10 over whole images of one size.
void BlendImages(QImage &Dst, const QImage &A, const QImage &B, int P);
// The same with B a single colour (0xAARRGGBB).
void BlendImageWithColor(QImage &Dst, const QImage &A, QRgb B, int P);
