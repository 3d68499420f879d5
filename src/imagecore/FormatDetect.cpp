#include "imagecore/FormatDetect.h"

#include <exception>

#include "formats/bmp/bmpfilt.h"
#include "formats/ico/icofilt.h"
#include "formats/j2000/pxj2000.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/pcx/pcxfilter.h"
#include "formats/png/pngfilt.h"
#include "formats/pnm/pnmfilt.h"
#include "formats/raw/pxraw.h"
#include "formats/tga/pxtgafil.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxStreamHead.h"
#include "platform/base/FileStream.h"

namespace {

int Detect(TStream *Stream, int64_t P) {
  const int64_t S = Stream->Size();
  const QByteArray H = PeekStream(Stream, 16);
  auto Starts = [&](const char *Text, int Length) {
    return H.size() >= Length && H.startsWith(QByteArray(Text, Length));
  };
  if (S > 12 && Starts("JFIF\0", 5))
    return ioJPEG;
  if (S > 13 && Starts("GIF", 3))
    return ioGIF;
  if (S > 12 && Starts("PCX2\0", 5))
    return ioPCX;
  if (S > 4 && Starts("PCX\0", 4))
    return ioPCX;
  if (S > 14 && Starts("BM", 2))
    return ioBMP;
  if (S > 128 && H.size() >= 2 && uint8_t(H[0]) == 0x0A && uint8_t(H[1]) <= 5)
    return ioPCX;
  if (S > 12 && Starts("TIFF\0", 5))
    return ioTIFF;
  // Each test below restores the position itself.
  if (IsTIFFStream(Stream) && !IsDNGStream(Stream))
    return ioTIFF;
  if (S > 8 && IsPNGStream(Stream))
    return ioPNG;
  if (IsICOStream(Stream))
    return ioICO;
  if (IsCURStream(Stream))
    return ioCUR;
  if (IsTGAStream(Stream))
    return ioTGA;
  if (IsPNMStream(Stream))
    return ioPXM;
  if (FindJpegSignature(Stream) >= 0)
    return ioJPEG;
  if (IsJP2Stream(Stream))
    return ioJP2;
  if (IsJ2KStream(Stream))
    return ioJ2K;
  if (IsAVIStream(Stream))
    return ioAVI;
  if (IsDCXStream(Stream))
    return ioDCX;
  if (IsWMFStream(Stream))
    return ioWMF;
  if (IsEMFStream(Stream))
    return ioEMF;
  for (int I = 0; I < FormatRegistryCount(); ++I) {
    const TPxFileFormatEntry *E = FormatRegistryItem(I);
    if (!E->TestFunction)
      continue;
    Stream->SetPosition(P);
    const bool Match = E->TestFunction(Stream, E->FileType);
    Stream->SetPosition(P);
    if (Match)
      return E->FileType;
  }
  if (IsCameraRawStream(Stream))
    return ioRAW;
  return ioUnknown;
}

} // namespace

int FindStreamFormat(TStream *Stream) {
  if (!Stream)
    return ioUnknown;
  int64_t P = 0;
  int Result = ioUnknown;
  try {
    P = Stream->Position();
    Result = Detect(Stream, P);
  } catch (const std::exception &) {
    Result = ioUnknown;
  }
  try {
    Stream->SetPosition(P);
  } catch (const std::exception &) {
  }
  return Result;
}

QString FileSuffix(const QString &FileName) {
  const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
  const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return Dot > Slash ? FileName.mid(Dot + 1).toLower() : QString();
}

int FindFileFormat(const QString &FileName, bool VerifySuffix) {
  if (FileName.isEmpty())
    return ioUnknown;
  const QString Suffix = FileSuffix(FileName);
  if (Suffix == QLatin1String("tif") || Suffix == QLatin1String("tiff"))
    return ioTIFF;
  int Result = ioUnknown;
  try {
    TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
    Result = FindStreamFormat(&F);
  } catch (const std::exception &) {
    return ioUnknown;
  }
  const TPxFileFormatEntry *Record = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
  if (Record && Record->FileType == ioRAW && Result == ioTIFF)
    Result = ioRAW;
  if (VerifySuffix && Result != ioUnknown) {
    if (!Record)
      return ioUnknown;
    const bool IconPair =
        (Result == ioICO || Result == ioCUR) && (Record->FileType == ioICO || Record->FileType == ioCUR);
    if (IconPair)
      return Record->FileType;
    if (Result != Record->FileType)
      return ioUnknown;
  }
  return Result;
}

bool IsAVIStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 12);
  return B.size() == 12 && B.startsWith("RIFF") && B.mid(8, 4) == "AVI ";
}
