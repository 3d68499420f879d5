// TImgVect: the plain and the compositing renderer, drawing on the view (grips, vertex markers
// and the paint-time overlays) and into bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "controls/ImgVectMath.h"
#include "controls/ImgVect_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxSoftShadow.h"
#include "imagecore/Resample.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace {

// Draws the vector objects in stacking order, onto the view's back buffer or into a bitmap, with
// grips, rubber band and hint painted on top. DrawAll picks the path: the plain renderer paints
// straight onto the target, the compositing one draws an object into a work bitmap with an alpha
// channel, adds its soft shadow and blends the result. On the view, an object that does not depend
// on the pixels below it is kept in FRenderCache as a premultiplied image and reused until its key
// or record changes. FOrder must be kept, since later objects blend over, and some read, what
// earlier ones left.
bool PictureCastsOwnShadow(const TVectObject &O) {
  if (O.StyleOption)
    return true;
  // The test looks at the end of the name and ignores case, so "logo.png" and "LOGO.PNG" both
  // pass; the picture's pixels are not consulted.
  const QString N = O.Name.toUpper();
  return N.endsWith(QLatin1String(".PNG")) || N.endsWith(QLatin1String(".GIF")) ||
         N.endsWith(QLatin1String(".WMF")) || N.endsWith(QLatin1String(".EMF"));
}

} // namespace

// Drawn at twice the size when anti-aliased: every kind whose edges are not axis-aligned.
bool VectSupersampled(const TVectObject &O) {
  switch (O.Kind) {
  case okBox: return !O.StyleOption && O.Name == QLatin1String("Round");
  case okPolyline: return !O.StyleOption;
  case okBitmap:
  // Pictures and text boxes stay at 1:1 even when anti-aliased, so their work bitmap needs no
  // reduction afterwards.
  case okTextBox: return false;
  default: return true;
  }
}

namespace {

// Copies Src's pixels of R (target coordinates) into Dst at (0, 0), each F x F times.
void CopyScaled(const QImage &Src, const QRect &R, QImage &Dst, int F) {
  // For F == 1 this is R itself, and the row copy below starts at its left edge without clamping.
  // R must therefore lie inside Src, which VectCompositionArea ensures by cutting the area to the
  // target.
  const QRect S(R.left() / F, R.top() / F, (R.width() + F - 1) / F, (R.height() + F - 1) / F);
  for (int Y = 0; Y < Dst.height(); ++Y) {
    // The integer division repeats a source row F times: with R.top() 10 and F 2, rows 0 and 1 of
    // Dst both come from source row 5. The columns below work the same way.
    const int SY = std::clamp((R.top() + Y) / F, 0, Src.height() - 1);
    const uint8_t *SRow = Src.constScanLine(SY);
    uint8_t *DRow = Dst.scanLine(Y);
    if (F == 1) {
      std::memcpy(DRow, SRow + 3 * S.left(), size_t(Dst.width()) * 3);
      continue;
    }
    for (int X = 0; X < Dst.width(); ++X) {
      const int SX = std::clamp((R.left() + X) / F, 0, Src.width() - 1);
      std::memcpy(DRow + 3 * X, SRow + 3 * SX, 3);
    }
  }
}

} // namespace

// The work bitmap blended at W x H onto black and onto white: the difference is the coverage,
// the black result the premultiplied colour.
QImage VectPremultiplied(TPxBitmap &Work, int W, int H, TResampleFilter Filter) {
  TBitmap Black(W, H, pf24bit), White(W, H, pf24bit);
  Black.Image().fill(Qt::black);
  White.Image().fill(Qt::white);
  // Resampled once, then drawn 1:1 onto both, as a filtered stretch does onto each.
  TPxBitmap Sized;
  TPxBitmap *From = &Work;
  if (Filter != rfNone && (W != Work.GetWidth() || H != Work.GetHeight())) {
    ResampleRect(&Work, 0, 0, Work.GetWidth(), Work.GetHeight(), &Sized, W, H, Filter, Work.HasAlphaChannel());
    From = &Sized;
    Filter = rfNone;
  }
  From->StretchRectToTBitmap(&Black, 0, 0, W, H, 0, 0, From->GetWidth(), From->GetHeight(), 255, Filter, 0);
  From->StretchRectToTBitmap(&White, 0, 0, W, H, 0, 0, From->GetWidth(), From->GetHeight(), 255, Filter, 0);
  QImage Out(W, H, QImage::Format_ARGB32_Premultiplied);
  // Both are 24-bit B, G, R rows.
  for (int Y = 0; Y < H; ++Y) {
    auto *D = reinterpret_cast<QRgb *>(Out.scanLine(Y));
    const uint8_t *Bk = Black.ConstScanLine(Y), *Wt = White.ConstScanLine(Y);
    for (int X = 0; X < W; ++X, Bk += 3, Wt += 3) {
      // On black a pixel is colour x alpha, on white it is that plus 255 - alpha, so the mean
      // channel difference gives the uncovered share. Half-covered red gives (128, 0, 0) and (255,
      // 127, 127): the differences add up to 381, (381 + 1) / 3 is 127 and A becomes 128.
      const int A = std::clamp(255 - (Wt[2] - Bk[2] + Wt[1] - Bk[1] + Wt[0] - Bk[0] + 1) / 3, 0, 255);
      // A premultiplied channel may not exceed its alpha. Rounding in the two blends can push it
      // one over, and BlendPixel would then overflow its byte.
      D[X] = qRgba(std::min<int>(Bk[2], A), std::min<int>(Bk[1], A), std::min<int>(Bk[0], A), A);
    }
  }
  return Out;
}

