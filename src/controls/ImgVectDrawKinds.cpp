// TImgVect: the per-kind drawing rules shared by both renderers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "controls/ImgVectMath.h"
#include "controls/ImgVect_p.h"
#include "controls/PxTextControlEngine.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"

namespace {

// Turns an object into painter calls according to its kind, for both the plain and the compositing
// renderer. DrawVectObject dispatches to the kind's function, and TVectDrawContext supplies mapped
// coordinates, colours and pens, so the same code serves the view, a bitmap, an enlarged work
// bitmap and the grey alpha mask. Some functions write pixels directly; they end the painter first
// and begin it again afterwards, which resets pen, brush and font. Drawing is not free of side
// effects: it updates ScreenPoints, a highlighter's pen width and a text box's content.
constexpr double Pi = std::numbers::pi;

QPoint Out(const TVectDrawContext &C, int BX, int BY) {
  return QPoint(C.X(BX), C.Y(BY));
}

void DrawArrowLine(TVectDrawContext &C, QPainter &P, const TVectObject &O, QPoint A, QPoint B, int W) {
  P.setPen(C.Pen(O, W));
  P.setBrush(Qt::NoBrush);
  // Equal end points have no direction, and the unit vector below would divide by zero.
  if (!O.EndStyle || A == B) {
    P.drawLine(A, B);
    return;
  }
  const TArrowhead S = ArrowheadSizes(O.PenWidth, C.Z);
  const double DX = B.x() - A.x(), DY = B.y() - A.y(), L = std::hypot(DX, DY);
  const double UX = DX / L, UY = DY / L;
  const QPointF Tip(B);
  // The corners lie back from the tip along the line and half the width to either side. For a line
  // to (100, 0) with Corner 12, HalfWidth 4 and Notch 9, they are (88, 4) and (88, -4), with the
  // notch at (91, 0).
  const QPointF C1(Tip.x() - S.Corner * UX - S.HalfWidth * UY, Tip.y() - S.Corner * UY + S.HalfWidth * UX);
  const QPointF C2(Tip.x() - S.Corner * UX + S.HalfWidth * UY, Tip.y() - S.Corner * UY - S.HalfWidth * UX);
  const QPointF Notch(Tip.x() - S.Notch * UX, Tip.y() - S.Notch * UY);
  // The shaft stops at the notch, so a wide pen does not stick out beside the tip.
  P.drawLine(QPointF(A), Notch);
  QPen Outline = C.Pen(O, C.Z > 1 ? 2 : 1);
  // The head keeps a solid outline when the line itself is dashed or dotted.
  Outline.setStyle(Qt::SolidLine);
  P.setPen(Outline);
  P.setBrush(C.Col(O, O.PenColor));
  const QPointF Head[4] = {C1, Notch, C2, Tip};
  P.drawPolygon(Head, 4);
}

void SetBrush(const TVectDrawContext &C, QPainter &P, const TVectObject &O) {
  const Qt::BrushStyle S = QtBrushStyle(O.BrushStyle);
  // Styles without a Qt pattern clear the brush, so a fill left from earlier drawing cannot leak
  // into this object.
  P.setBrush(S == Qt::NoBrush ? QBrush() : QBrush(C.Col(O, O.BrushColor), S));
}

// Every pixel of R on Target combined with the brush colour: 24-bit channels ANDed, 8-bit bytes
// set to its red component.
void Highlight(QImage &Target, QRect R, QColor Brush) {
  R &= Target.rect();
  if (R.isEmpty())
    return;
  // Eight-bit targets are alpha masks here. Col() supplies the Transparency as grey, and it has to
  // be stored rather than ANDed, since the mask starts at zero and would stay zero.
  if (Target.format() == QImage::Format_Grayscale8 || Target.format() == QImage::Format_Indexed8) {
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      std::fill_n(Target.scanLine(Y) + R.left(), R.width(), uint8_t(Brush.red()));
    return;
  }
  const uint8_t Bl = uint8_t(Brush.blue()), Gr = uint8_t(Brush.green()), Re = uint8_t(Brush.red());
  for (int Y = R.top(); Y <= R.bottom(); ++Y) {
    uint8_t *Row = Target.scanLine(Y);
    if (Target.format() == QImage::Format_BGR888) {
      for (int X = R.left(); X <= R.right(); ++X) {
        Row[3 * X] &= Bl;
        Row[3 * X + 1] &= Gr;
        Row[3 * X + 2] &= Re;
      }
    } else if (Target.format() == QImage::Format_RGB888) {
      for (int X = R.left(); X <= R.right(); ++X) {
        Row[3 * X] &= Re;
        Row[3 * X + 1] &= Gr;
        Row[3 * X + 2] &= Bl;
      }
    } else {
      auto *Px = reinterpret_cast<QRgb *>(Row);
      // The alpha bits of the mask are set, so a 32-bit target keeps its own alpha.
      const QRgb M = qRgb(Re, Gr, Bl);
      for (int X = R.left(); X <= R.right(); ++X)
        Px[X] &= (M | 0xFF000000u);
    }
  }
}

// Draws Path with Pen onto a mask and ANDs the pen colour into Target where the mask is set;
// the fill is painted as usual.
void MaskedStroke(QPainter &P, QImage &Target, const QPainterPath &Path, const QPen &Pen, const QBrush &Fill) {
  if (Fill.style() != Qt::NoBrush) {
    P.setPen(Qt::NoPen);
    P.setBrush(Fill);
    P.drawPath(Path);
  }
  if (Pen.style() == Qt::NoPen)
    return;
  // The rectangle is widened by the full pen width plus 2, so thick strokes, round caps and joins
  // are not cut off by the mask.
  const int G = std::max(1, Pen.width()) + 2;
  const QRect R = Path.controlPointRect().toAlignedRect().adjusted(-G, -G, G, G) & Target.rect();
  if (R.isEmpty())
    return;
  QImage Mask(R.size(), QImage::Format_Grayscale8);
  Mask.fill(0);
  {
    QPainter M(&Mask);
    QPen MP = Pen;
    // The stroke's shape matters here and not its colour: the loop below takes any non-zero mask
    // byte as covered.
    MP.setColor(Qt::white);
    M.setPen(MP);
    M.setBrush(Qt::NoBrush);
    M.translate(-R.topLeft());
    M.drawPath(Path);
  }
  // The loop writes to the image's memory, so the painter must be finished first. The begin at the
  // end resets its state, and callers have to set pen and brush anew.
  P.end();
  // With an AND a black pen gives black and a white pen changes nothing. On a work bitmap filled
  // with the pen colour the result is that colour again.
  const QColor Col = Pen.color();
  const uint8_t Re = uint8_t(Col.red()), Gr = uint8_t(Col.green()), Bl = uint8_t(Col.blue());
  const QImage::Format F = Target.format();
  for (int Y = 0; Y < R.height(); ++Y) {
    const uint8_t *MRow = Mask.constScanLine(Y);
    uint8_t *Row = Target.scanLine(R.top() + Y);
    for (int X = 0; X < R.width(); ++X) {
      if (!MRow[X])
        continue;
      const int TX = R.left() + X;
      if (F == QImage::Format_Grayscale8 || F == QImage::Format_Indexed8) {
        Row[TX] &= Re;
      } else if (F == QImage::Format_BGR888) {
        Row[3 * TX] &= Bl, Row[3 * TX + 1] &= Gr, Row[3 * TX + 2] &= Re;
      } else if (F == QImage::Format_RGB888) {
        Row[3 * TX] &= Re, Row[3 * TX + 1] &= Gr, Row[3 * TX + 2] &= Bl;
      } else {
        reinterpret_cast<QRgb *>(Row)[TX] &= qRgb(Re, Gr, Bl) | 0xFF000000u;
      }
    }
  }
  P.begin(&Target);
}

void DrawPicture(TVectDrawContext &C, QPainter &P, TVectObject &O) {
  const TRect B = O.OrderedBox();
  const int X1 = C.X(B.Left), Y1 = C.Y(B.Top), X2 = C.X(B.Right + 1), Y2 = C.Y(B.Bottom + 1);
  TPxBitmap *Pic = nullptr;
  // An index outside the table, like a slot without a bitmap, leaves Pic null and leads to the
  // crossed frame below.
  if (O.BitmapIndex >= 0 && O.BitmapIndex < int(C.View->BitmapTable().size()))
    Pic = C.View->BitmapTable()[size_t(O.BitmapIndex)].Bitmap.get();
  const int W = C.PenWidth(O);
  if (!Pic) {
    P.setPen(C.Pen(O, W));
    P.setBrush(Qt::NoBrush);
    P.drawLine(X1, Y1, X2 - 1, Y2 - 1);
    P.drawLine(X2 - 1, Y1, X1, Y2 - 1);
    P.drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
    return;
  }
  int IX1 = X1, IY1 = Y1, IX2 = X2, IY2 = Y2;
  if (O.BitmapBorder && W > 0) {
    const QColor Frame = C.Col(O, O.PenColor);
    const QRect Outer(X1, Y1, X2 - X1, Y2 - Y1);
    const QRect Inner = Outer.adjusted(W, W, -W, -W);
    P.setPen(Qt::NoPen);
    P.setBrush(Frame);
    // QPainterPath fills by the odd-even rule, so the inner rectangle becomes a hole and the frame
    // does not paint under the picture.
    QPainterPath Ring;
    Ring.addRect(Outer);
    Ring.addRect(Inner);
    P.drawPath(Ring);
    // The painter reaches the colour image alone, so the frame's alpha is written pixel by pixel,
    // cut to the channel's size. Without it the frame would vanish when the work bitmap is
    // blended.
    if (C.Work) {
      // Opaque in the alpha channel.
      P.end();
      TPxBitmap *A = C.Work->GetAlphaChannel();
      for (int Y = std::max(0, Outer.top()); Y <= std::min(Outer.bottom(), A->GetHeight() - 1); ++Y)
        for (int X = std::max(0, Outer.left()); X <= std::min(Outer.right(), A->GetWidth() - 1); ++X)
          if (!Inner.contains(X, Y))
            A->SetPixel8(X, Y, uint8_t(O.Transparency));
      P.begin(C.Target);
    }
    IX1 += W, IY1 += W, IX2 -= W, IY2 -= W;
  }
  // The frame can use up the whole box: 6 pixels wide with W = 3 leaves nothing for the picture.
  if (IX2 <= IX1 || IY2 <= IY1)
    return;
  // Speed wins while dragging and in the first of two passes, whose picture is drawn over by the
  // second. Otherwise StyleOption or missing anti-aliasing selects the view's own filter, and
  // Lanczos is used for the rest.
  const TResampleFilter Filter = (C.Dragging || C.FirstOfTwo) ? rfNone
                                 : (O.StyleOption || !C.AntiAlias)                           ? C.View->BitmapResampleFilter()
                                                                                             : rfLanczos3;
  P.end();
  if (C.Work) {
    // When the context carries a mutex, it is held for the whole stretch, so contexts sharing that
    // mutex do not read pictures at the same time.
    std::unique_lock<std::mutex> Lock;
    if (C.PictureLock)
      Lock = std::unique_lock<std::mutex>(*C.PictureLock);
    Pic->StretchRectTo(C.Work, IX1, IY1, IX2 - IX1, IY2 - IY1, 0, 0, Pic->GetWidth(), Pic->GetHeight(), Filter,
                       O.Transparency);
  }
  else if (C.PlainTarget)
    Pic->StretchRectToTBitmap(C.PlainTarget, IX1 + C.OX, IY1 + C.OY, IX2 - IX1, IY2 - IY1, 0, 0, Pic->GetWidth(),
                              Pic->GetHeight(), O.Transparency, Filter, 0);
  P.begin(C.Target);
}

void DrawText(TVectDrawContext &C, QPainter &P, TVectObject &O, int Handle) {
  const TRect B = O.OrderedBox();
  const int X1 = C.X(B.Left), Y1 = C.Y(B.Top), X2 = C.X(B.Right), Y2 = C.Y(B.Bottom);
  const int BW = X2 - X1, BH = Y2 - Y1;
  // While the text is being edited on the view just a thin frame is drawn, one pixel outside the
  // box; bitmaps still get the full text.
  if (C.OnView && C.View->EditedObject() == Handle) {
    P.setPen(C.Pen(O, 1));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRect(X1 - 1, Y1 - 1, BW + 2, BH + 2));
    return;
  }
  const TLogFont LF = O.Font ? *O.Font : TLogFont{};
  QFont Font = QtFontOf(LF, C.Z, BH);
  Font.setStyleStrategy(QFont::PreferAntialias);
  P.setRenderHint(QPainter::TextAntialiasing, true);
  P.setFont(Font);
  const QFontMetrics M(Font);
  const QString Text = O.Text;
  // Path points are fractions of the box, so the curve follows when the object is moved or
  // resized.
  if (!O.PathPoints.empty() && !Text.isEmpty()) {
    std::vector<QPointF> Path;
    for (const TPxDPoint &Pt : O.PathPoints)
      Path.emplace_back(X1 + Pt.X * BW, Y1 + Pt.Y * BH);
    double Total = 0;
    for (size_t I = 1; I < Path.size(); ++I)
      Total += std::hypot(Path[I].x() - Path[I - 1].x(), Path[I].y() - Path[I - 1].y());
    // Characters are spread evenly by count and not by their widths: a path of 250 pixels with 8
    // characters gives steps of 31. A step of 0 means the path is too short, and nothing is drawn.
    const int Spacing = int(Total / Text.size());
    if (Spacing <= 0 || Path.size() < 2)
      return;
    P.setPen(C.Col(O, O.PenColor));
    int Ch = 0;
    double Walked = 0, Next = 0;
    for (size_t I = 1; I < Path.size() && Ch < Text.size(); ++I) {
      const QPointF A = Path[I - 1], Bp = Path[I];
      const double L = std::hypot(Bp.x() - A.x(), Bp.y() - A.y());
      // Walked is the length of the finished segments and Next the distance of the coming
      // character. With segments of 100 and 150 and steps of 31, characters at 0, 31, 62 and 93
      // fall on the first; the one at 124 falls on the second at T = 24 / 150 = 0.16.
      while (Ch < Text.size() && Next <= Walked + L) {
        const double T = L > 0 ? (Next - Walked) / L : 0;
        const QPointF At(A.x() + (Bp.x() - A.x()) * T, A.y() + (Bp.y() - A.y()) * T);
        double Deg;
        // A PathAngle of -10 turns each character along its segment. Other values are a fixed
        // angle in tenths of a degree, negated because QPainter turns clockwise.
        if (O.PathAngle == -10)
          Deg = A.x() == Bp.x() ? (Bp.y() > A.y() ? 90 : 270) : std::atan2(Bp.y() - A.y(), Bp.x() - A.x()) * 180 / Pi;
        else
          Deg = -O.PathAngle / 10.0;
        const QString S(Text[Ch]);
        P.save();
        P.translate(At);
        P.rotate(Deg);
        P.drawText(QPointF(-M.horizontalAdvance(S) / 2.0, 0), S);
        P.restore();
        ++Ch;
        Next += Spacing;
      }
      Walked += L;
    }
    return;
  }
  P.setPen(C.Pen(O, C.PenWidth(O)));
  SetBrush(C, P, O);
  P.drawRect(QRect(X1, Y1, BW, BH));
  if (Text.isEmpty())
    return;
  const double A = LF.lfEscapement / 10.0 * Pi / 180;
  const int TH = M.height(), TW = M.horizontalAdvance(Text);
  // The offsets centre the rotated text, not its upright box. Without rotation, a box of 40 and a
  // text height of 16 give 12; at 90 degrees, a box of 100 and a text width of 60 give 80, so the
  // text starts low and runs upwards.
  const int VOff = int(std::trunc(BH - TH * std::cos(A) + TW * std::sin(A))) / 2;
  int HOff;
  // TextAlign 0 is left, 1 is right and anything else is centred. Without rotation, a text of 60
  // in a box of 100 starts at 0, 40 or 20.
  if (O.TextAlign == 0)
    HOff = std::abs(int(std::trunc(TH * std::sin(A))));
  else if (O.TextAlign == 1)
    HOff = int(std::trunc(BW - TW * std::cos(A)));
  else
    HOff = int(std::trunc(BW - TW * std::cos(A) - TH * std::sin(A))) / 2;
  P.save();
  P.setClipRect(QRect(X1, Y1, BW + 1, BH + 1));
  // The origin moves to the text's start before the rotation, so the text turns about that point
  // and not about the corner of the target.
  P.translate(X1 + HOff, Y1 + VOff);
  P.rotate(-LF.lfEscapement / 10.0);
  P.setPen(C.Col(O, O.PenColor));
  P.drawText(QPoint(0, M.ascent()), Text);
  P.restore();
}

