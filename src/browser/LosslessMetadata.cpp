// The metadata of a JPEG carried over a rewrite by the lossless tool.

#include "browser/LosslessMetadata.h"

#include <algorithm>
#include <cmath>

#include "browser/LosslessJpeg.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/Resample.h"
#include "platform/base/FileStream.h"
#include "platform/base/Stream.h"

namespace {

constexpr int ThumbnailQuality = 95;
constexpr int FullChroma = 0; // 4:4:4: turns move no colour
constexpr int FullScale = 1;  // JPEG_SCALE: the whole picture

} // namespace

// Reset drops what an earlier file left in Data. After a failure Data may be partly filled, which
// is why RestoreJpegMetadata asks AllSectionsRead again.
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

// The transform codes and the EXIF values are different numberings: ltFlipVertical is 3 but
// orientation 4, and ltRotate180 is 7 but orientation 3. Passing a code where an orientation is
// expected would turn the picture wrongly.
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

namespace {

// The picture as an EXIF thumbnail: a JPEG without metadata; empty on failure.
QByteArray EncodeThumbnail(TPxBitmap *Picture) {
  TImgIO IO;
  IO.SetAttachedPxBitmap(Picture);
  IO.IOParams()->JPEG_QUALITY = ThumbnailQuality;
  IO.IOParams()->JPEG_CROMASUBSAMPLING = FullChroma;
  // The thumbnail itself goes into an EXIF block, so it must not carry one of its own.
  IO.IOParams()->EXIF_HASEXIF = false;
  TMemoryStream S;
  IO.SaveToStreamJpeg(&S);
  IO.SetAttachedPxBitmap(nullptr);
  if (IO.AbortFlag() || S.Size() <= 0)
    return QByteArray();
  // This constructor copies the bytes, so the result outlives the stream.
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// A JPEG's stored picture (its EXIF orientation not applied) from Data, else from FileName, read
// at the reader's Scale.
bool ReadStoredPicture(TPxBitmap &Picture, const void *Data, int64_t Size, const QString &FileName,
                       int Scale) {
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Picture);
  // Off, because the callers need the pixels as stored: TurnedJpegThumbnail applies its own turn
  // afterwards, and an automatic one would add to it.
  IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = false;
  IO.IOParams()->JPEG_SCALE = uint8_t(Scale);
  if (Data)
    IO.LoadFromBuffer(Data, Size, ioJPEG);
  else
    IO.LoadFromFileFormat(FileName, ioJPEG);
  IO.SetAttachedPxBitmap(nullptr);
  return !IO.AbortFlag() && !Picture.IsEmpty();
}

} // namespace

QByteArray TurnedJpegThumbnail(const QByteArray &Thumbnail, int Code) {
  const int Orientation = OrientationOfLosslessCode(Code);
  if (Orientation == 0 || Thumbnail.isEmpty())
    return QByteArray();
  try {
    TPxBitmap B;
    if (!ReadStoredPicture(B, Thumbnail.constData(), Thumbnail.size(), QString(), FullScale))
      return QByteArray();
    ApplyExifOrientation(&B, Orientation);
    return EncodeThumbnail(&B);
  } catch (...) {
    return QByteArray();
  }
}

QByteArray RebuiltJpegThumbnail(const QByteArray &Thumbnail, const QString &Jpeg) {
  if (Thumbnail.isEmpty())
    return QByteArray();
  try {
    TPxBitmap Old;
    if (!ReadStoredPicture(Old, Thumbnail.constData(), Thumbnail.size(), QString(), FullScale))
      return QByteArray();
    const int Side = std::max(Old.GetWidth(), Old.GetHeight());
    TImgIO Probe;
    Probe.ParamsFromFileFormat(Jpeg, ioJPEG);
    const int Long = std::max(Probe.IOParams()->WIDTH, Probe.IOParams()->HEIGHT);
    if (Probe.AbortFlag() || Long <= 0)
      return QByteArray();
    // The reader's own reduction first (scale 2, 3, 4: 1/2, 1/4, 1/8), never below the side.
    int Scale = FullScale;
    // Tries the strongest reduction first. For Side 160, a long side of 4000 gives 500 at 1/8 and
    // takes scale 4; a long side of 1000 gives 125, too small, then 250 at 1/4, and takes scale 3.
    for (int S = 4, Divisor = 8; S >= 2; --S, Divisor /= 2)
      if (Long / Divisor >= Side) {
        Scale = S;
        break;
      }
    TPxBitmap Picture;
    if (!ReadStoredPicture(Picture, nullptr, 0, Jpeg, Scale))
      return QByteArray();
    const int W = Picture.GetWidth(), H = Picture.GetHeight();
    // A picture no larger than the old thumbnail is encoded as it is, never enlarged.
    if (std::max(W, H) <= Side)
      return EncodeThumbnail(&Picture);
    const double Factor = double(Side) / std::max(W, H);
    TPxBitmap Small;
    // A 500 x 375 picture with Side 160 has factor 0.32 and becomes 160 x 120. The lower bound of
    // 1 keeps a very narrow picture from rounding to a side of 0.
    Small.Allocate(std::max(1, int(std::lround(W * Factor))), std::max(1, int(std::lround(H * Factor))),
                   Picture.GetPixelFormat());
    ResampleBitmap(&Picture, &Small, rfTriangle);
    return EncodeThumbnail(&Small);
  } catch (...) {
    return QByteArray();
  }
}

bool RestoreJpegMetadata(TimgData &Data, const QString &Temp, int Code) {
  // Counts as success: without a complete set of sections there is nothing to write back, and the
  // tool's output stands.
  if (!Data.AllSectionsRead())
    return true;
  try {
    if (Code != ltNone && Data.HasExif()) {
      TImageInfo *Exif = Data.ExifObj();
      // The pixels are now upright, so an old orientation left in place would make readers turn
      // the image a second time.
      if (Exif->GetTagInteger(QStringLiteral("Orientation")) != 1)
        Exif->SetTagValue(QStringLiteral("Orientation"), 1);
      const QByteArray Turned = TurnedJpegThumbnail(Data.ExifThumbnail(), Code);
      // When the thumbnail cannot be turned, the old one stays and the rest of the metadata is
      // still written.
      if (!Turned.isEmpty())
        Data.SetExifThumbnail(Turned);
    }
    return Data.WriteExifToJpegFile(Temp);
  } catch (...) {
    return false;
  }
}
