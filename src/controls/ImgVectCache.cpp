// TImgVect: the compositing renderer's cache of object images on the view, where cached objects
// go, and making the missing images on every core before the objects are blended in order; when
// many are out of date (a zoom change), their older images stand in, scaled, while the new ones
// are made in slices between events.
#include <algorithm>

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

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

std::vector<TVectCacheJob> TImgVect::StaleCachedObjects(const TVectDrawContext &Base,
                                                        const std::vector<int> &Handles) {
  std::vector<TVectCacheJob> Jobs;
  if (!Base.OnView)
    return Jobs;
  for (int H : Handles) {
    TVectObject &O = *FObjects[size_t(H)];
    if (ReadsTarget(O, H))
      continue;
    TVectCacheJob J{H, ObjectContext(Base, O), {}, {}, {}, {}};
    J.Est = EstimateOutputBox(J.C, O);
    J.Area = VectCompositionArea(O, J.Est, J.C.F, Base.Target->width(), Base.Target->height());
    if (J.Area.width() < J.C.F || J.Area.height() < J.C.F)
      continue;
    J.Key = CacheKey(J.C, O, H, J.Area);
    const auto E = FRenderCache->Entries.find(H);
    J.HadImage = E != FRenderCache->Entries.end() && !E->second.Image.isNull();
    if (J.HadImage && E->second.Params == J.Key && SameDrawing(E->second.Record, O))
      continue;
    Jobs.push_back(std::move(J));
  }
  return Jobs;
}

namespace {

// Output pixels of the jobs with an older image (Older) or of all of them.
int64_t JobsWork(const std::vector<TVectCacheJob> &Jobs, bool Older = false) {
  int64_t Work = 0;
  for (const TVectCacheJob &J : Jobs)
    if (!Older || J.HadImage)
      Work += int64_t(J.Area.width()) * J.Area.height();
  return Work;
}

} // namespace

void TImgVect::MakeCachedObjects(std::vector<TVectCacheJob> &Jobs, size_t First, size_t End, int Threads) {
  // Pictures read their shared bitmap, which is not for several threads at once.
  std::mutex PictureLock;
  RunBands(int(End - First), Threads, [&](int BandFirst, int BandEnd, TProgressSteps *) {
    for (size_t I = First + size_t(BandFirst); I < First + size_t(BandEnd); ++I) {
      TVectCacheJob &J = Jobs[I];
      J.C.PictureLock = &PictureLock;
      TVectObject &O = *FObjects[size_t(J.H)];
      TPxBitmap Work;
      ComposeWork(J.C, O, J.H, *J.C.Target, Work, J.Area, J.Est, 1, false);
      J.Image = VectPremultiplied(Work, J.Area.width() / J.C.F, J.Area.height() / J.C.F,
                                  J.C.F == 1 ? rfNone : rfLanczos3);
    }
  });
  for (size_t I = First; I < End; ++I) {
    TVectCacheJob &J = Jobs[I];
    TVectRenderCache::TEntry &E = FRenderCache->Entries[J.H];
    E.Params = J.Key;
    E.Record = *FObjects[size_t(J.H)];
    E.Image = std::move(J.Image);
    E.ImageArea = ClientToBitmap(
        QRect(J.Area.left() / J.C.F, J.Area.top() / J.C.F, J.Area.width() / J.C.F, J.Area.height() / J.C.F));
  }
}

namespace {

// From this many objects whose images are out of date (or this much of their area, in output
// pixels) a compose shows their older images scaled and makes the exact ones between events.
constexpr int PendingObjects = 64;
constexpr int64_t PendingWork = int64_t(16) << 20;
// Time of one slice of pending images on the window's thread, in ms.
constexpr int SliceTime = 30;

} // namespace

bool TImgVect::PrepareCachedObjects(const TVectDrawContext &Base, const std::vector<int> &Handles) {
  std::vector<TVectCacheJob> Jobs = StaleCachedObjects(Base, Handles);
  const auto Older =
      std::count_if(Jobs.begin(), Jobs.end(), [](const TVectCacheJob &J) { return J.HadImage; });
  const bool Pending = Older >= PendingObjects || (Older > 0 && JobsWork(Jobs, true) >= PendingWork);
  if (Pending)
    std::erase_if(Jobs, [](const TVectCacheJob &J) { return J.HadImage; });
  // Only worth it where several objects are drawn again, as after a zoom change.
  if (Jobs.size() >= 2)
    MakeCachedObjects(Jobs, 0, Jobs.size(), BandThreadCount(JobsWork(Jobs)));
  return Pending;
}

void TImgVect::FinishPendingObjects() {
  if (!FObjectsPending)
    return;
  TBitmap *BB = BackBuffer();
  const bool Usable = FAlphaRendering && !BB->Image().isNull() && BB->Width() == ClientWidth() &&
                      BB->Height() == ClientHeight();
  std::vector<TVectCacheJob> Jobs;
  if (Usable)
    Jobs = StaleCachedObjects(DrawContext(BB, true, true, FObjAntialias), ComposedObjects(QRegion(), true));
  QElapsedTimer Clock;
  Clock.start();
  // Threads as for all of them at once; a few objects per thread between looks at the clock.
  const int Threads = BandThreadCount(JobsWork(Jobs));
  const size_t Batch = size_t(4 * Threads);
  size_t Done = 0;
  while (Done < Jobs.size() && Clock.elapsed() < SliceTime) {
    const size_t End = std::min(Jobs.size(), Done + Batch);
    MakeCachedObjects(Jobs, Done, End, Threads);
    Done = End;
  }
  if (Done < Jobs.size()) {
    FPendingTimer->start();
    return;
  }
  FObjectsPending = false;
  Invalidate();
}