void DrawTextBox(TVectDrawContext &C, QPainter &P, TVectObject &O, int Handle) {
  if (C.OnView && C.View->EditedObject() == Handle)
    return;
  const TRect B = O.OrderedBox();
  const int X1 = C.X(B.Left), Y1 = C.Y(B.Top), X2 = C.X(B.Right), Y2 = C.Y(B.Bottom);
  TPxTextEngine E;
  SetupTextBoxEngine(E, O, O.Font ? *O.Font : TLogFont{}, C.Z);
  E.PaintBox = C.PaintTextBoxBack;
  // In the mask pass the engine gets one grey for its drawing, since its own character colours
  // would otherwise be taken for opacity.
  if (C.AlphaPass)
    E.MaskColor = C.Col(O, O.PenColor);
  E.SetContent(O.Text, O.CharFormatIndex, O.CharFormats);
  E.Reset();
  // The engine scales by its own Zoom, so it receives the unzoomed size: a box from 10 to 209 at Z
  // = 2 is passed as 100 wide.
  E.LayoutText(&P, X1, Y1, int((X2 - X1 + 1) / C.Z), int((Y2 - Y1 + 1) / C.Z), false);
  // Text and formats return from the engine into the object, which is why the object is not const
  // here.
  E.TakeContent(O.Text, O.CharFormatIndex, O.CharFormats);
}

