// TImgVect: the compositing renderer's cache of object images on the view, where cached objects
// go, and making the missing images on every core before the objects are blended in order.
#include <QPainter>

#include "controls/ImgVect_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"

// Where an object was placed on the view, or where it goes now when it was not placed yet.
QRect TImgVect::PlacedRect(const TVectObject &O, int H) const {
  const auto E = FRenderCache->Entries.find(H);
  return E != FRenderCache->Entries.end() && !E->second.Placed.isNull() ? E->second.Placed : ComposedRect(O);
}

bool TImgVect::CanComposePart(const QRegion &Part) const {
  if (!FAlphaRendering)
    return false;
  // Objects that copy what lies under them are composed whole, or they would copy objects above
  // them outside the part.
  for (int H : FOrder) {
    const TVectObject &O = *FObjects[size_t(H)];
    if ((O.Options & voVisible) && ReadsTarget(O, H)) {
      const QRect R = PlacedRect(O, H) & QRect(0, 0, ClientWidth(), ClientHeight());
      if (Part.intersects(R) && Part.united(R) != Part)
        return false;
    }
  }
  return true;
}

QRegion TImgVect::WithReadingObjects(const QRect &R) const {
  QRegion Part(R & QRect(0, 0, ClientWidth(), ClientHeight()));
  for (bool Grown = true; Grown;) {
    Grown = false;
    for (int H : FOrder) {
      const TVectObject &O = *FObjects[size_t(H)];
      if (!(O.Options & voVisible) || !ReadsTarget(O, H))
        continue;
      const QRect P = PlacedRect(O, H) & QRect(0, 0, ClientWidth(), ClientHeight());
      if (Part.intersects(P) && Part.united(P) != Part) {
        Part = Part.united(P);
        Grown = true;
      }
    }
  }
  return Part;
}

QRect TImgVect::ObjectRepaintRect(int H) const {
  const TVectObject *O = H >= 0 ? Object(H) : nullptr;
  const auto E = FRenderCache->Entries.find(H);
  if (!O || !FAlphaRendering || E == FRenderCache->Entries.end() || E->second.Placed.isNull())
    return QRect();
  // Grips and vertex markers reach a few pixels past the box.
  return (E->second.Placed | ComposedRect(*O)).adjusted(-6, -6, 6, 6);
}

QRect TImgVect::ComposedRect(const TVectObject &O) const {
  TVectDrawContext C;
  C.View = const_cast<TImgVect *>(this);
  C.OnView = true;
  C.AntiAlias = FObjAntialias;
  C.F = FObjAntialias && VectSupersampled(O) ? 2 : 1;
  C.Z = Zoom() / 100 * C.F;
  const QRect Area = VectCompositionArea(O, EstimateOutputBox(C, O), C.F, ClientWidth(), ClientHeight());
  return QRect(Area.left() / C.F, Area.top() / C.F, Area.width() / C.F, Area.height() / C.F);
}

TVectDrawContext TImgVect::ObjectContext(const TVectDrawContext &Base, const TVectObject &O) const {
  TVectDrawContext C = Base;
  C.F = Base.AntiAlias && VectSupersampled(O) ? 2 : 1;
  C.Z = Base.Z * C.F;
  C.Plain = false;
  C.PlainTarget = nullptr;
  return C;
}

QByteArray TImgVect::CacheKey(const TVectDrawContext &C, const TVectObject &O, int H, const QRect &Area) {
  const QRect Rel = Area.translated(-C.X(O.Left), -C.Y(O.Top));
  const TPxBitmap *Pic = GetObjectBitmap(H);
  const double Params[] = {C.Z,
                           double(C.F),
                           double(C.AntiAlias),
                           double(FDragging),
                           double(FZoomObjectsWidth),
                           double(FBitmapResampleFilter),
                           double(ZoomFilter()),
                           double(Rel.left()),
                           double(Rel.top()),
                           double(Rel.width()),
                           double(Rel.height()),
                           double(reinterpret_cast<uintptr_t>(Pic)),
                           double(FBitmapGeneration),
                           double(H == FEditHandle),
                           double(FFloatDigits),
                           double(FFloatPrecision),
                           double(DpiX()),
                           double(DpiY()),
                           FScale};
  return QByteArray(reinterpret_cast<const char *>(Params), sizeof Params);
}

void TImgVect::PrepareCachedObjects(const TVectDrawContext &Base, const std::vector<int> &Handles) {
  if (!Base.OnView)
    return;
  struct TJob {
    int H;
    TVectDrawContext C;
    QRect Area, Est;
    QByteArray Key;
    QImage Image;
  };
  std::vector<TJob> Jobs;
  int64_t Work = 0;
  // Pictures read their shared bitmap, which is not for several threads at once.
  std::mutex PictureLock;
  for (int H : Handles) {
    TVectObject &O = *FObjects[size_t(H)];
    if (ReadsTarget(O, H))
      continue;
    TJob J{H, ObjectContext(Base, O), {}, {}, {}, {}};
    J.C.PictureLock = &PictureLock;
    J.Est = EstimateOutputBox(J.C, O);
    J.Area = VectCompositionArea(O, J.Est, J.C.F, Base.Target->width(), Base.Target->height());
    if (J.Area.width() < J.C.F || J.Area.height() < J.C.F)
      continue;
    J.Key = CacheKey(J.C, O, H, J.Area);
    const auto E = FRenderCache->Entries.find(H);
    if (E != FRenderCache->Entries.end() && E->second.Params == J.Key && !E->second.Image.isNull() &&
        SameDrawing(E->second.Record, O))
      continue;
    Work += int64_t(J.Area.width()) * J.Area.height();
    Jobs.push_back(std::move(J));
  }
  // Only worth it where several objects are drawn again, as after a zoom change.
  if (Jobs.size() < 2)
    return;
  RunBands(int(Jobs.size()), BandThreadCount(Work), [&](int First, int End, TProgressSteps *) {
    for (int I = First; I < End; ++I) {
      TJob &J = Jobs[size_t(I)];
      TVectObject &O = *FObjects[size_t(J.H)];
      TPxBitmap Work;
      ComposeWork(J.C, O, J.H, *Base.Target, Work, J.Area, J.Est, 1, false);
      J.Image = VectPremultiplied(Work, J.Area.width() / J.C.F, J.Area.height() / J.C.F,
                                  J.C.F == 1 ? rfNone : rfLanczos3);
    }
  });
  for (TJob &J : Jobs) {
    TVectRenderCache::TEntry &E = FRenderCache->Entries[J.H];
    E.Params = J.Key;
    E.Record = *FObjects[size_t(J.H)];
    E.Image = std::move(J.Image);
  }
}
