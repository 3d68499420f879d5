// TImgView: the selection (rectangle, ellipse, polygon), its mask, drawing and storage.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QTimer>

#include "controls/ImgView.h"
#include "controls/ImgView_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

// Grips are drawn 2 * 3 + 1 = 7 pixels wide; GripAt accepts one pixel more on each side.
constexpr int GripHalf = 3;
constexpr int32_t SelectionStreamTag = 0x314C4553; // "SEL1"

// Corners run clockwise from the top left. X2 and Y2 are edges just past the last pixel, so a full
// image is (0, 0) to (W, H).
std::vector<TPoint> RectPoints(int X1, int Y1, int X2, int Y2) {
  return {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}};
}

std::vector<TPoint> EllipsePoints(int X1, int Y1, int X2, int Y2) {
  const double CX = (X1 + X2) / 2.0, CY = (Y1 + Y2) / 2.0, RX = (X2 - X1) / 2.0, RY = (Y2 - Y1) / 2.0;
  // The number of points grows with the size: a box of 100 by 60 gives (50 + 30) * 2 = 160. The
  // limits keep small ellipses round and large ones cheap.
  const int N = std::clamp(static_cast<int>((RX + RY) * 2), 16, 720);
  std::vector<TPoint> P;
  P.reserve(size_t(N));
  for (int I = 0; I < N; ++I) {
    const double A = 2 * std::numbers::pi * I / N;
    P.push_back({static_cast<int>(std::lround(CX + RX * std::cos(A))),
                 static_cast<int>(std::lround(CY + RY * std::sin(A)))});
  }
  return P;
}

// The tag that asks for rule-of-thirds lines inside a rectangle selection.
constexpr int ThirdsTag = 168;

// Silver ORed with the inverted screen colour, per channel.
void ThirdsPixel(TBitmap &B, int X, int Y) {
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height())
    return;
  uint8_t *P = B.ScanLine(Y) + X * 3;
  // Black turns into 0xFF and white into 0xC0, so the lines stand out on dark areas and stay
  // visible as grey on white.
  for (int I = 0; I < 3; ++I)
    P[I] = uint8_t(0xC0 | ~P[I]);
}

// Lines at a third and two thirds of the screen rectangle (X0, Y0)-(X1, Y1), last pixels
// included, only when each third is more than one pixel.
void DrawThirds(TBitmap &B, int X0, int Y0, int X1, int Y1) {
  const int DX = (X1 - X0) / 3, DY = (Y1 - Y0) / 3;
  if (DX <= 1 || DY <= 1)
    return;
  // The lines stop one pixel inside the rectangle and are cut to the buffer, so a selection far
  // larger than the screen costs no extra steps.
  const int Top = std::max(Y0 + 1, 0), Bottom = std::min(Y1 - 1, B.Height() - 1);
  const int Left = std::max(X0 + 1, 0), Right = std::min(X1 - 1, B.Width() - 1);
  for (const int X : {X0 + DX, X0 + 2 * DX})
    for (int Y = Top; Y <= Bottom; ++Y)
      ThirdsPixel(B, X, Y);
  for (const int Y : {Y0 + DY, Y0 + 2 * DY})
    for (int X = Left; X <= Right; ++X)
      ThirdsPixel(B, X, Y);
}

} // namespace

// The common way in for new selection points: rebuilds the mask, sets the animation timer and asks
// for a repaint. FSelBox is not touched, so callers must set it to match. Drags pass Notify as
// false until the button is released.
void TImgView::SetSelectionPoints(std::vector<TPoint> Points, TImgViewSelectionKind Kind, bool Notify,
                                  bool Inverted) {
  FSelPoints = std::move(Points);
  FInverted = Inverted;
  FSelKind = Kind;
  RebuildMask();
  if (FSelected && SelectionOptions.testFlag(pxsoAnimated))
    FAnimTimer->start();
  else
    FAnimTimer->stop();
  Invalidate();
  if (Notify)
    SelectionChanged();
}

// Frees the mask's pixels; its box is emptied too, so no engine takes it for a selection.
void TImgView::ReleaseMask() {
  FMask.FreeBits();
  FMask.Clear();
}