void DrawRuler(TVectDrawContext &C, QPainter &P, const TVectObject &O) {
  if (O.Left == O.Right && O.Top == O.Bottom)
    return;
  const QPoint A = Out(C, O.Left, O.Top), B = Out(C, O.Right, O.Bottom);
  if (A == B)
    return;
  const QColor Col = C.Col(O, O.PenColor);
  QPen Pen = C.Pen(O, O.PenWidth);
  P.setPen(Pen);
  P.setBrush(Qt::NoBrush);
  P.drawLine(A, B);
  const TLogFont LF = O.Font ? *O.Font : TLogFont{};
  QFont Font;
  Font.setFamily(LogFontFace(LF).isEmpty() ? QStringLiteral("Arial") : LogFontFace(LF));
  Font.setPixelSize(std::max(3, int(std::trunc(std::abs(LF.lfHeight) * C.Z))));
  P.setFont(Font);
  const QFontMetrics M(Font);
  const double Ang = std::atan2(double(B.y() - A.y()), double(B.x() - A.x()));
  // Ticks and end bars are drawn along this direction, at right angles to the line.
  const double Q = Ang + Pi / 2;
  const double CQ = std::cos(Q), SQ = std::sin(Q);
  const int Dpi[2] = {C.View->DpiX(), C.View->DpiY()};
  // Units per bitmap pixel, kept apart for the two axes because the horizontal and vertical
  // resolution may differ.
  const double UX = PxUnitSize(O.RulerUnit, Dpi[0]) * C.View->Scale();
  const double UY = PxUnitSize(O.RulerUnit, Dpi[1]) * C.View->Scale();
  const QString Unit = PxUnitText(O.RulerUnit);
  if (O.RulerType == 0) {
    const double DX = O.Right - O.Left, DY = O.Bottom - O.Top;
    const double Len = std::hypot(DX * UX, DY * UY); // in units
    const QRect LineBox = QRect(A, B).normalized().adjusted(0, 0, 1, 1);
    // One tick per tenth of a unit, capped so that a tiny unit cannot stall the drawing. A length
    // of 3.25 gives 33 ticks, from 0 to 3.2.
    const int Ticks = int(std::min(200000.0, std::ceil(Len * 10)));
    // Lower left to upper right, or back, on screen.
    const bool Rising = (B.x() - A.x()) * (B.y() - A.y()) < 0;
    for (int I = 0; I < Ticks; ++I) {
      const double D = I / 10.0;
      if (D >= Len)
        break;
      // Each position is worked out from the start instead of adding up steps, so rounding errors
      // do not build up along a long ruler.
      const double T = Len > 0 ? D / Len : 0;
      const double FX = A.x() + (B.x() - A.x()) * T, FY = A.y() + (B.y() - A.y()) * T;
      if (!LineBox.contains(int(std::lround(FX)), int(std::lround(FY))))
        continue;
      // Whole units get the longest ticks, halves medium ones and the other tenths short ones.
      const int Half = int(std::trunc((I % 10 == 0 ? 12 : I % 5 == 0 ? 8 : 6) * C.Z));
      const QPointF E1(FX + Half * CQ, FY + Half * SQ), E2(FX - Half * CQ, FY - Half * SQ);
      P.drawLine(E2, E1);
      if (I % 10 == 0) {
        const QString S = QString::number(I / 10);
        const double H = 2.0 * M.height(), Bw = M.horizontalAdvance(S) / 2.0;
        int TX, TY;
        if (Rising) {
          TX = int(std::trunc(E1.x() + H * CQ - 2 * Bw * CQ + Bw * SQ));
          TY = int(std::trunc(E1.y() + H * SQ - Bw * CQ)) + 20;
        } else {
          TX = int(std::trunc(E1.x() + H * CQ + Bw * SQ));
          TY = int(std::trunc(E1.y() + H * SQ + Bw * CQ)) + 20;
        }
        // Text takes its colour from the pen, so a plain pen replaces the styled one for the
        // number and the styled pen is restored for the next tick.
        P.setPen(Col);
        P.drawText(QPoint(TX, TY + M.ascent()), S);
        P.setPen(Pen);
      }
    }
    return;
  }
  const int Bar = int(std::trunc(9 * C.Z));
  for (const QPoint &E : {A, B})
    P.drawLine(QPointF(E.x() - Bar * CQ, E.y() - Bar * SQ), QPointF(E.x() + Bar * CQ, E.y() + Bar * SQ));
  QString S = FormatFixed(DimensionLength({O.Left, O.Top}, {O.Right, O.Bottom}, UX, UY), C.View->FloatPrecision(),
                          C.View->FloatDigits()) +
              u' ' + Unit;
  if (O.RulerType == 1)
    S = u' ' + S;
  else if (O.RulerType == 3)
    S += u' ';
  const int TW = M.horizontalAdvance(S);
  const double L = std::hypot(double(B.x() - A.x()), double(B.y() - A.y()));
  // The type places the text at the start, in the middle or at the end. With a line of 200 and a
  // text of 60 that is 0, 70 or 140; the space added above keeps it off the end bar.
  const double Start = O.RulerType == 1 ? 0 : O.RulerType == 2 ? (L - TW) / 2 : L - TW;
  P.save();
  // After moving to A and turning, the line runs along the x axis, so the text needs just a
  // distance along it and a lift above it.
  P.translate(A);
  P.rotate(Ang * 180 / Pi);
  P.setPen(Col);
  P.drawText(QPointF(Start, -M.descent() - 2), S);
  P.restore();
}

