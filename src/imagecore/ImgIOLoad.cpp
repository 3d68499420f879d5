// The per-format loaders of TImgIO on one shared skeleton, and the stream-header blocks that
// may precede JPEG, TIFF and PCX data in streams.

#include <algorithm>
#include <cstring>

#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"

namespace {

//                        type    alpha  dpi file dpi stream adjust
const TIOLoadFormat LTIFF{ioTIFF, true, true, true, true};
// Each row steers StreamLoad: alpha lets the reader's mask become the alpha channel, the two dpi
// columns say whether SetViewDpi runs after a file or a stream load, and adjust allows
// EqualizeDPI.
const TIOLoadFormat LGIF{ioGIF, true, false, false, true};
const TIOLoadFormat LJPEG{ioJPEG, false, true, true, true};
const TIOLoadFormat LPCX{ioPCX, false, true, true, true};
const TIOLoadFormat LBMP{ioBMP, true, true, true, true};
const TIOLoadFormat LICO{ioICO, true, true, false, true};
const TIOLoadFormat LCUR{ioCUR, true, true, false, true};
const TIOLoadFormat LPNG{ioPNG, true, true, true, true};
const TIOLoadFormat LTGA{ioTGA, true, true, false, true};
const TIOLoadFormat LPXM{ioPXM, false, false, false, true};
const TIOLoadFormat LJP2{ioJP2, false, true, true, true};
const TIOLoadFormat LJ2K{ioJ2K, false, true, true, true};
// The only row that keeps EqualizeDPI off, whatever FAutoAdjustDPI says.
const TIOLoadFormat LWBMP{ioWBMP, false, false, false, false};
const TIOLoadFormat LDCX{ioDCX, false, true, true, true};

constexpr int BlockSize = 12;

// A 12-byte stream block: signature (four letters and a zero byte), 3 reserved bytes, the
// 32-bit little-endian length of the data that follows.
struct TStreamBlock {
  uint8_t Bytes[BlockSize] = {};
  // Five bytes are compared, so the zero byte after the four letters counts too.
  bool Is(const char *Signature) const { return std::memcmp(Bytes, Signature, 5) == 0; }
  // Bytes 10 27 00 00 (hexadecimal) give 10000. The value is signed, so a set top bit comes out
  // negative, and callers have to reject that before using it.
  int64_t Length() const {
    return int32_t(uint32_t(Bytes[8]) | (uint32_t(Bytes[9]) << 8) | (uint32_t(Bytes[10]) << 16) |
                   (uint32_t(Bytes[11]) << 24));
  }
};

// TIFF and GIF loaders answer a page or frame count.
bool CountsPages(const TIOLoadFormat &F) {
  return F.Type == ioTIFF || F.Type == ioGIF;
}

// A short read gives false but has still moved the position; going back is up to the caller.
bool ReadBlock(TStream *Stream, TStreamBlock &B) {
  return Stream->Read(B.Bytes, BlockSize) == BlockSize;
}

// Whether the data at Start begins with one of the codec's signatures (true when it has none);
// the position is left where it was.
bool StartsAsItsKind(const TIOBuiltinCodec &Codec, TStream *Stream, int64_t Start) {
  if (Codec.Signatures.empty())
    return true;
  const int64_t Was = Stream->Position();
  Stream->SetPosition(Start);
  // Signatures are matched within the first 16 bytes, so a longer one could not match.
  char Head[16] = {};
  const int64_t Got = Stream->Read(Head, sizeof Head);
  Stream->SetPosition(Was);
  const QByteArray Read(Head, int(std::max<int64_t>(Got, 0)));
  for (const QByteArray &S : Codec.Signatures)
    if (Read.startsWith(S))
      return true;
  return false;
}

} // namespace

