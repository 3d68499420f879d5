// Frames of effects 1 to 30, drawn without a view.

#include "controls/TransitionEffectsDraw.h"

#include <functional>
#include <initializer_list>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/base/RandomGenerator.h"

namespace {

// Checks transition frames against pixel values worked out by hand. A TRun holds the old and the
// new picture together with the state that lasts from one event to the next: the frame, the random
// generator and the count drawn. Its At draws a list of progress values, on a scale of 0 to 1024,
// into that one frame, so a test can look at a single event or at what a later event adds. The
// result is compared with a formula for each pixel, with a few chosen pixels or with a whole
// image.
constexpr int W = 16, H = 8;
// Pixels name their picture (blue 10 old, 20 new) and their place (red 8x, green 16y).
QRgb OldAt(int X, int Y) {
  // The largest picture built from these formulas is 32 x 16, with red up to 31 x 8 = 248 and
  // green up to 15 x 16 = 240. A 33rd column or a 17th row would overflow the byte and repeat the
  // colour of the first.
  return qRgb(X * 8, Y * 16, 10);
}
QRgb NewAt(int X, int Y) {
  return qRgb(X * 8, Y * 16, 20);
}
// Neither coded picture can contain this colour, because their blue is 10 or 20.
const QRgb Red = qRgb(255, 0, 0);

QImage Picture(int Width, int Height, QRgb (*At)(int, int)) {
  QImage I(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      I.setPixel(X, Y, At(X, Y));
  return I;
}

QImage Plain(int Width, int Height, QRgb C) {
  QImage I(Width, Height, QImage::Format_RGB32);
  I.fill(C);
  return I;
}

struct TRun {
  // Start must stay declared before Frame: members are initialised in declaration order, and the
  // constructor sizes Frame from Start, since S has already been moved from.
  QImage Start, End, Frame;
  TRandomGenerator Random{42};
  // Carried from event to event so that the random effects draw only what is new. It counts points
  // per row for the random points, but boxes in the whole frame for the random boxes.
  int Drawn = 0;
  // BlendsPerByte repeats these three values in its Bg, so the two must change together.
  TColor Background = RGB(50, 60, 70);

  TRun(QImage S, QImage E)
      : Start(std::move(S)), End(std::move(E)), Frame(Start.width(), Start.height(), QImage::Format_RGB32) {
    // Black occurs in neither coded picture, so a pixel that no event has painted shows up as a
    // mismatch.
    Frame.fill(Qt::black);
  }
  // Frames at the given progress values, in order, as the engine's events draw them.
  QImage &At(TPxTransitionType Effect, std::initializer_list<int> Progress) {
    // Nothing is reset between values or calls: {0, 256} followed by a call with {512} continues
    // the same run. The returned reference is the run's own frame, so a later call changes what an
    // earlier result shows.
    for (int P : Progress)
      DrawTransitionFrame(Effect, P, Start, End, Frame, Background, Random, Drawn);
    return Frame;
  }
};

TRun Coded() {
  return TRun(Picture(W, H, OldAt), Picture(W, H, NewAt));
}

using TExpect = std::function<QRgb(int, int)>;

void ExpectFrame(const QImage &F, const TExpect &Want, const std::string &What) {
  // Wrong++ is reached only for a differing pixel, and only the first three are reported, so a
  // wholly wrong frame does not flood the log.
  int Wrong = 0;
  for (int Y = 0; Y < F.height(); ++Y)
    for (int X = 0; X < F.width(); ++X)
      if (F.pixel(X, Y) != Want(X, Y) && Wrong++ < 3)
        ADD_FAILURE() << What << ": pixel " << X << "," << Y << " is " << std::hex << F.pixel(X, Y) << " not "
                      << Want(X, Y);
}

} // namespace

// The double fade runs each half at twice the speed. At 511 it fades out at 1022, so red is (10 x
// 2 + 50 x 1022) >> 10 = 51120 >> 10 = 49, one short of the background's 50.
TEST(TransitionFrames, BlendsPerByte) {
  const QRgb S = qRgb(10, 20, 30), E = qRgb(200, 150, 100), Bg = qRgb(50, 60, 70);
  struct {
    TPxTransitionType Effect;
    int P;
    QRgb Want;
  } Cases[] = {
      {pxttCrossDissolve, 0, S},
      {pxttCrossDissolve, 256, qRgb(57, 52, 47)}, // (s x 768 + e x 256) >> 10, halves dropped
      {pxttCrossDissolve, 1024, E},
      {pxttFadeOut, 256, qRgb(20, 30, 40)},
      {pxttFadeOut, 1024, Bg},
      {pxttFadeIn, 0, Bg},
      {pxttFadeIn, 256, qRgb(87, 82, 77)},
      {pxttFadeIn, 1024, E},
      {pxttFadeOutIn, 128, qRgb(20, 30, 40)}, // fade out at 256
      {pxttFadeOutIn, 511, qRgb(49, 59, 69)},
      {pxttFadeOutIn, 512, Bg},               // the switch shows the background itself
      {pxttFadeOutIn, 640, qRgb(87, 82, 77)}, // fade in at 256
      {pxttFadeOutIn, 1024, E},
  };
  for (const auto &C : Cases) {
    TRun R(Plain(W, H, S), Plain(W, H, E));
    const QImage &F = R.At(C.Effect, {C.P});
    EXPECT_EQ(F.pixel(3, 5), C.Want) << int(C.Effect) << " at " << C.P;
    EXPECT_EQ(F.pixel(W - 1, H - 1), C.Want) << int(C.Effect) << " at " << C.P;
  }
}

TEST(TransitionFrames, MovesAndWipesAtAQuarter) {
  // At 256 of 1024 the edge has crossed 4 of 16 columns or 2 of 8 rows. Among the moves ending in
  // 2, the old picture slides off a still new one, except in pxttMoveRightLeft2, where the new one
  // slides over a still old one.
  struct {
    TPxTransitionType Effect;
    TExpect Want;
  } Cases[] = {
      {pxttLeftRight1, [](int X, int Y) { return X < 4 ? NewAt(X, Y) : OldAt(X, Y); }},
      {pxttRightLeft1, [](int X, int Y) { return X >= 12 ? NewAt(X, Y) : OldAt(X, Y); }},
      {pxttUpDown1, [](int X, int Y) { return Y < 2 ? NewAt(X, Y) : OldAt(X, Y); }},
      {pxttDownUp1, [](int X, int Y) { return Y >= 6 ? NewAt(X, Y) : OldAt(X, Y); }},
      // The new picture slides in from a corner: a = 12, b = 6.
      {pxttFromUpLeft, [](int X, int Y) { return X < 4 && Y < 2 ? NewAt(X + 12, Y + 6) : OldAt(X, Y); }},
      {pxttFromUpRight, [](int X, int Y) { return X >= 12 && Y < 2 ? NewAt(X - 12, Y + 6) : OldAt(X, Y); }},
      {pxttFromBottomLeft, [](int X, int Y) { return X < 4 && Y >= 6 ? NewAt(X + 12, Y - 6) : OldAt(X, Y); }},
      {pxttFromBottomRight,
       [](int X, int Y) { return X >= 12 && Y >= 6 ? NewAt(X - 12, Y - 6) : OldAt(X, Y); }},
      // Pushes and slides: c = 4 at a quarter, 12 for the leftward ones.
      {pxttMoveLeftRight1, [](int X, int Y) { return X < 4 ? NewAt(X + 12, Y) : OldAt(X - 4, Y); }},
      {pxttMoveLeftRight2, [](int X, int Y) { return X < 4 ? NewAt(X, Y) : OldAt(X - 4, Y); }},
      {pxttMoveRightLeft1, [](int X, int Y) { return X < 12 ? OldAt(X + 4, Y) : NewAt(X - 12, Y); }},
      {pxttMoveRightLeft2, [](int X, int Y) { return X < 12 ? OldAt(X, Y) : NewAt(X - 12, Y); }},
      {pxttMoveUpDown1, [](int X, int Y) { return Y < 2 ? NewAt(X, Y + 6) : OldAt(X, Y - 2); }},
      {pxttMoveUpDown2, [](int X, int Y) { return Y < 2 ? NewAt(X, Y) : OldAt(X, Y - 2); }},
      {pxttMoveDownUp1, [](int X, int Y) { return Y < 6 ? OldAt(X, Y + 2) : NewAt(X, Y - 6); }},
      {pxttMoveDownUp2, [](int X, int Y) { return Y < 6 ? OldAt(X, Y + 2) : NewAt(X, Y); }},
      // Centre rectangles: (6, 3) 4 x 2 of the new; (2, 1) 12 x 6 of the old over the new.
      {pxttCenter1,
       [](int X, int Y) { return X >= 6 && X < 10 && Y >= 3 && Y < 5 ? NewAt(X, Y) : OldAt(X, Y); }},
      {pxttCenter2,
       [](int X, int Y) { return X >= 2 && X < 14 && Y >= 1 && Y < 7 ? OldAt(X, Y) : NewAt(X, Y); }},
  };
  for (const auto &C : Cases) {
    TRun R = Coded();
    // The event at 0 goes first because an effect that paints only its changed part needs the old
    // picture in the frame already.
    ExpectFrame(R.At(C.Effect, {0, 256}), C.Want, "effect " + std::to_string(int(C.Effect)));
  }
}

TEST(TransitionFrames, RedEdgeLinesShowOnlyTheCurrentOne) {
  struct {
    TPxTransitionType Effect;
    TExpect AtQuarter, AtHalf;
  } Cases[] = {
      {pxttLeftRight2, [](int X, int Y) { return X == 4  ? Red
                                                 : X < 4 ? NewAt(X, Y)
                                                         : OldAt(X, Y); },
       [](int X, int Y) { return X == 8  ? Red
                                 : X < 8 ? NewAt(X, Y)
                                         : OldAt(X, Y); }},
      {pxttRightLeft2, [](int X, int Y) { return X == 12  ? Red
                                                 : X > 12 ? NewAt(X, Y)
                                                          : OldAt(X, Y); },
       [](int X, int Y) { return X == 8  ? Red
                                 : X > 8 ? NewAt(X, Y)
                                         : OldAt(X, Y); }},
      {pxttUpDown2, [](int X, int Y) { return Y == 2  ? Red
                                              : Y < 2 ? NewAt(X, Y)
                                                      : OldAt(X, Y); },
       [](int X, int Y) { return Y == 4  ? Red
                                 : Y < 4 ? NewAt(X, Y)
                                         : OldAt(X, Y); }},
      {pxttDownUp2, [](int X, int Y) { return Y == 6  ? Red
                                              : Y > 6 ? NewAt(X, Y)
                                                      : OldAt(X, Y); },
       [](int X, int Y) { return Y == 4  ? Red
                                 : Y > 4 ? NewAt(X, Y)
                                         : OldAt(X, Y); }},
  };
  for (const auto &C : Cases) {
    TRun R = Coded();
    const std::string Name = "effect " + std::to_string(int(C.Effect));
    ExpectFrame(R.At(C.Effect, {0, 256}), C.AtQuarter, Name + " at 256");
    // This continues the same run, so the line drawn at 256 must be painted over: column 4 of the
    // left-to-right wipe was red and now has to show the new picture.
    ExpectFrame(R.At(C.Effect, {512}), C.AtHalf, Name + " at 512");
  }
}

TEST(TransitionFrames, RoundingTakesHalvesToEven) {
  // Right to left at 96: x = round(14.5) = 14, width round(1.5) = 2.
  TRun R = Coded();
  // Rounding halves up would give x = 15 and leave column 14 old.
  ExpectFrame(
      R.At(pxttRightLeft1, {0, 96}), [](int X, int Y) { return X >= 14 ? NewAt(X, Y) : OldAt(X, Y); },
      "right to left");
  // Top to bottom on 16 rows at 32: round(0.5) = 0 rows; at 96: round(1.5) = 2.
  TRun T(Picture(W, 16, OldAt), Picture(W, 16, NewAt));
  // Rounding 0.5 up would already make this row new, while cutting 1.5 down to 1 would leave row 1
  // old in the next check.
  EXPECT_EQ(T.At(pxttUpDown1, {0, 32}).pixel(0, 0), OldAt(0, 0));
  EXPECT_EQ(T.At(pxttUpDown1, {96}).pixel(0, 1), NewAt(0, 1));
}

TEST(TransitionFrames, ZoomsStretchIntoTheCentreRectangle) {
  // Only the blue of the source matters: a stretch of a picture keeps its blue.
  auto Blue = [](const QImage &F, int X, int Y) { return qBlue(F.pixel(X, Y)); };
  TRun Out = Coded();
  const QImage &F = Out.At(pxttCenterZoom1, {0, 256});
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      EXPECT_EQ(Blue(F, X, Y), X >= 6 && X < 10 && Y >= 3 && Y < 5 ? 20 : 10) << X << "," << Y;
  TRun In = Coded();
  const QImage &G = In.At(pxttCenterZoom2, {0, 256});
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      EXPECT_EQ(Blue(G, X, Y), X >= 2 && X < 14 && Y >= 1 && Y < 7 ? 10 : 20) << X << "," << Y;
  // Outside the shrinking old picture the new one is not stretched, so here the full colour must
  // match, not just the blue.
  EXPECT_EQ(G.pixel(0, 0), NewAt(0, 0));
}

TEST(TransitionFrames, RandomPointsDrawOnlyTheIncrease) {
  TRun R = Coded();
  R.At(pxttRandomPoints, {0});
  EXPECT_EQ(R.Frame, R.Start);
  R.At(pxttRandomPoints, {512}); // c = round(16 x 512 x 2.844 / 1024) = 23 per row
  EXPECT_EQ(R.Drawn, 23);
  // The next event draws 31 - 23 = 8 points per row: exactly those of the next 8 x H draws.
  TRandomGenerator Mirror(R.Random.Seed());
  // A deep copy is needed because the next event draws into the same frame.
  const QImage Before = R.Frame.copy();
  R.At(pxttRandomPoints, {600});
  EXPECT_EQ(R.Drawn, 31);
  // Replays the draws on a second generator, so Mirror still stands at the start of the event for
  // the picture built below.
  EXPECT_EQ(R.Random.Seed(), [&] {
    TRandomGenerator G(Mirror.Seed());
    for (int I = 0; I < 8 * H; ++I)
      G.Random(W);
    return G.Seed();
  }());
  QImage Want = Before.copy();
  for (int Y = 0; Y < H; ++Y)
    for (int I = 0; I < 8; ++I) {
      // The loops must keep this order, rows outside and points inside, to take the numbers as the
      // event did. A column may come up twice in a row, so 8 draws can change fewer than 8 pixels.
      const int X = Mirror.Random(W);
      Want.setPixel(X, Y, NewAt(X, Y));
    }
  EXPECT_EQ(R.Frame, Want);
}

TEST(TransitionFrames, RandomBoxesLieOnTheEightPixelGrid) {
  TRun R(Picture(32, 16, OldAt), Picture(32, 16, NewAt));
  R.At(pxttRandomBoxes, {0, 300, 600});
  // Boxes so far: round(600 x 8 x 3.333 / 1024) = 16.
  EXPECT_EQ(R.Drawn, 16);
  // Without this check a run that placed no box would pass, since each cell would be whole and
  // old.
  bool AnyNew = false;
  for (int BY = 0; BY < 16; BY += 8)
    for (int BX = 0; BX < 32; BX += 8) {
      // The corner pixel decides which picture the cell must show, and the other 63 then have to
      // agree; a box off the grid would leave a mixed cell.
      const bool New = qBlue(R.Frame.pixel(BX, BY)) == 20;
      AnyNew |= New;
      for (int Y = BY; Y < BY + 8; ++Y)
        for (int X = BX; X < BX + 8; ++X)
          EXPECT_EQ(R.Frame.pixel(X, Y), New ? NewAt(X, Y) : OldAt(X, Y)) << X << "," << Y;
    }
  EXPECT_TRUE(AnyNew);
  // On a frame of 8 x 8 or less every box is placed at (0, 0).
  TRun Small(Picture(8, 8, OldAt), Picture(8, 8, NewAt));
  Small.At(pxttRandomBoxes, {0, 1024});
  EXPECT_EQ(Small.Drawn, 6);
  EXPECT_EQ(Small.Frame, Small.End);
}

TEST(TransitionFrames, ExtraEffectsStartFromTheOldPictureAndNumbersWithoutDrawingKeepTheFrame) {
  TRun R = Coded();
  EXPECT_EQ(R.At(pxttExpandFromLeft, {0}), R.Start);
  // 50 %: w = 8 of 16.
  ExpectFrame(
      R.At(pxttWipeFromTopLeft, {512}),
      [](int X, int Y) { return X < 8 && Y < 4 ? NewAt(X, Y) : OldAt(X, Y); }, "wipe from top left");
  TRun P = Coded();
  // The frame began black, so this event must have painted the old picture, and the one at 700
  // must leave it alone.
  P.At(pxttPanZoom, {0});
  EXPECT_EQ(P.Frame, P.Start);
  P.At(pxttPanZoom, {700});
  EXPECT_EQ(P.Frame, P.Start);
}

TEST(TransitionFrames, CrossFadeIsExactForEveryBytePair) {
  // Every pair of old and new byte values, at progress values of every remainder modulo 4.
  QImage Start(128, 128, QImage::Format_RGB32), End(128, 128, QImage::Format_RGB32);
  for (int I = 0; I < 65536; ++I) {
    // 128 x 128 pixels of 4 bytes make 65536 bytes, one for each pair, and rows of 512 bytes have
    // no padding between them. Byte 0x1234 pairs old 0x34 = 52 with new 0x12 = 18. The unused
    // fourth byte of each pixel takes part too, so the blend must treat it like the others.
    Start.bits()[I] = uint8_t(I & 255);
    End.bits()[I] = uint8_t(I >> 8);
  }
  for (int P : {1, 2, 3, 5, 255, 511, 513, 1023}) {
    TRun R(Start, End);
    const QImage &F = R.At(pxttCrossDissolve, {P});
    int Wrong = 0;
    // The shift binds tighter than the comparison, so the byte is compared with the shifted sum.
    // For old 52 and new 18 at 5 that is (52 x 1019 + 18 x 5) >> 10 = 53078 >> 10 = 51.
    for (int I = 0; I < 65536; ++I)
      Wrong += F.constBits()[I] != ((I & 255) * (1024 - P) + (I >> 8) * P) >> 10;
    EXPECT_EQ(Wrong, 0) << P;
  }
}
