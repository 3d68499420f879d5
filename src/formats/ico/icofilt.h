#pragma once
// Icon and cursor unit: the directory tests and the image count.

class TStream;

// An icon directory at the stream's position: at least 23 bytes, reserved word 0, type 1, a
// non-zero count, and every 16-byte entry with reserved byte 0, a non-zero data size and a data
// offset (from the directory's start) not before the end of the entries read so far. The
// position is restored.
bool IsICOStream(TStream *Stream);
// The same with type 2.
bool IsCURStream(TStream *Stream);
// The directory's count field; the position is restored.
int ICOImageCountOfStream(TStream *Stream);

// Icon and cursor readers and the icon writer.
//
// Failure: a directory or entry the readers cannot decode sets the abort flag (an index past
// the directory reads nothing, without a flag); short data leaves pixels as allocated. PNG
// entries go through the PNG reader. Writes that fall short set the abort flag.

#include <cstdint>
#include <memory>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
struct TIcoSize;
struct TIOProgressState;

// Reads entry ICO_IMAGEINDEX (an icon file that starts with "BM" as a bitmap). Unless NoMask,
// the transparency goes to Mask (8 bits, 255 opaque; created when null, reset when full).
void ReadICOStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress, bool ParamsOnly);
// Reads entry CUR_IMAGEINDEX with its hot spot; the mask is always returned (unless NoMask).
void ReadCURStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool NoMask,
                   std::unique_ptr<TPxMask> &Mask, TIOProgressState &Progress, bool ParamsOnly);
// Writes one image per entry of Sizes (Count entries), each with the bit count at the same
// place of BitCounts. Bitmap (pxRGB24 or px1Bit) is not changed.
void WriteICOStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, const int32_t *BitCounts,
                    const TIcoSize *Sizes, int Count, TIOProgressState &Progress);

// Installs the icon and cursor readers and the icon writer behind TImgIO's methods.
void RegisterICOCodec();