void DrawAngle(TVectDrawContext &C, QPainter &P, const TVectObject &O) {
  P.setPen(C.Pen(O, O.PenWidth));
  P.setBrush(Qt::NoBrush);
  std::vector<QPoint> Pts;
  // An angle still being built has fewer points; the arms that exist are drawn, while arc and
  // value wait for the third.
  for (const TPoint &Pt : O.AnglePoints)
    if (Pt.X != VectUnsetPoint)
      Pts.push_back(Out(C, Pt.X, Pt.Y));
  for (size_t I = 1; I < Pts.size(); ++I)
    P.drawLine(Pts[I - 1], Pts[I]);
  if (Pts.size() < 3)
    return;
  // Measured on the stored points, so the value does not change with the rounding of the zoomed
  // positions.
  const double Deg = AngleAtVertex(O.AnglePoints[0], O.AnglePoints[1], O.AnglePoints[2]);
  QFont Font;
  Font.setFamily(QStringLiteral("Arial"));
  Font.setPixelSize(std::max(3, int(std::trunc(10 * C.Z))));
  P.setFont(Font);
  const QPoint V = Pts[1];
  const double A1 = std::hypot(double(Pts[0].x() - V.x()), double(Pts[0].y() - V.y()));
  const double A2 = std::hypot(double(Pts[2].x() - V.x()), double(Pts[2].y() - V.y()));
  // A quarter of the shorter arm keeps the arc between both arms: arms of 80 and 120 give a radius
  // of 20.
  const int R = int(std::trunc(std::min(A1, A2) / 4));
  if (R > 0) {
    auto Dir = [&](const QPoint &Q) { return std::atan2(-double(Q.y() - V.y()), double(Q.x() - V.x())) * 180 / Pi; };
    // Between the two arms, on the side the written angle measures (bitmap rows run down, so
    // the stream's counter-clockwise is clockwise on the screen).
    const double From = Dir(Pts[0]);
    double Span = Dir(Pts[2]) - From;
    // Brings the sweep into a non-negative turn: from 170 to -170 degrees the difference of -340
    // becomes 20. Without it the arc would run the other way round.
    while (Span < 0)
      Span += 360;
    // drawArc takes angles in sixteenths of a degree.
    P.drawArc(QRect(V.x() - R, V.y() - R, 2 * R, 2 * R), int(std::lround(From * 16)), int(std::lround(Span * 16)));
  }
  P.setPen(C.Col(O, O.PenColor));
  P.drawText(V + QPoint(2, -2), FormatFixed(Deg, C.View->FloatPrecision(), C.View->FloatDigits()) + QChar(0x00B0));
}