// The skeleton behind every loader here: reads through the codec, then applies alpha, resolution
// and background and finishes. An empty FileName marks a stream load, and a DataLength of 0 means
// up to the end. Returns the reader's count, 0 when nothing could be read, or -1 when the call was
// queued and the result is not known yet.
int TImgIO::StreamLoad(const TIOLoadFormat &F, TStream *Stream, int64_t DataLength, const QString &FileName) {
  const TIOBuiltinCodec &Codec = BuiltinCodec(F.Type);
  if (!Codec.Read) {
    NotAvailable();
    return 0;
  }
  if (QueueCall(CountsPages(F) ? ioshStreamCount : ioshStream,
                [this, F, Stream, DataLength, FileName] { StreamLoad(F, Stream, DataLength, FileName); }))
    return -1;
  FAbortFlag = false;
  FLastError.clear();
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return 0;
  }
  TIOFinishGuard Guard(this);
  FParams->ResetInfo();
  TIOProgressState Progress = NewProgress();
  // An image without transparency would otherwise keep the alpha channel of the previous one.
  FWorkBitmap->RemoveAlphaChannel();
  TIOReadRequest Request;
  Request.DataLength = DataLength;
  int Result = 0;
  // Empty data is told here for every reader; data without the format's signature after the
  // reader failed.
  const int64_t Start = Stream->Position();
  // With 1000 bytes, position 200 and DataLength 500, Left is min(800, 500) = 500. A DataLength
  // larger than the rest, as LoadFromStreamPCX passes, is cut to what remains.
  int64_t Left = Stream->Size() - Start;
  if (DataLength > 0)
    Left = std::min(Left, DataLength);
  if (Left <= 0) {
    Progress.Fail(QStringLiteral("the file is empty"));
  } else {
    try {
      Result = Codec.Read(Stream, FWorkBitmap, *FParams, Progress, Request);
    } catch (const std::exception &E) {
      KeepError(ReasonOf(E));
      throw;
    }
  }
  // Reasons are offered from the specific to the general: the reader's own, then the wrong
  // signature, then the sentence below that fits any failure.
  if (FAbortFlag && !Codec.Kind.isEmpty() && !StartsAsItsKind(Codec, Stream, Start))
    KeepError(QStringLiteral("not %1").arg(Codec.Kind));
  if (FAbortFlag)
    KeepError(QStringLiteral("the %1 data is damaged or of a kind this reader does not take")
                     .arg(GetFormatSuffix(F.Type, 0)));
  // An abort does not end the method: the steps from here on run for failed reads too, and only an
  // exception skips them.
  ApplyDefaultDPI();
  // A mask whose size differs from the bitmap's is ignored. The mask is copied, and Request frees
  // its own on return.
  if (F.Alpha && Request.Mask && !FWorkBitmap->IsEmpty() &&
      Request.Mask->Width() == FWorkBitmap->GetWidth() && Request.Mask->Height() == FWorkBitmap->GetHeight())
    FWorkBitmap->GetAlphaChannel()->CopyFromMask(Request.Mask.get());
  // Runs after the mask is applied, because it changes the bitmap's size and the mask would no
  // longer fit; it scales the alpha channel along with the pixels.
  if (FAutoAdjustDPI && F.AdjustDpi)
    EqualizeDPI();
  if (F.Type == ioGIF) {
    // A transparent GIF shows its transparent colour as the view's background, others their own
    // background colour.
    const TPxPixelBGR24 C = FParams->GIF_TRANSPARENT ? FParams->GIF_TRANSPCOLOR : FParams->GIF_BACKGROUND;
    SetBackground(RGB(C.r, C.g, C.b));
  }
  FParams->FILENAME = FileName;
  FParams->FILETYPE = F.Type;
  if (FileName.isEmpty() ? F.ViewDpiStream : F.ViewDpiFile)
    SetViewDpi();
  UpdateAttached();
  DoFinishWork();
  return Result;
}

int TImgIO::FileLoad(const TIOLoadFormat &F, const QString &FileName) {
  if (!BuiltinCodec(F.Type).Read) {
    NotAvailable();
    return 0;
  }
  // Queued before the file is opened: File is local and closes on return, so opening and reading
  // have to happen within the same run.
  if (QueueCall(
          CountsPages(F) ? ioshFileCount : ioshFile, [this, F, FileName] { FileLoad(F, FileName); }, true))
    return -1;
  // Stays set if the file cannot be opened; StreamLoad clears it once there is something to read.
  FAbortFlag = true;
  FLastError.clear();
  std::unique_ptr<TFileStream> File;
  {
    // This guard covers the opening only; StreamLoad sets up one of its own.
    TIOFinishGuard Guard(this);
    try {
      File = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    } catch (const std::exception &E) {
      KeepError(ReasonOf(E));
      throw;
    }
  }
  return StreamLoad(F, File.get(), F.Type == ioPCX ? File->Size() : 0, FileName);
}

