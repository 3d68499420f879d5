// TImgVect: mouse modes, hit tests and grips, creating, selecting, moving and resizing objects,
// editing polylines, the measure hint and the view's keys.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/ImgVect.h"
#include "controls/ImgVectMath.h"
#include "controls/ImgVect_p.h"
#include "controls/PxEdit.h"
#include "controls/PxTextControl.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxGeometry.h"
#include "platform/KeyMapping.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Seed for an inverted box: Left and Top start at 1000000, Right and Bottom at -1000000. The first
// min/max step then replaces all four, so a first point (40, 30) gives the box 40, 30, 40, 30.
constexpr int NoBox = 1000000;

// True for kinds made by one press, drag and release through FinishCreation. Polylines and angles
// get their record at the first press and are completed in branches of their own.
bool IsCreationKind(TVectObjectKind K) {
  return K != okNone && K != okPolyline && K != okAngle;
}

// Distance from (X, Y) to the rectangle's edges; 0 inside when Solid.
double BoxDistance(const TRect &B, int X, int Y, bool Solid) {
  const bool Inside = X >= B.Left && X <= B.Right && Y >= B.Top && Y <= B.Bottom;
  if (Inside)
    return Solid ? 0 : double(std::min({X - B.Left, B.Right - X, Y - B.Top, B.Bottom - Y}));
  // Each axis contributes just its overshoot. For the box 0, 0, 100, 50 the point (103, 54) gives
  // DX 3 and DY 4, so the distance is 5.
  const double DX = X < B.Left ? B.Left - X : X > B.Right ? X - B.Right : 0;
  const double DY = Y < B.Top ? B.Top - Y : Y > B.Bottom ? Y - B.Bottom : 0;
  return std::hypot(DX, DY);
}

// Distance to the nearest segment. An empty list would yield 2147483647, so callers test for that
// first.
double PolylineDistance(const std::vector<TPoint> &P, int X, int Y, bool Closed) {
  if (P.size() == 1)
    return std::hypot(double(X - P[0].X), double(Y - P[0].Y));
  double D = 2147483647.0;
  for (size_t I = 1; I < P.size(); ++I)
    D = std::min(D, DistanceToSegment(X, Y, P[I - 1].X, P[I - 1].Y, P[I].X, P[I].Y));
  // The closing edge counts from three points on; with two it would repeat the segment already
  // measured.
  if (Closed && P.size() > 2)
    D = std::min(D, DistanceToSegment(X, Y, P.back().X, P.back().Y, P[0].X, P[0].Y));
  return D;
}

} // namespace

// ---- Modes

void TImgVect::SetObjectMouseMode(TVectMouseMode Modes) {
  // An open text edit ends even when the requested mode turns out to be the current one.
  EndTextEdit();
  if (Modes == FMouseMode)
    return;
  const bool WasEditing = FMouseMode & vmEditPolyline;
  // Modes exclude each other. When several new bits arrive at once, the first one in this order
  // wins and the rest are dropped; bits that were already on are not candidates.
  static const int Order[] = {0, 1, 2, 13, 3, 4, 5, 6, 12, 7, 8, 9, 10, 11, 14};
  int Chosen = -1;
  for (int Bit : Order)
    if ((Modes & (1 << Bit)) && !(FMouseMode & (1 << Bit))) {
      Chosen = Bit;
      break;
    }
  TVectMouseMode New;
  if (Chosen >= 0) {
    New = TVectMouseMode(1 << Chosen);
    // Bits from 2 upward switch off the view's own mouse interactions; bits 0 and 1 leave them
    // running.
    if (Chosen >= 2)
      TImgView::SetMouseInteract({});
  } else {
    // Nothing new was asked for, so this call just takes modes away and what remains is used as
    // given.
    New = TVectMouseMode(Modes & ~vmDragOnly);
  }
  FMouseMode = TVectMouseMode(New | (Modes & vmDragOnly));
  // ShowHintAt falls back on FHintValue when it measures 0, so a value left from the previous mode
  // must be cleared before the hint appears.
  FHintValue = 0;
  if (FMouseMode & (vmMeasureArea | vmMeasureLength))
    ShowHintAt(ClientWidth() / 2, ClientHeight() / 2);
  else
    HideHint();
  if (WasEditing || (FMouseMode & vmEditPolyline))
    Invalidate();
}

// The other half of the exclusion in SetObjectMouseMode: a non-empty view interaction removes the
// object modes except the two measuring ones and vmDragOnly. An empty value leaves FMouseMode
// alone.
void TImgVect::SetMouseInteract(TPxMouseInteract Value) {
  TImgView::SetMouseInteract(Value);
  if (Value) {
    FMouseMode &= TVectMouseMode(vmMeasureArea | vmMeasureLength | vmDragOnly);
    EndTextEdit();
  }
}

// Takes image coordinates. A point equal to the last one is ignored, so mouse moves within one
// image pixel add no duplicate vertices.
void TImgVect::AddPolylinePoint(int H, int X, int Y) {
  TVectObject *O = Object(H);
  if (!O || (!O->Points.empty() && O->Points.back() == TPoint(X, Y)))
    return;
  O->Points.emplace_back(X, Y);
  // PointsBox has no inverted seed, so the first point sets it outright before the general step
  // widens it.
  if (O->Points.size() == 1)
    O->PointsBox = TRect(X, Y, X, Y);
  TRect &P = O->PointsBox;
  P = TRect(std::min(P.Left, X), std::min(P.Top, Y), std::max(P.Right, X), std::max(P.Bottom, Y));
  // The object's box grows together with PointsBox. While a new polyline is drawn the two stay
  // equal, which means its points are shown at a scale of 1.
  O->Left = std::min(O->Left, X);
  O->Top = std::min(O->Top, Y);
  O->Right = std::max(O->Right, X);
  O->Bottom = std::max(O->Bottom, Y);
}

