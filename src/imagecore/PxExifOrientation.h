#pragma once
// Turns a bitmap upright by its EXIF orientation, alpha channel included: 2 mirror left to
// right, 3 half turn, 4 mirror top to bottom, 5 transpose (x, y) -> (y, x), 6 quarter turn
// clockwise, 7 transverse (x, y) -> (H - 1 - y, W - 1 - x), 8 quarter turn counter-clockwise;
// other values leave it unchanged. Lossless in every pixel format.

class TPxBitmap;

void ApplyExifOrientation(TPxBitmap *Bitmap, int Orientation);
