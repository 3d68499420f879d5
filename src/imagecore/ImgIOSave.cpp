// The per-format savers of TImgIO on one shared skeleton: pixel-format rule, EXIF
// normalisation, JPEG marker update, stream-header blocks, and saves to a temporary file that
// replaces the target only on success.

#include <algorithm>
#include <cstring>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxSaveStream.h"

namespace {

//                         type   file rule stream rule exif   markers block    patch aborted
const TIOSaveFormat STIFF{ioTIFF, prKeep, prKeep, true, false, "TIFF", true};
const TIOSaveFormat SGIF{ioGIF, prKeep, prKeep, false, false, nullptr, false};
// The only row with markers on: both savers call UpdateJpegMarkers for it before writing and give
// up when that fails.
const TIOSaveFormat SJPEG{ioJPEG, pr24Bit, pr24Bit, true, true, "JFIF", true};
// Has a block signature but no patching after an abort, so an aborted stream save leaves the
// placeholder block with its zero signature.
const TIOSaveFormat SPCX{ioPCX, pr24Bit, pr24Bit, false, false, "PCX2", false};
const TIOSaveFormat SDCX{ioDCX, prKeep, prKeep, false, false, nullptr, false};
const TIOSaveFormat SBMP{ioBMP, prKeep, prKeep, false, false, nullptr, false};
const TIOSaveFormat SICO{ioICO, pr24Bit, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SPNG{ioPNG, prKeep, prKeep, false, false, nullptr, false};
const TIOSaveFormat STGA{ioTGA, pr24Bit, pr24Bit, false, false, nullptr, false};
// The only row whose two rules differ: a file can keep 48-bit pixels, a stream gets them as
// 24-bit.
const TIOSaveFormat SPXM{ioPXM, prPNM, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SJP2{ioJP2, pr24Bit, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SJ2K{ioJ2K, pr24Bit, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SWBMP{ioWBMP, pr24Bit, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SPS{ioPS, pr24Bit, pr24Bit, false, false, nullptr, false};
const TIOSaveFormat SPDF{ioPDF, pr24Bit, pr24Bit, false, false, nullptr, false};

// Four signature bytes, four zero bytes and four length bytes.
constexpr int BlockSize = 12;

void WriteBlock(TStream *Stream, const char *Signature, int64_t Length) {
  uint8_t B[BlockSize] = {};
  // Exactly four bytes are taken, so the signature must have at least four; the zero placeholder
  // passes as well, as no terminator is looked for.
  std::memcpy(B, Signature, 4);
  const uint32_t L = uint32_t(Length);
  // The length goes out lowest byte first on any platform: 0x00012345 is written as 45 23 01 00.
  for (int I = 0; I < 4; ++I)
    B[8 + I] = uint8_t(L >> (8 * I));
  Stream->WriteBuffer(B, BlockSize);
}

} // namespace

void TImgIO::ConvertWorkBitmapTo24() {
  FWorkBitmap->SetPixelFormat(pxRGB24);
}

// Converts the work bitmap itself, not a copy, so the picture stays 24-bit after the save. Both
// converting rules spare 1-bit pictures, prPNM also spares 48-bit ones, and prKeep changes
// nothing.
void TImgIO::ApplyPixelRule(int Rule) {
  const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
  if (Rule == pr24Bit && F != pxRGB24 && F != px1Bit)
    ConvertWorkBitmapTo24();
  else if (Rule == prPNM && F != pxRGB24 && F != px1Bit && F != pxRGB48)
    ConvertWorkBitmapTo24();
}

// Fills gaps in the EXIF fields of FParams, which keep the new values after the save. Only
// FileSave calls it, for the formats whose row asks for it.
void TImgIO::NormalizeExif() {
  TIOParamsVals &P = *FParams;
  if (P.EXIF_HASEXIF) {
    bool Ok = false;
    const int V = P.EXIF_EXIFVERSION.toInt(&Ok);
    // The version must be four characters that read as a number above 9: "0220" is kept, while
    // "22", "abcd" and "0009" are replaced.
    if (P.EXIF_EXIFVERSION.size() != 4 || !Ok || V <= 9)
      P.EXIF_EXIFVERSION = QStringLiteral("0210");
  }
  if (P.EXIF_ORIENTATION < 1 || P.EXIF_ORIENTATION > 8)
    P.SetEXIFOrientation(1);
  // A resolution the reader set only in DPIX/DPIY is the file's own: it is kept.
  if (!(P.EXIF_XRESOLUTION > 0)) {
    // With no EXIF resolution and DPIX 300 the field becomes 300; with neither it becomes 72.
    if (P.DPIX > 0)
      P.EXIF_XRESOLUTION = P.DPIX;
    else
      P.SetEXIFXResolution(72);
  }
  if (!(P.EXIF_YRESOLUTION > 0)) {
    if (P.DPIY > 0)
      P.EXIF_YRESOLUTION = P.DPIY;
    else
      P.SetEXIFYResolution(72);
  }
  // In EXIF, unit 2 means inches.
  if (P.EXIF_RESOLUTIONUNIT <= 0)
    P.EXIF_RESOLUTIONUNIT = 2;
  // This runs before MakeConsistentBitmap, so the bitmap may still be null or empty; the stored
  // dimensions are then left alone.
  if (FWorkBitmap) {
    if (FWorkBitmap->GetWidth() > 0)
      P.EXIF_EXIFIMAGEWIDTH = FWorkBitmap->GetWidth();
    if (FWorkBitmap->GetHeight() > 0)
      P.EXIF_EXIFIMAGEHEIGHT = FWorkBitmap->GetHeight();
  }
}

void TImgIO::WriteWithCodec(const TIOSaveFormat &F, TStream *Stream) {
  TIOProgressState Progress = NewProgress();
  TIOWriteRequest Request;
  // Declared outside the block because the request holds only a bare pointer to the mask, which
  // must stay valid until Write returns.
  std::unique_ptr<TPxMask> Mask;
  if (F.Type == ioPNG && FWorkBitmap->HasAlphaChannel()) {
    TPxBitmap *Alpha = FWorkBitmap->GetAlphaChannel();
    Mask = std::make_unique<TPxMask>();
    Mask->Allocate(Alpha->GetWidth(), Alpha->GetHeight(), 8);
    Alpha->CopyToMask(Mask.get());
    Request.AlphaMask = Mask.get();
  }
  if (F.Type == ioICO)
    while (Request.IcoSizeCount < 16 && FParams->ICO_SIZES[Request.IcoSizeCount].Width > 0)
      ++Request.IcoSizeCount;
  BuiltinCodec(F.Type).Write(Stream, FWorkBitmap, *FParams, Progress, Request);
}

void TImgIO::StreamSave(const TIOSaveFormat &F, TStream *Stream) {
  // Tested before queueing, so a format without a writer is reported during the caller's own call.
  if (!BuiltinCodec(F.Type).Write) {
    NotAvailable();
    return;
  }
  // The format row is copied into the lambda, but the stream is only a pointer: it must stay alive
  // until the queued save has run.
  if (QueueCall(ioshStream, [this, F, Stream] { StreamSave(F, Stream); }))
    return;
  FLastError.clear();
  FAbortFlag = false;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  ApplyPixelRule(F.StreamRule);
  if (F.Markers && !UpdateJpegMarkers()) {
    NotAvailable();
    return;
  }
  // A DCX save replaces the whole stream, while other formats write at the current position. This
  // must come before P is taken.
  if (F.Type == ioDCX) {
    Stream->SetSize(0);
    Stream->SetPosition(0);
  }
  const bool Block = F.Signature && FStreamHeaders;
  const int64_t P = Stream->Position();
  // The length is not known yet, so an empty block holds the place.
  if (Block)
    WriteBlock(Stream, "\0\0\0\0", 0);
  WriteWithCodec(F, Stream);
  // If the block starts at 100 and the data ends at 5112, the length is 5112 - 100 - 12 = 5000.
  // The position then returns to the end, so that a further save follows this one instead of
  // overwriting it.
  if (Block && (F.PatchWhenAborted || !FAbortFlag)) {
    const int64_t E = Stream->Position();
    Stream->SetPosition(P);
    WriteBlock(Stream, F.Signature, E - P - BlockSize);
    Stream->SetPosition(E);
  }
  DoFinishWork();
}

void TImgIO::FileSave(const TIOSaveFormat &F, const QString &FileName) {
  if (!BuiltinCodec(F.Type).Write) {
    NotAvailable();
    return;
  }
  if (QueueCall(ioshFile, [this, F, FileName] { FileSave(F, FileName); }))
    return;
  FLastError.clear();
  if (F.NormalizeExif)
    NormalizeExif();
  // Stays true, except for GIF, until the output stream exists, so a failure before that counts as
  // an abort.
  FAbortFlag = F.Type != ioGIF;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  ApplyPixelRule(F.FileRule);
  if (F.Markers && !UpdateJpegMarkers()) {
    NotAvailable();
    return;
  }
  TPxSaveStream Out(FileName);
  FAbortFlag = false;
  WriteWithCodec(F, &Out);
  // Commit runs only for a complete write, and its own failure is turned into an abort.
  if (!FAbortFlag && !Out.Commit())
    FAbortFlag = true;
  DoFinishWork();
}

void TImgIO::SaveToFileTIFF(const QString &FileName) {
  FileSave(STIFF, FileName);
}
void TImgIO::SaveToStreamTIFF(TStream *Stream) {
  StreamSave(STIFF, Stream);
}
void TImgIO::SaveToFileGIF(const QString &FileName) {
  FileSave(SGIF, FileName);
}
void TImgIO::SaveToStreamGIF(TStream *Stream) {
  StreamSave(SGIF, Stream);
}
// Returns the codec's result, 0 when nothing could be inserted, or -1 when the call was queued;
// the result of a queued insert is not handed back.
int TImgIO::InsertToFileGIF(const QString &FileName) {
  const TIOInsertEntry &Insert = BuiltinCodec(ioGIF).Insert;
  if (!Insert) {
    NotAvailable();
    return 0;
  }
  if (QueueCall(ioshFileCount, [this, FileName] { InsertToFileGIF(FileName); }))
    return -1;
  FAbortFlag = false;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return 0;
  }
  TIOFinishGuard Guard(this);
  TIOParamsVals &P = *FParams;
  // Grows the logical window to hold the new frame and never shrinks it: width 100 with a 50 pixel
  // frame at position 80 becomes 130.
  P.GIF_WINWIDTH = std::max(P.GIF_WINWIDTH, P.GIF_XPOS + FWorkBitmap->GetWidth());
  P.GIF_WINHEIGHT = std::max(P.GIF_WINHEIGHT, P.GIF_YPOS + FWorkBitmap->GetHeight());
  TIOProgressState Progress = NewProgress();
  const int Result = Insert(FileName, FWorkBitmap, P, Progress);
  DoFinishWork();
  return Result;
}
void TImgIO::SaveToFileJpeg(const QString &FileName) {
  FileSave(SJPEG, FileName);
}
void TImgIO::SaveToStreamJpeg(TStream *Stream) {
  StreamSave(SJPEG, Stream);
}
void TImgIO::SaveToFilePCX(const QString &FileName) {
  FileSave(SPCX, FileName);
}
void TImgIO::SaveToStreamPCX(TStream *Stream) {
  StreamSave(SPCX, Stream);
}
void TImgIO::SaveToFileDCX(const QString &FileName) {
  FileSave(SDCX, FileName);
}
void TImgIO::SaveToStreamDCX(TStream *Stream) {
  StreamSave(SDCX, Stream);
}
void TImgIO::SaveToFileBMP(const QString &FileName) {
  FileSave(SBMP, FileName);
}
void TImgIO::SaveToStreamBMP(TStream *Stream) {
  StreamSave(SBMP, Stream);
}
void TImgIO::SaveToFileICO(const QString &FileName) {
  FileSave(SICO, FileName);
}
void TImgIO::SaveToStreamICO(TStream *Stream) {
  StreamSave(SICO, Stream);
}
void TImgIO::SaveToFilePNG(const QString &FileName) {
  FileSave(SPNG, FileName);
}
void TImgIO::SaveToStreamPNG(TStream *Stream) {
  StreamSave(SPNG, Stream);
}
void TImgIO::SaveToFileTGA(const QString &FileName) {
  FileSave(STGA, FileName);
}
void TImgIO::SaveToStreamTGA(TStream *Stream) {
  StreamSave(STGA, Stream);
}
void TImgIO::SaveToFilePXM(const QString &FileName) {
  FileSave(SPXM, FileName);
}
void TImgIO::SaveToStreamPXM(TStream *Stream) {
  StreamSave(SPXM, Stream);
}
void TImgIO::SaveToFileJP2(const QString &FileName) {
  FileSave(SJP2, FileName);
}
void TImgIO::SaveToStreamJP2(TStream *Stream) {
  StreamSave(SJP2, Stream);
}
void TImgIO::SaveToFileJ2K(const QString &FileName) {
  FileSave(SJ2K, FileName);
}
void TImgIO::SaveToStreamJ2K(TStream *Stream) {
  StreamSave(SJ2K, Stream);
}
void TImgIO::SaveToFileWBMP(const QString &FileName) {
  FileSave(SWBMP, FileName);
}
void TImgIO::SaveToStreamWBMP(TStream *Stream) {
  StreamSave(SWBMP, Stream);
}
void TImgIO::SaveToFilePS(const QString &FileName) {
  FileSave(SPS, FileName);
}
void TImgIO::SaveToStreamPS(TStream *Stream) {
  StreamSave(SPS, Stream);
}
void TImgIO::SaveToFilePDF(const QString &FileName) {
  FileSave(SPDF, FileName);
}
// The row has no signature, so no header block is written even when FStreamHeaders is on.
void TImgIO::SaveToStreamPDF(TStream *Stream) {
  StreamSave(SPDF, Stream);
}