// To be called after vertices are moved, inserted or removed. PointsBox bounds the stored points
// and Left to Bottom bound the points as displayed; the pair defines the mapping between them, so
// both must be renewed together.
void TImgVect::RecomputePolylineBox(TVectObject &O) {
  if (O.Points.empty())
    return;
  // Mapped while both boxes still hold their old values. Writing either box earlier would change
  // the mapping halfway through.
  const std::vector<TPoint> M = MappedPolylinePoints(O);
  TRect B(INT_MAX, INT_MAX, INT_MIN, INT_MIN), P = B;
  for (size_t I = 0; I < M.size(); ++I) {
    B = TRect(std::min(B.Left, M[I].X), std::min(B.Top, M[I].Y), std::max(B.Right, M[I].X), std::max(B.Bottom, M[I].Y));
    const TPoint &Q = O.Points[I];
    P = TRect(std::min(P.Left, Q.X), std::min(P.Top, Q.Y), std::max(P.Right, Q.X), std::max(P.Bottom, Q.Y));
  }
  O.Left = B.Left;
  O.Top = B.Top;
  O.Right = B.Right;
  O.Bottom = B.Bottom;
  O.PointsBox = P;
}

// ---- Hit tests

double TImgVect::ObjectDistance(const TVectObject &O, int BX, int BY) const {
  // Works in image pixels. A result of -1 means the object cannot be hit, which HitTest filters
  // out; 0 means the point is on or inside it.
  switch (O.Kind) {
  case okLine:
  case okLineLabel: {
    double D = DistanceToSegment(BX, BY, O.Left, O.Top, O.Right, O.Bottom);
    // Measured from the edge of the stroke, not its centre line: with a pen width of 6, a point 2
    // pixels off the centre gives max(0, 2 - 3) = 0.
    if (O.PenWidth > 1)
      D = std::max(0.0, D - O.PenWidth / 2.0);
    return D;
  }
  case okRuler: return DistanceToSegment(BX, BY, O.Left, O.Top, O.Right, O.Bottom);
  case okEllipse:
  case okArc: {
    const TRect B = O.OrderedBox();
    const int RX = (B.Right - B.Left) / 2, RY = (B.Bottom - B.Top) / 2;
    const double CX = B.Left + (B.Right - B.Left) / 2.0, CY = B.Top + (B.Bottom - B.Top) / 2.0;
    // The outline is sampled at about one point per pixel of the smaller radius's circumference.
    // Radii 50 and 30 give trunc(188.5) = 188 samples, or 188 / 8 = 23 when unfilled. The minimum
    // of 2 covers flat boxes.
    int N = std::max(2, int(std::trunc(2 * std::numbers::pi * std::min(RX, RY))));
    const bool Filled = O.Kind == okEllipse && O.BrushStyle != bsClear;
    if (!Filled)
      N = std::max(2, N / 8);
    std::vector<TPoint> S(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I) {
      const double A = 2 * std::numbers::pi * I / N;
      S[size_t(I)] = TPoint(int(std::lround(CX + RX * std::cos(A))), int(std::lround(CY + RY * std::sin(A))));
    }
    double D = 2147483647.0;
    for (int I = 0; I < N; ++I) {
      // A filled ellipse is tested as spokes from the centre to the samples. Truncation turns
      // distances below 1 into 0, so points in the narrow gaps between spokes still count as
      // inside. Otherwise the samples are joined into a closed ring of chords, for an arc as well.
      if (Filled)
        D = std::min(D, std::trunc(DistanceToSegment(BX, BY, int(CX), int(CY), S[size_t(I)].X, S[size_t(I)].Y)));
      else
        D = std::min(D, DistanceToSegment(BX, BY, S[size_t(I)].X, S[size_t(I)].Y, S[size_t((I + 1) % N)].X,
                                          S[size_t((I + 1) % N)].Y));
    }
    return D;
  }
  case okPolyline: return O.Points.empty() ? -1 : PolylineDistance(MappedPolylinePoints(O), BX, BY, O.Closed);
  case okAngle: {
    std::vector<TPoint> P;
    // Points not placed yet hold VectUnsetPoint in X and are skipped, so an angle still being
    // built can be measured too.
    for (const TPoint &Q : O.AnglePoints)
      if (Q.X != VectUnsetPoint)
        P.push_back(Q);
    return P.empty() ? -1 : PolylineDistance(P, BX, BY, false);
  }
  case okBox:
  case okBitmap:
  case okText:
  case okTextBox: {
    TRect B = O.OrderedBox();
    if (O.Kind == okTextBox) {
      // A margin of 3 screen pixels converted to image pixels: 6 at zoom 50, and trunc(1.5) = 1 at
      // zoom 200. The lower bound avoids dividing by zero.
      const int G = int(std::trunc(3 / std::max(Zoom() / 100, 1e-6)));
      B = TRect(B.Left - G, B.Top - G, B.Right + G, B.Bottom + G);
    }
    // A box without a brush is hit by its frame, so a point inside it has a distance to the
    // nearest edge and objects behind it can win.
    const bool Solid = O.Kind != okBox || O.BrushStyle != bsClear;
    return BoxDistance(B, BX, BY, Solid);
  }
  default: return -1;
  }
}

// Returns the handle of the nearest visible object, or -1. FOrder is walked from its end and a
// later candidate must be strictly nearer, so on equal distances the one closer to the end of
// FOrder wins.
int TImgVect::HitTest(int BX, int BY, bool SelectableOnly, double *Distance) const {
  double Best = 2147483647.0;
  int Hit = -1;
  for (auto It = FOrder.rbegin(); It != FOrder.rend(); ++It) {
    // Handles in FOrder must refer to existing objects, as the entry is dereferenced without a
    // test.
    const TVectObject &O = *FObjects[size_t(*It)];
    if ((SelectableOnly && !(O.Options & voSelectable)) || !OutputBoxVisible(O))
      continue;
    const double D = ObjectDistance(O, BX, BY);
    if (D >= 0 && D < Best) {
      Best = D;
      Hit = *It;
    }
  }
  // MaxSelectionDistance is in screen pixels: 5 at zoom 200 allows 2.5 image pixels. A negative
  // value lifts the limit, and then the nearest object is hit however far away it is.
  if (Hit >= 0 && MaxSelectionDistance >= 0 && Best > MaxSelectionDistance * 100.0 / Zoom())
    Hit = -1;
  // Receives the best distance even when the limit has just rejected the hit, and 2147483647 when
  // there was no candidate.
  if (Distance)
    *Distance = Best;
  return Hit;
}