int TImgIO::LoadFromFileTIFF(const QString &FileName) {
  return FileLoad(LTIFF, FileName);
}

int TImgIO::LoadFromStreamTIFF(TStream *Stream) {
  if (!FStreamHeaders)
    return StreamLoad(LTIFF, Stream, 0, QString());
  // The whole method is queued, not just the inner load, because reading the block, loading and
  // moving past the data must happen in this order.
  if (BuiltinCodec(ioTIFF).Read && QueueCall(ioshStreamCount, [this, Stream] { LoadFromStreamTIFF(Stream); }))
    return -1;
  if (!BuiltinCodec(ioTIFF).Read) {
    NotAvailable();
    return 0;
  }
  TStreamBlock B;
  const int64_t P = Stream->Position();
  // The length has to fit behind the block: in a stream of 1000 bytes with the block at 100, at
  // most 888.
  if (!ReadBlock(Stream, B) || !B.Is("TIFF\0") || B.Length() < 0 ||
      B.Length() > Stream->Size() - P - BlockSize) {
    NotAvailable();
    return 0;
  }
  const int Pages = StreamLoad(LTIFF, Stream, B.Length(), QString());
  // Puts the stream right after the data wherever the reader stopped, so that a following block
  // can be read.
  Stream->SetPosition(P + BlockSize + B.Length());
  return Pages;
}

int TImgIO::LoadFromFileGIF(const QString &FileName) {
  return FileLoad(LGIF, FileName);
}

int TImgIO::LoadFromStreamGIF(TStream *Stream) {
  return StreamLoad(LGIF, Stream, 0, QString());
}

void TImgIO::LoadFromFileJpeg(const QString &FileName) {
  FileLoad(LJPEG, FileName);
}

void TImgIO::LoadFromStreamJpeg(TStream *Stream) {
  if (!BuiltinCodec(ioJPEG).Read) {
    NotAvailable();
    return;
  }
  if (QueueCall(ioshStream, [this, Stream] { LoadFromStreamJpeg(Stream); }))
    return;
  // A "JFIF" block is honoured whatever StreamHeaders says.
  const int64_t P = Stream->Position();
  TStreamBlock B;
  const bool Block = ReadBlock(Stream, B) && B.Is("JFIF\0") && B.Length() >= 0 &&
                     B.Length() <= Stream->Size() - P - BlockSize;
  // The bytes just read belong to the JPEG data itself when they are no valid block, so they are
  // given back.
  if (!Block)
    Stream->SetPosition(P);
  StreamLoad(LJPEG, Stream, Block ? B.Length() : 0, QString());
  if (Block)
    Stream->SetPosition(P + BlockSize + B.Length());
}

void TImgIO::LoadFromFilePCX(const QString &FileName) {
  FileLoad(LPCX, FileName);
}

void TImgIO::LoadFromStreamPCX(TStream *Stream) {
  if (!FStreamHeaders) {
    StreamLoad(LPCX, Stream, Stream->Size(), QString());
    return;
  }
  if (!BuiltinCodec(ioPCX).Read) {
    NotAvailable();
    return;
  }
  if (QueueCall(ioshStream, [this, Stream] { LoadFromStreamPCX(Stream); }))
    return;
  const int64_t P = Stream->Position();
  TStreamBlock B;
  const int64_t Got = Stream->Read(B.Bytes, BlockSize);
  // Both block forms start with these three letters, and the shorter one is four bytes long, so
  // fewer bytes cannot be either.
  if (Got < 4 || std::memcmp(B.Bytes, "PCX", 3) != 0) {
    NotAvailable();
    return;
  }
  if (Got == BlockSize && B.Is("PCX2\0")) {
    if (B.Length() < 0 || B.Length() > Stream->Size() - P - BlockSize) {
      NotAvailable();
      return;
    }
    StreamLoad(LPCX, Stream, B.Length(), QString());
    Stream->SetPosition(P + BlockSize + B.Length());
  } else {
    // The older four-byte block: the data runs to the end of the stream.
    Stream->SetPosition(P + 4);
    StreamLoad(LPCX, Stream, Stream->Size(), QString());
  }
}