namespace {

// One premultiplied pixel over a 24-bit one (B, G, R order when Bgr).
inline void BlendPixel(uint8_t *D, QRgb P, bool Bgr) {
  const unsigned A = qAlpha(P);
  if (A == 0)
    return;
  // The source is already multiplied by its alpha, so just the target is scaled; adding 127 rounds
  // to nearest. With alpha 128, source 128 and target 200 the result is 128 + (200 x 127 + 127) /
  // 255 = 228. The sum stays within 255 as long as the source channel does not exceed alpha.
  const unsigned K = 255 - A;
  const unsigned C0 = Bgr ? qBlue(P) : qRed(P), C2 = Bgr ? qRed(P) : qBlue(P);
  D[0] = uint8_t(C0 + (D[0] * K + 127) / 255);
  D[1] = uint8_t(qGreen(P) + (D[1] * K + 127) / 255);
  D[2] = uint8_t(C2 + (D[2] * K + 127) / 255);
}

// Src (premultiplied) over Dst at (X, Y), inside Clip: Dst = Src + Dst x (255 - alpha) / 255.
// 24-bit targets are blended row by row; others through a painter.
void BlendPremultipliedIn(QImage &Dst, const QImage &Src, int X, int Y, const QRect &Clip) {
  // Cutting to the source's placement, the target and the clip keeps the raw row pointers below
  // inside both images, also for a negative X or Y.
  const QRect R = QRect(X, Y, Src.width(), Src.height()) & Dst.rect() & Clip;
  if (R.isEmpty())
    return;
  const bool Bgr = Dst.format() == QImage::Format_BGR888, Rgb = Dst.format() == QImage::Format_RGB888;
  if (!Bgr && !Rgb) {
    QPainter P(&Dst);
    P.setClipRect(R);
    P.drawImage(X, Y, Src);
    return;
  }
  for (int Row = R.top(); Row <= R.bottom(); ++Row) {
    // Row and R.left() are target coordinates; subracting Y and X turns them into the matching
    // source pixel.
    const QRgb *S = reinterpret_cast<const QRgb *>(Src.constScanLine(Row - Y)) + (R.left() - X);
    uint8_t *D = Dst.scanLine(Row) + 3 * R.left();
    for (int I = 0; I < R.width(); ++I, D += 3)
      BlendPixel(D, S[I], Bgr);
  }
}

// Src (premultiplied) stretched over To, nearest pixel, and blended onto Dst inside Clip.
void BlendStretchedIn(QImage &Dst, const QImage &Src, const QRectF &To, const QRect &Clip) {
  // The fractional rectangle is rounded outwards, so border pixels that To covers in part are
  // included; the clamps below keep their samples inside Src.
  const QRect R = To.toAlignedRect() & Dst.rect() & Clip;
  if (R.isEmpty() || To.width() <= 0 || To.height() <= 0)
    return;
  const bool Bgr = Dst.format() == QImage::Format_BGR888, Rgb = Dst.format() == QImage::Format_RGB888;
  if (!Bgr && !Rgb) {
    QPainter P(&Dst);
    P.setClipRect(R);
    P.drawImage(To, Src);
    return;
  }
  // These are source pixels per target pixel. Samples are taken at pixel centres: with a 100 pixel
  // source over a To that is 200 wide and starts at 10, column 13 reads floor((13.5 - 10) x 0.5) =
  // 1.
  const double KX = Src.width() / To.width(), KY = Src.height() / To.height();
  // The source column is the same for all rows, so the lookup is worked out once per call.
  std::vector<int> Cols(size_t(R.width()));
  for (int I = 0; I < R.width(); ++I)
    Cols[size_t(I)] = std::clamp(int(std::floor((R.left() + I + 0.5 - To.left()) * KX)), 0, Src.width() - 1);
  for (int Row = R.top(); Row <= R.bottom(); ++Row) {
    const int SY = std::clamp(int(std::floor((Row + 0.5 - To.top()) * KY)), 0, Src.height() - 1);
    const QRgb *S = reinterpret_cast<const QRgb *>(Src.constScanLine(SY));
    uint8_t *D = Dst.scanLine(Row) + 3 * R.left();
    for (int I = 0; I < R.width(); ++I, D += 3)
      BlendPixel(D, S[Cols[size_t(I)]], Bgr);
  }
}

// The same over the whole of Dst, or over each rectangle of Clip when it is not empty.
void BlendPremultiplied(QImage &Dst, const QImage &Src, int X, int Y, const QRegion &Clip) {
  if (Clip.isEmpty()) {
    BlendPremultipliedIn(Dst, Src, X, Y, Dst.rect());
    return;
  }
  // The rectangles of a QRegion do not overlap, so no pixel gets the translucent source blended
  // onto it twice.
  for (const QRect &R : Clip)
    BlendPremultipliedIn(Dst, Src, X, Y, R);
}

// An object's older image stretched from the bitmap area it covers to where that area is now on
// the view (zoom factor Z, image origin Offset), over the whole of Dst or each rectangle of Clip.
void BlendScaled(QImage &Dst, const TVectRenderCache::TEntry &E, double Z, QPointF Offset,
                 const QRegion &Clip) {
  // This undoes ClientToBitmap with the current zoom and offset. An image composed at 200% at view
  // position 30 with offset 10 has ImageArea.left() 10; at 400% with the same offset it lands at
  // 10 x 4 + 10 = 50.
  const QRectF To(E.ImageArea.left() * Z + Offset.x(), E.ImageArea.top() * Z + Offset.y(),
                  E.ImageArea.width() * Z, E.ImageArea.height() * Z);
  if (Clip.isEmpty()) {
    BlendStretchedIn(Dst, E.Image, To, Dst.rect());
    return;
  }
  for (const QRect &R : Clip)
    BlendStretchedIn(Dst, E.Image, To, R);
}

} // namespace

