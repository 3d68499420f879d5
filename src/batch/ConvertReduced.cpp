// A JPEG read at a reduced DCT scale when the chain's first pixel step is a fit resize: the
// target comes from the full size, and the chain then resizes to exactly that target.

#include "batch/ConvertFile_p.h"

#include <cmath>
#include <utility>

#include <QMetaProperty>

#include "app/OptionsInfo.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"

namespace {

int CeilDiv(int A, int B) {
  return (A + B - 1) / B;
}

// The size ResizeToFit gives an image of Width x Height.
std::pair<int, int> FitTarget(const TOptionsInfo &O, int Width, int Height, bool &Resized) {
  int W = O.resizeWidth, H = O.resizeHeight;
  if (O.SwitchWH && ((Width >= Height && H > W) || (Width < Height && H <= W)))
    std::swap(W, H);
  const int IW = std::max(2, Width), IH = std::max(2, Height);
  if (O.PreserveAspectRatio) {
    if (double(W) / IW > double(H) / IH)
      W = static_cast<int>(std::nearbyint(double(IW) * H / IH));
    else
      H = static_cast<int>(std::nearbyint(double(IH) * W / IW));
  }
  Resized = !(O.ResizeOnlyLargerThan && IW < W && IH < H);
  return {std::max(5, W), std::max(5, H)};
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
  bool Resized = false;
  const auto [TW, TH] = FitTarget(O, W, H, Resized);
  if (!Resized)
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