void TImgIO::LoadFromFileBMP(const QString &FileName) {
  FileLoad(LBMP, FileName);
}
void TImgIO::LoadFromStreamBMP(TStream *Stream) {
  StreamLoad(LBMP, Stream, 0, QString());
}
void TImgIO::LoadFromFileICO(const QString &FileName) {
  FileLoad(LICO, FileName);
}
void TImgIO::LoadFromStreamICO(TStream *Stream) {
  StreamLoad(LICO, Stream, 0, QString());
}
void TImgIO::LoadFromFileCUR(const QString &FileName) {
  FileLoad(LCUR, FileName);
}
void TImgIO::LoadFromStreamCUR(TStream *Stream) {
  StreamLoad(LCUR, Stream, 0, QString());
}

void TImgIO::LoadFromFilePNG(const QString &FileName) {
  // Queued as a whole so that the background is set before the load and read back only after it.
  if (BuiltinCodec(ioPNG).Read && QueueCall(
                                      ioshFile, [this, FileName] { LoadFromFilePNG(FileName); }, true))
    return;
  // The current background is handed over in PNG_BACKGROUND, and whatever the field holds after
  // the load becomes the new one.
  const TColor B = ColorToRGB(Background());
  FParams->PNG_BACKGROUND = PxBGR(uint8_t(B), uint8_t(B >> 8), uint8_t(B >> 16));
  FileLoad(LPNG, FileName);
  const TPxPixelBGR24 C = FParams->PNG_BACKGROUND;
  SetBackground(RGB(C.r, C.g, C.b));
}

// Unlike the file load, this one does not put the current background into PNG_BACKGROUND first.
void TImgIO::LoadFromStreamPNG(TStream *Stream) {
  if (BuiltinCodec(ioPNG).Read && QueueCall(ioshStream, [this, Stream] { LoadFromStreamPNG(Stream); }))
    return;
  StreamLoad(LPNG, Stream, 0, QString());
  const TPxPixelBGR24 C = FParams->PNG_BACKGROUND;
  SetBackground(RGB(C.r, C.g, C.b));
}

void TImgIO::LoadFromFileTGA(const QString &FileName) {
  FileLoad(LTGA, FileName);
}
void TImgIO::LoadFromStreamTGA(TStream *Stream) {
  StreamLoad(LTGA, Stream, 0, QString());
}
void TImgIO::LoadFromFilePXM(const QString &FileName) {
  FileLoad(LPXM, FileName);
}
void TImgIO::LoadFromStreamPXM(TStream *Stream) {
  StreamLoad(LPXM, Stream, 0, QString());
}
void TImgIO::LoadFromFileJP2(const QString &FileName) {
  FileLoad(LJP2, FileName);
}
void TImgIO::LoadFromStreamJP2(TStream *Stream) {
  StreamLoad(LJP2, Stream, 0, QString());
}
void TImgIO::LoadFromFileJ2K(const QString &FileName) {
  FileLoad(LJ2K, FileName);
}
void TImgIO::LoadFromStreamJ2K(TStream *Stream) {
  StreamLoad(LJ2K, Stream, 0, QString());
}
void TImgIO::LoadFromFileWBMP(const QString &FileName) {
  FileLoad(LWBMP, FileName);
}
// LoadFromStreamFormat calls this directly, as LoadBuiltinStream has no case for the type.
void TImgIO::LoadFromStreamWBMP(TStream *Stream) {
  StreamLoad(LWBMP, Stream, 0, QString());
}
void TImgIO::LoadFromFileDCX(const QString &FileName) {
  FileLoad(LDCX, FileName);
}
void TImgIO::LoadFromStreamDCX(TStream *Stream) {
  StreamLoad(LDCX, Stream, 0, QString());
}