QRectF TImgVect::ClientToBitmap(const QRect &R) const {
  // Zoom() is a percentage, so K is bitmap pixels per view pixel: 0.5 at 200%. The result stays
  // fractional, because rounding here would shift the stretched image when BlendScaled maps it
  // back.
  const double K = 100 / Zoom();
  return QRectF((R.left() - OffsetX()) * K, (R.top() - OffsetY()) * K, R.width() * K, R.height() * K);
}

// Gives the part of the target, in coordinates multiplied by F, that the work bitmap must hold:
// the estimated box, widened by the reach of the shadow and cut to the target. It can come out
// empty, which DrawObjectComposited checks for.
QRect VectCompositionArea(const TVectObject &O, const QRect &Est, int F, int TW, int TH) {
  int M = 0;
  if (O.SoftShadow.Enabled) {
    const int SOX = O.SoftShadow.OffsetX * F, SOY = O.SoftShadow.OffsetY * F;
    const double SR = O.SoftShadow.Radius * F;
    // The margin allows for twice the larger offset plus five radii, a radius of 0 counting as 2.
    // Offsets of 4 and a radius of 3 at F = 1 give 8 + 15 + 2 = 25 pixels on each side.
    M = std::max(2 * std::max(std::abs(SOX), std::abs(SOY)) + int(std::trunc((SR == 0 ? 2 : SR) * 5)), 1) + 2;
  }
  QRect Area = Est.adjusted(-M, -M, M, M) & QRect(0, 0, TW * F, TH * F);
  // The edges are moved outwards to even numbers so that the area covers whole 2 x 2 blocks and
  // the later divisions by F are exact. Left 7 and right 18 become left 6 with width 13, then
  // width 14. Cutting again cannot break this, as TW x F is even.
  if (F == 2) {
    Area.setLeft(Area.left() & ~1);
    Area.setTop(Area.top() & ~1);
    Area.setWidth((Area.width() + 1) & ~1);
    Area.setHeight((Area.height() + 1) & ~1);
    Area &= QRect(0, 0, TW * F, TH * F);
  }
  return Area;
}

// Decides whether a cached image still shows the object. Results of drawing, such as DrawnBounds
// and ScreenPoints, are left out on purpose. A new field that changes the look must be added here
// or reach the cache key, or an outdated image will be blended.
bool SameDrawing(const TVectObject &A, const TVectObject &B) {
  auto Fields = [](const TVectObject &O) {
    return std::tie(O.Left, O.Top, O.Right, O.Bottom, O.Kind, O.Transparency, O.BeginStyle, O.EndStyle,
                    O.LabelColor, O.LabelByte1, O.LabelByte2, O.PenColor, O.PenStyle, O.PenWidth, O.BrushColor,
                    O.BrushStyle, O.StyleOption, O.ArcStart, O.ArcEnd, O.BitmapIndex, O.BitmapBorder, O.Text,
                    O.TextAlign, O.AutoSize, O.FixedFormat, O.PathPoints, O.PathAngle, O.CharFormatIndex,
                    O.LineSpacing, O.MemoBorderColor, O.MemoBorderStyle, O.TextBoxValue, O.Name, O.Options,
                    O.RulerUnit, O.RulerType, O.Points, O.PointsBox, O.Closed, O.SoftShadow);
  };
  // The presence of the fonts is compared before their bytes, so both optionals are known to be
  // filled when they are dereferenced. The equal CharFormats sizes likewise allow the indexed loop
  // below.
  if (Fields(A) != Fields(B) || A.Font.has_value() != B.Font.has_value() ||
      (A.Font && std::memcmp(&*A.Font, &*B.Font, sizeof(TLogFont)) != 0) ||
      A.CharFormats.size() != B.CharFormats.size())
    return false;
  for (int I = 0; I < 3; ++I)
    if (!(A.AnglePoints[I] == B.AnglePoints[I]))
      return false;
  for (size_t I = 0; I < A.CharFormats.size(); ++I)
    if (!A.CharFormats[I].SameFormat(B.CharFormats[I]))
      return false;
  return true;
}