// Takes screen coordinates. Returns 0 for no grip, 3 for moving, and otherwise the corner or side
// number that ResizeByGrip understands. The first selected object that matches wins, and Handle is
// written just when there is a match.
int TImgVect::GripAt(int X, int Y, int *Handle) const {
  const auto On = [&](const QPoint &C) {
    // The square is half open: with GripSize 4 it covers C - 4 to C + 3, eight pixels each way.
    return X >= C.x() - GripSize && X < C.x() + GripSize && Y >= C.y() - GripSize && Y < C.y() + GripSize;
  };
  const int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
  for (int H : FSelection) {
    const TVectObject *O = Object(H);
    if (!O)
      continue;
    const auto Grips = VectGripPoints(this, *O);
    const TRect B = O->OrderedBox();
    const QPoint Ctr((BmpToScrX(B.Left) + BmpToScrX(B.Right)) / 2, (BmpToScrY(B.Top) + BmpToScrY(B.Bottom)) / 2);
    // Without a centre grip, the object's body acts as the move grip. The test for 0 or more keeps
    // out the -1 of objects that cannot be hit.
    const bool Body = !ShowCenterGrip && ObjectDistance(*O, BX, BY) >= 0 && ObjectDistance(*O, BX, BY) < 1;
    int G = 0;
    if (O->Kind == okAngle) {
      // Angles are not resized, so each of their grips means move.
      for (const auto &[N, P] : Grips)
        if (On(P))
          G = 3;
      if (Body || On(Ctr))
        G = 3;
    } else {
      if (On(Grips[0].second))
        G = 1;
      else if (On(Grips[1].second))
        G = 2;
      else if (Body || On(Ctr))
        G = 3;
      // Grips after the first two override what was found so far, and the last match wins where
      // grips overlap on a small object. The list must hold at least two entries, for grips 1 and
      // 2.
      for (size_t I = 2; I < Grips.size(); ++I)
        if (On(Grips[I].second))
          G = Grips[I].first;
      // An object that may not be resized is moved by whichever grip was caught.
      if (G && !(O->Options & voSizeable))
        G = 3;
    }
    if (G) {
      if (Handle)
        *Handle = H;
      return G;
    }
  }
  return 0;
}

void TImgVect::SelectAtPoint(int BX, int BY, TShiftState Shift, bool OnPress) {
  const int H = HitTest(BX, BY, true);
  const bool Add = Shift.testFlag(ssShift) || Shift.testFlag(ssCtrl);
  if (H < 0) {
    // A click on empty space clears the selection unless Shift is held.
    if (!Shift.testFlag(ssShift) && !FSelection.empty()) {
      FSelection.clear();
      SelectionChangedEvent();
    }
  } else if (IsObjectSelected(H) && OnPress && SelectOnMouseDown) {
    // Pressing on an already selected object changes nothing yet, so a whole group can be dragged
    // by any member. If the button comes up without movement, mouseReleaseEvent calls again with
    // OnPress false and the click takes effect.
    FDeferredSelect = true;
    return;
  } else if (!IsObjectSelected(H)) {
    if (!Add)
      FSelection.clear();
    FSelection.push_back(H);
    SelectionChangedEvent();
  } else if (Add) {
    // Shift or Ctrl on a selected object takes it out of the selection.
    FSelection.erase(std::find(FSelection.begin(), FSelection.end(), H));
    SelectionChangedEvent();
  } else {
    // A plain click on a member of a group reduces the selection to that object. This is reached
    // from the release, never from the press.
    FSelection.assign(1, H);
    SelectionChangedEvent();
  }
  Invalidate();
}

// ---- Mouse

void TImgVect::mouseDoubleClickEvent(QMouseEvent *E) {
  // Qt's default double-click handler calls mousePressEvent. The flag is up for the length of the
  // base call so that such a press is recorded in FPressDouble and treated differently from a
  // single one.
  FInDoubleClick = true;
  TImgView::mouseDoubleClickEvent(E);
  FInDoubleClick = false;
}

