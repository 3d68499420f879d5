// TImgIO's text export and the page, frame and quality counters of files.

#include <algorithm>
#include <cmath>
#include <exception>

#include <QFileInfo>

#include "formats/ico/icofilt.h"
#include "formats/pcx/pcxfilter.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEncoders.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/FileStream.h"

namespace {

// A line is flushed once it is longer than this, so it can end up over 70: "$FF," entries break at
// 18 (72 characters), "0xFF," entries at 15 (75), indent not counted.
constexpr int LineLimit = 70;
// Darkest to lightest, nine characters for indexes 0 to 8; the clamp in WriteTextArt depends on
// that count.
const char TextArt[] = "W@#*+:., ";

QByteArray Hex2(uint8_t B) {
  return QByteArray::number(B, 16).toUpper().rightJustified(2, '0');
}

// Kind 0: a Pascal constant array; kind 1: C-style bytes.
void WriteByteList(TStream &Out, const QByteArray &Data, const QByteArray &Name, int Kind) {
  const QByteArray SizeName = Name + "_Size";
  const QByteArray Size = QByteArray::number(Data.size());
  const QByteArray Indent = Kind == 0 ? "    " : "";
  const QByteArray Prefix = Kind == 0 ? "$" : "0x";
  if (Kind == 0) {
    StreamWriteLineLF(&Out, "const");
    StreamWriteLineLF(&Out, "  " + SizeName + " = " + Size + ";");
    StreamWriteLineLF(&Out, "  " + Name + " : array [0.." + SizeName + "-1] of byte = (");
  } else {
    StreamWriteLineLF(&Out, "\\\\ Size=" + Size);
  }
  // The last byte stays out of the loop because no comma may follow it. Empty data skips the loop
  // and leaves Last empty.
  QByteArray Line;
  for (int I = 0; I + 1 < Data.size(); ++I) {
    Line += Prefix + Hex2(uint8_t(Data[I])) + ",";
    if (Line.size() > LineLimit) {
      StreamWriteLineLF(&Out, Indent + Line);
      Line.clear();
    }
  }
  const QByteArray Last = Data.isEmpty() ? QByteArray() : Prefix + Hex2(uint8_t(Data.back()));
  StreamWriteLineLF(&Out, Indent + Line + Last + (Kind == 0 ? ");" : ""));
}

void WriteTextArt(TStream &Out, TPxBitmap *B) {
  TPxAccessScope Scope(B, pxaRead);
  for (int Y = 0; Y < B->GetHeight(); ++Y) {
    const uint8_t *Row = B->GetScanline(Y);
    QByteArray Line(B->GetWidth(), ' ');
    for (int X = 0; X < B->GetWidth(); ++X) {
      // The bytes of a pixel lie blue, green, red, hence the offsets 2, 1, 0 for red, green, blue.
      const int Grey =
          (Row[3 * X + 2] * GrayRedWeight + Row[3 * X + 1] * GrayGreenWeight + Row[3 * X] * GrayBlueWeight) /
          100;
      // Nine steps over 0 to 255: grey 0 gives 0 ("W"), 128 gives 4.52 and so 5 (":"), and 255
      // gives 9, which the clamp brings back to 8, the space.
      const int Index = std::min(8, int(std::nearbyint(Grey * 9.0 / 255)));
      Line[X] = TextArt[Index];
    }
    StreamWriteLineLF(&Out, Line);
  }
}

template <typename F> int CountOfFile(const QString &FileName, F Count) {
  TFileStream S(FileName, fmOpenRead | fmShareDenyWrite);
  return Count(&S);
}

} // namespace

// Kinds 0 to 2 first encode the picture as ImageType in memory and then write those bytes as text;
// kind 3 draws the work bitmap in characters and ignores ImageType.
void TImgIO::SaveToText(const QString &FileName, int ImageType, int TextKind) {
  QByteArray Image;
  if (TextKind >= 0 && TextKind <= 2) {
    TMemoryStream M;
    SaveToStreamFormat(&M, ImageType);
    if (FAbortFlag)
      return; // nothing to export: no text file either
    Image = QByteArray(static_cast<const char *>(M.Memory()), int(M.Size()));
  }
  TPxSaveStream Out(FileName);
  // The identifier: the file's name with its first "." as "_".
  QString Name = QFileInfo(FileName).fileName();
  // "photo.old.txt" becomes "photo_old.txt"; later dots stay.
  const int Dot = Name.indexOf(QLatin1Char('.'));
  if (Dot >= 0)
    Name[Dot] = QLatin1Char('_');
  switch (TextKind) {
  case 0:
  case 1: WriteByteList(Out, Image, Name.toUtf8(), TextKind); break;
  case 2: {
    TMemoryStream M;
    M.WriteBuffer(Image.constData(), Image.size());
    // Writing left the position at the end, where the encoder would find nothing to read.
    M.SetPosition(0);
    Base64EncodeStream(&M, &Out, 76);
    break;
  }
  case 3:
    // WriteTextArt steps three bytes per pixel, so another pixel format adds no lines.
    if (FWorkBitmap && FWorkBitmap->GetPixelFormat() == pxRGB24)
      WriteTextArt(Out, FWorkBitmap);
    break;
  default: break;
  }
  // A failed commit shows in the same flag as an aborted encode.
  if (!Out.Commit())
    FAbortFlag = true;
}

// Gives 0 when the codec has no counter or a standard exception is thrown; the TIFF, DCX and ICO
// counters below let exceptions through.
int GIFFrameCountOfFile(const QString &FileName) {
  try {
    const TIOCountEntry &Count = BuiltinCodec(ioGIF).Count;
    return Count ? CountOfFile(FileName, Count) : 0;
  } catch (const std::exception &) {
    return 0;
  }
}

int TIFFPageCountOfFile(const QString &FileName) {
  return CountOfFile(FileName, TIFFPageCountOfStream);
}

int DCXPageCountOfFile(const QString &FileName) {
  return CountOfFile(FileName, DCXPageCountOfStream);
}

int ICOImageCountOfFile(const QString &FileName) {
  return CountOfFile(FileName, ICOImageCountOfStream);
}

// The mean of the estimates, rounded down: 90 and 85 give 87. No estimator or no estimates give 0,
// which also keeps the division from a zero count.
int JpegQualityOfStream(TStream *Stream) {
  const TIOQualitiesEntry &Estimate = BuiltinCodec(ioJPEG).Qualities;
  if (!Estimate)
    return 0;
  const std::vector<int> Q = Estimate(Stream);
  if (Q.empty())
    return 0;
  int64_t Sum = 0;
  for (int V : Q)
    Sum += V;
  return int(Sum / int64_t(Q.size()));
}

int JpegQualityOfFile(const QString &FileName) {
  return CountOfFile(FileName, JpegQualityOfStream);
}
