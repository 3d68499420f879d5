// twbench masks DIR: draws the frame masks that ship in data/Mask/ (FrameMask01.png ..
// FrameMask12.png), 1200 x 900 8-bit grey PNGs written by the program's own PNG writer. White
// lets the image show, black covers it; edges are antialiased. Deterministic: the torn edge uses
// a fixed seed.

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

namespace {

// Draws twelve mask pictures with Qt and saves them through the image engine as numbered files in
// one folder. Each entry of the shape table makes its image by one of two routes: Field computes a
// grey level per pixel from a distance function, which suits wide soft edges, while Shape paints
// white on black and leaves only the antialiased rim grey. Masks walks the table in order and
// passes each image to Save, between the engine's start and its shutdown.
constexpr int W = 1200, H = 900;
constexpr double Pi = 3.14159265358979323846;

// A grey image from a distance-like function: 255 inside, falling to 0 over Feather pixels.
QImage Field(const std::function<double(double, double)> &Inside, double Feather) {
  QImage I(W, H, QImage::Format_Grayscale8);
  for (int Y = 0; Y < H; ++Y) {
    uchar *Row = I.scanLine(Y);
    for (int X = 0; X < W; ++X) {
      const double D = Inside(X + 0.5, Y + 0.5); // > 0 inside, in pixels from the edge
      // The clamp keeps negative distances from wrapping in uchar. With Feather 90, the feathered
      // rectangle's pixel X = 104 at mid-height has D = 104.5 - 60 = 44.5, which gives 126.
      Row[X] = uchar(std::lround(255 * std::clamp(D / Feather, 0.0, 1.0)));
    }
  }
  return I;
}

QImage Shape(const std::function<void(QPainter &)> &Draw) {
  QImage I(W, H, QImage::Format_ARGB32);
  I.fill(Qt::black);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  // Without a pen, shapes end exactly at their geometry instead of growing by an outline.
  P.setPen(Qt::NoPen);
  P.setBrush(Qt::white);
  Draw(P);
  // The painter must finish before the image is read for conversion.
  P.end();
  return I.convertToFormat(QImage::Format_Grayscale8);
}

QPainterPath Star(QPointF C, double Outer, double Inner, int Points) {
  QPainterPath Path;
  for (int I = 0; I < 2 * Points; ++I) {
    const double R = I % 2 ? Inner : Outer, A = -Pi / 2 + I * Pi / Points;
    const QPointF P(C.x() + R * std::cos(A), C.y() + R * std::sin(A));
    if (I == 0)
      Path.moveTo(P);
    else
      Path.lineTo(P);
  }
  Path.closeSubpath();
  return Path;
}

QPainterPath Heart() {
  QPainterPath P;
  P.moveTo(600, 820);
  // The two halves mirror each other about X = 600, so a control point moved on one side needs its
  // partner at 1200 - X moved too.
  P.cubicTo(380, 660, 130, 500, 170, 290);
  P.cubicTo(210, 90, 500, 60, 600, 250);
  P.cubicTo(700, 60, 990, 90, 1030, 290);
  P.cubicTo(1070, 500, 820, 660, 600, 820);
  P.closeSubpath();
  return P;
}

// A rectangle whose edges are rows of half discs.
QPainterPath Scalloped() {
  QPainterPath P;
  P.addRect(110, 110, W - 220, H - 220);
  const double R = 38;
  for (double X = 110 + R; X < W - 110; X += 2 * R) {
    P.addEllipse(QPointF(X, 110), R, R);
    P.addEllipse(QPointF(X, H - 110), R, R);
  }
  for (double Y = 110 + R; Y < H - 110; Y += 2 * R) {
    P.addEllipse(QPointF(110, Y), R, R);
    P.addEllipse(QPointF(W - 110, Y), R, R);
  }
  // Merges the discs with the rectangle; under the path's default odd-even fill their overlaps
  // would turn black.
  return P.simplified();
}

// A rectangle with a ragged edge from seeded noise.
QPolygonF Torn() {
  std::mt19937 Rng(20240611);
  std::uniform_real_distribution<double> Jitter(-22, 22);
  QPolygonF Poly;
  const double M = 90, Step = 12;
  const auto Edge = [&](QPointF From, QPointF To) {
    const double Len = std::hypot(To.x() - From.x(), To.y() - From.y());
    // The edges run clockwise on screen, so a positive offset along Normal moves the point
    // inwards.
    const QPointF Dir((To.x() - From.x()) / Len, (To.y() - From.y()) / Len), Normal(-Dir.y(), Dir.x());
    double Offset = 0;
    for (double S = 0; S < Len; S += Step) {
      // Carrying over 0.6 of the last offset makes neighbouring points drift together; the clamp
      // keeps the tear within 30 pixels of the line, as the sum could otherwise approach 55.
      Offset = std::clamp(0.6 * Offset + Jitter(Rng), -30.0, 30.0);
      Poly << From + Dir * S + Normal * Offset;
    }
  };
  Edge({M, M}, {W - M, M});
  Edge({W - M, M}, {W - M, H - M});
  Edge({W - M, H - M}, {M, H - M});
  Edge({M, H - M}, {M, M});
  return Poly;
}

// Name is only printed; a mask's place in the table decides its file number, so inserting an entry
// renumbers those after it.
struct TMask {
  const char *Name;
  std::function<QImage()> Draw;
};

const TMask MaskShapes[] = {
    {"soft oval vignette",
     [] {
       return Field(
           [](double X, double Y) {
             const double Dx = (X - W / 2.0) / (W / 2.0), Dy = (Y - H / 2.0) / (H / 2.0);
             // White up to about 0.42 of the way to the border ellipse (1 - 260 / 450), then
             // fading to black on it.
             return (1 - std::hypot(Dx, Dy)) * 450; // wide, soft fall-off
           },
           260);
     }},
    {"sharp oval", [] { return Shape([](QPainter &P) { P.drawEllipse(QRectF(80, 60, W - 160, H - 120)); }); }},
    {"circle", [] { return Shape([](QPainter &P) { P.drawEllipse(QPointF(W / 2.0, H / 2.0), 390, 390); }); }},
    {"rounded rectangle",
     [] { return Shape([](QPainter &P) { P.drawRoundedRect(QRectF(90, 90, W - 180, H - 180), 90, 90); }); }},
    {"feathered rectangle",
     [] {
       return Field([](double X, double Y) { return std::min({X - 60, W - 60 - X, Y - 60, H - 60 - Y}); }, 90);
     }},
    {"arch window",
     [] {
       return Shape([](QPainter &P) {
         QPainterPath Path;
         Path.moveTo(250, 840);
         Path.lineTo(250, 450);
         // The negative sweep goes from the left end over the top to (950, 450); a positive one
         // would pass through the bottom.
         Path.arcTo(QRectF(250, 100, 700, 700), 180, -180);
         Path.lineTo(950, 840);
         Path.closeSubpath();
         P.drawPath(Path);
       });
     }},
    {"heart", [] { return Shape([](QPainter &P) { P.drawPath(Heart()); }); }},
    {"star", [] { return Shape([](QPainter &P) { P.drawPath(Star({W / 2.0, H / 2.0 + 30}, 430, 180, 5)); }); }},
    {"diamond",
     [] {
       return Shape([](QPainter &P) {
         P.drawPolygon(QPolygonF({QPointF(W / 2.0, 40), QPointF(W - 80, H / 2.0), QPointF(W / 2.0, H - 40),
                                  QPointF(80, H / 2.0)}));
       });
     }},
    {"scalloped edge", [] { return Shape([](QPainter &P) { P.drawPath(Scalloped()); }); }},
    {"torn-paper edge", [] { return Shape([](QPainter &P) { P.drawPolygon(Torn()); }); }},
    {"double frame",
     [] {
       return Shape([](QPainter &P) {
         // Painting order matters: each rectangle covers the middle of the last, leaving a
         // 20-pixel white line, a 30-pixel black gap and the white opening.
         P.drawRect(QRectF(50, 50, W - 100, H - 100));
         P.setBrush(Qt::black);
         P.drawRect(QRectF(70, 70, W - 140, H - 140));
         P.setBrush(Qt::white);
         P.drawRect(QRectF(100, 100, W - 200, H - 200));
       });
     }},
};

bool Save(const QImage &Grey, const QString &File) {
  TPxBitmap B(W, H, px8Gray);
  for (int Y = 0; Y < H; ++Y) {
    const uchar *Row = Grey.constScanLine(Y);
    for (int X = 0; X < W; ++X)
      B.SetPixel8(X, Y, Row[X]);
  }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.SaveToFile(File);
  // Detaches the local bitmap while it still exists, so IO keeps no pointer to it.
  IO.SetAttachedPxBitmap(nullptr);
  return !IO.AbortFlag();
}

} // namespace

int Masks(int argc, char **argv) {
  // Must precede QGuiApplication, which picks its platform on construction; a platform already set
  // by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  if (Args.size() != 2)
    return 2;
  const QString Dir = Args[1];
  if (!QDir().mkpath(Dir)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(Dir));
    return 1;
  }
  InitImageCore();
  int Result = 0;
  int N = 0;
  for (const TMask &M : MaskShapes) {
    const QString File = QStringLiteral("%1/FrameMask%2.png").arg(Dir).arg(++N, 2, 10, QLatin1Char('0'));
    if (!Save(M.Draw(), File)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
      Result = 1;
      // Leaves the loop rather than the function, so the engine is still finalized; masks already
      // written stay.
      break;
    }
    std::printf("%s  %s\n", qPrintable(File), M.Name);
  }
  FinalizeImageCore();
  return Result;
}