void TImgVect::mousePressEvent(QMouseEvent *E) {
  TImgView::mousePressEvent(E);
  if (E->button() != Qt::LeftButton && E->button() != Qt::RightButton)
    return;
  const int X = int(E->position().x()), Y = int(E->position().y());
  const TShiftState Shift = ShiftStateOf(E->modifiers());
  const bool Left = E->button() == Qt::LeftButton;
  int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
  // State of this one press; the move and release handlers rely on it being reset here.
  FPressDouble = FInDoubleClick;
  FRightPress = !Left;
  FPressed = true;
  FMoved = false;
  FDeferredSelect = false;
  FKeepAspectThisMove = false;
  // An open editor is committed before the press can select, move or create anything.
  if (FEditHandle >= 0) {
    CommitEdit(false);
    Invalidate();
  }
  FEditVertex = FEditSegment = -1;
  FPress = TPoint(X, Y);
  // Taken once, so a mode change made by a callback during this press does not switch which of the
  // later branches run.
  const TVectMouseMode M = FMouseMode;

  static const std::pair<TVectMouseModeFlag, TVectObjectKind> Kinds[] = {
      {vmPutLine, okLine},     {vmPutLineLabel, okLineLabel}, {vmPutRuler, okRuler},
      {vmPutBox, okBox},       {vmPutEllipse, okEllipse},     {vmPutBitmap, okBitmap},
      {vmPutText, okText},     {vmPutTextBox, okTextBox},     {vmDragLength, okLine}};
  // The first matching flag decides the kind. vmDragLength draws an okLine as its rubber band, but
  // FinishCreation then reports a length and adds no object.
  for (const auto &[Flag, Kind] : Kinds)
    if (M & Flag) {
      FDrawKind = Kind;
      break;
    }
  if ((M & vmDragLength) && FDrawKind == okLine) {
    FHintShown = true;
    FHintValue = 0;
  }

  // An angle takes three presses, and FAngleClicks counts the points placed so far. The second
  // press of a double click is skipped so that it does not place a point.
  if ((M & vmPutAngle) && !FPressDouble) {
    if (FAngleHandle < 0) {
      FDrawKind = okAngle;
      FTemplate.Kind = okAngle;
      FTemplate.AnglePoints[0] = TPoint(BX, BY);
      FTemplate.AnglePoints[1] = FTemplate.AnglePoints[2] = TPoint(VectUnsetPoint, VectUnsetPoint);
      FTemplate.Left = FTemplate.Top = NoBox;
      FTemplate.Right = FTemplate.Bottom = -NoBox;
      // The record is added at the first press with an inverted box and two unset points; later
      // presses fill it in through FAngleHandle.
      FAngleHandle = AddRecord(FTemplate, this);
      FAngleClicks = 1;
      FSelection.clear();
    } else if (TVectObject *O = Object(FAngleHandle)) {
      const TPoint Prev = O->AnglePoints[FAngleClicks - 1];
      if (Shift.testFlag(ssCtrl)) {
        // Ctrl snaps the new point to a multiple of 45 degrees from the previous one. FPress
        // follows it, since the rubber band must start from the placed point.
        SnapTo45Degrees(Prev.X, Prev.Y, BX, BY);
        FPress = TPoint(BmpToScrX(BX), BmpToScrY(BY));
      }
      O->AnglePoints[FAngleClicks++] = TPoint(BX, BY);
      if (FAngleClicks == 3) {
        const TPoint V = O->AnglePoints[1];
        const int HW = std::abs(V.X - std::max(O->AnglePoints[0].X, O->AnglePoints[2].X));
        const int HH = std::abs(V.Y - std::max(O->AnglePoints[0].Y, O->AnglePoints[2].Y));
        O->Left = V.X - HW;
        O->Right = V.X + HW;
        O->Top = V.Y - HH;
        O->Bottom = V.Y + HH;
        // The template keeps the finished box, so a later object made by a click without a drag
        // gets this size.
        FTemplate.Left = O->Left;
        FTemplate.Top = O->Top;
        FTemplate.Right = O->Right;
        FTemplate.Bottom = O->Bottom;
        // The handle is copied and the drawing state cleared first, so that OnNewObject finds no
        // angle in progress.
        const int H = FAngleHandle;
        FAngleHandle = -1;
        FDrawKind = okNone;
        FRubber = rbNone;
        SelectObject(H);
        DoVectorialChanged();
        if (OnNewObject)
          OnNewObject(this, H);
      }
    }
    Invalidate();
  }

  if ((M & vmPutPolyline) && Left) {
    if (FPolyHandle < 0) {
      if (!FPressDouble) {
        FDrawKind = okPolyline;
        FTemplate.Kind = okPolyline;
        FTemplate.Left = FTemplate.Top = NoBox;
        FTemplate.Right = FTemplate.Bottom = -NoBox;
        FPolyHandle = AddRecord(FTemplate, this);
        // The record starts as a copy of the template, so points it may bring along are removed
        // before the first vertex.
        FObjects[size_t(FPolyHandle)]->Points.clear();
        AddPolylinePoint(FPolyHandle, BX, BY);
        FLastVertex = FPress;
        FSelection.clear();
        Invalidate();
      }
    } else {
      if (Shift.testFlag(ssCtrl)) {
        const TVectObject *O = Object(FPolyHandle);
        if (O && !O->Points.empty())
          SnapTo45Degrees(O->Points.back().X, O->Points.back().Y, BX, BY);
      }
      AddPolylinePoint(FPolyHandle, BX, BY);
      FLastVertex = TPoint(BmpToScrX(BX), BmpToScrY(BY));
      if (FPressDouble)
        FinishPolyline();
      Invalidate();
    }
  }

  if ((M & vmEditPolyline) && FSelection.size() == 1) {
    const TVectObject *O = Object(FSelection.front());
    if (O && O->Kind == okPolyline) {
      const auto &S = O->ScreenPoints;
      // ScreenPoints is in screen pixels, hence the raw mouse position. A vertex within 3 pixels
      // takes priority: the segment search below does not run once one is found.
      for (size_t I = 0; I < S.size() && FEditVertex < 0; ++I)
        if (std::abs(S[I].X - X) <= 3 && std::abs(S[I].Y - Y) <= 3)
          FEditVertex = int(I);
      // A closed polyline of four points has four segments, an open one three; the modulo below
      // joins the last point to the first.
      const size_t Segments = S.size() < 2 ? 0 : O->Closed ? S.size() : S.size() - 1;
      for (size_t I = 0; FEditVertex < 0 && I < Segments; ++I) {
        const TPoint &A = S[I], &B = S[(I + 1) % S.size()];
        if (DistanceToSegment(X, Y, A.X, A.Y, B.X, B.Y) < 1.5) {
          FEditSegment = int(I);
          break;
        }
      }
    }
  }

  if ((M & vmSelect) && !FPressDouble) {
    FGrip = GripAt(X, Y);
    // A press on a sizing grip must not change the selection. For the body or empty space the
    // selection is updated first and the grip looked up again, so a newly selected object can be
    // dragged in the same gesture.
    if ((FGrip == 0 || FGrip == 3) && SelectOnMouseDown) {
      SelectAtPoint(BX, BY, Shift, true);
      FGrip = GripAt(X, Y);
    }
    // ResizeByGrip takes the aspect ratio from this box, as it was at the press.
    if (FGrip)
      for (int H : FSelection)
        if (TVectObject *O = Object(H))
          O->DragStartBox = TRect(O->Left, O->Top, O->Right, O->Bottom);
  }

  if ((M & vmSelect) && FPressDouble) {
    double D = 0;
    const int H = HitTest(BX, BY, true, &D);
    if (H >= 0) {
      // The handler runs before the object is fetched, and the result is tested, since the handler
      // may have removed it.
      if (OnObjectDblClick)
        OnObjectDblClick(this, H);
      const TVectObject *O = Object(H);
      if (O && (O->Kind == okText || O->Kind == okTextBox) && D == 0)
        StartTextEdit(H);
    }
  }
  // FCur equal to FPress is how FinishCreation recognises a click without a drag. FDoneDX and
  // FDoneDY hold the movement already applied, in image pixels.
  FCur = FPress;
  FDoneDX = FDoneDY = 0;
}

