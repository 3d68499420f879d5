#pragma once
// Shared definitions of the I/O engine and the format codecs: file type numbers, the default
// resolution, the progress record handed to every reader and writer, and the replaceable LZW
// coders of the GIF and TIFF codecs.

#include <atomic>
#include <cstdint>

#include <QString>

#include "imagecore/PxDefs.h"

class QObject;
class TStream;

// File types (the FILETYPE of TIOParamsVals); format plug-ins take ioPlugin + n.
constexpr int ioUnknown = 0;
constexpr int ioTIFF = 1;
constexpr int ioGIF = 2;
constexpr int ioJPEG = 3;
constexpr int ioPCX = 4;
constexpr int ioBMP = 5;
constexpr int ioICO = 6;
constexpr int ioCUR = 7;
constexpr int ioPNG = 8;
constexpr int ioWMF = 9;
constexpr int ioEMF = 10;
constexpr int ioTGA = 11;
constexpr int ioPXM = 12;
constexpr int ioJP2 = 13;
constexpr int ioJ2K = 14;
constexpr int ioAVI = 15;
constexpr int ioWBMP = 16;
constexpr int ioPS = 17;
constexpr int ioPDF = 18;
constexpr int ioDCX = 19;
constexpr int ioRAW = 20;
constexpr int ioPlugin = 4096;

// The call shapes of asynchronous mode: what a queued operation carries.
enum TPxIOCallShape : uint8_t {
  ioshFile = 0,        // file name, no result
  ioshStream = 1,      // stream, no result
  ioshFileCount = 2,   // file name, count result (dropped)
  ioshStreamCount = 4, // stream, count result (dropped)
  ioshFileType = 5,    // file name and type
  ioshStreamType = 6,  // stream and type
  ioshFrame = 8,       // video frame number
  ioshMetafile = 9,    // file name, size and alpha flag
  ioshURL = 10,        // web address
  ioshAcquire = 11     // acquisition source
};

// Resolution of an image whose file holds none.
extern int DefaultDPIX;
extern int DefaultDPIY;

// Progress and abort record of one read or write. The engine fills OnProgress, Sender and
// Aborting (the address of its abort flag, cleared first); a codec resets Done, sets PerUnit to
// 100 / units, reports Trunc(Done * PerUnit) and sets *Aborting to report failure, with Fail when
// it can say why (the first reason is kept in *Reason, the engine's LastError). The flag is
// atomic: another thread may set it to stop a read running on an I/O thread.
struct TIOProgressState {
  TPxProgressEvent OnProgress;
  QObject *Sender = nullptr;
  int Done = 0;
  double PerUnit = 0;
  std::atomic<bool> *Aborting = nullptr;
  QString *Reason = nullptr;

  bool Aborted() const { return Aborting && *Aborting; }
  void Abort() {
    if (Aborting)
      *Aborting = true;
  }
  // Abort, saying why in a short sentence without a final stop ("BigTIFF files are not supported").
  void Fail(const QString &Why) {
    if (Reason && Reason->isEmpty())
      *Reason = Why;
    Abort();
  }
  // Done += Units and reports the percentage when a handler is assigned.
  void Advance(int Units = 1);
};

// GIF LZW coders: the decoder fills Width x Height indexes from the code size byte and data
// sub-blocks at the stream's position; the encoder writes them (rows interlaced when asked).
using TGIFLZWDecompressorProc = void (*)(TStream *Stream, int Height, int Width, uint8_t *Pixels,
                                         bool Interlaced);
using TGIFLZWCompressorProc = void (*)(TStream *Stream, int Height, int Width, int BitsPerPixel,
                                       uint8_t *Pixels, bool Interlaced);
// TIFF LZW coders, one strip at a time. The decoder returns the next row (RowLength bytes) or
// nullptr on a coding error; called with no Data it frees State. The encoder appends a row's
// codes; called with no Row it ends the strip and frees State.
using TTIFFLZWDecompressorProc = uint8_t *(*)(const uint8_t *Data, int64_t DataLength, int RowLength,
                                              void *&State);
using TTIFFLZWCompressorProc = void (*)(const uint8_t *Row, int Count, TStream *Stream, void *&State);

// Process-wide coders, installed by the image core's start (none until a codec exists); set only
// from the user-interface thread.
extern TGIFLZWDecompressorProc GIFLZWDecompressor;
extern TGIFLZWCompressorProc GIFLZWCompressor;
extern TTIFFLZWDecompressorProc TIFFLZWDecompressor;
extern TTIFFLZWCompressorProc TIFFLZWCompressor;
