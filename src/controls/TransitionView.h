#pragma once
// TTransitionView: a plain picture widget that plays transitions, for windows that need a
// transition preview without a full image view. It shows its picture at its own size in the
// top-left corner or, with Stretch, scaled to fit and centred, on its background colour, and
// owns one transition engine over itself (the same calls as TImgView's). User-interface thread.

#include <QImage>
#include <QWidget>

#include "TransitionEffects.h"
#include "TransitionHost.h"

class TTransitionView : public QWidget, public TTransitionTarget {
  Q_OBJECT

public:
  explicit TTransitionView(QWidget *Parent = nullptr);
  ~TTransitionView() override;

  const QImage &Picture() const { return FPicture; }
  // Takes the picture (converted to Format_RGB32); repaints unless painting is locked. A null
  // picture blanks the view and stops a running transition.
  void SetPicture(const QImage &Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value);
  // Repaints unless painting is locked.
  void Update();

  // Painting lock: while above zero the view does not paint itself.
  void LockUpdate() { ++FLockCount; }
  void UnlockUpdateQuiet();
  int LockUpdateCount() const { return FLockCount; }

  // Transitions, as TImgView offers them.
  void PrepareTransition();
  void RunTransition(TPxTransitionType Effect, int Duration) { FTransition.RunTransition(Effect, Duration); }
  bool TransitionRunning() const { return FTransition.Running(); }
  TPxTransitionEffects &Transition() { return FTransition.Engine(); }

  // The appearance (background and picture) at the view's size.
  void PaintAppearanceTo(QImage &Bitmap) const;

  // TTransitionTarget
  int TransitionClientWidth() const override { return width(); }
  int TransitionClientHeight() const override { return height(); }
  void TransitionPaintAppearance(QImage &Bitmap) override { PaintAppearanceTo(Bitmap); }
  void TransitionLockPaint() override { LockUpdate(); }
  void TransitionUnlockPaint() override { UnlockUpdateQuiet(); }
  void TransitionShowFrame(const QImage &Frame) override;
  void TransitionUpdate() override { Update(); }
  TColor TransitionBackground() const override { return FBackground; }

protected:
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  QImage FPicture;
  bool FStretch = false;
  TColor FBackground = clBlack;
  int FLockCount = 0;
  TTransitionHost FTransition{*this};
};
