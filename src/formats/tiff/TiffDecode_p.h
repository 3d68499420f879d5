#pragma once
// The TIFF reader's decoding of one page: its layout (strips or tiles, planes, row sizes), the
// bitmap format it decodes into, the sources that turn a strip's or tile's bytes into rows, and
// the conversion of file rows into bitmap rows.

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/tiff/tiffilt_p.h"
#include "imagecore/ImgIODefs.h"

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
class TStream;

// The decodable layout of a page (every size checked).
struct TTIFFLayout {
  int Width = 0;
  int Height = 0;
  int Samples = 1; // samples per pixel in the file
  int Bits = 1;
  bool Planar = false;
  int Planes = 1;          // Planar ? Samples : 1
  int ChunkSamples = 1;    // samples of one pixel in one strip or tile
  bool Tiled = false;
  int BlockWidth = 0;      // the page's width for strips
  int BlockHeight = 0;     // rows per strip, or the tile length
  int64_t Across = 1;      // blocks across (tiles)
  int64_t Down = 1;        // blocks down
  int64_t RowBytes = 0;    // bytes of one row of one block and plane
  const std::vector<int64_t> *Offsets = nullptr;
  const std::vector<int64_t> *Counts = nullptr;
  bool Predictor = false;  // horizontal differencing to undo
  bool Bilevel = false;    // 1 sample of 1 bit, not a palette: rows stay packed
  int Photometric = 1;
  int Compression = 1;
  bool ReverseBits = false; // fill order 2
};

// Checks the page and fills Layout; false (nothing allocated, the reason in Why) when the page
// cannot be decoded or its sizes are forged. StreamBytes: the bytes after the base.
bool PlanTIFFLayout(const TTIFFVars &V, int64_t StreamBytes, TTIFFLayout &Layout, QString *Why = nullptr);

// The bitmap format a page decodes into (Native: KeepNativePixelFormat).
TPxPixelFormatId TIFFPixelFormat(const TTIFFVars &V, bool Native);

// File rows (one per plane) into bitmap rows.
class TTIFFRowConverter {
public:
  // False when the conversion table has no row for the page.
  bool Setup(const TTIFFVars &V, const TTIFFLayout &L, TPxPixelFormatId Format, bool WithMask,
             bool LittleEndian, TIOParamsVals *Params);
  // Converts Count pixels of the file rows (RowBytes each; the predictor may change them in
  // place) into Dst (the bitmap format) and MaskRow (8 bits, or nullptr).
  void Convert(uint8_t *const *Rows, int Count, uint8_t *Dst, uint8_t *MaskRow);

private:
  const uint8_t *Samples8(uint8_t *const *Rows, int Count);
  const uint16_t *Samples16(uint8_t *const *Rows, int Count);

  const TTIFFVars *FV = nullptr;
  TTIFFLayout FL;
  TPxPixelFormatId FFormat = pxRGB24;
  bool FMask = false;
  bool FLittleEndian = true;
  bool FInvertBits = false;
  int FShift16 = 8; // 16-bit grey into 8 bits
  TIOParamsVals *FParams = nullptr;
  uint8_t FGrey[256] = {};
  std::vector<uint8_t> FS8, FPlane8, FWork;
  std::vector<uint16_t> FS16, FPlane16;
};

// Decodes the strips or tiles of a page that is not JPEG-compressed into Bitmap (and Mask).
void DecodeTIFFBlocks(TStream *Stream, int64_t Base, const TTIFFVars &V, const TTIFFLayout &L,
                      TTIFFRowConverter &Converter, TPxBitmap *Bitmap, TPxMask *Mask,
                      TTIFFLZWDecompressorProc LZW, TIOProgressState &Progress);
// Compression 7: each strip or tile is a JPEG stream (with JPEGTables).
void DecodeTIFFJpegBlocks(TStream *Stream, int64_t Base, const TTIFFVars &V, const TTIFFLayout &L,
                          TPxBitmap *Bitmap, TIOProgressState &Progress);
// Old-style JPEG (compression 6 or JPEGInterchangeFormat): the page's JPEG stream.
void ReadTIFFOldJpeg(TStream *Stream, int64_t Base, const TTIFFVars &V, TPxBitmap *Bitmap,
                     TIOProgressState &Progress);

// Bytes of block I of a page into Data: at most Cap of its data, read whole; false (Data empty)
// when outside the stream.
bool ReadTIFFBlock(TStream *Stream, int64_t Base, const TTIFFLayout &L, int64_t I, int64_t Cap,
                   std::vector<uint8_t> &Data);
