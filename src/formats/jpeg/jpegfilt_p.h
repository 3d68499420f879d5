#pragma once
// Internals of the JPEG unit: the codec's error manager, stream source and destination, and the
// guarded calls. Every codec call that can fail runs inside one of the small Jpeg* functions
// below: they set the jump point, call the library and return false when its error handler
// jumped back. No object with a destructor lives in them, and no C++ exception crosses the
// library's frames: a stream that raises inside a callback is parked in Pending and rethrown by
// the caller after the jump.

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>

#include <jpeglib.h>

#include <QString>

class TStream;

constexpr int JpegBufferSize = 65536;

struct TJpegErrorMgr {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  std::atomic<bool> *Aborting = nullptr; // set by a fatal error when attached
  std::exception_ptr Pending; // a stream exception caught in a callback
  int DamageCode = 0;         // the first warning that cost picture data, 0 when none
  int FatalCode = 0;          // the code of the fatal error that jumped, 0 when none
  char FatalText[JMSG_LENGTH_MAX] = {}; // its message with its values filled in
};

struct TJpegSource {
  jpeg_source_mgr Pub;
  TStream *Stream = nullptr;
  std::atomic<bool> *Aborting = nullptr;
  bool AnyRead = false;
  bool EndReached = false; // a refill found no more data after some had been read
  TJpegErrorMgr *Err = nullptr;
  JOCTET Buffer[JpegBufferSize];
};

struct TJpegDest {
  jpeg_destination_mgr Pub;
  TStream *Stream = nullptr;
  std::atomic<bool> *Aborting = nullptr;
  TJpegErrorMgr *Err = nullptr;
  JOCTET Buffer[JpegBufferSize];
};

// Fills Err (fatal errors jump, warnings only count, traces print nothing) and returns its Pub.
jpeg_error_mgr *JpegInitError(TJpegErrorMgr *Err, std::atomic<bool> *Aborting);
// Why a read or write the codec stopped failed, in plain words: "the file ends early" when the
// data ran out (EndReached), else the fatal error's meaning.
QString JpegFailureReason(const TJpegErrorMgr &Err, bool EndReached);
// Whether a read stopped by the fatal error FatalCode (0: none) stopped on damaged picture data,
// so the rows decoded before it are worth keeping; false for memory, size, kind and file errors.
bool JpegStoppedOnDamage(int FatalCode);
// Attaches a stream source (reset to an empty buffer) or destination to the codec object.
void JpegAttachSource(j_decompress_ptr Cinfo, TJpegSource *Src, TStream *Stream, std::atomic<bool> *Aborting,
                      TJpegErrorMgr *Err);
void JpegAttachDest(j_compress_ptr Cinfo, TJpegDest *Dst, TStream *Stream, std::atomic<bool> *Aborting,
                    TJpegErrorMgr *Err);

// Guarded calls: true when the library returned normally.
bool JpegCreateDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err);
// SaveMarkers keeps COM and APP0..APP15 (up to 65535 bytes each) for the marker list.
bool JpegReadHeader(j_decompress_ptr Cinfo, TJpegErrorMgr *Err, bool RequireImage, bool SaveMarkers);
bool JpegCalcOutput(j_decompress_ptr Cinfo, TJpegErrorMgr *Err);
bool JpegStartDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err);
bool JpegReadScanline(j_decompress_ptr Cinfo, TJpegErrorMgr *Err, JSAMPROW Row, JDIMENSION *Got);
bool JpegFinishDecompress(j_decompress_ptr Cinfo, TJpegErrorMgr *Err);
bool JpegCreateCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err);
// Settings of the compressor up to jpeg_start_compress (see WriteJpegStream).
struct TJpegCompressSetup {
  J_COLOR_SPACE InSpace = JCS_EXT_BGR;
  int InComponents = 3;
  J_COLOR_SPACE FileSpace = JCS_YCbCr;
  int DensityX = 0, DensityY = 0;
  int DctMethod = -1; // -1: the codec's default
  bool Optimize = false;
  int Smoothing = 0;
  int Quality = 80;
  int Subsampling = 2;
  bool WriteJfif = false;
  bool Progressive = false;
};
bool JpegSetupCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err, const TJpegCompressSetup *Setup);
bool JpegWriteMarker(j_compress_ptr Cinfo, TJpegErrorMgr *Err, int Marker, const JOCTET *Data,
                     unsigned Length);
bool JpegWriteScanline(j_compress_ptr Cinfo, TJpegErrorMgr *Err, JSAMPROW Row);
bool JpegFinishCompress(j_compress_ptr Cinfo, TJpegErrorMgr *Err);