void DrawPolyline(TVectDrawContext &C, QPainter &P, TVectObject &O) {
  const TRect PB = O.PointsBox;
  // Points that all fall on one spot have no extent to scale or to stroke.
  if (PB.Left == PB.Right && PB.Top == PB.Bottom)
    return;
  QPolygon Poly;
  Poly.reserve(qsizetype(O.Points.size()));
  for (const TPoint &Pt : MappedPolylinePoints(O))
    Poly.append(Out(C, Pt.X, Pt.Y));
  // Shift and enlargement are taken out again, so the vertex markers get view pixels whichever
  // bitmap was drawn on: 30 with OX 60 and F 2 becomes 45.
  if (C.OnView) {
    O.ScreenPoints.resize(size_t(Poly.size()));
    for (qsizetype I = 0; I < Poly.size(); ++I)
      O.ScreenPoints[size_t(I)] = TPoint((Poly[I].x() + C.OX) / C.F, (Poly[I].y() + C.OY) / C.F);
  }
  QPainterPath Path;
  if (O.Closed)
    Path.addPolygon(Poly), Path.closeSubpath();
  else
    Path.addPolygon(Poly);
  const QPen Pen = C.Pen(O, C.PenWidth(O));
  QBrush Fill;
  if (O.Closed && QtBrushStyle(O.BrushStyle) != Qt::NoBrush)
    Fill = QBrush(C.Col(O, O.BrushColor), QtBrushStyle(O.BrushStyle));
  // The mask needs ordinary painting. MaskedStroke would AND the grey into a zeroed image and
  // leave the stroke without any coverage.
  if (C.AlphaPass) {
    P.setPen(Pen);
    P.setBrush(Fill);
    P.drawPath(Path);
    return;
  }
  MaskedStroke(P, *C.Target, Path, Pen, Fill);
}

} // namespace

