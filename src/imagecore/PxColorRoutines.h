#pragma once
// Small colour routines shared by the format writers, the processing engine and the views: the
// grey level of a colour, two-colour detection, pixel records from colours, clamps, HSV
// conversions and the nearest palette entry. Colours "packed" hold red << 16 | green << 8 | blue;
// TColor holds 0x00BBGGRR.

#include <cstdint>
#include <memory>

#include "imagecore/PxDefs.h"
#include "platform/base/Colors.h"

class TPxBitmap;

// Grey of a colour packed red << 16 | green << 8 | blue: (R * 21 + G * 71 + B * 8) div 100.
int PixelToGray(uint32_t Colour);

// A px1Bit copy of an image that holds exactly two colours, bit 0 for the darker one (Colour1)
// and bit 1 for the other (Colour2); equal greys keep the order of appearance. None for images
// of one colour or of more than two. Any pixel format.
std::unique_ptr<TPxBitmap> TwoColorBitmapToMono(TPxBitmap *Bitmap, TPxPixelBGR24 &Colour1,
                                                TPxPixelBGR24 &Colour2);

TPxPixelBGR24 MakeRGBPixel(int R, int G, int B);
// System colours are resolved first.
TPxPixelBGR24 ColorToRGBPixel(TColor Color);
// Exchanges the low and the third byte (TColor order to packed order and back).
uint32_t SwapColorRedBlue(uint32_t Value);
bool SameRGB(const TPxPixelBGR24 &A, const TPxPixelBGR24 &B);

uint8_t ClampToByte(int64_t V);
// Low when Low >= V, else min(V, High).
int ClampInt(int V, int Low, int High);
int IntMax(int A, int B);
int IntMin(int A, int B);
double MinFloat(double A, double B);
double MaxFloat(double A, double B);
void ExchangeInts(int &A, int &B);
void ExchangeBytes(uint8_t &A, uint8_t &B);
// Orders the corners so that X1 <= X2 and Y1 <= Y2.
void NormalizeRectCoords(int &X1, int &Y1, int &X2, int &Y2);
// Smallest integer not below X, largest not above (saturated to the 32-bit range, NaN 0).
int CeilToInt(double X);
int FloorToInt(double X);

// Integer HSV of a packed colour: H 0..359, S and V 0..99.
void RGBToHSV(uint32_t Colour, int &H, int &S, int &V);
// The inverse; H is wrapped into 0..359, S and V clamped to 0..99.
TPxPixelBGR24 HSVToRGBPixel(int H, int S, int V);

// The entry with the smallest sum of channel differences to Colour (the first of equals); 0 for
// an empty palette.
int NearestPaletteIndex(const TPxPixelBGR24 *Palette, int Count, const TPxPixelBGR24 &Colour);
