#pragma once
// Targa unit: the content test.

class TStream;

// The 18-byte header at the stream's position: image type 1-3 or 9-11, pixel depth 1, 4, 8, 16,
// 24 or 32, colour-map type below 2, width and height not 0. The position is restored.
bool IsTGAStream(TStream *Stream);

// Targa reader and writer.
//
// Failure: a header the test refuses, 4-bit and run-length 1-bit images, a size past the image
// limit or data short of an eighth of the image set the abort flag; short data leaves pixels as
// allocated. Writes that fall short set the abort flag.

#include <memory>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
struct TIOProgressState;

// Reads one image; unless NoMask, 32-bit alpha (descriptor alpha bits) and 32-bit colour-map
// alpha go to Mask (8 bits, 255 opaque; reset when no pixel is transparent or none is opaque).
void ReadTGAStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool ParamsOnly, TIOProgressState &Progress);
// Writes a pxRGB24 or px1Bit bitmap (others: nothing) with the extension area and footer.
// Mask (may be null), when not full and SAMPLESPERPIXEL is not 1, makes 32-bit pixels.
void WriteTGAStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TPxMask *Mask,
                    TIOProgressState &Progress);

// Installs the Targa reader and writer behind TImgIO's TGA methods.
void RegisterTGACodec();
