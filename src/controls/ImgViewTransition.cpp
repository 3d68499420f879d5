// TImgView: the transition engine it owns, and painting the engine's frames in its place.
#include <QPainter>

#include "controls/ImgView.h"
#include "controls/TransitionHost.h"
#include "platform/Graphics.h"

// The host is built on first use and then kept, so FTransition stays null until a transition is
// wanted. TransitionRunning and StopTransition test for that null instead of building a host.
TPxTransitionEffects &TImgView::Transition() {
  if (!FTransition)
    FTransition = std::make_unique<TTransitionHost>(*this);
  return FTransition->Engine();
}

void TImgView::PrepareTransition() {
  Transition();
  FTransition->PrepareTransition();
}

void TImgView::RunTransition(TPxTransitionType Effect, int Duration) {
  Transition();
  FTransition->RunTransition(Effect, Duration);
}

bool TImgView::TransitionRunning() const {
  return FTransition && FTransition->Running();
}

void TImgView::StopTransition() {
  if (FTransition)
    FTransition->Stop();
}

void TImgView::TransitionPaintAppearance(QImage &Bitmap) {
  Compose();
  QPainter P(&Bitmap);
  P.fillRect(Bitmap.rect(), ToQColor(FBackground));
  P.drawImage(0, 0, ComposedFrame());
}

// Dereferences FTransition unchecked, so the host must exist before a frame arrives. Qt's
// repaint() paints before it returns, whereas update() could merge several frames into one paint.
void TImgView::TransitionShowFrame(const QImage &Frame) {
  FTransition->ShowFrame(Frame);
  viewport()->repaint();
}

// False tells the caller that no transition frame was painted.
bool TImgView::PaintTransitionFrame(const QRect &Rect) {
  if (!TransitionRunning())
    return false;
  QPainter P(viewport());
  return FTransition->PaintFrame(P, Rect);
}