void TImgVect::mouseMoveEvent(QMouseEvent *E) {
  TImgView::mouseMoveEvent(E);
  const int X = int(E->position().x()), Y = int(E->position().y());
  const TShiftState Shift = ShiftStateOf(E->modifiers());
  FLastMouse = TPoint(X, Y);
  const bool Down = E->buttons() & (Qt::LeftButton | Qt::RightButton);
  if (Down && FPressed && !FPressDouble) {
    // Once set, this stays set until the next press, even if the mouse returns to its starting
    // point.
    if (X != FPress.X || Y != FPress.Y)
      FMoved = true;
    if (FDrawKind != okNone) {
      FDragging = true;
      if (IsCreationKind(FDrawKind) && !(FTemplate.Options & voSizeable)) {
        // The release makes a template-sized object where the mouse is.
        FPress = FCur = TPoint(X, Y);
      } else {
        // Done before FPress is read, because a scroll reported to ScrollNotify shifts that point.
        AutoScrollAt(X, Y);
        int CX = X, CY = Y;
        switch (FDrawKind) {
        case okLine:
        case okLineLabel:
        case okRuler:
          if (Shift.testFlag(ssCtrl))
            SnapTo45Degrees(FPress.X, FPress.Y, CX, CY);
          FRubber = rbLine;
          break;
        case okEllipse:
          if (Shift.testFlag(ssCtrl)) {
            // Ctrl makes a circle from the larger distance, keeping the drag's direction. Pressing
            // at (100, 100) and moving to (130, 80) gives L = 30 and the corner (130, 70).
            const int L = std::max(std::abs(CX - FPress.X), std::abs(CY - FPress.Y));
            CX = FPress.X + (CX < FPress.X ? -L : L);
            CY = FPress.Y + (CY < FPress.Y ? -L : L);
          }
          FRubber = rbEllipse;
          break;
        case okPolyline:
          if (FPolyHandle >= 0 && !FRightPress) {
            int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
            // Shift or Ctrl holds the row of the last vertex, so the stroke runs horizontally.
            if (Shift.testFlag(ssShift) || Shift.testFlag(ssCtrl))
              BY = ScrToBmpY(FLastVertex.Y);
            AddPolylinePoint(FPolyHandle, BX, BY);
            FLastVertex = TPoint(BmpToScrX(BX), BmpToScrY(BY));
            Invalidate();
          }
          break;
        case okAngle: break;
        default: FRubber = rbRect; break;
        }
        FCur = TPoint(CX, CY);
        FRubberA = FPress;
        FRubberB = FCur;
        if (FDrawKind == okPolyline)
          FRubber = rbNone;
        viewport()->update();
      }
    } else if (FGrip) {
      DragGrips(X, Y, Shift);
    } else if ((FMouseMode & vmEditPolyline) && FEditVertex >= 0 && FSelection.size() == 1) {
      TVectObject *O = Object(FSelection.front());
      const double BPC = 100.0 / Zoom();
      // The total since the press is truncated and the part already applied is subtracted. At zoom
      // 200, three moves of one pixel give totals 0, 1, 1; truncating each half pixel separately
      // would never move the vertex.
      const int TDX = int(std::trunc((X - FPress.X) * BPC)), TDY = int(std::trunc((Y - FPress.Y) * BPC));
      if (O && O->Kind == okPolyline && size_t(FEditVertex) < O->Points.size() &&
          (TDX != FDoneDX || TDY != FDoneDY)) {
        DoBeforeVectorialChange();
        O->Points[size_t(FEditVertex)].X += TDX - FDoneDX;
        O->Points[size_t(FEditVertex)].Y += TDY - FDoneDY;
        FDoneDX = TDX;
        FDoneDY = TDY;
        RecomputePolylineBox(*O);
        Invalidate();
      }
    } else if ((FMouseMode & vmSelect) && RangeSelection) {
      FRubber = rbRange;
      FRubberA = FPress;
      FRubberB = TPoint(X, Y);
      // Without Shift the selection is rebuilt on each move, so objects leave it when the
      // rectangle shrinks. With Shift they are just added.
      if (!Shift.testFlag(ssShift))
        FSelection.clear();
      const TRect R(std::min(ScrToBmpX(FPress.X), ScrToBmpX(X)), std::min(ScrToBmpY(FPress.Y), ScrToBmpY(Y)),
                    std::max(ScrToBmpX(FPress.X), ScrToBmpX(X)), std::max(ScrToBmpY(FPress.Y), ScrToBmpY(Y)));
      for (int H : FOrder) {
        const TVectObject &O = *FObjects[size_t(H)];
        const TRect B = O.OrderedBox();
        // An object must lie wholly within the rectangle; touching it is not enough.
        if ((O.Options & voSelectable) && B.Left >= R.Left && B.Right <= R.Right && B.Top >= R.Top &&
            B.Bottom <= R.Bottom && !IsObjectSelected(H))
          FSelection.push_back(H);
      }
      SelectionChangedEvent();
      Invalidate();
    }
  } else if (!Down) {
    // Between presses of an unfinished shape, a rubber band runs from the last placed point to the
    // mouse.
    if (FPolyHandle >= 0 || FAngleHandle >= 0) {
      int CX = X, CY = Y;
      TPoint From = FLastVertex;
      if (FAngleHandle >= 0) {
        const TVectObject *O = Object(FAngleHandle);
        const TPoint P = O ? O->AnglePoints[std::max(0, FAngleClicks - 1)] : TPoint();
        From = TPoint(BmpToScrX(P.X), BmpToScrY(P.Y));
      }
      if (Shift.testFlag(ssCtrl))
        SnapTo45Degrees(From.X, From.Y, CX, CY);
      FRubber = rbLine;
      FRubberA = From;
      FRubberB = TPoint(CX, CY);
      viewport()->update();
    } else {
      // Hovering reports objects that cannot be selected as well.
      const int H = HitTest(ScrToBmpX(X), ScrToBmpY(Y), false);
      if (H >= 0 && OnObjectOver)
        OnObjectOver(this, H);
    }
    UpdateCursor(X, Y, Shift);
  }
  UpdateHint(X, Y);
}

