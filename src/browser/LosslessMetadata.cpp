// The metadata of a JPEG carried over a rewrite by the lossless tool.

#include "browser/LosslessMetadata.h"

#include "browser/LosslessJpeg.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "platform/base/FileStream.h"
#include "platform/base/Stream.h"

namespace {

constexpr int ThumbnailQuality = 95;
constexpr int FullChroma = 0; // 4:4:4: turns move no colour

} // namespace

bool ReadJpegLayout(TimgData &Data, const QString &FileName) {
  try {
    Data.Reset();
    TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
    Data.ReadJpegSections(&S);
    return Data.AllSectionsRead();
  } catch (...) {
    return false;
  }
}

int OrientationOfLosslessCode(int Code) {
  switch (Code) {
  case ltFlipHorizontal: return 2;
  case ltFlipVertical: return 4;
  case ltTranspose: return 5;
  case ltRotate90: return 6;
  case ltTransverse: return 7;
  case ltRotate180: return 3;
  case ltRotate270: return 8;
  default: return 0;
  }
}

QByteArray TurnedJpegThumbnail(const QByteArray &Thumbnail, int Code) {
  const int Orientation = OrientationOfLosslessCode(Code);
  if (Orientation == 0 || Thumbnail.isEmpty())
    return QByteArray();
  try {
    TImgIO IO;
    IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = false;
    IO.LoadFromBuffer(Thumbnail.constData(), Thumbnail.size(), ioJPEG);
    TPxBitmap *B = IO.WorkBitmap();
    if (IO.AbortFlag() || !B || B->IsEmpty())
      return QByteArray();
    ApplyExifOrientation(B, Orientation);
    IO.IOParams()->JPEG_QUALITY = ThumbnailQuality;
    IO.IOParams()->JPEG_CROMASUBSAMPLING = FullChroma;
    IO.IOParams()->EXIF_HASEXIF = false;
    TMemoryStream S;
    IO.SaveToStreamJpeg(&S);
    if (IO.AbortFlag() || S.Size() <= 0)
      return QByteArray();
    return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
  } catch (...) {
    return QByteArray();
  }
}

bool RestoreJpegMetadata(TimgData &Data, const QString &Temp, int Code) {
  if (!Data.AllSectionsRead())
    return true;
  try {
    if (Code != ltNone && Data.HasExif()) {
      TImageInfo *Exif = Data.ExifObj();
      if (Exif->GetTagInteger(QStringLiteral("Orientation")) != 1)
        Exif->SetTagValue(QStringLiteral("Orientation"), 1);
      const QByteArray Turned = TurnedJpegThumbnail(Data.ExifThumbnail(), Code);
      if (!Turned.isEmpty())
        Data.SetExifThumbnail(Turned);
    }
    return Data.WriteExifToJpegFile(Temp);
  } catch (...) {
    return false;
  }
}
