#pragma once
// Image routines several tools share: the border-and-frame effect (inner frame with a faded
// edge band, up to three outer frames, a soft shadow), a sepia tone, corner-colour transparency
// and the page count of a loaded image. None raises; GUI or worker thread, one at a time per
// bitmap.

#include "imagecore/PxDefs.h"
#include "platform/base/Colors.h"

class TImgProc;
class TIOParamsVals;
class TPxBitmap;
class QObject;

// The border group of the option objects.
struct TBorderOptions {
  bool InFrame = false; // inner frame: distance from the edge, width in lines, colour
  int InFD = 20, InFW = 1;
  TColor InFC = clWhite;
  int InFO = 30; // fade of the band outside the inner frame in percent, and its colour
  TColor InFFC = clBlack;
  bool Frame3 = false; // first outer frame, next to the image
  int F3W = 2;
  TColor F3C = clWhite;
  bool Frame2 = false;
  int F2W = 1;
  TColor F2C = clBlack;
  bool Frame1 = true; // outermost frame
  int F1W = 10;
  TColor F1C = clWhite;
  bool BorderShadow = true; // soft shadow: blur radius, offset, colour, background
  int RadiusEdit = 3, DepthEdit = 3;
  TColor ShadowColor = clBlack, ShadowBK = clWhite;
  friend bool operator==(const TBorderOptions &, const TBorderOptions &) = default;
};

// Applies the effect to the engine's work bitmap (made pxRGB24 first); the engine's background
// plays the view's and is restored afterwards. Each stage runs even when one before it failed.
// Nothing for an image whose width and height are both below 2. With AutoUndo the engine's
// operations record their own undo entries.
void DrawBorderEffects(TImgProc *Proc, const TBorderOptions &Options);

// Tones the pxRGB24 pixels of X1..X2 - 1, Y1..Y2 - 1 (X2, Y2 limited to the bitmap): each grey
// level (0..99) becomes the value of an HSV colour of Hue and Saturation, then Brightness is
// added to every channel. OnProgress, when given, after each row. Other formats: nothing.
void ApplySepia(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Hue, int Saturation, int Brightness,
                const TPxProgressEvent &OnProgress = {}, QObject *Sender = nullptr);
// Every pixel of the bottom-right pixel's colour becomes fully transparent; nothing for an
// empty bitmap or one that already has an alpha channel.
void MakeCornerColorTransparent(TPxBitmap *Bitmap);
// The TIFF image count when the file is a TIFF of more than one image, the GIF image count for
// a GIF of two or more, otherwise 1.
int GetImagePageCount(const TIOParamsVals &Params);
