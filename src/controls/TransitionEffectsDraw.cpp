/*
 * Turns a progress value from 0 to 1024 into one picture by copying, shifting, stretching or
 * blending two images of equal size into a frame the caller keeps between calls. Some branches
 * repaint the whole frame, while the wipes, corner slides, random, growing-centre and table-driven
 * effects only add to what earlier calls left there. Those need a first call at progress 0, which
 * puts the old picture in, and then progress that does not fall. The random effects also carry a
 * running count from call to call.
 */
#include "TransitionEffectsDraw.h"

#include <cmath>
#include <cstring>

#include "TransitionEffectsPixels.h"
#include "TransitionExtra.h"
#include "platform/base/RandomGenerator.h"

namespace {

// round() of the engine: nearest, halves to even.
int RoundEven(double V) {
  return static_cast<int>(std::nearbyint(V));
}

// Copies the W x H block of Src at (SX, SY) to (DX, DY) of Frame, cut by the edges.
void Move(QImage &Frame, int DX, int DY, const QImage &Src, int SX, int SY, int W, int H) {
  StretchRect(Frame, Bounds(DX, DY, W, H), Src, Bounds(SX, SY, W, H));
}

void CopyEnd(QImage &Frame, const QImage &End, int X, int Y, int W, int H) {
  CopyInPlace(Frame, End, Bounds(X, Y, W, H));
}

void RedColumn(QImage &Frame, int X) {
  // A wipe's edge equals the width at one end of its run, where there is no column left to paint.
  if (X < 0 || X >= Frame.width())
    return;
  for (int Y = 0; Y < Frame.height(); ++Y)
    reinterpret_cast<QRgb *>(Frame.scanLine(Y))[X] = qRgb(255, 0, 0);
}

void RedRow(QImage &Frame, int Y) {
  if (Y < 0 || Y >= Frame.height())
    return;
  QRgb *Line = reinterpret_cast<QRgb *>(Frame.scanLine(Y));
  for (int X = 0; X < Frame.width(); ++X)
    Line[X] = qRgb(255, 0, 0);
}

void RandomPoints(int P, const QImage &End, QImage &Frame, TRandomGenerator &Random, int &Drawn) {
  const int W = Frame.width();
  // The total per row grows with the square of P: W = 1024 and P = 512 give 1024 x 512 x 2.844 /
  // 1024 = 1456. Only the part beyond Drawn is painted now, and a K of 0 or less paints nothing.
  const int C = RoundEven(double(W) * P * (P / 180.0) / 1024);
  const int K = C - Drawn;
  Drawn = C;
  for (int Y = 0; Y < Frame.height(); ++Y) {
    QRgb *F = reinterpret_cast<QRgb *>(Frame.scanLine(Y));
    const QRgb *E = reinterpret_cast<const QRgb *>(End.constScanLine(Y));
    for (int I = 0; I < K; ++I) {
      // Needs a result from 0 to W - 1, as it indexes both rows unchecked. The same column may
      // come up again, which just copies the same pixel.
      const int X = Random.Random(W);
      F[X] = E[X];
    }
  }
}

void RandomBoxes(int P, const QImage &End, QImage &Frame, TRandomGenerator &Random, int &Drawn) {
  const int W = Frame.width(), H = Frame.height();
  const int64_t Boxes = (int64_t(W) * H) / 64;
  const int C = RoundEven(double(P) * double(Boxes) * (P / 180.0) / 1024);
  const int K = C - Drawn;
  Drawn = C;
  for (int I = 0; I < K; ++I) {
    // Boxes lie on an 8-pixel grid, so two of them coincide or do not touch. With W = 100 the last
    // origin is 96, and CopyEnd cuts that box at column 100.
    const int X = Random.Random(W) & ~7;
    const int Y = Random.Random(H) & ~7;
    CopyEnd(Frame, End, X, Y, 8, 8);
  }
}

// The rectangle of size (Q x W) >> 10 by (Q x H) >> 10 growing from the centre.
TRect CentreRect(int Q, int W, int H) {
  // For 800 x 600 and Q = 512 this gives (200, 150) and a size of 400 x 300; Q = 1024 gives the
  // whole frame and Q = 0 an empty rectangle.
  const int X = W / 2 - ((Q * (W / 2)) >> 10);
  const int Y = H / 2 - ((Q * (H / 2)) >> 10);
  return Bounds(X, Y, (Q * W) >> 10, (Q * H) >> 10);
}

void CopyWhole(QImage &Frame, const QImage &Src) {
  // Copies the raw buffer, row padding included, so both images need the same size, format and
  // bytes per line.
  std::memcpy(Frame.bits(), Src.constBits(), size_t(Frame.sizeInBytes()));
}

} // namespace

