// TImgIO's parameter probes: a file's or stream's parameters without its pixels.

#include <exception>

#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/FileStream.h"

// Runs the reader of the type in parameters-only mode at the stream's position; AbortFlag when
// nothing can read the type.
void TImgIO::ParamsFromStreamOfType(TStream *Stream, int FileType) {
  TIOProgressState Progress;
  Progress.Sender = this;
  // The reader shares FAbortFlag through this pointer, so callers must clear the flag before they
  // come here and look at it afterwards.
  Progress.Aborting = &FAbortFlag;
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  // Formats registered from outside bring their own read function; the true argument asks it for
  // parameters only.
  if (E && !E->Internal) {
    if (E->ReadFunction)
      E->ReadFunction(Stream, FWorkBitmap, *FParams, true, Progress);
    else
      FAbortFlag = true;
    return;
  }
  const TIOBuiltinCodec &Codec = BuiltinCodec(FileType);
  if (!E || !Codec.Read) {
    FAbortFlag = true;
    return;
  }
  TIOReadRequest Request;
  Request.ParamsOnly = true;
  Request.IgnoreAlpha = true;
  // Of the built-in readers only these two are told the stream's size.
  if (FileType == ioPCX || FileType == ioBMP)
    Request.DataLength = Stream->Size();
  Codec.Read(Stream, FWorkBitmap, *FParams, Progress, Request);
}

void TImgIO::ParamsFromFileFormat(const QString &FileName, int FileType) {
  FParams->FILETYPE = FileType;
  FParams->ResetInfo();
  try {
    FAbortFlag = true;
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    // The flag is true while the file is being opened and must be false again before the reader,
    // which sees it through Progress, starts.
    FAbortFlag = false;
    ParamsFromStreamOfType(&File, FileType);
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
  // A failed probe is reported as type 0, yet FILENAME below is still set, so a caller can tell
  // which file failed.
  if (FAbortFlag)
    FParams->FILETYPE = 0;
  FParams->FILENAME = FileName;
  DoFinishWork();
}

void TImgIO::ParamsFromFile(const QString &FileName) {
  int Type = ioUnknown;
  try {
    Type = FindFileFormat(FileName, false);
  } catch (const std::exception &) {
    // A failure to detect the type is not reported here; it goes on as ioUnknown, so that the
    // parameters are reset and DoFinishWork runs as for other files.
    Type = ioUnknown;
  }
  ParamsFromFileFormat(FileName, Type);
}

// Reads from the stream's current position and leaves FILENAME as it was, unlike
// ParamsFromFileFormat.
void TImgIO::ParamsFromStreamFormat(TStream *Stream, int FileType) {
  FAbortFlag = false;
  FParams->FILETYPE = FileType;
  FParams->ResetInfo();
  try {
    ParamsFromStreamOfType(Stream, FileType);
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
  if (FAbortFlag)
    FParams->FILETYPE = 0;
  DoFinishWork();
}

void TImgIO::ParamsFromStream(TStream *Stream) {
  ParamsFromStreamFormat(Stream, FindStreamFormat(Stream));
}
