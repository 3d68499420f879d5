#pragma once
// TIFF structure: header and IFD chain in both byte orders, IFD contexts and their accessors,
// the reader's tag rules (TIFF, EXIF, maker note, IPTC, XMP, ICC, annotations, colour map) and
// the writer's tag-only form that EXIF blocks are made of.
//
// Layout: "II" (little-endian) or "MM" (big-endian), 2 bytes ignored, the 32-bit offset of the
// first IFD. IFD: 16-bit entry count, 12-byte entries (tag, type, count, value or offset), the
// 32-bit offset of the next IFD. Offsets count from the header (the base). Every count and
// offset is checked against the stream before use; a chain that loops ends where it loops.
// Failures set the progress record's abort flag; stream errors propagate.

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/TiffIfd.h"

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
class QString;
class TStream;
struct TIOProgressState;

// Content tests; the position is restored.
bool IsTIFFStream(TStream *Stream);
bool IsDNGStream(TStream *Stream);
// Number of IFDs in the chain from the stream's position.
int TIFFPageCountOfStream(TStream *Stream);

// Reads page TIFF_IMAGEINDEX of Params (0 without Params): its parameters, and unless
// ParamsOnly its pixels: strips or tiles, chunky or separate planes, 1 to 16 bits, compressions
// none, Modified Huffman, Group 3, Group 4, LZW, JPEG (new and old style), PackBits and
// Deflate. Pages it cannot decode set the abort flag with the parameters filled. ImageCount
// receives the number of IFDs. With ThumbnailMode the bitmap is cleared first and pages above
// 400 pixels fail. AlphaMask (may be null) receives transparency unless IgnoreAlpha.
void ReadTIFFStream(TPxBitmap *Bitmap, TStream *Stream, int &ImageCount, TIOParamsVals *Params,
                    TIOProgressState &Progress, bool ParamsOnly, std::unique_ptr<TPxMask> *AlphaMask,
                    bool RelativeOffsets, bool IgnoreAlpha, bool ThumbnailMode);

// With a bitmap: writes it as a little-endian page (layout, compression and tags from Params,
// which are adjusted to what was written) at the stream's position, offsets counting from there,
// and returns 1; with Insert, appends the page to the little-endian TIFF that the stream holds
// from position 0 and links it in as page TIFF_IMAGEINDEX (or last), returning the new page
// count, 0 with the abort flag for a stream that is not "II" or whose chain loops. A failed
// write leaves an inserted-into file's links as they were.
// Without a bitmap: writes a little-endian TIFF structure of Params' EXIF (or resolution) tags
// at the stream's position, offsets counting from there, and returns 1.
int WriteTIFFStream(TStream *Stream, bool Insert, TPxBitmap *Bitmap, TIOParamsVals &Params,
                    TIOProgressState &Progress);

// Sets the PageNumber tag of every page of the little-endian TIFF in the stream (from position
// 0) to its place: page i of n carries (i, n). Pages without the tag are left as they are; the
// chain is walked as the reader walks it. False for a stream that is not "II" or that cannot be
// written.
bool NumberTIFFPages(TStream *Stream);
// The same on a file; false also when it cannot be opened for writing.
bool NumberTIFFFilePages(const QString &FileName);

// Installs the TIFF reader and writer behind TImgIO's TIFF methods.
void RegisterTIFFCodec();
