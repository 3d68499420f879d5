/*
 * Plays a GIF through a back buffer: the picture's painter draws into FBuffer by way of FCanvas,
 * its after-paint event asks for a repaint, and paintEvent copies the buffer to the screen. A
 * change of size, colour or palette halts the painter and refills the buffer, and the next paint
 * draws the picture on the new ground. FCanvas holds the address of FBuffer, so its painting is
 * ended before the buffer is replaced or read.
 */
#include "controls/GifPicture.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "formats/gif/GIFImage.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"

TGifPicture::TGifPicture(QWidget *Parent) : QWidget(Parent), FCanvas(std::make_unique<TCanvas>(&FBuffer)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  ResetBuffer();
}

TGifPicture::~TGifPicture() {
  FPicture.reset();
  FCanvas.reset();
}

void TGifPicture::SetPicture(const TGIFImage *Source) {
  FPicture.reset();
  if (Source && !Source->GetEmpty()) {
    auto P = std::make_unique<TGIFImage>();
    P->Assign(Source);
    P->AnimationSpeed = Source->AnimationSpeed;
    // An event that the copy already has after Assign is chained, not replaced, and runs before
    // the repaint is asked for.
    const TGIFPainterEvent Previous = P->OnAfterPaint;
    P->OnAfterPaint = [this, Previous](TGIFPainter *Sender) {
      if (Previous)
        Previous(Sender);
      update();
    };
    FPicture = std::move(P);
  }
  ResetBuffer();
  update();
}

void TGifPicture::Clear() {
  SetPicture(nullptr);
}

void TGifPicture::SetColor(TColor Value) {
  if (Value == FColor)
    return;
  FColor = Value;
  // A running animation restarts on the new colour.
  if (FPicture)
    FPicture->HaltDrawPainter();
  ResetBuffer();
  update();
}

QColor TGifPicture::PanelColor() const {
  if (FColor != clNone)
    return ToQColor(FColor);
  if (BackgroundSource)
    return ToQColor(BackgroundSource());
  const QWidget *Panel = parentWidget() ? parentWidget() : this;
  return Panel->palette().color(Panel->backgroundRole());
}

TRect TGifPicture::PictureRect() const {
  if (!FPicture)
    return TRect();
  const int W = FPicture->ScreenWidth(), H = FPicture->ScreenHeight();
  // A 300 wide control puts a 100 wide picture at 100; a 500 wide one starts at -100 and is
  // cropped on both sides.
  return Bounds((width() - W) / 2, (height() - H) / 2, W, H);
}

void TGifPicture::ResetBuffer() {
  // A QImage must not be replaced while a painter is active on it.
  FCanvas->EndPaint();
  // At least 1 x 1, because a QImage without area is null and could not be painted on.
  const QSize Size(std::max(1, width()), std::max(1, height()));
  if (FBuffer.size() != Size)
    FBuffer = QImage(Size, QImage::Format_RGB32);
  FBuffer.fill(PanelColor());
}

void TGifPicture::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  // The running painter holds the old place; hidden, no paint would restart it, and its frames
  // would stay behind in the new buffer.
  if (FPicture)
    FPicture->HaltDrawPainter();
  ResetBuffer();
}

void TGifPicture::paintEvent(QPaintEvent *) {
  if (FPicture)
    FPicture->Draw(FCanvas.get(), PictureRect());
  FCanvas->EndPaint();
  QPainter P(this);
  P.drawImage(0, 0, FBuffer);
  if (OnDrawOverlay)
    OnDrawOverlay(P);
}

// The panel under the picture took another colour (full screen, settings): the picture starts
// again on it.
void TGifPicture::changeEvent(QEvent *Event) {
  QWidget::changeEvent(Event);
  // With a colour of its own the control does not depend on the palette.
  if (Event->type() != QEvent::PaletteChange || FColor != clNone)
    return;
  if (FPicture)
    FPicture->HaltDrawPainter();
  ResetBuffer();
  update();
}
