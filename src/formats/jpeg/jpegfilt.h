#pragma once
// JPEG unit: the reader and writer over libjpeg (6b interface), the stream probes of format
// detection, the quality estimate and the TIFF reader, and the codec's registration.
//
// Failure: ordinary failure (no signature, a stream that ends before the image, an unfinished
// image, a zero-sized bitmap, short writes) sets *Progress.Aborting. The reader turns the
// codec's fatal errors into the abort flag too; the writer raises them as EPxJpegException
// after its clean-up. Exceptions of the streams pass through both. Every call is self-contained
// (one thread per call); the globals it reads are only read.

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/base/Exceptions.h"

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

TW_DECLARE_EXCEPTION(EPxJpegException, Exception)

// The codec's message for a code: the library's own template with every printf conversion
// written as "?"; empty for its version and copyright entries; "Corrupted" outside the table.
QString JpegMessageText(int Code);

// Plain words for a read's warning code (JPEG_WARNINGCODE) when the warning cost picture data
// ("the file ends early", "the picture data is damaged"); empty for harmless warnings.
QString JpegDamageReason(int WarningCode);

// Reads one JPEG image from the stream's position (see the parameters of TIOParamsVals:
// WIDTH/HEIGHT as wanted size with JPEG_SCALE 0, JPEG_SKIPMETADATA, NativePixelFormat,
// JPEG_GETEXIFTHUMBNAIL, JPEG_ENABLEADJUSTORIENTATION). TablesStream (may be null) holds an
// abbreviated tables-only datastream read first. RawYCbCr hands three-component files over
// without colour conversion; InvertCMYK complements CMYK samples before conversion; ApplyICC
// drops the APP2 markers of a profile the pixels were converted through.
void ReadJpegStream(TStream *Stream, TStream *TablesStream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                    TIOProgressState &Progress, bool ParamsOnly, bool RawYCbCr, bool ReadMetadata,
                    bool InvertCMYK, bool ApplyICC);

// Writes a pxRGB24 or px1Bit bitmap as one JPEG image at the stream's position, with the
// markers of JPEG_MARKERS (APP14 left out) after the codec's own headers.
// InkCMYK: CMYK samples count ink (0 none) as TIFF stores them, not their complements as JPEG
// files with Adobe's marker do.
void WriteJpegStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                     bool InkCMYK = false);

// Absolute position of the first FF D8 FF starting at one of the 100 positions from the
// stream's position, -1 when none; the position is restored.
int64_t FindJpegSignature(TStream *Stream);

// Quality estimates (1..100, at most 15) of the tables of the first DQT segment from the
// stream's position; the count is returned. The stream is left where the scan stopped.
int EstimateJpegQualities(TStream *Stream, std::vector<int> &Qualities);

// Bytes from the position up to and including the first EOI a marker walk meets (or to the end
// of the stream); the position is restored.
int64_t JpegStreamLength(TStream *Stream);

// Joins the ICC_PROFILE chunks of the APP2 segments from the stream's position into Params'
// input profile when every chunk is there; the position is restored. True when loaded.
bool ReadJpegICCProfile(TStream *Stream, TIOParamsVals &Params);

// Installs the JPEG reader, writer and quality estimate behind TImgIO's JPEG methods.
void RegisterJPEGCodec();