// Draws FSelPoints into a mask of the image's size and sets FSelected from the result. With no
// image, fewer than three points or an area without pixels, both mask and points are dropped, so
// FSelected is true only with a mask that holds pixels.
void TImgView::RebuildMask() {
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  FSelected = false;
  if (!W || !H || FSelPoints.size() < 3) {
    ReleaseMask();
    FSelPoints.clear();
    return;
  }
  FMask.Allocate(W, H, 1);
  if (FInverted) {
    // The image's outline, a separator, then the area left out.
    const auto Sep = std::find_if(FSelPoints.begin(), FSelPoints.end(),
                                  [](const TPoint &P) { return P.X == PxPolygonSeparator; });
    // The separator and at least one point after it are needed, otherwise the mask stays empty and
    // the next test selects the whole image.
    if (Sep != FSelPoints.end() && Sep + 1 != FSelPoints.end())
      FMask.AddPolygons(255, &*(Sep + 1), static_cast<int>(FSelPoints.end() - Sep - 1));
    if (FMask.IsEmpty()) {
      FMask.Fill(255);
      FMask.UpdateBounds();
    } else {
      FMask.Invert(255);
      FMask.CheckFull();
    }
  } else {
    FMask.AddPolygons(255, FSelPoints.data(), static_cast<int>(FSelPoints.size()));
  }
  FSelected = !FMask.IsEmpty();
  if (!FSelected) {
    ReleaseMask();
    FSelPoints.clear();
  }
}

void TImgView::SelectionChanged() {
  if (OnSelectionChange)
    OnSelectionChange(this);
}

// Puts the corners in order, cuts the box to the image and then checks its size, so a box entirely
// outside the image counts as too small.
void TImgView::SetShape(TImgViewSelectionKind Kind, TRect R, bool Notify) {
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  if (R.Left > R.Right)
    std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom)
    std::swap(R.Top, R.Bottom);
  R = TRect(std::clamp(R.Left, 0, W), std::clamp(R.Top, 0, H), std::clamp(R.Right, 0, W),
            std::clamp(R.Bottom, 0, H));
  // An ellipse needs at least 2 pixels each way, a rectangle only 1.
  const int Least = Kind == ivskEllipse ? 2 : 1;
  if (R.Right - R.Left < Least || R.Bottom - R.Top < Least) {
    // During a drag a shape that is too small merely disappears without OnSelectionChange, and the
    // next move may bring it back.
    if (Notify) {
      DeSelect();
    } else {
      FSelPoints.clear();
      FSelected = false;
      ReleaseMask();
      Invalidate();
    }
    return;
  }
  FSelBox = R;
  SetSelectionPoints(Kind == ivskEllipse ? EllipsePoints(R.Left, R.Top, R.Right, R.Bottom)
                                         : RectPoints(R.Left, R.Top, R.Right, R.Bottom),
                     Kind, Notify);
}

void TImgView::Select(int X1, int Y1, int X2, int Y2) {
  SetShape(ivskRectangle, TRect(X1, Y1, X2, Y2), true);
}

void TImgView::SelectEllipse(int X1, int Y1, int X2, int Y2) {
  SetShape(ivskEllipse, TRect(X1, Y1, X2, Y2), true);
}

void TImgView::SelectPolygon(const std::vector<TPoint> &Points) {
  SetSelectionPoints(Points, ivskPolygon, true);
  // The mask's bounds name the last selected pixel, while FSelBox ends just past it: pixels 10 to
  // 19 become the box 10 to 20.
  if (FSelected)
    FSelBox = TRect(FMask.X1(), FMask.Y1(), FMask.X2() + 1, FMask.Y2() + 1);
}

// Meant to run when the image already has its new size, because the box is cut to the present
// image and the outline of an inverted selection is taken from it.
void TImgView::ScaleSelection(double Factor) {
  if (!FSelected || Factor <= 0)
    return;
  const auto Scaled = [Factor](int V) { return int(std::lround(V * Factor)); };
  const TRect Box(Scaled(FSelBox.Left), Scaled(FSelBox.Top), Scaled(FSelBox.Right), Scaled(FSelBox.Bottom));
  // Plain shapes are built again from the scaled box, so an ellipse gets a point count that suits
  // its new size.
  if (!FInverted && (FSelKind == ivskRectangle || FSelKind == ivskEllipse)) {
    SetShape(FSelKind, Box, true);
    return;
  }
  std::vector<TPoint> P;
  auto From = FSelPoints.cbegin();
  // The old outline is replaced by the present image's, and copying starts at the separator.
  if (FInverted) {
    P = RectPoints(0, 0, BitmapWidth(FBitmap), BitmapHeight(FBitmap));
    From = std::find_if(FSelPoints.cbegin(), FSelPoints.cend(),
                        [](const TPoint &Q) { return Q.X == PxPolygonSeparator; });
  }
  // The separator's X is a marker, not a coordinate, and must not be scaled.
  for (auto It = From; It != FSelPoints.cend(); ++It)
    P.push_back(It->X == PxPolygonSeparator ? *It : TPoint{Scaled(It->X), Scaled(It->Y)});
  FSelBox = Box;
  SetSelectionPoints(std::move(P), FSelKind, true, FInverted);
}

