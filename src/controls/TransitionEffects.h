#pragma once
// The transition engine of the image views: TPxTransitionEffects animates a view's change from
// the picture it showed to the one it shows next, one frame per 1 ms timer event, until the
// duration has passed; then the view paints the new picture itself. Effects 1 to 30 are drawn by
// DrawTransitionFrame, 31 to 163 through the extra-effects table (TransitionExtra.h); 164 draws
// nothing. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>

#include "platform/base/Colors.h"

class QTimer;
class TRandomGenerator;

// The 165 transition effects by number; the effect list offers 156 of them (ListNumberToTransition).
enum TPxTransitionType : uint8_t {
  pxttNone,                                    // 0
  pxttCrossDissolve,                           // 1
  pxttFadeOut,                                 // 2
  pxttFadeIn,                                  // 3
  pxttFadeOutIn,                               // 4
  pxttLeftRight1,                              // 5
  pxttLeftRight2,                              // 6
  pxttRightLeft1,                              // 7
  pxttRightLeft2,                              // 8
  pxttUpDown1,                                 // 9
  pxttUpDown2,                                 // 10
  pxttDownUp1,                                 // 11
  pxttDownUp2,                                 // 12
  pxttFromUpLeft,                              // 13
  pxttFromUpRight,                             // 14
  pxttFromBottomLeft,                          // 15
  pxttFromBottomRight,                         // 16
  pxttMoveLeftRight1,                          // 17
  pxttMoveLeftRight2,                          // 18
  pxttMoveRightLeft1,                          // 19
  pxttMoveRightLeft2,                          // 20
  pxttMoveUpDown1,                             // 21
  pxttMoveUpDown2,                             // 22
  pxttMoveDownUp1,                             // 23
  pxttMoveDownUp2,                             // 24
  pxttRandomPoints,                            // 25
  pxttRandomBoxes,                             // 26
  pxttCenter1,                                 // 27
  pxttCenter2,                                 // 28
  pxttCenterZoom1,                             // 29
  pxttCenterZoom2,                             // 30
  pxttExpandFromLeft,                          // 31
  pxttExpandFromRight,                         // 32
  pxttExpandFromTop,                           // 33
  pxttExpandFromBottom,                        // 34
  pxttExpandFromTopLeft,                       // 35
  pxttExpandFromTopRight,                      // 36
  pxttExpandFromBottomLeft,                    // 37
  pxttExpandFromBottomRight,                   // 38
  pxttExpandInFromLeft,                        // 39
  pxttExpandInFromRight,                       // 40
  pxttExpandInFromTop,                         // 41
  pxttExpandInFromBottom,                      // 42
  pxttExpandInToVerticalCenter,                // 43
  pxttExpandInToHorizon,                       // 44
  pxttExpandInFromSides,                       // 45
  pxttExpandInFromTopAndBottom,                // 46
  pxttExpandOutFromHorizon,                    // 47
  pxttExpandOutFromVerticalCenter,             // 48
  pxttWipeFromTopLeft,                         // 49
  pxttWipeFromTopRight,                        // 50
  pxttWipeFromBottomLeft,                      // 51
  pxttWipeFromBottomRight,                     // 52
  pxttWipeFromHorizon,                         // 53
  pxttWipeInFromSides,                         // 54
  pxttWipeOutFromVerticalCenter,               // 55
  pxttBuildUpFromLeft,                         // 56
  pxttBuildUpFromRight,                        // 57
  pxttBuildUpFromTop,                          // 58
  pxttBuildUpFromBottom,                       // 59
  pxttUnrollFromLeft,                          // 60
  pxttUnrollFromRight,                         // 61
  pxttUnrollFromTop,                           // 62
  pxttUnrollFromBottom,                        // 63
  pxttSlideInFromLeft,                         // 64
  pxttSlideInFromRight,                        // 65
  pxttSlideInFromTop,                          // 66
  pxttSlideInFromBottom,                       // 67
  pxttSlideInFromTopAndBottom,                 // 68
  pxttShrinkToTopLeft,                         // 69
  pxttShrinkToTopRight,                        // 70
  pxttShrinkToBottomLeft,                      // 71
  pxttShrinkToBottomRight,                     // 72
  pxttShrinkToCenter,                          // 73
  pxttQuartersWipeInToCenter,                  // 74
  pxttQuartersExpandToCenter,                  // 75
  pxttQuartersSlideInToCenter,                 // 76
  pxttCurvedWipeFromLeft,                      // 77
  pxttCurvedWipeFromRight,                     // 78
  pxttCurvedWipeFromTop,                       // 79
  pxttCurvedWipeFromBottom,                    // 80
  pxttBarsInFromLeft,                          // 81
  pxttBarsInFromRight,                         // 82
  pxttBarsFromTop,                             // 83
  pxttBarsFromBottom,                          // 84
  pxttBarsLeftThenRight,                       // 85
  pxttBarsRightThenLeft,                       // 86
  pxttBarsTopThenBottom,                       // 87
  pxttBarsBottomThenTop,                       // 88
  pxttBarsFrombothSides,                       // 89
  pxttBarsFromTopAndBottom,                    // 90
  pxttShreddedFromLeft,                        // 91
  pxttShreddedFromRight,                       // 92
  pxttShreddedFromTop,                         // 93
  pxttShreddedFromBottom,                      // 94
  pxttShreddedFromTopAndLeft,                  // 95
  pxttShreddedFromTopAndRight,                 // 96
  pxttShreddedFromBottomAndLeft,               // 97
  pxttShreddedFromBottomAndRight,              // 98
  pxttShreddedFromHorizonAndLeft,              // 99
  pxttShreddedFromHorizonAndRight,             // 100
  pxttShreddedFromTopAndVerticalCenter,        // 101
  pxttShreddedFromBottomAndVerticalCenter,     // 102
  pxttShreddedToCenter,                        // 103
  pxttShreddedFromCenter,                      // 104
  pxttShreddedInToHorizon,                     // 105
  pxttShreddedInToVerticalCenter,              // 106
  pxttShreddedOutFromHorizon,                  // 107
  pxttShreddedOutFromVerticalCenter,           // 108
  pxttRectangularShred,                        // 109
  pxttTriangularShredToTopLeft,                // 110
  pxttCurvedWipeFromTopLeft,                   // 111
  pxttCurvedWipeFromTopRight,                  // 112
  pxttCurvedWipeFromBottomLeft,                // 113
  pxttCurvedWipeFromBottomRight,               // 114
  pxttCircularWipeFromCenter,                  // 115
  pxttCircularWipeToCenter,                    // 116
  pxttCrisscrossWipeFromTopLeft,               // 117
  pxttCrisscrossWipeFromTopRight,              // 118
  pxttCrisscrossWipeFromBottomLeft,            // 119
  pxttCrisscrossWipeFromBottomRight,           // 120
  pxttCrisscrossWipeBounceFromTopLeft,         // 121
  pxttCrisscrossWipeBounceFromTopRight,        // 122
  pxttCrisscrossWipeBounceFromBottomLeft,      // 123
  pxttCrisscrossWipeBounceFromBottomRight,     // 124
  pxttCrisscrossWipeFromLeftRightAndTop,       // 125
  pxttCrisscrossWipeFromLeftRightAndBottom,    // 126
  pxttCrisscrossWipeFromLeftTopAndBottom,      // 127
  pxttCrisscrossWipeFromTopLeftRightAndBottom, // 128
  pxttCrisscrossWipeFromRightTopAndBottom,     // 129
  pxttCrisscrossWipeFromBottomLeftTopRight,    // 130
  pxttWipeDiagonalFromTopLeft,                 // 131
  pxttWipeDiagonalFromTopRight,                // 132
  pxttWipeDiagonalFromBottomLeft,              // 133
  pxttWipeDiagonalFromBottomRight,             // 134
  pxttDiagonalSweepClockwise,                  // 135
  pxttDiagonalSweepCounterClockwise,           // 136
  pxttSweepClockwise,                          // 137
  pxttSweepCounterClockwise,                   // 138
  pxttStarburstClockwiseFromCenter,            // 139
  pxttRotationalRectangle,                     // 140
  pxttRotationalStar,                          // 141
  pxttSpeckledWipeFromLeft,                    // 142
  pxttSpeckledWipeFromRight,                   // 143
  pxttSpeckledWipeFromTop,                     // 144
  pxttSpeckledWipeFromBottom,                  // 145
  pxttPushLeftAndSlideOut,                     // 146
  pxttPushRightAndSlideOut,                    // 147
  pxttPushUpAndSlideOut,                       // 148
  pxttPushDownAndSlideOut,                     // 149
  pxttPushAndSqueezeLeft,                      // 150
  pxttPushAndSqueezeRight,                     // 151
  pxttPushAndSqueezeUp,                        // 152
  pxttPushAndSqueezeDown,                      // 153
  pxttHorizontalBlinds,                        // 154
  pxttVerticalBlinds,                          // 155
  pxttUnevenBlindsFromLeft,                    // 156
  pxttUnevenBlindsFromRight,                   // 157
  pxttUnevenBlindsFromTop,                     // 158
  pxttUnevenBlindsFromBottom,                  // 159
  pxttRectanglesFromTheLeft,                   // 160
  pxttRectanglesFromTheRight,                  // 161
  pxttRectanglesFromTheTop,                    // 162
  pxttRectanglesFromTheBottom,                 // 163
  pxttPanZoom                                  // 164
};
constexpr int TransitionTypeCount = 165;