void SetupTextBoxEngine(TPxTextEngine &E, const TVectObject &O, const TLogFont &LF, double Z) {
  const QString Face = LogFontFace(LF);
  // A font without a height falls back to -11, and one without a face to Arial, so the engine gets
  // a usable default.
  E.SetDefaultFont(Face.isEmpty() ? QStringLiteral("Arial") : Face, LF.lfHeight ? LF.lfHeight : -11,
                   CharFormatOfLogFont(LF, O.PenColor, O.BrushColor, O.BrushStyle, O.TextAlign).Style, O.PenColor);
  E.SetDefaultBackground(O.BrushColor, O.BrushStyle);
  E.BoxBrushColor = O.BrushColor;
  E.BoxBrushStyle = O.BrushStyle;
  E.DefaultAlign = O.TextAlign;
  E.OneFormat = O.FixedFormat;
  E.LineSpacing = O.LineSpacing;
  E.BorderColor = O.MemoBorderColor;
  E.BorderStyle = O.MemoBorderStyle;
  E.BorderWidth = O.PenWidth;
  E.FixedHeight = O.TextBoxValue;
  E.RoundCorners = O.Name == QLatin1String("Round");
  E.Zoom = Z;
}

std::vector<TPoint> MappedPolylinePoints(const TVectObject &O) {
  const TRect PB = O.PointsBox;
  // Scales from the box the points were recorded in to the object's present box: 0 to 50 mapped
  // onto 10 to 110 gives a factor of 2, and 25 becomes 60. If Right is less than Left the factor
  // is negative and the line is mirrored. A box without extent on an axis uses 1 to avoid dividing
  // by zero.
  const double SX = PB.Right != PB.Left ? double(O.Right - O.Left) / (PB.Right - PB.Left) : 1;
  const double SY = PB.Bottom != PB.Top ? double(O.Bottom - O.Top) / (PB.Bottom - PB.Top) : 1;
  std::vector<TPoint> R;
  R.reserve(O.Points.size());
  for (const TPoint &Pt : O.Points)
    R.emplace_back(O.Left + int(std::lround((Pt.X - PB.Left) * SX)), O.Top + int(std::lround((Pt.Y - PB.Top) * SY)));
  return R;
}

