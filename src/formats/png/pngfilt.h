#pragma once
// PNG unit: the content test, the reader and writer over libpng 1.6, and the codec's
// registration.
//
// Failure: the reader reports a library error by the abort flag and ends; a stream that ends
// early ends the read quietly (no flag). What was decoded stays in the bitmap either way. The
// writer raises EInvalidGraphic "Error on creating PNG" on a library error and sets the abort
// flag on a short write. Stream exceptions pass through both. One thread per call.

#include <memory>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
class TStream;
struct TIOProgressState;

// True when the first four of the next 8 bytes are those of the PNG signature (137 80 78 71);
// the position is restored.
bool IsPNGStream(TStream *Stream);

// Reads a PNG from the stream's position: px1Bit for 1-bit grey and black-and-white palettes
// without transparency, px8Palette / px8Gray for 8-bit palette / grey with NativePixelFormat,
// otherwise pxRGB24. Every transparency (alpha or tRNS) goes to AlphaMask (8 bits, 255 opaque;
// created when null, reset to none when nothing is transparent) unless IgnoreAlpha, which
// composites over the file's bKGD or PNG_BACKGROUND instead.
void ReadPNGStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                   bool ParamsOnly, std::unique_ptr<TPxMask> &AlphaMask, bool IgnoreAlpha);

// Writes Bitmap with AlphaMask (may be null) by BITSPERSAMPLE, SAMPLESPERPIXEL and the PNG
// options of Params. The bitmap is not changed.
void WritePNGStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                    TPxMask *AlphaMask);

// Installs the PNG reader and writer behind TImgIO's PNG methods.
void RegisterPNGCodec();
