#pragma once
// JPEG 2000 unit: the content tests.

#include <QString>

class TStream;

// The signature box: big-endian length 12, "jP  ", 0D 0A 87 0A. The position is restored.
bool IsJP2Stream(TStream *Stream);
// The code stream's SOC and SIZ markers: FF 4F FF 51. The position is restored.
bool IsJ2KStream(TStream *Stream);

// JPEG 2000 reader and writer over OpenJPEG (JP2 files and raw J2K code streams).
//
// Failure: an unrecognised stream, a failed decode or encode, an unsupported colour space or a
// J2000_COLORSPACE above 2 sets the abort flag (the writer then may have written part of the
// file: the engine's temporary file keeps the target whole). One thread per call; decoding
// itself runs on the library's own threads.

class TIOParamsVals;
class TPxBitmap;
struct TIOProgressState;

// Reads a JP2 file or J2K code stream; ParamsOnly stops after the main header.
void ReadJPEG2000Stream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                        bool ParamsOnly);
// Writes a pxRGB24 or px1Bit bitmap as a JP2 file (Format 0) or a J2K code stream (Format 1)
// with J2000_RATE (outside 0..1: lossless), J2000_SCALABLEBY and J2000_COLORSPACE.
void WriteJPEG2000Stream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                         int Format);
// The options text of J2000_RATE and J2000_SCALABLEBY ("rate=0.05 prg=rlcp").
QString J2000OptionsText(const TIOParamsVals &Params);

// Installs the JPEG 2000 reader and writer behind TImgIO's JP2 and J2K methods.
void RegisterJ2000Codec();
