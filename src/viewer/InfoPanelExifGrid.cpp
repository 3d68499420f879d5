// The EXIF page's grid, and the summary text of the compare window, over the
// widget-free EXIF texts.

#include "viewer/InfoPanel.h"

#include "app/AppServices.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"

#include <QTableWidget>

#include "settings/StringCollection99.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "platform/base/OstrelUtils.h"
#include "controls/ExifTexts.h"

using namespace exiftexts;

namespace {

// The shown file's own EXIF, read again: which camera tags a JPEG or TIFF holds, and a JPEG's
// 35 mm and GPS texts. False when the file is not read.
bool ReadShownFileValues(const TIOParamsVals &P, const QString &FileName, TExifFileValues &File) {
  const bool Jpeg = P.FILETYPE == ioJPEG;
  if (!P.EXIF_HASEXIF || !(Jpeg || P.FILETYPE == ioTIFF) || !FileExistsNotDir(FileName) ||
      !ReadExifFileValues(FileName, File))
    return false;
  if (!Jpeg) {
    File.Focal35.clear();
    File.Latitude.clear();
    File.Longitude.clear();
  }
  return true;
}

} // namespace

QStringList TInfoPanel::ExifLabels() const {
  static const int Numbers[RowCount] = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53};
  QStringList L;
  for (int N : Numbers)
    L << R.W().MyStringCollection2->property(QStringLiteral("S%1").arg(N).toLatin1().constData()).value<AnsiString>();
  return L;
}

void TInfoPanel::FillExifGrid() {
  FExifGridStale = false;
  try {
    TIOParamsVals &P = *R.W().Img.IO()->IOParams();
    TExifFileValues File;
    const bool ReadFile = ReadShownFileValues(P, R.App().Viewer().GetCurrentFile(), File);
    const TExifRows Rows = ExifGridRows(P, ReadFile ? &File : nullptr);
    FGpsLatitude = Rows.GpsLatitude;
    FGpsLongitude = Rows.GpsLongitude;
    for (int Row = 0; Row < RowCount; ++Row) {
      FGrid->item(Row, 1)->setText(Rows.Rows[size_t(Row)]);
      FGrid->item(Row, 1)->setToolTip(Rows.Rows[size_t(Row)]);
    }
    FGEPanel->setVisible(!Rows.Rows[erGps].isEmpty());
  } catch (...) {
  }
}

QString TInfoPanel::GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity) {
  try {
    TExifFileValues File;
    // The file tells which tags are there; the 35 mm row still needs a focal length.
    const bool ReadFile = ReadShownFileValues(Params, Params.FILENAME, File);
    return ExifSummaryText(Params, ExifLabels(), OmitIdentity, ReadFile ? &File : nullptr);
  } catch (...) {
    return QString();
  }
}
