// TImgIO's camera-RAW entries: type 20 through the RAW format plug-ins, and the JPEG preview of
// Canon CRW files.

#include <exception>

#include "formats/plugins/ExtIOPlugin.h"
#include "formats/raw/pxraw.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/FileStream.h"

namespace {

// Picks a plug-in format for a camera RAW file or stream and passes the load to
// LoadWithRecordRoutine; a separate path loads the JPEG preview of a CRW file. A file name is
// tried by its suffix first, and the content is tested when that finds nothing; a stream has no
// suffix, so its content decides. With no match the file name and type are cleared and
// NotAvailable is called. The preview path needs no plug-in: it decodes into FWorkBitmap through
// LoadCRWPreviewJpeg.
bool IsReadablePlugin(const TPxFileFormatEntry *E) {
  return E && E->ReadFunction && FindExtIOPlugin(E->FileType);
}

// The plug-in format serving Suffix, else the first plug-in format that takes the content.
int RawPluginTypeOf(const QString &Suffix, TStream *Stream) {
  if (!Suffix.isEmpty()) {
    const TPxFileFormatEntry *E = FindFormatEntryByExt(Suffix);
    if (IsReadablePlugin(E))
      return E->FileType;
  }
  if (!Stream)
    return 0;
  for (int I = 0; I < FormatRegistryCount(); ++I) {
    const TPxFileFormatEntry *E = FormatRegistryItem(I);
    if (!IsReadablePlugin(E) || !E->TestFunction)
      continue;
    // A test may move the stream, so the position is put back before the next entry is tried or
    // the type is returned.
    const int64_t P = Stream->Position();
    const bool Match = E->TestFunction(Stream, E->FileType);
    Stream->SetPosition(P);
    if (Match)
      return E->FileType;
  }
  return 0;
}

} // namespace

void TImgIO::LoadFromFileRAW(const QString &FileName) {
  try {
    int Type = RawPluginTypeOf(FileSuffix(FileName), nullptr);
    if (Type == 0 && ExtIOPluginCount() > 0 && !FileName.isEmpty()) {
      // The block closes this handle before LoadWithRecordRoutine is given the same file name.
      TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
      Type = RawPluginTypeOf(QString(), &F);
    }
    if (Type == 0) {
      FParams->FILENAME.clear();
      FParams->FILETYPE = 0;
      NotAvailable();
      return;
    }
    LoadWithRecordRoutine(FileName, nullptr, Type);
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
}

void TImgIO::LoadFromStreamRAW(TStream *Stream) {
  const int Type = Stream ? RawPluginTypeOf(QString(), Stream) : 0;
  if (Type == 0) {
    FParams->FILENAME.clear();
    FParams->FILETYPE = 0;
    NotAvailable();
    return;
  }
  LoadWithRecordRoutine(QString(), Stream, Type);
}

void TImgIO::LoadJpegPreviewFromCRW(const QString &FileName) {
  if (FileName.isEmpty())
    return;
  if (QueueCall(ioshFile, [this, FileName] { LoadJpegPreviewFromCRW(FileName); }, true))
    return;
  // Stays set until the preview has decoded, so an early return or an exception while opening the
  // file leaves the load marked as failed.
  FAbortFlag = true;
  if (!MakeConsistentBitmap())
    return;
  TIOFinishGuard Guard(this);
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  FParams->ResetInfo();
  FAbortFlag = !LoadCRWPreviewJpeg(FWorkBitmap, &File);
  FParams->FILENAME = FileName;
  FParams->FILETYPE = ioRAW;
  if (!FAbortFlag) {
    // The size is that of the decoded preview, not of the RAW image.
    FParams->WIDTH = FWorkBitmap->GetWidth();
    FParams->HEIGHT = FWorkBitmap->GetHeight();
  }
  UpdateAttached();
  DoFinishWork();
}
