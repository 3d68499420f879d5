// A JPEG read at a reduced DCT scale when the chain's first pixel step is a fit resize: the
// target comes from the full size, and the chain then resizes to exactly that target.

#include "batch/ConvertFile_p.h"

#include <cmath>
#include <utility>

#include <QMetaProperty>

#include "settings/OptionsInfo.h"
#include "batch/ConvertChain.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"

namespace {

int CeilDiv(int A, int B) {
  return (A + B - 1) / B;
}

} // namespace

bool PlanReducedJpegLoad(const QString &Source, const TOptionsInfo &O, TReducedLoad &Plan) {
  if (!O.UseResize || !O.InPixel || O.SmartCropping || O.UseCrop || O.UseRotate ||
      (O.UseEffects && O.AdjustBeforeResize) || O.resizeWidth < 1 || O.resizeHeight < 1)
    return false;
  TImgIO Probe;
  Probe.ParamsFromFile(Source);
  const TIOParamsVals &P = *Probe.IOParams();
  if (Probe.AbortFlag() || P.FILETYPE != ioJPEG || P.WIDTH < 16 || P.HEIGHT < 16)
    return false;
  int W = P.WIDTH, H = P.HEIGHT;
  if (P.EXIF_HASEXIF && P.EXIF_ORIENTATION >= 5 && P.EXIF_ORIENTATION <= 8)
    std::swap(W, H);
  int TW = O.resizeWidth, TH = O.resizeHeight;
  if (!FitSize(W, H, TW, TH, O.SwitchWH, O.PreserveAspectRatio, O.ResizeOnlyLargerThan))
    return false;
  // The largest reduction that keeps both sides at least the target (libjpeg rounds up).
  static const std::pair<int, int> Scales[] = {{8, 4}, {4, 3}, {2, 2}};
  for (const auto &[Divisor, Scale] : Scales)
    if (CeilDiv(W, Divisor) >= TW && CeilDiv(H, Divisor) >= TH) {
      Plan = {Scale, W, H, TW, TH};
      return true;
    }
  return false;
}

void CopyOptions(const TOptionsInfo &From, TOptionsInfo &To) {
  const QMetaObject *M = From.metaObject();
  for (int I = QObject::staticMetaObject.propertyCount(); I < M->propertyCount(); ++I) {
    const QMetaProperty Prop = M->property(I);
    if (Prop.isWritable())
      Prop.write(&To, Prop.read(&From));
  }
}
