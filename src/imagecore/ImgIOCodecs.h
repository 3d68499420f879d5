#pragma once
// How the built-in formats' readers and writers plug into TImgIO's per-format methods.
//
// Each format unit adapts its own reader and writer to the entry shapes below and installs
// them with SetBuiltinCodec from its registration routine, which the image core's start calls.
// A per-format method whose slot is empty fails at once: AbortFlag set, DoFinishWork, no file
// touched. The engine does the common work around an entry (progress record, reset, alpha,
// DPI, stream headers, EXIF and markers, temporary files); the entry only reads or writes.
// Slots are set from the user-interface thread before images are loaded or saved.
//
// A format unit registers like this (the TIFF unit's RegisterTIFFCodec is one), and its
// registration routine is added to InitImgIOUnit:
//   void RegisterPNGCodec() {
//     TIOBuiltinCodec C;
//     C.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
//       TPxMask *Mask = nullptr;
//       ReadPNGStream(S, B, P, Pr, R.ParamsOnly, Mask, R.IgnoreAlpha);
//       R.Mask.reset(Mask);
//       return 0;
//     };
//     C.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest
//     &W) {
//       WritePNGStream(S, B, P, Pr, W.AlphaMask);
//     };
//     SetBuiltinCodec(ioPNG, C);
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "imagecore/PxMask.h"

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

struct TIOReadRequest {
  bool ParamsOnly = false;       // headers only (the probes)
  bool IgnoreAlpha = false;      // no transparency wanted (the probes)
  int64_t DataLength = 0;        // BMP and PCX: bytes of the image from the position (0: to the end)
  std::unique_ptr<TPxMask> Mask; // out: transparency of formats that have it (255 opaque)
};
// Reads one image at the stream's position into Bitmap and Params; reports failure through
// Progress (or an exception). Returns the file's page or frame count where the format has one.
using TIOReadEntry = std::function<int(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                                       TIOProgressState &Progress, TIOReadRequest &Request)>;

struct TIOWriteRequest {
  TPxMask *AlphaMask = nullptr; // PNG: the bitmap's alpha channel as a mask, when it has one
  int IcoSizeCount = 0;         // ICO: leading ICO_SIZES entries to write
  bool Insert = false;          // TIFF: add the image as a page of the file the stream holds
  int *PageCount = nullptr;     // TIFF: out, the page count after an insertion (0 on failure)
};
// Writes Bitmap with Params' options at the stream's position; failure through Progress.
using TIOWriteEntry = std::function<void(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                                         TIOProgressState &Progress, const TIOWriteRequest &Request)>;

// GIF: the frames of the file at the stream's position (GIFFrameCountOfFile).
using TIOCountEntry = std::function<int(TStream *Stream)>;
// GIF: inserts Bitmap as a frame of an existing file (InsertToFileGIF) and returns the entry's
// count; failure through Progress, the file then unchanged.
using TIOInsertEntry = std::function<int(const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &Params,
                                         TIOProgressState &Progress)>;
// JPEG: one quality estimate (1..100) per quantisation table of the stream.
using TIOQualitiesEntry = std::function<std::vector<int>(TStream *Stream)>;

struct TIOBuiltinCodec {
  TIOReadEntry Read;
  TIOWriteEntry Write;
  TIOCountEntry Count;
  TIOQualitiesEntry Qualities;
  TIOInsertEntry Insert;
  // The bytes a file of the format starts with (any one of them) and what such a file is ("a
  // PNG file"): a read that fails on data starting otherwise says "not a PNG file". Empty where
  // the format has no signature.
  std::vector<QByteArray> Signatures;
  QString Kind;
};

// Installs (or, with empty entries, clears) the codec of a built-in file type (1..20).
void SetBuiltinCodec(int FileType, const TIOBuiltinCodec &Codec);
// The slot of a file type; empty for types without one.
const TIOBuiltinCodec &BuiltinCodec(int FileType);
void ClearBuiltinCodecs();
