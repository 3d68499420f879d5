#pragma once
// Lossless mirrors and quarter turns of a TPxBitmap in every pixel format (whole pixels by their
// size: 1 bit, 1, 2, 3, 4 or 6 bytes). The copies (FlipPixels, RotateQuarter*) allocate Dest
// themselves (palette copied) and leave the alpha channel alone; the in-place forms carry the
// alpha channel along. Positive turns are counter-clockwise as seen on screen (row 0 on top).
// Errors: EOutOfMemory and the bitmaps' own I/O errors.

class TPxBitmap;

// Direction 0 mirrors left to right, 1 top to bottom, 2 both (a half turn); others copy.
void FlipPixels(TPxBitmap *Source, TPxBitmap *Dest, int Direction);
void FlipBitmap(TPxBitmap *Bitmap, int Direction);

// Source (x, y) of W x H goes to (H - 1 - y, x) (clockwise) or (y, W - 1 - x) (counter-clockwise)
// of an H x W Dest.
void RotateQuarterCW(TPxBitmap *Source, TPxBitmap *Dest);
void RotateQuarterCCW(TPxBitmap *Source, TPxBitmap *Dest);
// Turns the bitmap by Turns quarter turns counter-clockwise (any integer; 4 is a full turn and
// changes nothing).
void TurnQuarters(TPxBitmap *Bitmap, int Turns);
// (x, y) to (y, x), and (x, y) to (H - 1 - y, W - 1 - x).
void TransposeBitmap(TPxBitmap *Bitmap);
void TransverseBitmap(TPxBitmap *Bitmap);

// The angle is an integer and that integer mod 90 is 0.
bool IsMultipleOf90(double Angle);
// Quarter turns of such an angle (Angle / 90).
int QuarterTurnsOf(double Angle);
