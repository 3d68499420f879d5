/*
 * Carries zoom and then position from the view that changed to its partner. Follow keeps the two
 * from driving each other in turn, and CarryPosition either copies the scroll offset or maps the
 * centre point through ViewCentrePoint and ScrollPointToCentre. Zoom has to go first, since scroll
 * offsets count zoomed pixels.
 */
#include "ViewSync.h"

#include <algorithm>
#include <cmath>

#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"

void ViewCentrePoint(const TImgView &View, int &X, int &Y) {
  X = View.ScrToBmpX(View.ClientWidth() / 2);
  Y = View.ScrToBmpY(View.ClientHeight() / 2);
}

void ScrollPointToCentre(TImgView &View, int X, int Y) {
  const double Z = View.Zoom() / 100;
  // nearbyint rounds halves to the even neighbour: round(0.5) = 0 at 100 %.
  const int Half = int(std::nearbyint(Z / 2));
  // At 200 % with X = 100 and a client width of 301, the integer half is 150, so the offset is
  // ceil(200 - 150) + 1 = 51.
  View.SetViewXY(int(std::ceil(X * Z - View.ClientWidth() / 2)) + Half,
                 int(std::ceil(Y * Z - View.ClientHeight() / 2)) + Half);
}

void TViewSync::CarryPosition(const TImgView &Driver, TImgView &Follower) {
  TPxBitmap *A = Driver.PxBitmap(), *B = Follower.PxBitmap();
  if (!A || !B || Driver.IsEmpty() || Follower.IsEmpty())
    return;
  if (A->GetWidth() == B->GetWidth() && A->GetHeight() == B->GetHeight()) {
    if (Follower.ViewX() != Driver.ViewX() || Follower.ViewY() != Driver.ViewY())
      Follower.SetViewXY(Driver.ViewX(), Driver.ViewY());
    return;
  }
  int X = 0, Y = 0;
  ViewCentrePoint(Driver, X, Y);
  const double FX = double(X) / std::max(1, A->GetWidth()), FY = double(Y) / std::max(1, A->GetHeight());
  const int PX = std::clamp(int(std::nearbyint(FX * B->GetWidth())), 0, B->GetWidth());
  const int PY = std::clamp(int(std::nearbyint(FY * B->GetHeight())), 0, B->GetHeight());
  ScrollPointToCentre(Follower, PX, PY);
}

void TViewSync::Follow(TImgView &Driver, TImgView &Follower, int DriverNo) {
  // A change the follower reports while it is being set arrives with the other number and stops
  // here.
  if (Syncing != 0 && Syncing != DriverNo)
    return;
  Syncing = DriverNo;
  if (Follower.Zoom() != Driver.Zoom())
    Follower.SetZoom(Driver.Zoom());
  CarryPosition(Driver, Follower);
  Syncing = 0;
}
