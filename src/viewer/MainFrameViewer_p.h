#pragma once
// Small helpers shared by the viewer's parts of TMainFrame.

#include <QApplication>
#include <QString>

#include "controls/FolderScan.h"
#include "formats/media/ViewerFileTypes.h"
#include "imagecore/ImgIODefs.h"

class TImgProc;
class TIOParamsVals;
class TImgView;
class TPxBitmap;

// The busy cursor for a scope (nothing when Show is false).
class TViewerBusyCursor {
public:
  explicit TViewerBusyCursor(bool Show = true) : FShown(Show && qApp) {
    if (FShown)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TViewerBusyCursor() {
    if (FShown)
      QApplication::restoreOverrideCursor();
  }
  TViewerBusyCursor(const TViewerBusyCursor &) = delete;
  TViewerBusyCursor &operator=(const TViewerBusyCursor &) = delete;

private:
  bool FShown;
};

inline bool IsRawType(int Type) {
  return Type >= 20 && Type <= 31;
}
// The JPEG_SCALE value of a scale divisor (1, 2, 4, 8).
int JpegScaleOfDivisor(int Divisor);
// Resamples Source (Proc's image) into Target's bitmap (fast linear): to Target's width when the
// source is wider than 4:3, else to its height, the other side keeping the aspect.
void ResampleIntoPreview(TImgProc *Proc, TPxBitmap *Source, TImgView *Target);
// Value with thousands separators and two decimals ("24.00", "1,234.50").
QString FormatThousands2(double Value);