int TransitionPercent(int Progress) {
  // Progress 5 gives 0.49 and so 0, progress 6 gives 1: the extra effects can be called with
  // percentage 0 although progress has begun.
  return RoundEven(Progress / 1024.0 * 100);
}

void DrawTransitionFrame(TPxTransitionType Effect, int Progress, const QImage &Start, const QImage &End,
                         QImage &Frame, TColor Background, TRandomGenerator &Random, int &RandomDrawn) {
  const int P = Progress, Q = 1024 - Progress;
  const int W = Frame.width(), H = Frame.height();
  // The row loops and whole-buffer copies below index all three images by Frame's size, so a
  // mismatch leaves Frame untouched.
  if (W <= 0 || H <= 0 || Start.size() != Frame.size() || End.size() != Frame.size())
    return;
  const int32_t BG = ColorToRGB(Background);
  const QRgb Bg = qRgb(GetRValue(BG), GetGValue(BG), GetBValue(BG));
  // Effects that grow over the frame kept from the last event start from the old picture.
  const bool Grows = Effect == pxttNone || (Effect >= 5 && Effect <= 16) || Effect == 25 || Effect == 26 ||
                     Effect == 27 || Effect == 29 || Effect > 30;
  // Without this copy, the places an effect has not reached yet would show whatever Frame held
  // before the run.
  if (Grows && P == 0)
    CopyWhole(Frame, Start);
  switch (Effect) {
  case pxttCrossDissolve: BlendImages(Frame, Start, End, P); break;
  case pxttFadeOut: BlendImageWithColor(Frame, Start, Bg, P); break;
  case pxttFadeIn: BlendImageWithColor(Frame, End, Bg, Q); break;
  case pxttFadeOutIn:
    // The colour's weight rises to 1024 at the middle and falls again: P = 256 and P = 768 both
    // give 512, and at P = 512 the pictures swap unseen behind the full colour.
    if (P < 512)
      BlendImageWithColor(Frame, Start, Bg, 2 * P);
    else
      BlendImageWithColor(Frame, End, Bg, 1024 - (2 * P - 1024));
    break;
  case pxttLeftRight1:
  case pxttLeftRight2: {
    const int X = (P * W) >> 10;
    CopyEnd(Frame, End, 0, 0, X, H);
    // The next frame's copy starts at column 0 and so paints over this line; at progress 1024 X
    // equals W and none is drawn.
    if (Effect == pxttLeftRight2)
      RedColumn(Frame, X);
    break;
  }
  case pxttRightLeft1:
  case pxttRightLeft2: {
    // Position and width are rounded separately, so their sum can miss W by one: W = 3 and P = 512
    // give 2 + 2 = 4, and the copy is cut at the edge.
    const int X = RoundEven(double(W) * Q / 1024);
    CopyEnd(Frame, End, X, 0, RoundEven(double(P) * W / 1024), H);
    if (Effect == pxttRightLeft2)
      RedColumn(Frame, X);
    break;
  }
  case pxttUpDown1:
  case pxttUpDown2: {
    const int Y = RoundEven(double(P) * H / 1024);
    CopyEnd(Frame, End, 0, 0, W, Y);
    if (Effect == pxttUpDown2)
      RedRow(Frame, Y);
    break;
  }
  case pxttDownUp1:
  case pxttDownUp2: {
    const int Y = RoundEven(double(H) * Q / 1024);
    CopyEnd(Frame, End, 0, Y, W, RoundEven(double(P) * H / 1024));
    if (Effect == pxttDownUp2)
      RedRow(Frame, Y);
    break;
  }
  case pxttFromUpLeft:
  case pxttFromUpRight:
  case pxttFromBottomLeft:
  case pxttFromBottomRight: {
    // A and B are the distances still to go. For 800 x 600 and P = 256 they are 600 and 450, so
    // from the upper left only the last 200 x 150 pixels of End show.
    const int A = (Q * W) >> 10, B = (Q * H) >> 10;
    const int X = (Effect == pxttFromUpRight || Effect == pxttFromBottomRight) ? A : -A;
    const int Y = (Effect == pxttFromBottomLeft || Effect == pxttFromBottomRight) ? B : -B;
    Move(Frame, X, Y, End, 0, 0, W, H);
    break;
  }
  case pxttMoveLeftRight1: {
    const int C = (P * W) >> 10;
    // Both pictures slide as one strip: W = 800 and P = 256 put End's columns 600 to 799 at 0 and
    // Start's first 600 at 200.
    Move(Frame, 0, 0, End, W - C, 0, C, H);
    Move(Frame, C, 0, Start, 0, 0, W - C, H);
    break;
  }
  case pxttMoveLeftRight2: {
    const int C = (P * W) >> 10;
    // End lies still here and is uncovered while Start is pushed out.
    Move(Frame, 0, 0, End, 0, 0, C, H);
    Move(Frame, C, 0, Start, 0, 0, W - C, H);
    break;
  }
  case pxttMoveRightLeft1: {
    const int C = (Q * W) >> 10;
    Move(Frame, 0, 0, Start, W - C, 0, C, H);
    Move(Frame, C, 0, End, 0, 0, W - C, H);
    break;
  }
  case pxttMoveRightLeft2: {
    const int C = (Q * W) >> 10;
    // Start lies still here while End slides over it.
    Move(Frame, 0, 0, Start, 0, 0, C, H);
    Move(Frame, C, 0, End, 0, 0, W - C, H);
    break;
  }
  case pxttMoveUpDown1: {
    const int N = (P * H) >> 10;
    Move(Frame, 0, 0, End, 0, H - N, W, N);
    Move(Frame, 0, N, Start, 0, 0, W, H - N);
    break;
  }
  case pxttMoveUpDown2: {
    const int N = (P * H) >> 10;
    Move(Frame, 0, 0, End, 0, 0, W, N);
    Move(Frame, 0, N, Start, 0, 0, W, H - N);
    break;
  }
  case pxttMoveDownUp1: {
    const int N = (Q * H) >> 10;
    Move(Frame, 0, 0, Start, 0, H - N, W, N);
    Move(Frame, 0, N, End, 0, 0, W, H - N);
    break;
  }
  case pxttMoveDownUp2: {
    const int N = (Q * H) >> 10;
    Move(Frame, 0, 0, Start, 0, H - N, W, N);
    // End is read at the row it is written to, so it lies still while Start moves up off it.
    Move(Frame, 0, N, End, 0, N, W, H - N);
    break;
  }
  case pxttRandomPoints:
    // RandomDrawn is not reset at progress 0, so the caller has to begin a run with it at 0; a
    // leftover count would hold back the first points.
    if (P > 0)
      RandomPoints(P, End, Frame, Random, RandomDrawn);
    break;
  case pxttRandomBoxes:
    if (P > 0)
      RandomBoxes(P, End, Frame, Random, RandomDrawn);
    break;
  case pxttCenter1: CopyInPlace(Frame, End, CentreRect(P, W, H)); break;
  case pxttCenter2:
    // The order matters: the shrinking part of Start goes on top of the complete new picture.
    CopyWhole(Frame, End);
    CopyInPlace(Frame, Start, CentreRect(Q, W, H));
    break;
  case pxttCenterZoom1: StretchRect(Frame, CentreRect(P, W, H), End, Rect(0, 0, W, H)); break;
  case pxttCenterZoom2:
    CopyWhole(Frame, End);
    StretchRect(Frame, CentreRect(Q, W, H), Start, Rect(0, 0, W, H));
    break;
  default:
    if (Effect > 30 && P > 0) {
      const TEffect *Row = TransitionEffectEntry(Effect);
      // Draw is null for the rows the engine draws itself, and Row for numbers outside the table;
      // both leave the frame as it is.
      if (Row && Row->Draw) {
        TXtraCanvas C{Frame, Start, End, Random};
        Row->Draw(C, TransitionPercent(P), 1, Rect(0, 0, W, H));
      }
    }
    break;
  }
}
