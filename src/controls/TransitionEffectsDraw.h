#pragma once
// One frame of a transition, without a view: effects 1 to 30 drawn here, 31 to 163 through the
// extra-effects table, anything else nothing after progress 0.

#include <QImage>

#include "TransitionEffects.h"

class TRandomGenerator;

// Draws the frame of Effect at Progress (0 to 1024) into Frame, which holds the previous frame
// of the run. Start, End and Frame are Format_RGB32 images of one size. Background is the view's
// colour (effects 2 to 4). RandomDrawn counts the random points per row or the random boxes drawn
// so far in the run (effects 25 and 26) and is brought up to date.
void DrawTransitionFrame(TPxTransitionType Effect, int Progress, const QImage &Start, const QImage &End,
                         QImage &Frame, TColor Background, TRandomGenerator &Random, int &RandomDrawn);

// round(Progress / 1024 x 100), halves to even: the percentage the extra effects get.
int TransitionPercent(int Progress);