// Pairs a grip number with its position in view pixels. Numbers 1 and 2 are the object's own start
// and end, which need not be top left and bottom right; 4 and 5 are the other corners and 6 to 9
// the middles of the sides.
std::vector<std::pair<int, QPoint>> VectGripPoints(const TImgVect *V, const TVectObject &O) {
  std::vector<std::pair<int, QPoint>> G;
  if (O.Kind == okAngle) {
    // The points of an angle share number 3, so the number alone does not tell them apart. Points
    // not yet set are skipped.
    for (const TPoint &P : O.AnglePoints)
      if (P.X != VectUnsetPoint)
        G.emplace_back(3, QPoint(V->BmpToScrX(P.X), V->BmpToScrY(P.Y)));
    return G;
  }
  const int X1 = V->BmpToScrX(O.Left), Y1 = V->BmpToScrY(O.Top);
  int X2 = V->BmpToScrX(O.Right), Y2 = V->BmpToScrY(O.Bottom);
  // For a zoomed picture the far corner is taken one pixel before the start of the next bitmap
  // pixel, which puts the grip on the outer edge of the enlarged last pixel.
  if (O.Kind == okBitmap && V->Zoom() != 100) {
    X2 = V->BmpToScrX(O.Right + 1) - 1;
    Y2 = V->BmpToScrY(O.Bottom + 1) - 1;
  }
  G.emplace_back(1, QPoint(X1, Y1));
  G.emplace_back(2, QPoint(X2, Y2));
  // Objects defined by two end points get no corner or side grips.
  if (O.Kind != okLine && O.Kind != okRuler && O.Kind != okLineLabel) {
    G.emplace_back(4, QPoint(X2, Y1));
    G.emplace_back(5, QPoint(X1, Y2));
    G.emplace_back(6, QPoint(X1, (Y1 + Y2) / 2));
    G.emplace_back(7, QPoint(X2, (Y1 + Y2) / 2));
    G.emplace_back(8, QPoint((X1 + X2) / 2, Y1));
    G.emplace_back(9, QPoint((X1 + X2) / 2, Y2));
  }
  return G;
}

TRect TImgVect::OutputBox(const TVectObject &O) const {
  const TRect B = O.OrderedBox();
  // Right and Bottom belong to the object, so the far edges are mapped from the pixel after them
  // and are exclusive in the result.
  return TRect(BmpToScrX(B.Left), BmpToScrY(B.Top), BmpToScrX(B.Right + 1), BmpToScrY(B.Bottom + 1));
}

// The output box overlaps the part of the view that shows the image.
bool TImgVect::OutputBoxVisible(const TVectObject &O) const {
  if (IsEmpty())
    return false;
  const QRect Img = QRect(OffsetX(), OffsetY(), ZoomedWidth(), ZoomedHeight()) & QRect(0, 0, ClientWidth(), ClientHeight());
  TVectDrawContext C;
  // The context wants a non-const view, but EstimateOutputBox just reads coordinates and the pen
  // width setting through it. No target is set, so this context must not be used for drawing.
  C.View = const_cast<TImgVect *>(this);
  C.OnView = true;
  C.Z = Zoom() / 100;
  return EstimateOutputBox(C, O).intersects(Img);
}

// Composes the back buffer: objects first, grips last so that no object hides them. EndPaint comes
// before the drawing because QPainter allows one active painter per image and the renderers open
// their own.
void TImgVect::DrawLayers() {
  ++FComposeCount;
  TBitmap *BB = BackBuffer();
  BB->EndPaint();
  if (!FOrder.empty())
    DrawAll(BB, true, FAlphaRendering, FObjAntialias);
  QPainter P(&BB->Image());
  if (!LayerClip().isEmpty())
    P.setClipRegion(LayerClip());
  DrawGrips(P);
}

