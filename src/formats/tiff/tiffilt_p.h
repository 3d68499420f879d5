#pragma once
// Internals of the TIFF unit: byte-order helpers, checked reads, the IFD chain walk, tag values
// and the decoding state of one page.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/tiff/tiffilt.h"
#include "imagecore/PxDefs.h"

class TStream;
class TIOParamsVals;

struct TTIFFChain {
  bool Magic = false;   // "II" or "MM"
  bool BigTIFF = false; // version 43: 64-bit offsets, not read
  bool HeaderOk = false;
  bool LittleEndian = true;
  int Count = 0;
  bool Found = false;
};
// Walks the IFD chain of the header at Base; the entries of IFD Wanted go into Page, and the
// stream position of every IFD counted into Ifds when given.
TTIFFChain WalkTIFFChain(TStream *Stream, int64_t Base, int Wanted, TIFFIfdContext *Page,
                         std::vector<int64_t> *Ifds = nullptr);

// Tag values (the entry's data inline or at Base + offset; data outside the stream is empty).
QByteArray TIFFTagData(TIFFIfdContext &Context, const TTIFFTagEntry &Entry);
// First value of a SHORT or LONG tag; false when absent or of another type.
bool TIFFTagInt(TIFFIfdContext &Context, int Tag, int64_t &Value);
int64_t TIFFTagIntDef(TIFFIfdContext &Context, int Tag, int64_t Default);
// Every value of a BYTE, SHORT or LONG tag (empty when its data is outside the stream).
std::vector<int64_t> TIFFTagInts(TIFFIfdContext &Context, int Tag);
// Value N of a RATIONAL (or SRATIONAL) tag; a zero denominator counts as 1; Default when absent.
double TIFFTagRational(TIFFIfdContext &Context, int Tag, int N, double Default = 0);
// ASCII text, trailing zero bytes dropped (UTF-8 when valid, else Latin-1).
QString TIFFTagAscii(TIFFIfdContext &Context, int Tag);
// Value times 2.54 when Unit is 3 (centimetres), truncated and held inside 32 bits.
int TIFFUnitValueToInt(double Value, int Unit);
// UCS-2 text of a Windows XP tag.
QString TIFFTagUCS2(TIFFIfdContext &Context, int Tag);
QString TIFFBytesToText(QByteArray Bytes);

// The decoding state of one page.
struct TTIFFVars {
  int64_t ImageWidth = 0;
  int64_t ImageLength = 0;
  int SamplesPerPixel = 1;
  int BitsPerSample = 1;
  int64_t RowsPerStrip = 0;
  int64_t TileWidth = -1;
  int64_t TileLength = -1;
  int Photometric = 2;
  int PlanarConfig = 1;
  int Orientation = 1;
  int Compression = 1;
  std::vector<int64_t> StripOffsets;
  std::vector<int64_t> StripByteCounts;
  std::vector<int64_t> TileOffsets;
  std::vector<int64_t> TileByteCounts;
  std::vector<TPxPixelBGR24> ColorMap;
  int ResolutionUnit = 2;
  double XResolution = 0;
  double YResolution = 0;
  int Predictor = 1;
  int64_t T4Options = 0;
  int FillOrder = 1;
  double XPosition = 0;
  double YPosition = 0;
  QString DocumentName;
  QString ImageDescription;
  QString PageName;
  QString Software;
  QString Artist;
  int PageNumber[2] = {0, 0};
  int64_t JPEGProc = 0;
  int64_t JPEGInterchangeFormat = 0;
  int64_t JPEGInterchangeFormatLength = 0;
  QByteArray JPEGTables;
  int ExtraSamples = 0;
  int SampleFormat = 1; // 3: floating point
  // Old-style JPEG: the tables in tags (offsets, one per component) and the chroma subsampling.
  int64_t JPEGRestartInterval = 0;
  std::vector<int64_t> JPEGQTables;
  std::vector<int64_t> JPEGDCTables;
  std::vector<int64_t> JPEGACTables;
  int YCbCrSubsampling[2] = {2, 2};
};

// Reads the page's tags into Vars; false when BitsPerSample values differ.
bool ReadTIFFVars(TIFFIfdContext &Page, TTIFFVars &Vars);
// Fills Params from the page (and its EXIF IFD, maker note, metadata tags and colour map).
void FillTIFFParams(TIFFIfdContext &Page, TTIFFVars &Vars, TIOParamsVals &Params);