// What the engine needs of the view that owns it. TImgView implements it; the calls are named
// apart from the view's own API.
class TTransitionTarget {
public:
  virtual ~TTransitionTarget() = default;
  // The client (viewport) size in pixels.
  virtual int TransitionClientWidth() const = 0;
  virtual int TransitionClientHeight() const = 0;
  // Draws the view's current appearance (background, image at the current zoom and scroll,
  // layers) into Bitmap, a Format_RGB32 image of the client size at the last Prepare.
  virtual void TransitionPaintAppearance(QImage &Bitmap) = 0;
  // Raises the paint lock by one; while it is above zero the view does not paint itself.
  virtual void TransitionLockPaint() = 0;
  // Lowers the paint lock by one without repainting, never below zero.
  virtual void TransitionUnlockPaint() = 0;
  // "Copy to the window canvas": keep a reference to Frame and repaint now, painting Frame at
  // (0, 0) while the engine runs. Frame stays alive and unchanged until the next call.
  virtual void TransitionShowFrame(const QImage &Frame) = 0;
  // A repaint request: the view paints its current picture itself.
  virtual void TransitionUpdate() = 0;
  // The view's background colour.
  virtual TColor TransitionBackground() const = 0;
};

class TPxTransitionEffects {
public:
  // A monotonic millisecond tick count (unsigned, may wrap).
  using TTickSource = std::function<uint32_t()>;