void TImgView::SelectAll() {
  Select(0, 0, BitmapWidth(FBitmap), BitmapHeight(FBitmap));
}

void TImgView::DeSelect() {
  // Remembers whether there was anything to clear, so a repeated call neither repaints nor
  // notifies.
  const bool Had = FSelected || !FSelPoints.empty();
  FSelected = false;
  FSelKind = ivskNone;
  FInverted = false;
  FSelPoints.clear();
  ReleaseMask();
  FAnimTimer->stop();
  if (Had) {
    Invalidate();
    SelectionChanged();
  }
}

// Adds the image outline before the old points, or, if the selection is already inverted, keeps
// only the points after the separator. The result is stored as a polygon, so it has no grips.
void TImgView::InvertSelection() {
  if (!FSelected)
    return;
  // The image's outline, then the old area, which the mask leaves out.
  std::vector<TPoint> P = RectPoints(0, 0, BitmapWidth(FBitmap), BitmapHeight(FBitmap));
  P.push_back({PxPolygonSeparator, 0});
  if (FInverted) { // inverted twice: the area left out before
    const auto Sep = std::find_if(FSelPoints.begin(), FSelPoints.end(),
                                  [](const TPoint &Q) { return Q.X == PxPolygonSeparator; });
    // A missing separator gives an empty list, which leaves nothing selected.
    SetSelectionPoints(std::vector<TPoint>(Sep == FSelPoints.end() ? Sep : Sep + 1, FSelPoints.end()),
                       ivskPolygon, true);
  } else {
    P.insert(P.end(), FSelPoints.begin(), FSelPoints.end());
    SetSelectionPoints(std::move(P), ivskPolygon, true, true);
  }
  if (!FSelected)
    return;
  FSelBox = TRect(FMask.X1(), FMask.Y1(), FMask.X2() + 1, FMask.Y2() + 1);
}

void TImgView::ZoomSelection() {
  if (!FSelected)
    return;
  const TRect R = SelectionRect();
  // SelectionRect includes the last pixel, hence the + 1.
  const int BW = R.Right - R.Left + 1, BH = R.Bottom - R.Top + 1;
  // The smaller ratio makes both sides fit: 200 by 100 in a client area of 800 by 600 allows 4 and
  // 6, so the zoom is 400.
  const double Z = std::min(double(ClientWidth()) / BW, double(ClientHeight()) / BH) * 100;
  // Locked so that the new zoom is not painted with the old view position.
  LockUpdate();
  SetZoom(Z);
  // Uses FZoom rather than Z, so the centring follows the zoom actually in force after SetZoom.
  SetViewXY(static_cast<int>(std::lround((R.Left + BW / 2.0) * FZoom / 100 - ClientWidth() / 2.0)),
            static_cast<int>(std::lround((R.Top + BH / 2.0) * FZoom / 100 - ClientHeight() / 2.0)));
  UnlockUpdateQuiet();
  Invalidate();
}

// Right and Bottom are the last selected pixels, unlike in FSelBox. Without a selection they are
// -1, so Right - Left + 1 gives 0.
TRect TImgView::SelectionRect() const {
  if (!FSelected)
    return TRect(0, 0, -1, -1);
  return TRect(FMask.X1(), FMask.Y1(), FMask.X2(), FMask.Y2());
}

// The pointer leads into FSelPoints and is valid only until the selection changes. An inverted
// selection has its separator in the list.
const TPoint *TImgView::SelectionPoints(int &Count) {
  Count = static_cast<int>(FSelPoints.size());
  return FSelPoints.empty() ? nullptr : FSelPoints.data();
}

// The value is height divided by width. Above 0 it fixes the shape of drags, 0 takes the grips
// away, and a negative value leaves both sides free with grips.
void TImgView::SetSelectionAspectRatio(double Value) {
  FAspect = Value;
  Invalidate();
}

bool TImgView::InSelection(int X, int Y) const {
  // Asks the mask rather than the box, so a point in the corner of an ellipse's box counts as
  // outside.
  return FSelected && const_cast<TPxMask &>(FMask).IsPixelSet(ScrToBmpX(X), ScrToBmpY(Y));
}

