/*
 * Maps each orientation value to one in-place flip or turn; positive turns run counter-clockwise,
 * so 6 passes -1 and 8 passes 1.
 */
#include "imagecore/PxExifOrientation.h"

#include "imagecore/PxFlip.h"

void ApplyExifOrientation(TPxBitmap *Bitmap, int Orientation) {
  switch (Orientation) {
  case 2: FlipBitmap(Bitmap, 0); break;
  case 3: FlipBitmap(Bitmap, 2); break;
  case 4: FlipBitmap(Bitmap, 1); break;
  case 5: TransposeBitmap(Bitmap); break;
  case 6: TurnQuarters(Bitmap, -1); break;
  case 7: TransverseBitmap(Bitmap); break;
  case 8: TurnQuarters(Bitmap, 1); break;
  default: break;
  }
}