  explicit TPxTransitionEffects(TTransitionTarget &View);
  virtual ~TPxTransitionEffects();
  TPxTransitionEffects(const TPxTransitionEffects &) = delete;
  TPxTransitionEffects &operator=(const TPxTransitionEffects &) = delete;

  // ---- The view's entry points (TImgView forwards its own to these).
  // While the old picture is shown: sizes the bitmaps to the client and draws the view into
  // StartBitmap (FrameBitmap holds the same until the first frame is drawn, so a view painting
  // FrameBitmap() before the first TransitionShowFrame shows the old picture); nothing when the
  // client is empty. Stops a running transition.
  void PrepareTransition();
  // After the new picture went into the view: plays Effect over Duration ms (below 1 plays 1 ms)
  // from the prepared picture to the view's current appearance. Nothing when the client is
  // empty, the effect is none or nothing was prepared since the last stop.
  void RunTransition(TPxTransitionType AEffect, int ADuration);
  bool TransitionRunning() const { return FRunning; }

  // ---- The engine.
  // Stops a run, takes the size and makes the three bitmaps AWidth x AHeight.
  void Prepare(int AWidth, int AHeight);
  // Starts playing Effect over Duration; UpdateOnStop shows the new picture when time is up.
  void Run(bool AUpdateOnStop);
  // Ends a run at once: timer off, bitmaps back to 1 x 1, the paint lock released (quietly),
  // and the view asked to repaint when the run was to update on stop. Nothing when idle.
  void Stop();
  // The timer event: draws and shows one frame, and ends the run when time is up.
  void TimerStep();

  bool Running() const { return FRunning; }
  TPxTransitionType Effect() const { return FEffect; }
  void SetEffect(TPxTransitionType Value) { FEffect = Value; }
  int Duration() const { return FDuration; }
  void SetDuration(int Value) { FDuration = Value; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Progress() const { return FProgress; }
  int RandomDrawn() const { return FRandomDrawn; }
  const QImage &StartBitmap() const { return FStartBitmap; }
  const QImage &EndBitmap() const { return FEndBitmap; }
  const QImage &FrameBitmap() const { return FFrameBitmap; }
  bool TimerEnabled() const;

  // Replaces the tick source (tests); an empty function restores the monotonic clock.
  void SetTickSource(TTickSource Source);
  // The generator of random points, boxes, shreds and speckles (the process-wide one by default).
  void SetRandomGenerator(TRandomGenerator &Generator) { FRandom = &Generator; }

private:
  uint32_t Ticks() const;
  void ResetBitmaps(int AWidth, int AHeight);

  TTransitionTarget &FView;
  QImage FStartBitmap;
  QImage FEndBitmap;
  QImage FFrameBitmap;
  int FWidth = 0;
  int FHeight = 0;
  bool FRunning = false;
  std::unique_ptr<QTimer> FTimer;
  int FProgress = 0;
  int FRandomDrawn = 0;
  TPxTransitionType FEffect = pxttNone;
  int FDuration = 1000;
  uint32_t FStartTick = 0;
  bool FUpdateOnStop = false;
  TTickSource FTickSource;
  TRandomGenerator *FRandom;
};