std::vector<TPoint> TImgView::GripPoints() const {
  if (!FSelected || FSelKind != ivskRectangle || !SelectionOptions.testFlag(pxsoSizeable) || FAspect == 0)
    return {};
  const int L = BmpToScrX(FSelBox.Left), T = BmpToScrY(FSelBox.Top);
  // Right and Bottom lie just past the selection, so 1 is taken off to place the grips on its last
  // screen pixel.
  const int R = BmpToScrX(FSelBox.Right) - 1, B = BmpToScrY(FSelBox.Bottom) - 1;
  const int MX = (L + R) / 2, MY = (T + B) / 2;
  // Clockwise from the top-left corner.
  return {{L, T}, {MX, T}, {R, T}, {R, MY}, {R, B}, {MX, B}, {L, B}, {L, MY}};
}

// Returns 1 to 8 in the order of GripPoints, or 0. Where grips of a small selection overlap, the
// lowest number wins.
int TImgView::GripAt(int X, int Y) const {
  const std::vector<TPoint> G = GripPoints();
  for (size_t I = 0; I < G.size(); ++I)
    if (std::abs(G[I].X - X) <= GripHalf + 1 && std::abs(G[I].Y - Y) <= GripHalf + 1)
      return static_cast<int>(I) + 1;
  return 0;
}

void TImgView::DrawSelection() {
  if (!FSelected)
    return;
  const int CW = FBackBuffer.Width(), CH = FBackBuffer.Height();
  const int OX = OffsetX(), OY = OffsetY();
  // Pairs the visible part of the image on screen (DX to DH) with the mask pixels behind it (SX to
  // SH).
  TPxMaskView V;
  V.DX = std::max(0, OX);
  V.DY = std::max(0, OY);
  V.DW = std::min(CW, OX + ZoomedWidth()) - V.DX;
  V.DH = std::min(CH, OY + ZoomedHeight()) - V.DY;
  if (V.DW <= 0 || V.DH <= 0)
    return;
  V.SX = ScrToBmpX(V.DX);
  V.SY = ScrToBmpY(V.DY);
  // At zoom 200, 300 screen pixels need 150 mask pixels. The result is at least 1 and does not run
  // past the mask's edge.
  V.SW = std::max(1, std::min(FMask.Width() - V.SX, static_cast<int>(std::lround(V.DW * 100.0 / FZoom))));
  V.SH = std::max(1, std::min(FMask.Height() - V.SY, static_cast<int>(std::lround(V.DH * 100.0 / FZoom))));
  if (SelectionOptions.testFlag(pxsoMarkOuter))
    FMask.DrawOuterDarkness(&FBackBuffer, V);
  FMask.DrawOutline(FBackBuffer.Canvas(), V, SelectionColor1, SelectionColor2, FPhase);
  if (Tag == ThirdsTag && FSelKind == ivskRectangle && FBackBuffer.PixelFormat() == pf24bit) {
    // DrawThirds writes into the scan lines directly, so canvas drawing has to be finished first.
    FBackBuffer.EndPaint();
    const TRect S = SelectionRect();
    // The screen position of the next bitmap pixel less 1 is the last screen pixel of the
    // selection: at zoom 400 with no offset, Right 9 gives 40 - 1 = 39.
    DrawThirds(FBackBuffer, BmpToScrX(S.Left), BmpToScrY(S.Top), BmpToScrX(S.Right + 1) - 1,
               BmpToScrY(S.Bottom + 1) - 1);
  }
  TCanvas *C = FBackBuffer.Canvas();
  for (const TPoint &G : GripPoints()) {
    C->Pen().Color = clBlack;
    C->Brush().Color = clWhite;
    C->Rectangle(G.X - GripHalf, G.Y - GripHalf, G.X + GripHalf + 1, G.Y + GripHalf + 1);
  }
}

void TImgView::SaveSelectionToStream(TStream *Stream) {
  // Seven 32-bit values: the tag, the kind with 0x100 added for an inverted selection, the number
  // of points and the box. The points follow as they lie in memory, so the layout of TPoint is
  // part of the format.
  const int32_t Head[7] = {SelectionStreamTag,
                           FSelected ? int32_t(FSelKind) | (FInverted ? 0x100 : 0) : 0,
                           int32_t(FSelPoints.size()),
                           FSelBox.Left,
                           FSelBox.Top,
                           FSelBox.Right,
                           FSelBox.Bottom};
  Stream->WriteBuffer(Head, sizeof(Head));
  if (!FSelPoints.empty())
    Stream->WriteBuffer(FSelPoints.data(), int64_t(FSelPoints.size() * sizeof(TPoint)));
}

