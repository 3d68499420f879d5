#pragma once
// BMP unit: the metafile header tests of format detection.

class TStream;

// An enhanced metafile: first record of type 1 with " EMF" at byte 40. The position is restored.
bool IsEMFStream(TStream *Stream);
// A Windows metafile header (after a 22-byte placeable header when the stream starts with
// 0x9AC6CDD7): type 1, header size 9 words, no parameters. The position is restored.
bool IsWMFStream(TStream *Stream);

// BMP reader and writer (Windows and OS/2 bitmaps).
//
// Failure: a wrong signature, a layout the reader cannot decode, a size past the image limit or
// data too short for an eighth of the image sets the abort flag; an implausible header (the
// old 200-megapixel and size rules) gives a 1 x 1 image without a flag. Truncated data leaves
// the rows not read as allocated. Writes that fall short set the abort flag (the headers are
// then not completed). Stream exceptions pass. One thread per call.

#include <cstdint>
#include <memory>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
struct TIOProgressState;

// Reads a BMP at the stream's position. DataLength: the BMP's bytes (0: the file header's
// size). NoFileHeader: the stream starts at the info header. Unless NoMask, the fourth bytes
// of 32-bit pixels go to Mask (8 bits, created when null, reset to none when full or all 0).
void ReadBMPStream(TStream *Stream, TPxBitmap *Bitmap, int64_t DataLength, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, bool NoFileHeader, bool ParamsOnly,
                   TIOProgressState &Progress, TIOParamsVals &Params);
// Writes a complete BMP at the stream's position by BITSPERSAMPLE, SAMPLESPERPIXEL,
// BMP_VERSION and BMP_COMPRESSION; the colour map becomes the palette written. The bitmap is
// not changed (transparency is flattened on white in a copy).
void WriteBMPStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);

// Installs the BMP reader and writer behind TImgIO's BMP methods.
void RegisterBMPCodec();