TVectDrawContext TImgVect::DrawContext(TBitmap *Target, bool OnView, bool Compositing, bool AntiAlias) {
  TVectDrawContext C;
  C.View = this;
  C.Target = &Target->Image();
  C.OnView = OnView;
  // Off the view the objects are drawn in bitmap coordinates, so the scale is 1 whatever the zoom
  // is.
  C.Z = OnView ? Zoom() / 100 : 1;
  C.AntiAlias = AntiAlias;
  C.Dragging = FDragging;
  C.PlainTarget = Target;
  C.Plain = !Compositing;
  return C;
}

// Returns handles in stacking order. An empty Part means no restriction rather than nothing, as
// with the clip regions of the blend functions.
std::vector<int> TImgVect::ComposedObjects(const QRegion &Part, bool OnView) const {
  std::vector<int> Drawn;
  for (int H : FOrder) {
    const TVectObject &O = *FObjects[size_t(H)];
    if ((O.Options & voVisible) && (Part.isEmpty() || Part.intersects(PlacedRect(O, H))) &&
        (!OnView || OutputBoxVisible(O)))
      Drawn.push_back(H);
  }
  return Drawn;
}

void TImgVect::DrawAll(TBitmap *Target, bool OnView, bool Compositing, bool AntiAlias) {
  if (Target->Image().isNull())
    return;
  TVectDrawContext C = DrawContext(Target, OnView, Compositing, AntiAlias);
  if (!Compositing) {
    for (int H : FOrder) {
      TVectObject &O = *FObjects[size_t(H)];
      if (OnView && !OutputBoxVisible(O))
        continue;
      DrawObjectPlain(C, O, H);
    }
    return;
  }
  // Composing a part of the view, only the objects that meet it are blended again.
  const QRegion &Part = LayerClip();
  const bool Partial = OnView && !Part.isEmpty();
  // A full composition starts a new generation. A partial one keeps the number, so the entries it
  // touches and those outside the part carry the same mark.
  if (!Partial)
    ++FRenderCache->Generation;
  const std::vector<int> Drawn = ComposedObjects(Partial ? Part : QRegion(), OnView);
  // This must run before the loop, because DrawObjectComposited reads FShowOlderImages to decide
  // whether an outdated image may be stretched instead of composing anew.
  FShowOlderImages = PrepareCachedObjects(C, Drawn);
  for (int H : Drawn)
    DrawObjectComposited(C, *FObjects[size_t(H)], H);
  // The permission holds for one composition. Clearing it and starting the timer records that some
  // objects may still be shown from older images.
  if (FShowOlderImages) {
    FShowOlderImages = false;
    FObjectsPending = true;
    FPendingTimer->start();
  }
  // Entries not used in this generation belong to objects that are gone, hidden or outside the
  // view. After a partial composition this would be wrong, since objects outside the part were not
  // visited.
  if (OnView && !Partial)
    std::erase_if(FRenderCache->Entries, [&](const auto &E) { return E.second.Used != FRenderCache->Generation; });
}

void TImgVect::DrawObjectPlain(TVectDrawContext &C, TVectObject &O, int H) {
  QPainter P(C.Target);
  // The estimate is taken before drawing and the pen width after it, and the order matters:
  // DrawVectObject sets PenWidth to 1 on a highlighter box. If nothing was drawn, the earlier
  // recorded bounds stay.
  const QRect Est = EstimateOutputBox(C, O);
  if (DrawVectObject(C, P, O, H)) {
    O.DrawnBounds = TRect(Est.left(), Est.top(), Est.right(), Est.bottom());
    O.DrawnPenWidth = C.PenWidth(O);
  }
}

// With two passes the first lays down the shadow and the second draws the object over a fresh copy
// of the target. This applies to shadowed text boxes without a solid brush, and to opaque pictures
// that pass PictureCastsOwnShadow while nothing is being dragged.
bool TImgVect::TwoPassComposite(const TVectObject &O, int H) const {
  if (!O.SoftShadow.Enabled)
    return false;
  if (O.Kind == okTextBox)
    return O.BrushStyle != 0;
  return O.Kind == okBitmap && O.Transparency == 255 && GetObjectBitmap(H) && !FDragging &&
         PictureCastsOwnShadow(O);
}

// Objects for which this is true start from a copy of the pixels below them, so a cached image
// would go stale as soon as something underneath changed.
bool TImgVect::ReadsTarget(const TVectObject &O, int H) const {
  return O.StyleOption || TwoPassComposite(O, H) ||
         (O.Kind == okTextBox && O.BrushStyle != 0 && !O.SoftShadow.Enabled);
}