void TImgVect::DragGrips(int X, int Y, TShiftState Shift) {
  DoBeforeVectorialChange();
  FDragging = true;
  AutoScrollAt(X, Y);
  int CX = X, CY = Y;
  const TVectObject *First = FSelection.empty() ? nullptr : Object(FSelection.front());
  if (Shift.testFlag(ssCtrl) && First && (FGrip == 1 || FGrip == 2) &&
      (First->Kind == okLine || First->Kind == okRuler || First->Kind == okLineLabel)) {
    // The dragged end snaps to 45 degrees from the other end.
    const int OX = BmpToScrX(FGrip == 1 ? First->Right : First->Left);
    const int OY = BmpToScrY(FGrip == 1 ? First->Bottom : First->Top);
    SnapTo45Degrees(OX, OY, CX, CY);
  }
  const double BPC = 100.0 / Zoom();
  const int TDX = int(std::trunc((CX - FPress.X) * BPC)), TDY = int(std::trunc((CY - FPress.Y) * BPC));
  // The step still to be applied, found from the truncated total as in vertex editing so that
  // rounding losses do not add up.
  int DX = TDX - FDoneDX, DY = TDY - FDoneDY;
  if (!DX && !DY)
    return;
  if (FGrip == 3 && !AllowOutsideMove && !IsEmpty()) {
    // The selection's box, moved by the step, stays inside the image.
    TRect U(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int H : FSelection)
      if (const TVectObject *O = Object(H)) {
        const TRect B = O->OrderedBox();
        U = TRect(std::min(U.Left, B.Left), std::min(U.Top, B.Top), std::max(U.Right, B.Right),
                  std::max(U.Bottom, B.Bottom));
      }
    // The whole step is refused, not shortened. In an image 100 wide, a right edge at 95 may move
    // by 4 but not by 5. FDoneDX and FDoneDY stay unchanged, so the next move is again measured
    // from the last accepted place.
    if (U.Left + DX < 0 || U.Top + DY < 0 || U.Right + DX >= PxBitmap()->GetWidth() ||
        U.Bottom + DY >= PxBitmap()->GetHeight())
      return;
  }
  FDoneDX = TDX;
  FDoneDY = TDY;
  const bool Keep = Shift.testFlag(ssAlt) || KeepAspectRatio;
  for (int H : FSelection) {
    if (OnObjectMoveResize)
      OnObjectMoveResize(this, H, FGrip, DX, DY);
    TVectObject *O = Object(H);
    if (!O)
      continue;
    // Set until the next press, so it also affects the objects that follow in the selection.
    if (O->Kind == okBitmap && !O->StyleOption)
      FKeepAspectThisMove = true;
    if (FGrip != 3) {
      if ((O->Options & voSizeable) && O->Kind != okAngle)
        ResizeByGrip(*O, FGrip, DX, DY, Keep || FKeepAspectThisMove);
    } else if (O->Options & voMovable) {
      // Moving a polyline's box is enough, since its points are mapped into it. Angle points are
      // absolute and have to be shifted one by one.
      O->Left += DX;
      O->Right += DX;
      O->Top += DY;
      O->Bottom += DY;
      if (O->Kind == okAngle)
        for (TPoint &P : O->AnglePoints)
          if (P.X != VectUnsetPoint) {
            P.X += DX;
            P.Y += DY;
          }
    }
  }
  Invalidate();
}

void TImgVect::ResizeByGrip(TVectObject &O, int Grip, int DX, int DY, bool Keep) {
  // Each grip moves its own edges and leaves the opposite ones in place. Edges may cross during
  // the drag; the release puts them in order again.
  switch (Grip) {
  case 1: O.Left += DX, O.Top += DY; break;
  case 2: O.Right += DX, O.Bottom += DY; break;
  case 4: O.Right += DX, O.Top += DY; break;
  case 5: O.Left += DX, O.Bottom += DY; break;
  case 6: O.Left += DX; break;
  case 7: O.Right += DX; break;
  case 8: O.Top += DY; break;
  case 9: O.Bottom += DY; break;
  default: return;
  }
  // Side grips, 6 to 9, change one dimension freely even when the ratio is kept.
  if (!Keep || Grip > 5)
    return;
  // The ratio comes from the box at the press, so rounding in one step does not carry into the
  // next.
  const double W = O.DragStartBox.Right - O.DragStartBox.Left, H = O.DragStartBox.Bottom - O.DragStartBox.Top;
  const double NW = O.Right - O.Left;
  if (NW * H == 0 || W == 0)
    return;
  // Height follows width, and the edge the grip holds is the one adjusted. A 200 by 100 box
  // widened to 300 gets a height of 300 * 100 / 200 = 150.
  if (Grip == 1 || Grip == 4)
    O.Top = int(std::lround(O.Bottom - NW * H / W));
  else
    O.Bottom = int(std::lround(O.Top + NW * H / W));
}

void TImgVect::FinishPolyline() {
  // The drawing state is cleared before any notification, so handlers find no polyline in
  // progress.
  const int H = FPolyHandle;
  FPolyHandle = -1;
  FDrawKind = okNone;
  FGrip = 0;
  FDragging = false;
  FRubber = rbNone;
  TVectObject *O = Object(H);
  if (!O)
    return;
  FTemplate.Left = O->Left;
  FTemplate.Top = O->Top;
  FTemplate.Right = O->Right;
  FTemplate.Bottom = O->Bottom;
  SelectObject(H);
  DoVectorialChanged();
  if (OnNewObject)
    OnNewObject(this, H);
}

void TImgVect::FinishCreation(int X, int Y, TShiftState Shift) {
  Q_UNUSED(X);
  Q_UNUSED(Y);
  Q_UNUSED(Shift);
  TVectObject &T = FTemplate;
  const int PX = ScrToBmpX(FPress.X), PY = ScrToBmpY(FPress.Y);
  // A click without a drag reuses the template's size. With 40 by 20 and a press at (100, 100),
  // centring gives 80 to 120 across and 90 to 110 down.
  if (FCur == FPress) {
    const int W = T.Right - T.Left, H = T.Bottom - T.Top;
    T.Left = CenterNewObjects ? PX - W / 2 : PX;
    T.Top = CenterNewObjects ? PY - H / 2 : PY;
    T.Right = T.Left + W;
    T.Bottom = T.Top + H;
  } else {
    T.Left = PX;
    T.Top = PY;
    T.Right = ScrToBmpX(FCur.X);
    T.Bottom = ScrToBmpY(FCur.Y);
  }
  T.Kind = FDrawKind;
  if (FMouseMode & vmDragLength) {
    const double Len = FHintValue;
    HideHint();
    if (OnDragLenEnd)
      OnDragLenEnd(this, Len);
    return;
  }
  SetKindDefaults(T);
  // A text box dragged to less than 10 both ways gets a default size of 200 by 80, counting both
  // edge pixels.
  if (T.Kind == okTextBox && std::abs(T.Right - T.Left) < 10 && std::abs(T.Bottom - T.Top) < 10) {
    T.OrderBox();
    T.Right = T.Left + 199;
    T.Bottom = T.Top + 79;
  }
  if (T.Kind == okBitmap && !T.StyleOption)
    if (TPxBitmap *Pic = GetObjectBitmap(-1); Pic && Pic->GetWidth() * Pic->GetHeight() > 1) {
      int W = std::max(3, std::abs(T.Right - T.Left) + 1), H = std::max(3, std::abs(T.Bottom - T.Top) + 1);
      const double Ratio = double(Pic->GetWidth()) / Pic->GetHeight();
      // The longer side of the drag is kept and the other follows the picture. With a ratio of 2,
      // 120 by 50 becomes 120 by 60, and 50 by 80 becomes 160 by 80.
      if (W < H)
        W = int(std::lround(H * Ratio));
      else
        H = int(std::lround(W / Ratio));
      T.Left = std::min(T.Left, T.Right);
      T.Top = std::min(T.Top, T.Bottom);
      T.Right = T.Left + W;
      T.Bottom = T.Top + H;
    }
  DoBeforeVectorialChange();
  const int H = AddRecord(T, this);
  FSelection.clear();
  if (OnNewObject)
    OnNewObject(this, H);
  SelectObject(H);
  // When the editor opens for a new text, the change is not announced here.
  if ((T.Kind == okText || T.Kind == okTextBox) && EditNewText)
    OpenEditor(H);
  else
    DoVectorialChanged();
}

