// The EXIF page's grid, and the summary text of the compare window, over the
// widget-free EXIF texts.

#include "browser/MainFrame.h"

#include <QTableWidget>

#include "settings/StringCollection99.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "platform/base/OstrelUtils.h"
#include "controls/ExifTexts.h"

using namespace exiftexts;

QStringList TMainFrame::ExifLabels() const {
  static const int Numbers[RowCount] = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53};
  QStringList L;
  for (int N : Numbers)
    L << MyStringCollection2->property(QStringLiteral("S%1").arg(N).toLatin1().constData()).value<AnsiString>();
  return L;
}

void TMainFrame::FillExifGrid() {
  ExifGridStale = false;
  try {
    TIOParamsVals &P = *Img.IO()->IOParams();
    // Only a JPEG on disk is read again, for the 35 mm value and the GPS position.
    TExifFileValues File;
    const bool ReadFile =
        P.EXIF_HASEXIF && P.FILETYPE == ioJPEG && FileExistsNotDir(CurrentFile) && ReadExifFileValues(CurrentFile, File);
    const TExifRows R = ExifGridRows(P, ReadFile ? &File : nullptr);
    GpsLatitude = R.GpsLatitude;
    GpsLongitude = R.GpsLongitude;
    for (int Row = 0; Row < RowCount; ++Row) {
      Grid->item(Row, 1)->setText(R.Rows[size_t(Row)]);
      Grid->item(Row, 1)->setToolTip(R.Rows[size_t(Row)]);
    }
    GEPanel->setVisible(!R.Rows[erGps].isEmpty());
  } catch (...) {
  }
}

QString TMainFrame::GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity) {
  try {
    TExifFileValues File;
    // The file tells which tags are there; the 35 mm row still needs a focal length.
    const bool ReadFile = Params.EXIF_HASEXIF && Params.FILETYPE == ioJPEG &&
                          FileExistsNotDir(Params.FILENAME) && ReadExifFileValues(Params.FILENAME, File);
    return ExifSummaryText(Params, ExifLabels(), OmitIdentity, ReadFile ? &File : nullptr);
  } catch (...) {
    return QString();
  }
}
