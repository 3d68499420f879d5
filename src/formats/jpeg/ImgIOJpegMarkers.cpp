// TImgIO's JPEG marker update before a save: the IPTC and EXIF blocks of the parameters into
// the JPEG markers.

#include <cstring>

#include "formats/exif/ExifBlock.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"

namespace {

// The first APP1 that holds EXIF ("Exif" and two zero bytes), -1 when none.
int IndexOfExifApp1(const TPxMarkerList &M) {
  for (int I = 0; I < M.GetCount(); ++I)
    if (M.GetMarkerType(I) == 0xE1 && M.GetMarkerLength(I) >= 6 &&
        std::memcmp(M.GetMarkerData(I), "Exif\0\0", 6) == 0)
      return I;
  return -1;
}

} // namespace

bool TImgIO::UpdateJpegMarkers() {
  TIOParamsVals &P = *FParams;
  TPxMarkerList &M = P.JPEG_MARKERS;
  const bool NewIPTC = P.IPTC_DATASETS.UserChanged() || (P.IPTC_DATASETS.GetCount() > 0 && M.GetCount() == 0);
  const QByteArray IPTC = NewIPTC ? P.IPTC_DATASETS.SaveToBuffer(true) : QByteArray();
  const QByteArray Exif = P.EXIF_HASEXIF ? BuildExifApp1(P) : QByteArray();
  // Blocks a segment cannot hold fail the save before anything changes.
  if (IPTC.size() > PxMaxMarkerLength || Exif.size() > PxMaxMarkerLength)
    return false;
  if (NewIPTC) {
    const int I = M.IndexOfType(0xED);
    if (!IPTC.isEmpty()) {
      if (I >= 0)
        M.SetMarker(I, 0xED, IPTC.size(), IPTC.constData());
      else
        M.AddMarker(0xED, IPTC.constData(), IPTC.size());
    } else if (I >= 0) {
      M.DeleteMarker(I);
    }
  }
  if (P.EXIF_HASEXIF) {
    const int I = IndexOfExifApp1(M);
    if (I >= 0)
      M.SetMarker(I, 0xE1, Exif.size(), Exif.constData());
    else
      M.AddMarker(0xE1, Exif.constData(), Exif.size());
  }
  return true;
}