void TImgView::LoadSelectionFromStream(TStream *Stream) {
  int32_t Head[7];
  Stream->ReadBuffer(Head, sizeof(Head));
  const int64_t Bytes = int64_t(Head[2]) * int64_t(sizeof(TPoint));
  // The flag is read and stripped before the range check, which would otherwise reject inverted
  // selections.
  const bool Inverted = Head[1] & 0x100;
  Head[1] &= 0xFF;
  // Checked before the vector is made, so a damaged count raises the error instead of a huge
  // allocation. Bytes is computed in 64 bits, so a large count cannot wrap.
  if (Head[0] != SelectionStreamTag || Head[1] < ivskNone || Head[1] > ivskPolygon || Head[2] < 0 ||
      Bytes > Stream->Size() - Stream->Position())
    throw EReadError("Invalid selection stream");
  std::vector<TPoint> P(static_cast<size_t>(Head[2]));
  if (Bytes)
    Stream->ReadBuffer(P.data(), Bytes);
  if (Head[1] == ivskNone || P.empty()) {
    DeSelect();
    return;
  }
  // The box comes from the stream as saved; the mask is built again from the points for the
  // present image.
  FSelBox = TRect(Head[3], Head[4], Head[5], Head[6]);
  SetSelectionPoints(std::move(P), TImgViewSelectionKind(Head[1]), true, Inverted);
}

// Moves the selection (dkMove) or one grip (dkGrip) to client point (X, Y).
void TImgView::DragSelectionTo(int X, int Y, bool Final) {
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  const int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
  if (FDrag->Kind == TDrag::dkMove) {
    const TRect &S = FDrag->StartBox;
    // Limits the shift so the box stays inside the image without shrinking: a box from 10 to 60 in
    // a width of 100 may move by -10 to 40.
    const int DX = std::clamp(BX - FDrag->BmpX, -S.Left, W - S.Right);
    const int DY = std::clamp(BY - FDrag->BmpY, -S.Top, H - S.Bottom);
    // Each step starts from the points at the press, so a shape stopped at the edge returns
    // exactly when the mouse goes back.
    std::vector<TPoint> P = FDrag->StartPoints;
    for (TPoint &Pt : P)
      if (Pt.X != PxPolygonSeparator) {
        Pt.X += DX;
        Pt.Y += DY;
      }
    FSelBox = TRect(S.Left + DX, S.Top + DY, S.Right + DX, S.Bottom + DY);
    SetSelectionPoints(std::move(P), FSelKind, Final, FInverted);
  } else {
    TRect R = FDrag->StartBox;
    const int G = FDrag->Grip;
    const int CX = std::clamp(BX, 0, W), CY = std::clamp(BY, 0, H);
    // Corner grips move two sides and side grips one: 1, 7 and 8 lie on the left, 3 to 5 on the
    // right, 1 to 3 at the top and 5 to 7 at the bottom.
    if (G == 1 || G == 7 || G == 8)
      R.Left = CX;
    if (G == 3 || G == 4 || G == 5)
      R.Right = std::min(W, CX + 1); // the grip sits on the last pixel
    if (G == 1 || G == 2 || G == 3)
      R.Top = CY;
    if (G == 5 || G == 6 || G == 7)
      R.Bottom = std::min(H, CY + 1);
    if (FAspect > 0) {
      const int Hh = static_cast<int>(std::lround(std::abs(R.Right - R.Left) * FAspect));
      // Top grips keep the bottom edge in place, the others keep the top edge.
      if (G == 1 || G == 2 || G == 3)
        R.Top = R.Bottom - Hh;
      else
        R.Bottom = R.Top + Hh;
    }
    // A grip dragged past the opposite side turns the box over, so the sides are put in order
    // again.
    if (R.Left > R.Right)
      std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom)
      std::swap(R.Top, R.Bottom);
    // The height set by the aspect ratio can reach outside the image, so the box is cut once more.
    R = TRect(std::max(0, R.Left), std::max(0, R.Top), std::min(W, R.Right), std::min(H, R.Bottom));
    // An empty box is not applied, and the selection keeps its last shape.
    if (R.Right - R.Left < 1 || R.Bottom - R.Top < 1)
      return;
    FSelBox = R;
    SetSelectionPoints(RectPoints(R.Left, R.Top, R.Right, R.Bottom), ivskRectangle, Final);
  }
  if (!Final && OnSelectionChanging)
    OnSelectionChanging(this);
}