void TImgVect::ComposeWork(TVectDrawContext &C, TVectObject &O, int H, const QImage &TargetImg,
                           TPxBitmap &Work, const QRect &Area, const QRect &Est, int Pass, bool TwoPass) {
  const bool Shadow = O.SoftShadow.Enabled;
  const bool Picture = O.Kind == okBitmap;
  const bool ClearTextBox = O.Kind == okTextBox && O.BrushStyle != 0;
  const bool Translucent = Picture && Shadow && O.Transparency > 100 && O.Transparency < 255;
  // In this mode the work bitmap starts as the target's own pixels under one even alpha, so places
  // the object leaves alone blend back to what was there.
  const bool CopyMode = Pass == 2 || (ClearTextBox && !Shadow);
  const int F = C.F;
  Work.SetLocation(pxTBitmap);
  Work.Allocate(Area.width(), Area.height(), pxRGB24);
  QImage &WImg = Work.GetVclBitmap()->Image();
  TPxBitmap *Alpha = Work.GetAlphaChannel();
  Alpha->SetFull(false);
  if (CopyMode) {
    CopyScaled(TargetImg, Area, WImg, F);
    Alpha->Fill(std::clamp(O.Transparency, 0, 255));
    Alpha->SetFull(false);
  } else {
    // Glyph edges smoothed in the pen colour over a ground of the same colour stay that colour;
    // how much they cover comes from the mask pass below.
    WImg.fill(ToQColor(O.PenColor));
    if (O.StyleOption) {
      CopyScaled(TargetImg, Area, WImg, F);
      if (O.EndStyle == 2)
        BlurBitmap(&Work, nullptr, {}, 3.2);
    }
    Alpha->Fill(0);
    Alpha->SetFull(false);
  }
  // The area's corner becomes the origin, so X() and Y() of the context yield coordinates inside
  // the work bitmap.
  C.OX = Area.left();
  C.OY = Area.top();
  C.Target = &WImg;
  C.Work = &Work;
  C.AlphaPass = false;
  C.FirstOfTwo = TwoPass && Pass == 1;
  C.PaintTextBoxBack = !ClearTextBox;
  bool Drew;
  {
    // The scope ends the painter before the alpha channel and the shadow work on the same bitmap.
    QPainter P(&WImg);
    Drew = DrawVectObject(C, P, O, H);
  }
  // The object is drawn a second time in grey onto a zeroed mask, which then becomes the alpha
  // channel. Col() gives the object's Transparency as the grey, so a solid part of an object with
  // 128 ends up as 128. Pictures are left out because DrawPicture hands the work bitmap's alpha
  // its values itself.
  if (Drew && !Picture && !CopyMode) {
    QImage Mask(Area.size(), QImage::Format_Grayscale8);
    Mask.fill(0);
    C.Target = &Mask;
    C.AlphaPass = true;
    {
      QPainter P(&Mask);
      DrawVectObject(C, P, O, H);
    }
    C.AlphaPass = false;
    // Copied row by row, as the two images may pad their rows differently.
    for (int Y = 0; Y < Mask.height(); ++Y)
      std::memcpy(Alpha->GetScanline(Y), Mask.constScanLine(Y), size_t(Mask.width()));
  }
  if (Shadow && Pass == 1 && !CopyMode) {
    const int SOX = O.SoftShadow.OffsetX * F, SOY = O.SoftShadow.OffsetY * F;
    const double SR = O.SoftShadow.Radius * F;
    // Higher intensity gives a darker shadow: 100 gives 0, 60 gives 102 and 0 gives 255.
    const int Grey = int(std::lround((100 - O.SoftShadow.Intensity) / 100.0 * 255));
    const QRect In = (Est & Area).translated(-Area.topLeft());
    if (Translucent)
      AddSoftShadowInRectTranslucent(&Work, In.left(), In.top(), In.right(), In.bottom(), SR, SOX, SOY, Grey);
    else
      AddSoftShadowInRect(&Work, In.left(), In.top(), In.right(), In.bottom(), SR, SOX, SOY, Grey, TwoPass);
  }
}