Qt::PenStyle QtPenStyle(uint8_t Style) {
  switch (Style) {
  case psDash: return Qt::DashLine;
  case psDot: return Qt::DotLine;
  case psDashDot: return Qt::DashDotLine;
  case psDashDotDot: return Qt::DashDotDotLine;
  case psClear: return Qt::NoPen;
  default: return Qt::SolidLine;
  }
}

// Value 1 has no case and ends as no brush, as do unknown values. Value 0 is the solid fill, which
// is why other code tests BrushStyle != 0 for a text box without a solid ground.
Qt::BrushStyle QtBrushStyle(uint8_t Style) {
  switch (Style) {
  case 0: return Qt::SolidPattern;
  case 2: return Qt::HorPattern;
  case 3: return Qt::VerPattern;
  case 4: return Qt::FDiagPattern;
  case 5: return Qt::BDiagPattern;
  case 6: return Qt::CrossPattern;
  case 7: return Qt::DiagCrossPattern;
  default: return Qt::NoBrush;
  }
}

QFont QtFontOf(const TLogFont &F, double Z, int BoxHeight) {
  QFont Q;
  const QString Face = LogFontFace(F);
  Q.setFamily(Face.isEmpty() ? QStringLiteral("Arial") : Face);
  int Px;
  // The sign of lfHeight selects its meaning. Zero fills the box, -12 at Z = 1.5 is a character
  // height of 18, and 20 at Z = 1 is a cell height that is reduced to 17.
  if (F.lfHeight == 0)
    Px = BoxHeight;
  else if (F.lfHeight < 0)
    Px = int(std::lround(-F.lfHeight * Z));
  else
    Px = int(std::lround(F.lfHeight * Z * 0.85)); // a cell height holds the internal leading
  // Qt accepts pixel sizes above zero only, and a small font at a low zoom can round down to 0.
  Q.setPixelSize(std::clamp(Px, 1, 4000));
  Q.setBold(F.lfWeight >= 700);
  Q.setItalic(F.lfItalic);
  Q.setUnderline(F.lfUnderline);
  Q.setStrikeOut(F.lfStrikeOut);
  return Q;
}

int TVectDrawContext::X(int BX) const {
  // The order is fixed: map to the view, enlarge by F, then subtract the origin, which is itself
  // in enlarged pixels. A view position of 45 with F 2 and OX 60 gives 30.
  return (OnView ? View->BmpToScrX(BX) : BX) * F - OX;
}

int TVectDrawContext::Y(int BY) const {
  return (OnView ? View->BmpToScrY(BY) : BY) * F - OY;
}

QColor TVectDrawContext::Col(const TVectObject &O, TColor C) const {
  // In the mask pass any colour asked for becomes the object's opacity as grey, so the drawing
  // functions build the alpha channel without knowing about it.
  if (AlphaPass) {
    const int G = std::clamp(O.Transparency, 0, 255);
    return QColor(G, G, G);
  }
  return ToQColor(C);
}

int TVectDrawContext::PenWidth(const TVectObject &O) const {
  return ZoomedPenWidth(O.PenWidth, Z, View->ZoomObjectsWidth());
}

QPen TVectDrawContext::Pen(const TVectObject &O, int Width) const {
  // Width 0 is Qt's cosmetic pen, which stays one pixel wide under any transformation. The test
  // below is needed because a requested width of 0 or less means no line here.
  QPen P(Col(O, O.PenColor), Width <= 1 ? 0 : Width, QtPenStyle(O.PenStyle), Qt::RoundCap, Qt::RoundJoin);
  if (O.PenStyle == psClear || Width <= 0)
    P.setStyle(Qt::NoPen);
  return P;
}

