#pragma once
// Turns a bitmap upright by its EXIF orientation (2..8); other values leave it unchanged.
// For now the pixels stay as they are: the mirror and quarter turns it needs are not built yet.

class TPxBitmap;

void ApplyExifOrientation(TPxBitmap *Bitmap, int Orientation);