void TImgVect::DrawObjectComposited(TVectDrawContext &Base, TVectObject &O, int H) {
  const QImage &TargetImg = *Base.Target;
  TVectDrawContext C = ObjectContext(Base, O);
  const int F = C.F;
  const QRect Est = EstimateOutputBox(C, O);
  const QRect Area = VectCompositionArea(O, Est, F, TargetImg.width(), TargetImg.height());
  // Less than one target pixel is left after cutting, and the divisions by F below would give an
  // empty bitmap.
  if (Area.width() < F || Area.height() < F)
    return;
  O.DrawnPenWidth = C.PenWidth(O);
  O.DrawnBounds = TRect(Est.left() / F, Est.top() / F, Est.right() / F, Est.bottom() / F);

  // An opaque highlighter without shadow or blur comes out as the plain AND on the target.
  if (O.Kind == okBox && O.StyleOption && !O.SoftShadow.Enabled && O.EndStyle != 2 && O.Transparency >= 255) {
    // The base context is used instead of the object's own, so the AND runs at 1:1 directly on the
    // target without a work bitmap.
    TVectDrawContext D = Base;
    QPainter P(Base.Target);
    DrawVectObject(D, P, O, H);
    return;
  }
  const TResampleFilter Filter = F == 1 ? rfNone : rfLanczos3;
  // On the view an object that copies nothing from under it is kept as a premultiplied image
  // and blended again while nothing it depends on changed.
  if (Base.OnView && !ReadsTarget(O, H)) {
    const QByteArray Key = CacheKey(C, O, H, Area);
    // A handle seen for the first time gets an empty entry here; its null image makes both reuse
    // tests below fail. Marking it used protects it from the clean-up in DrawAll.
    TVectRenderCache::TEntry &Entry = FRenderCache->Entries[H];
    Entry.Used = FRenderCache->Generation;
    Entry.Placed = QRect(Area.left() / F, Area.top() / F, Area.width() / F, Area.height() / F);
    const bool Fresh = Entry.Params == Key && !Entry.Image.isNull() && SameDrawing(Entry.Record, O);
    if (Fresh || (FShowOlderImages && !Entry.Image.isNull())) {
      // DrawPolyline fills ScreenPoints, but it does not run when an image is reused. They are
      // refreshed here, or the vertex markers would stay at the old scroll position or zoom.
      if (O.Kind == okPolyline) {
        O.ScreenPoints.clear();
        for (const TPoint &Pt : MappedPolylinePoints(O))
          O.ScreenPoints.emplace_back(BmpToScrX(Pt.X), BmpToScrY(Pt.Y));
      }
    }
    // Params and Record are left as they are, so the entry still counts as outdated and is
    // composed properly once older images are no longer allowed.
    if (!Fresh && FShowOlderImages && !Entry.Image.isNull()) {
      BlendScaled(*Base.Target, Entry, Zoom() / 100, QPointF(OffsetX(), OffsetY()), LayerClip());
      return;
    }
    if (!Fresh) {
      TPxBitmap Work;
      ComposeWork(C, O, H, TargetImg, Work, Area, Est, 1, false);
      Entry.Params = Key;
      // The record is copied after composing, because drawing can write to the object, as a text
      // box does with its text and formats. A copy made earlier could differ at the next
      // comparison and defeat the cache.
      Entry.Record = O;
      Entry.Image = VectPremultiplied(Work, Area.width() / F, Area.height() / F, Filter);
      Entry.ImageArea = ClientToBitmap(Entry.Placed);
    }
    BlendPremultiplied(*Base.Target, Entry.Image, Area.left() / F, Area.top() / F, LayerClip());
    return;
  }
  const bool TwoPass = TwoPassComposite(O, H);
  // Pass 2 copies TargetImg again, which by then contains the shadow that pass 1 blended into the
  // same image. The passes therefore cannot be swapped or share one work bitmap.
  for (int Pass = 1; Pass <= (TwoPass ? 2 : 1); ++Pass) {
    TPxBitmap Work;
    ComposeWork(C, O, H, TargetImg, Work, Area, Est, Pass, TwoPass);
    Work.StretchRectToTBitmap(Base.PlainTarget, Area.left() / F, Area.top() / F, Area.width() / F,
                              Area.height() / F, 0, 0, Area.width(), Area.height(), 255, Filter, 0);
  }
}

void TImgVect::DrawGrips(QPainter &P) {
  P.setRenderHint(QPainter::Antialiasing, false);
  for (int H : FSelection) {
    const TVectObject *O = Object(H);
    if (!O || !OutputBoxVisible(*O))
      continue;
    // Text boxes of this sort get white-edged black grips in place of black-edged white ones.
    const bool Dark = O->Kind == okTextBox && O->StyleOption && O->Group > 0;
    for (const auto &[N, Pt] : VectGripPoints(this, *O)) {
      Q_UNUSED(N);
      P.setPen(QPen(Dark ? Qt::white : Qt::black, 0));
      P.setBrush(Dark ? Qt::black : Qt::white);
      // The outline adds one pixel to the given size, so a grip at x = 50 covers 46 to 53.
      P.drawRect(QRect(Pt.x() - 4, Pt.y() - 4, 7, 7));
    }
    if (ShowCenterGrip) {
      const TRect B = O->OrderedBox();
      const QPoint Ctr((BmpToScrX(B.Left) + BmpToScrX(B.Right)) / 2, (BmpToScrY(B.Top) + BmpToScrY(B.Bottom)) / 2);
      const int G = GripSize;
      P.setPen(QPen(Qt::black, 0));
      const QPoint D[4] = {Ctr + QPoint(-G, 0), Ctr + QPoint(0, -G), Ctr + QPoint(G, 0), Ctr + QPoint(0, G)};
      P.drawPolygon(D, 4);
    }
  }
  // The markers use positions stored during the last drawing, so this has to follow DrawAll.
  if ((FMouseMode & vmEditPolyline) && FSelection.size() == 1) {
    const TVectObject *O = Object(FSelection.front());
    if (O && O->Kind == okPolyline) {
      P.setPen(QPen(Qt::black, 0));
      P.setBrush(Qt::red);
      for (const TPoint &S : O->ScreenPoints)
        P.drawEllipse(QRect(S.X - 3, S.Y - 3, 6, 6));
    }
  }
}