// Bounds the output from above without drawing. Visibility tests, the work bitmap's area and the
// recorded bounds rest on it, so a kind that draws further out than this gets cut off.
QRect EstimateOutputBox(const TVectDrawContext &C, const TVectObject &O) {
  const TRect B = O.OrderedBox();
  QRect R(QPoint(C.X(B.Left), C.Y(B.Top)), QPoint(C.X(B.Right + 1), C.Y(B.Bottom + 1)));
  R = R.normalized();
  // The larger of the zoomed and the stored pen width is used, with 3 pixels to spare for rounding
  // and outlines.
  int G = std::max(C.PenWidth(O), O.PenWidth) + 3;
  const int FontPx = O.Font ? int(std::abs(O.Font->lfHeight) * C.Z) + 2 : int(12 * C.Z);
  switch (O.Kind) {
  case okLine:
  case okLineLabel:
    if (O.EndStyle)
      G += ArrowheadSizes(O.PenWidth, C.Z).HalfWidth + 2;
    break;
  // Leaves room for ticks and numbers beside the line. A font height of 12 at Z = 1 makes FontPx
  // 14 and adds 12 + 84 + 60 + 168 = 324 pixels.
  case okRuler: G += int(12 * C.Z) + 2 * FontPx * 3 + 60 + FontPx * 12; break;
  case okAngle:
    // The points of an angle may lie outside its box, so they are joined in. Unset ones are
    // skipped, as their marker value would distort the rectangle.
    for (const TPoint &P : O.AnglePoints)
      if (P.X != VectUnsetPoint)
        R |= QRect(C.X(P.X), C.Y(P.Y), 1, 1);
    // Space above and to the right for the written value, which starts at the vertex.
    R.adjust(0, -int(14 * C.Z), int(100 * C.Z), 0);
    break;
  case okText:
    if (!O.PathPoints.empty())
      G += FontPx * 2;
    break;
  default: break;
  }
  return R.adjusted(-G, -G, G, G);
}

// Returns false when nothing was drawn, for a hidden object or an unknown kind; the callers then
// skip the mask and leave the recorded bounds alone.
bool DrawVectObject(TVectDrawContext &C, QPainter &P, TVectObject &O, int Handle) {
  if (!(O.Options & voVisible))
    return false;
  const int W = C.PenWidth(O);
  switch (O.Kind) {
  case okLine:
  case okLineLabel: DrawArrowLine(C, P, O, Out(C, O.Left, O.Top), Out(C, O.Right, O.Bottom), W); break;
  case okBox: {
    const int X1 = C.X(O.Left), Y1 = C.Y(O.Top), X2 = C.X(O.Right), Y2 = C.Y(O.Bottom);
    if (O.StyleOption) {
      // This changes the object itself, so a highlighter has a pen width of 1 from its first
      // drawing on.
      O.PenWidth = 1;
      P.end();
      Highlight(*C.Target, QRect(QPoint(X1, Y1), QPoint(X2, Y2)).normalized(), C.Col(O, O.BrushColor));
      P.begin(C.Target);
      break;
    }
    P.setPen(C.Pen(O, W));
    SetBrush(C, P, O);
    const QRect R(X1, Y1, X2 - X1, Y2 - Y1);
    if (O.Name == QLatin1String("Round"))
      P.drawRoundedRect(R, 10, 10);
    else
      P.drawRect(R);
    break;
  }
  case okEllipse:
    P.setPen(C.Pen(O, W));
    SetBrush(C, P, O);
    P.drawEllipse(QRect(C.X(O.Left), C.Y(O.Top), C.X(O.Right) - C.X(O.Left), C.Y(O.Bottom) - C.Y(O.Top)));
    break;
  case okArc: {
    const int X1 = C.X(O.Left), Y1 = C.Y(O.Top), X2 = C.X(O.Right), Y2 = C.Y(O.Bottom);
    const double RX = (X2 - X1) / 2.0, RY = (Y2 - Y1) / 2.0;
    auto Pt = [&](double A) {
      // The angle is in radians and rows run downwards, so growing angles go clockwise on the
      // screen. Offsets are cut to whole pixels, so two close angles can give the same point.
      return QPointF(X1 + std::trunc(RX + RX * std::cos(A)), Y1 + std::trunc(RY + RY * std::sin(A)));
    };
    const QPointF Ctr(X1 + RX, Y1 + RY);
    // Angles of the two points as seen on the screen, counter-clockwise from 3 o'clock.
    auto ScreenDeg = [&](QPointF Q) {
      // Dividing by the radii turns the ellipse back into a circle, as drawArc expects its angles.
      // The lower limit prevents a division by zero in a flat box.
      return std::atan2(-(Q.y() - Ctr.y()) / std::max(RY, 1e-9), (Q.x() - Ctr.x()) / std::max(RX, 1e-9)) * 180 / Pi;
    };
    const QPointF S = Pt(O.ArcStart), E = Pt(O.ArcEnd);
    const double From = ScreenDeg(S);
    double Span = ScreenDeg(E) - From;
    // The arc runs counter-clockwise from start to end: from 90 to 0 degrees gives -90 and so 270.
    // Equal points give 0, which becomes a full turn.
    while (Span <= 0)
      Span += 360;
    if (S == E)
      Span = 360;
    P.setPen(C.Pen(O, W));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRect(X1, Y1, X2 - X1, Y2 - Y1), int(std::lround(From * 16)), int(std::lround(Span * 16)));
    break;
  }
  case okBitmap: DrawPicture(C, P, O); break;
  case okText: DrawText(C, P, O, Handle); break;
  case okTextBox: DrawTextBox(C, P, O, Handle); break;
  case okRuler: DrawRuler(C, P, O); break;
  case okPolyline: DrawPolyline(C, P, O); break;
  case okAngle: DrawAngle(C, P, O); break;
  default: return false;
  }
  return true;
}
