#pragma once
// PNM unit: the header test.

class TStream;

// Within up to 501 header tokens ("#" comments skipped) the first token is "P1" to "P6" and a
// positive width and height follow. Only the stream's first 64 KiB are looked at. The position
// is restored.
bool IsPNMStream(TStream *Stream);

// PNM (P1-P6) and WBMP readers and writers.
//
// Failure: a missing or non-positive size, an unknown magic, a maximum of 0 or above 65535, a
// size past the image limit or data short of an eighth of the image sets the abort flag; short
// data otherwise leaves pixels as allocated. Writes that fall short set the abort flag.

class TIOParamsVals;
class TPxBitmap;
struct TIOProgressState;

// Reads one PNM image; header comments go to PNM_COMMENTS. Samples scale from the maximum to
// the full range; P6 and P5 above 255 read 16-bit words (P6 as pxRGB48 with NativePixelFormat).
void ReadPNMStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress);
// Writes P4, P5 or P6 (8 or 16 bits) by BITSPERSAMPLE, SAMPLESPERPIXEL and the pixel format.
void WritePNMStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);
// WBMP type 0: sizes as multi-byte integers (7 bits a byte, top bit: more follow).
void ReadWBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                    TIOProgressState &Progress);
// Writes a px1Bit form of the image, cut to 255 pixels on its longer side.
void WriteWBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);

// Installs the PNM and WBMP readers and writers behind TImgIO's PXM and WBMP methods.
void RegisterPNMCodec();
