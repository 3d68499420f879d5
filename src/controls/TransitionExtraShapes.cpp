// Region procedures of the extra effects built from polygons: the shred grids, diagonal wipes,
// sweeps, the starburst and the rotating shapes.

#include "TransitionExtra_p.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Half of u for the grids (u itself when 1 or less).
int GridCount(int u) {
  return u > 1 ? u / 2 : u;
}

void RectangularShred(const TXtra &X) {
  if (X.u <= 0)
    return;
  const int WP = X.w / X.u, HP = X.h / X.u;
  const int N = GridCount(X.u);
  const int CW = X.W / N, CH = X.H / N;
  std::vector<TRect> Rects;
  for (int Row = N; Row >= 0; --Row)
    for (int Col = N; Col >= 0; --Col)
      Rects.push_back(Rect(Col * CW - WP, Row * CH - HP, Col * CW + WP, Row * CH + HP));
  X.Clip(Rects);
}

// The triangles all have their right angle at the top left, so each is drawn as its rows: the
// pixels whose centres lie inside, as one-row rectangles (a path of 100 and more triangles is
// slow to fill at full screen).
void TriangularShred(const TXtra &X) {
  if (X.u <= 0)
    return;
  const int N = GridCount(X.u);
  const int WP = X.w / N, HP = X.h / N, CW = X.W / N, CH = X.H / N;
  if (WP <= 0 || HP <= 0)
    return;
  std::vector<TRect> Rows;
  for (int Row = N; Row >= 0; --Row)
    for (int Col = N; Col >= 0; --Col) {
      const int X0 = Col * CW - WP, Y0 = Row * CH - HP;
      for (int Y = std::max(Y0, 0); Y < std::min(Y0 + 2 * HP, X.H); ++Y) {
        // Right end of the row at the pixel centre: the hypotenuse from (X0 + 2WP, Y0) down to
        // (X0, Y0 + 2HP); pixels whose centres lie left of it.
        const double Right = X0 + 2.0 * WP * (1 - (Y + 0.5 - Y0) / (2.0 * HP));
        Rows.push_back(Rect(X0, Y, int(std::ceil(Right - 0.5)), Y + 1));
      }
    }
  X.Clip(Rows);
}

void Triangles(const TXtra &X, std::initializer_list<std::array<TPoint, 3>> List) {
  QPainterPath Path;
  Path.setFillRule(Qt::WindingFill);
  for (const auto &T : List)
    Path.addPath(CreateTriangleRegion(T[0], T[1], T[2]));
  X.Clip(Path);
}

void Sweep(const TXtra &X, bool Clockwise) {
  if (X.Percent == 0)
    return;
  const int CX = X.W / 2, CY = X.H / 2;
  const int Radius = int(std::ceil(std::sqrt(double(CX) * CX + double(CY) * CY)));
  const double Start = -std::numbers::pi / 2;
  const double Turn = X.Percent * std::numbers::pi / 50;
  X.Clip(CreatePieRegion({CX, CY}, Radius, X.Percent, Clockwise ? Turn + Start : -Turn + Start, Start));
}

void Rotated(const TXtra &X, std::vector<TPoint> Points) {
  RotatePoints(Points, {X.W / 2, X.H / 2}, X.Percent * std::numbers::pi / 50);
  X.Clip(PolygonRegion(Points));
}

} // namespace

const std::vector<TEffectRow> &XtraShapeRows() {
  static const std::vector<TEffectRow> Rows = {
      {109, {"Rectangular Shred", XTRA_DRAW(RectangularShred(X))}},
      {110, {"Triangular Shred to Top Left", XTRA_DRAW(TriangularShred(X))}},
      {131,
       {"Wipe diagonal from Top Left", XTRA_DRAW(Triangles(X, {{{{0, 0}, {2 * X.w, 0}, {0, 2 * X.h}}}}))}},
      {132,
       {"Wipe diagonal from Top Right",
        XTRA_DRAW(Triangles(X, {{{{X.W, 0}, {X.W - 2 * X.w, 0}, {X.W, 2 * X.h}}}}))}},
      {133,
       {"Wipe diagonal from Bottom Left",
        XTRA_DRAW(Triangles(X, {{{{0, X.H}, {2 * X.w, X.H}, {0, X.H - 2 * X.h}}}}))}},
      {134,
       {"Wipe diagonal from Bottom Right",
        XTRA_DRAW(Triangles(X, {{{{X.W, X.H}, {X.W - 2 * X.w, X.H}, {X.W, X.H - 2 * X.h}}}}))}},
      {135,
       {"Diagonal Sweep Clockwise", XTRA_DRAW(Triangles(X, {{{{X.W, 0}, {0, 0}, {X.W, X.h}}},
                                                            {{{X.W, X.H}, {0, X.H}, {0, X.H - X.h}}}}))}},
      {136,
       {"Diagonal Sweep Counter-Clockwise",
        XTRA_DRAW(
            Triangles(X, {{{{0, X.H}, {0, 0}, {X.w, X.H}}}, {{{X.W, X.H}, {X.W, 0}, {X.W - X.w, 0}}}}))}},
      {137, {"Sweep Clockwise", XTRA_DRAW(Sweep(X, true))}},
      {138, {"Sweep Counter-Clockwise", XTRA_DRAW(Sweep(X, false))}},
      {139,
       {"Starburst Clockwise from Center",
        XTRA_DRAW(const TPoint C(X.W / 2, X.H / 2); Triangles(X, {{{C, {0, X.H}, {0, X.H - X.h}}},
                                                                  {{{0, 0}, {X.w, 0}, C}},
                                                                  {{{X.W - X.w, X.H}, C, {X.W, X.H}}},
                                                                  {{C, {X.W, 0}, {X.W, X.h}}}}))}},
      {140,
       {"Rotational Rectangle",
        XTRA_DRAW(const int CX = X.W / 2; const int CY = X.H / 2; const int A = X.w / 2;
                  const int B = X.h / 2;
                  Rotated(X, {{CX - A, CY - B}, {CX + A, CY - B}, {CX + A, CY + B}, {CX - A, CY + B}}))}},
      {141,
       {"Rotational Star", XTRA_DRAW(const int CX = X.W / 2; const int CY = X.H / 2; const int A = X.w / 2;
                                     const int B = X.h / 2; Rotated(X, {{CX - 2 * X.w, CY},
                                                                        {CX - A, CY - B},
                                                                        {CX, CY - 2 * X.h},
                                                                        {CX + A, CY - B},
                                                                        {CX + 2 * X.w, CY},
                                                                        {CX + A, CY + B},
                                                                        {CX, CY + 2 * X.h},
                                                                        {CX - A, CY + B}}))}},
  };
  return Rows;
}
