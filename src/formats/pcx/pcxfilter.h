#pragma once
// PCX and DCX unit: the DCX content test and page count.

class TStream;

// The DCX magic 0x3ADE68B1 and a page table (32-bit offsets up to a 0 entry, at most 1024)
// whose offsets all lie inside the stream. The position is restored.
bool IsDCXStream(TStream *Stream);
// Entries of the page table before its 0 entry (at most 1024); the position is restored.
int DCXPageCountOfStream(TStream *Stream);

// PCX reader and writer, DCX reader and writer.
//
// Failure: a bad header (manufacturer, depth, encoding, sizes, bytes per line, a missing
// palette), a layout the reader cannot decode, a size past the image limit or data short of an
// eighth of the image sets the abort flag; run-length data stops at the end of the data.
// Writes that fall short set the abort flag.

#include <cstdint>

class TIOParamsVals;
class TPxBitmap;
struct TIOProgressState;

// Reads a PCX of DataLength bytes at the stream's position (0 or less: to the end).
void ReadPCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress, int64_t DataLength);
// Writes 1, 4, 8 or 24 bits by BITSPERSAMPLE x SAMPLESPERPIXEL (other depths as 24 bits),
// run-length encoded unless PCX_COMPRESSION is 0. The bitmap is not changed.
void WritePCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);
// Reads page DCX_IMAGEINDEX (clamped to the pages, stored back into every image index).
void ReadDCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TIOProgressState &Progress);
// Inserts the image as page DCX_IMAGEINDEX of the DCX the stream holds (an empty stream makes a
// new one; an index past the pages appends) and rewrites the whole stream.
void WriteDCXStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);

// Installs the PCX and DCX readers and writers behind TImgIO's methods.
void RegisterPCXCodec();
