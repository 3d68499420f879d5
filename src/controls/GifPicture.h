#pragma once
// TGifPicture: the control that plays an animated GIF (the viewer's GifPic). It owns a copy of
// the picture it is given, keeps a back buffer filled with the colour of the panel under it,
// draws the picture centred at its own size (not stretched; transparent pixels show the panel)
// and repaints whenever the picture's painter has shown a frame. The picture, and with it its
// painters, goes before the buffer they paint into. User-interface thread only.

#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/base/Colors.h"
#include "platform/base/Types.h"

class QPainter;
class TCanvas;
class TGIFImage;

class TGifPicture : public QWidget {
  Q_OBJECT

public:
  explicit TGifPicture(QWidget *Parent = nullptr);
  ~TGifPicture() override;

  // A copy of Source becomes the picture, with Source's draw options (nullptr empties it). The
  // old picture's painters are halted first.
  void SetPicture(const TGIFImage *Source);
  void Clear();
  TGIFImage *Picture() const { return FPicture.get(); }

  // The colour under the picture; clNone (the default) takes the parent's background.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Where the picture is drawn: its logical screen, centred.
  TRect PictureRect() const;
  // The back buffer as last drawn.
  const QImage &BackBuffer() const { return FBuffer; }
  // Drawn over each shown frame on the screen, never into the buffer.
  std::function<void(QPainter &P)> OnDrawOverlay;
  // Gives the colour under the picture when SetColor set none; without it the panel's
  // colour is used. Asked again at each paint.
  std::function<TColor()> BackgroundSource;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void changeEvent(QEvent *Event) override;

private:
  QColor PanelColor() const;
  // A buffer of the control's size in the panel colour.
  void ResetBuffer();

  TColor FColor = clNone;
  QImage FBuffer;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TGIFImage> FPicture;
};