void TImgVect::mouseReleaseEvent(QMouseEvent *E) {
  TImgView::mouseReleaseEvent(E);
  // FPressed is cleared for any button, but a release completes an action just for the left button
  // and after a press seen here.
  const bool WasPressed = FPressed;
  FPressed = false;
  if (E->button() != Qt::LeftButton || !WasPressed)
    return;
  const int X = int(E->position().x()), Y = int(E->position().y());
  const TShiftState Shift = ShiftStateOf(E->modifiers());
  // The rubber band of an unfinished angle survives the release, because the next point is set by
  // another press.
  if (FRubber != rbNone && FAngleHandle < 0) {
    FRubber = rbNone;
    viewport()->update();
  }
  // Releasing the left button ends a polyline, whose vertices were gathered while dragging.
  if (FPolyHandle >= 0) {
    FinishPolyline();
    Invalidate();
    UpdateHint(X, Y);
    return;
  }
  const bool Creating = IsCreationKind(FDrawKind);
  // Under vmDragOnly a click without movement creates nothing. An editor opened by the press also
  // ends the gesture here, so the release does not disturb it.
  if ((Creating && (FMouseMode & vmDragOnly) && !FMoved) || FEditHandle >= 0) {
    if (Creating)
      FDrawKind = okNone;
    FGrip = 0;
    FDragging = false;
    return;
  }
  if (Creating) {
    FinishCreation(X, Y, Shift);
  } else if (FDrawKind != okAngle) {
    // True for a finished drag or for modes without selection; a click that did not move goes on
    // to the selection branch.
    if ((FGrip && (FMoved || FGrip != 3)) || !(FMouseMode & (vmSelect | vmEditPolyline)) || FMoved) {
      if (FGrip) {
        // A drag may have crossed the edges. Kinds whose two ends are distinct keep their order.
        for (int H : FSelection)
          if (TVectObject *O = Object(H); O && !O->KeepsPointOrder())
            O->OrderBox();
        DoVectorialChanged();
      }
    } else if (!SelectOnMouseDown || FDeferredSelect) {
      SelectAtPoint(ScrToBmpX(X), ScrToBmpY(Y), Shift, false);
    }
    if ((FMouseMode & vmEditPolyline) && FSelection.size() == 1) {
      TVectObject *O = Object(FSelection.front());
      if (O && O->Kind == okPolyline) {
        // Ctrl on a vertex deletes it, as long as at least two points remain.
        if (FEditVertex >= 0 && Shift.testFlag(ssCtrl) && O->Points.size() > 2 &&
            size_t(FEditVertex) < O->Points.size()) {
          DoBeforeVectorialChange();
          O->Points.erase(O->Points.begin() + FEditVertex);
          RecomputePolylineBox(*O);
          DoVectorialChanged();
        } else if (FEditSegment >= 0 && size_t(FEditSegment) < O->Points.size()) {
          // Undoes the display mapping to get a stored point. If PointsBox spans 0 to 100 and the
          // object 50 to 250, SX is 2 and a click at 150 gives (150 - 50) / 2 = 50. A zero extent
          // uses a scale of 1.
          const TRect PB = O->PointsBox;
          const double SX = PB.Right != PB.Left ? double(O->Right - O->Left) / (PB.Right - PB.Left) : 1;
          const double SY = PB.Bottom != PB.Top ? double(O->Bottom - O->Top) / (PB.Bottom - PB.Top) : 1;
          const int PX = int(std::lround((ScrToBmpX(X) - O->Left) / (SX == 0 ? 1 : SX) + PB.Left));
          const int PY = int(std::lround((ScrToBmpY(Y) - O->Top) / (SY == 0 ? 1 : SY) + PB.Top));
          DoBeforeVectorialChange();
          // Goes in after the segment's first point. For the closing segment that position is the
          // end of the list.
          O->Points.insert(O->Points.begin() + FEditSegment + 1, TPoint(PX, PY));
          RecomputePolylineBox(*O);
          DoVectorialChanged();
        } else if (FEditVertex >= 0 && FMoved) {
          DoVectorialChanged();
        }
      }
    }
  }
  Invalidate();
  // An angle stays the current kind until its third press.
  if (FDrawKind != okAngle)
    FDrawKind = okNone;
  FGrip = 0;
  FDragging = false;
  if (FMouseMode & vmSelect) {
    // Reported after drags as well as clicks, and for objects that cannot be selected.
    const int H = HitTest(ScrToBmpX(X), ScrToBmpY(Y), false);
    if (H >= 0 && OnObjectClick)
      OnObjectClick(this, H);
  }
  UpdateHint(X, Y);
}

// ---- Cursors

