#pragma once
// THistogramBox: the histogram of the image a TImgProc works on (inside its view's selection),
// for one or more channels, with optional level labels along the bottom and a bar of the
// channel's ramp. Update reads the histogram again; PaintTo draws it into a bitmap (windows that
// keep a picture of it); the widget paints the same. GUI thread only.

#include <QFlags>
#include <QPointer>
#include <QWidget>

#include "imagecore/ImgProc.h"
#include "platform/base/Colors.h"

class TBitmap;

enum THistogramChannel { hcGray = 0x01, hcRed = 0x02, hcGreen = 0x04, hcBlue = 0x08 };
Q_DECLARE_FLAGS(THistogramChannels, THistogramChannel)
Q_DECLARE_OPERATORS_FOR_FLAGS(THistogramChannels)

enum THistogramLabels { hlNone, hlHorizontal };

class THistogramBox : public QWidget {
  Q_OBJECT

public:
  explicit THistogramBox(QWidget *Parent = nullptr);

  // The engine whose image is counted (not owned); nullptr detaches and empties the box.
  TImgProc *AttachedImageProc() const { return FProc; }
  void SetAttachedImageProc(TImgProc *Proc);
  THistogramChannels Channels() const { return FChannels; }
  void SetChannels(THistogramChannels Value);
  THistogramLabels Labels = hlHorizontal;
  // A bar under the graph with the channel's ramp from black to full.
  bool ComponentBar = true;
  TColor Background = clWhite;
  TColor FontColor = RGB(100, 100, 100);
  TColor GrayColor = RGB(96, 96, 96);
  TColor RedColor = RGB(220, 0, 0);
  TColor GreenColor = RGB(0, 170, 0);
  TColor BlueColor = RGB(0, 0, 220);

  // Reads the histogram from the attached engine (nothing without one) and repaints.
  void Update();
  // Draws the box (its size) into Bitmap at (X, Y); a 24-bit bitmap grows to hold it.
  void PaintTo(TBitmap *Bitmap, int X = 0, int Y = 0);
  const TPxHistogram &Histogram() const { return FHistogram; }
  bool HasHistogram() const { return FValid; }

protected:
  void paintEvent(QPaintEvent *E) override;

private:
  void Draw(QPainter &P, const QRect &Area);

  QPointer<TImgProc> FProc;
  THistogramChannels FChannels = hcGray;
  TPxHistogram FHistogram{};
  bool FValid = false;
};
