#include "FuzzTarget.h"

#include <algorithm>

#include <QTemporaryFile>

#include "formats/exif/ImgData.h"
#include "imagecore/ImgIO.h"
#include "platform/Metafile.h"
#include "platform/base/Stream.h"

void TwFuzzOneInput(const uint8_t *Data, size_t Size) {
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  try {
    TImgIO IO;
    S.SetPosition(0);
    IO.ParamsFromStream(&S);
    S.SetPosition(0);
    IO.LoadFromStream(&S);
  } catch (...) {
    // The dispatch swallows reader errors; anything else is still a clean failure here.
  }
  try {
    TimgData Meta;
    S.SetPosition(0);
    if (!Meta.ReadJpegSections(&S)) {
      S.SetPosition(0);
      Meta.ReadTiff(&S);
    }
  } catch (...) {
  }
  // Metafiles go through their converters from a file, drawn small so lying headers cost nothing.
  if (TMetafile::ReadHeader(QByteArray::fromRawData(reinterpret_cast<const char *>(Data),
                                                    static_cast<qsizetype>(std::min<size_t>(Size, 64))))
          .Valid) {
    QTemporaryFile F;
    if (F.open() && F.write(reinterpret_cast<const char *>(Data), static_cast<qint64>(Size)) == qint64(Size)) {
      F.close();
      try {
        TImgIO IO;
        IO.ImportMetafile(F.fileName(), 64, 64, true);
      } catch (...) {
      }
    }
  }
}