void TImgVect::UpdateCursor(int X, int Y, TShiftState Shift) {
  if (FMouseMode & vmSelect) {
    // Uses the same test as the press, so the cursor shows what a press here would catch.
    switch (GripAt(X, Y)) {
    case 1:
    case 2: viewport()->setCursor(Qt::SizeFDiagCursor); return;
    case 4:
    case 5: viewport()->setCursor(Qt::SizeBDiagCursor); return;
    case 6:
    case 7: viewport()->setCursor(Qt::SizeHorCursor); return;
    case 8:
    case 9: viewport()->setCursor(Qt::SizeVerCursor); return;
    case 3: viewport()->setCursor(Qt::SizeAllCursor); return;
    default: SetCursorNumber(CursorNumber()); return;
    }
  }
  if ((FMouseMode & vmEditPolyline) && FSelection.size() == 1) {
    const TVectObject *O = Object(FSelection.front());
    if (O && O->Kind == okPolyline) {
      const auto &S = O->ScreenPoints;
      for (const TPoint &P : S)
        if (std::abs(P.X - X) <= 3 && std::abs(P.Y - Y) <= 3) {
          // Ctrl changes the cursor because a Ctrl click on a vertex deletes it.
          viewport()->setCursor(Shift.testFlag(ssCtrl) ? CursorOf(1792) : QCursor(Qt::SizeAllCursor));
          return;
        }
      const size_t Segments = S.size() < 2 ? 0 : O->Closed ? S.size() : S.size() - 1;
      for (size_t I = 0; I < Segments; ++I)
        if (DistanceToSegment(X, Y, S[I].X, S[I].Y, S[(I + 1) % S.size()].X, S[(I + 1) % S.size()].Y) < 1.5) {
          viewport()->setCursor(CursorOf(1791));
          return;
        }
      SetCursorNumber(CursorNumber());
    }
  }
}

// ---- Measure hint

double TImgVect::MeasureValue(int X, int Y) const {
  if (FMouseMode & (vmMeasureArea | vmMeasureLength)) {
    int N = 0;
    const TPoint *P = const_cast<TImgVect *>(this)->SelectionPoints(N);
    // A negative count is treated as no points.
    std::vector<TPoint> Points(P, P + std::max(N, 0));
    if (FMouseMode & vmMeasureArea)
      return PolygonsArea(Points, FUnitX, FUnitY);
    return PolygonsLength(Points, FUnitX, FUnitY, true);
  }
  if ((FMouseMode & vmDragLength) && FPressed) {
    const double BPC = 100.0 / Zoom();
    // Each axis is converted with its own unit factor before the two are combined, as pixels need
    // not be square.
    const double DX = (X - FPress.X + 1) * FUnitX * BPC, DY = (Y - FPress.Y + 1) * FUnitY * BPC;
    return std::sqrt(DX * DX + DY * DY);
  }
  return 0;
}

QString TImgVect::FormatMeasure(double Value, bool Area) const {
  QString T = FormatFixed(Value, FFloatPrecision, FFloatDigits) + u' ' + PxUnitText(FMUnit);
  if (Area)
    T += QChar(0x00B2);
  return T;
}

void TImgVect::ShowHintAt(int X, int Y) {
  FHintShown = true;
  double V = MeasureValue(X, Y);
  // When nothing can be measured, for instance after the button is up, the last value stays on
  // display. FinishCreation also reads the dragged length from FHintValue.
  if (V == 0)
    V = FHintValue;
  FHintValue = V;
  QString T = FormatMeasure(V, FMouseMode & vmMeasureArea);
  if (OnMeasureHint)
    OnMeasureHint(this, T);
  FHintText = T;
  const QFontMetrics M(FHintFont.ToQFont());
  const QRect Old = FHintRect;
  FHintPos = TPoint(std::max(0, X), std::max(0, Y));
  FHintRect = QRect(FHintPos.X, FHintPos.Y, M.horizontalAdvance(T) + 16, M.height() + 16);
  // Both the old and the new rectangle are repainted, or a moving hint would leave its former
  // image behind.
  viewport()->update(Old);
  viewport()->update(FHintRect);
}

void TImgVect::UpdateHint(int X, int Y) {
  if (FHintShown)
    ShowHintAt(X, Y);
}

void TImgVect::HideHint() {
  if (!FHintShown)
    return;
  FHintShown = false;
  viewport()->update(FHintRect);
}

void TImgVect::RepaintBitmapRect(const TRect &R) {
  Q_UNUSED(R);
  Invalidate();
}

// ---- Keys, size, focus and view changes

void TImgVect::keyPressEvent(QKeyEvent *E) {
  TShiftState Shift;
  const int Key = KeyEventToVirtualKey(*E, Shift);
  // The key goes on to the view afterwards, whether or not it was used here.
  if (Key == VK_ESCAPE && FEditHandle >= 0) {
    EndTextEdit();
  } else if (Key == VK_F2 && !FSelection.empty()) {
    const TVectObject *O = Object(FSelection.front());
    if (O && (O->Kind == okText || O->Kind == okTextBox))
      StartTextEdit(FSelection.front());
  }
  TImgView::keyPressEvent(E);
}

void TImgVect::resizeEvent(QResizeEvent *E) {
  TImgView::resizeEvent(E);
  EndTextEdit();
  Invalidate();
}

void TImgVect::ViewChangeNotify(int Change) {
  Q_UNUSED(Change);
  if (FEditHandle < 0)
    return;
  // The editor follows the object.
  const int H = FEditHandle;
  // The typed text is committed before the editor is opened again for the same object.
  CommitEdit(false);
  OpenEditor(H);
}

void TImgVect::ScrollNotify(int DX, int DY) {
  // Both points are in screen coordinates, so they move with the contents and keep marking the
  // same image position during a drag.
  FPress = TPoint(FPress.X + DX, FPress.Y + DY);
  FCur = TPoint(FCur.X + DX, FCur.Y + DY);
}

void TImgVect::focusInEvent(QFocusEvent *E) {
  TImgView::focusInEvent(E);
  // While a text is being edited, focus given to the view is passed on to whichever editor is
  // visible.
  if (FEditHandle >= 0) {
    if (FTextEdit->isVisible())
      FTextEdit->setFocus(Qt::OtherFocusReason);
    else if (FLineEdit->isVisible())
      FLineEdit->setFocus(Qt::OtherFocusReason);
  }
  Invalidate();
}

void TImgVect::focusOutEvent(QFocusEvent *E) {
  TImgView::focusOutEvent(E);
  Invalidate();
}