void TImgVect::DrawObjectsToBitmap(TPxBitmap *Bitmap, bool AntiAlias) {
  if (!Bitmap || Bitmap->IsEmpty())
    return;
  // Anti-aliasing exists just in the compositing renderer, so asking for it selects that renderer
  // even when FAlphaRendering is off.
  const bool Compositing = AntiAlias || FAlphaRendering;
  if (Bitmap->Location() == pxTBitmap && Bitmap->GetPixelFormat() == pxRGB24) {
    TBitmap *T = Bitmap->GetVclBitmap();
    T->EndPaint();
    DrawAll(T, false, Compositing, AntiAlias);
    return;
  }
  // Any other bitmap is drawn on as a 24-bit copy and converted back.
  TPxBitmap Copy;
  Copy.SetLocation(pxTBitmap);
  Copy.Assign(Bitmap);
  Copy.RemoveAlphaChannel();
  Copy.ConvertTo(pxRGB24);
  TBitmap *T = Copy.GetVclBitmap();
  DrawAll(T, false, Compositing, AntiAlias);
  Copy.SyncWithTBitmap();
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  TPxBitmap Back;
  Back.SetLocation(pxInMemory);
  Back.Allocate(Copy.GetWidth(), Copy.GetHeight(), pxRGB24);
  Copy.CopyRectTo(&Back, 0, 0, 0, 0, Copy.GetWidth(), Copy.GetHeight());
  if (Format != pxRGB24)
    Back.ConvertTo(Format);
  // The alpha channel is set aside before the image is replaced and put back afterwards, so the
  // objects change the colours of such a bitmap but not its transparency.
  const bool HadAlpha = Bitmap->HasAlphaChannel();
  std::unique_ptr<TPxBitmap> KeepAlpha;
  if (HadAlpha) {
    KeepAlpha = std::make_unique<TPxBitmap>();
    KeepAlpha->Assign(Bitmap->GetAlphaChannel());
  }
  Bitmap->AssignImage(&Back);
  if (KeepAlpha)
    Bitmap->GetAlphaChannel()->Assign(KeepAlpha.get());
}

// Draws into the view's own bitmap. The object list is not touched here, so the objects remain and
// would be drawn again over their merged copies.
void TImgVect::MergeObjectsIntoImage(bool AntiAlias) {
  DrawObjectsToBitmap(PxBitmap(), AntiAlias);
  Update();
  ImageChange();
}

void TImgVect::paintEvent(QPaintEvent *E) {
  TImgView::paintEvent(E);
  // Overlays go straight onto the viewport after the base class has painted, and do not enter the
  // back buffer, so showing or moving them needs no new composition.
  if (FRubber == rbNone && !FHintShown)
    return;
  QPainter P(viewport());
  PaintOverlays(P);
}

void TImgVect::PaintOverlays(QPainter &P) {
  if (FRubber != rbNone) {
    // This mode inverts the pixels below, so the pen colour has no effect. It must be set back
    // before the hint, which is painted in real colours.
    P.setCompositionMode(QPainter::RasterOp_NotDestination);
    P.setPen(QPen(Qt::black, 0));
    P.setBrush(Qt::NoBrush);
    const QPoint A(FRubberA.X, FRubberA.Y), B(FRubberB.X, FRubberB.Y);
    switch (FRubber) {
    case rbLine: P.drawLine(A, B); break;
    case rbEllipse: P.drawEllipse(QRect(A, B).normalized()); break;
    case rbRect:
    case rbRange: P.drawRect(QRect(A, B).normalized()); break;
    default: break;
    }
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (FHintShown && !FHintText.isEmpty()) {
    const QFont Font = FHintFont.ToQFont();
    const QFontMetrics M(Font);
    const int W = M.horizontalAdvance(FHintText), Hh = M.height();
    // The text gets 3 pixels of padding on each side: 80 x 14 pixels of text make a box of 86 x
    // 20. The baseline is placed by the ascent, because drawText at a point takes the baseline and
    // not the top.
    const QRect Box(FHintRect.left() + 6, FHintRect.top() + 6, W + 6, Hh + 6);
    P.fillRect(Box, ToQColor(FHintBrush.Color));
    P.setPen(QColor(128, 128, 128));
    P.drawLine(Box.bottomLeft(), Box.topLeft());
    P.drawLine(Box.topLeft(), Box.topRight());
    P.setPen(Qt::white);
    P.drawLine(Box.bottomLeft(), Box.bottomRight());
    P.drawLine(Box.bottomRight(), Box.topRight());
    P.setFont(Font);
    P.setPen(ToQColor(FHintFont.Color));
    P.drawText(QPoint(Box.left() + 3, Box.top() + 3 + M.ascent()), FHintText);
  }
}
