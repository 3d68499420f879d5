/*
 * Keeps a copy of the attached engine's histogram and draws it as columns one pixel wide, with a
 * frame, a colour ramp and level labels. Update fills FHistogram and sets FValid; painting reads
 * just this copy, so a changed image shows after the next Update. Draw works in any rectangle of
 * any painter, which lets paintEvent and PaintTo share it.
 */
#include "controls/HistogramBox.h"

#include <algorithm>

#include <QPainter>

#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"

namespace {

constexpr int BarHeight = 6;

QColor QColorOf(TColor C) {
  // The low byte is red: RGB(0, 170, 0) is 0x00AA00, and RGB(220, 0, 0) is 0x0000DC.
  const int32_t V = ColorToRGB(C);
  return QColor(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

} // namespace

THistogramBox::THistogramBox(QWidget *Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Attaching counts nothing by itself; Update has to follow. Detaching clears FValid, so the graph
// is painted empty.
void THistogramBox::SetAttachedImageProc(TImgProc *Proc) {
  FProc = Proc;
  if (!Proc) {
    FValid = false;
    update();
  }
}

void THistogramBox::SetChannels(THistogramChannels Value) {
  FChannels = Value;
  update();
}

void THistogramBox::Update() {
  FHistogram = TPxHistogram{};
  FValid = false;
  // FProc is a QPointer: an engine deleted in the meantime reads as null here and leaves the box
  // without a histogram.
  TPxBitmap *B = FProc ? FProc->WorkBitmap() : nullptr;
  if (B && !B->IsEmpty()) {
    if (B->GetPixelFormat() == pxRGB24) {
      FProc->GetHistogram(FHistogram);
    } else {
      // The engine counts 24-bit images: a converted copy of the others.
      TPxBitmap Copy;
      Copy.SetLocation(pxInMemory);
      Copy.Assign(B);
      Copy.SetPixelFormat(pxRGB24);
      // Declared after Copy and so destroyed before it: the bitmap outlives the engine it is
      // attached to.
      TImgProc Counter;
      Counter.SetAttachedBitmap(&Copy);
      Counter.GetHistogram(FHistogram);
    }
    FValid = true;
  }
  update();
}

void THistogramBox::Draw(QPainter &P, const QRect &Area) {
  P.fillRect(Area, QColorOf(Background));
  const QFontMetrics FM(font());
  const int LabelH = Labels == hlHorizontal ? FM.height() + 2 : 0;
  const int BarH = ComponentBar ? BarHeight + 2 : 0;
  // What the margins, labels and bar leave over: a 200 x 150 area with the bar and no labels gives
  // a graph of 192 x 136.
  const QRect Graph(Area.left() + 4, Area.top() + 3, Area.width() - 8, Area.height() - 6 - LabelH - BarH);
  if (Graph.width() < 2 || Graph.height() < 2)
    return;
  struct TChan {
    THistogramChannel C;
    TColor Colour;
    uint32_t TPxHistogramItem::*Field;
  };
  const TChan Chans[] = {{hcGray, GrayColor, &TPxHistogramItem::Gray},
                         {hcRed, RedColor, &TPxHistogramItem::R},
                         {hcGreen, GreenColor, &TPxHistogramItem::G},
                         {hcBlue, BlueColor, &TPxHistogramItem::B}};
  if (FValid) {
    // One scale for all chosen channels, so their heights can be compared. Starting at 1 avoids a
    // division by zero when the counts are all 0.
    uint32_t Max = 1;
    for (const TChan &C : Chans)
      if (FChannels.testFlag(C.C))
        for (const TPxHistogramItem &I : FHistogram)
          Max = std::max(Max, I.*C.Field);
    // Drawn in table order, so a later channel covers an earlier one where their columns overlap.
    for (const TChan &C : Chans) {
      if (!FChannels.testFlag(C.C))
        continue;
      P.setPen(QColorOf(C.Colour));
      for (int X = 0; X < Graph.width(); ++X) {
        // Spreads the 256 levels over the width: a graph 128 wide shows every second level, a
        // wider one than 256 repeats some.
        const int Level = X * 256 / Graph.width();
        // The product needs 64 bits: 40 million pixels in one level times a height of 136 is above
        // 5 billion.
        const int H = static_cast<int>(int64_t(FHistogram[Level].*C.Field) * Graph.height() / Max);
        if (H > 0)
          P.drawLine(Graph.left() + X, Graph.bottom(), Graph.left() + X, Graph.bottom() - H + 1);
      }
    }
  }
  P.setPen(QColorOf(FontColor));
  P.setBrush(Qt::NoBrush);
  P.drawRect(Graph.adjusted(-1, -1, 0, 0));
  int Y = Graph.bottom() + 2;
  if (ComponentBar) {
    // A single colour channel gives its own ramp; gray or a mix of channels runs to white.
    QColor Full = QColorOf(FChannels == THistogramChannels(hcRed)     ? RedColor
                           : FChannels == THistogramChannels(hcGreen) ? GreenColor
                           : FChannels == THistogramChannels(hcBlue)  ? BlueColor
                                                                      : clWhite);
    QLinearGradient G(Graph.left(), 0, Graph.right(), 0);
    G.setColorAt(0, Qt::black);
    G.setColorAt(1, Full);
    P.fillRect(QRect(Graph.left(), Y, Graph.width(), BarHeight), G);
    Y += BarH;
  }
  if (Labels == hlHorizontal) {
    for (int Level : {0, 64, 128, 192, 255}) {
      const QString T = QString::number(Level);
      int X = Graph.left() + Level * (Graph.width() - 1) / 255 - FM.horizontalAdvance(T) / 2;
      // Centred on its level, then pushed inwards so that the end labels stay inside the area.
      X = std::clamp(X, Area.left() + 1, Area.right() - FM.horizontalAdvance(T));
      P.drawText(X, Y + FM.ascent(), T);
    }
  }
}

void THistogramBox::PaintTo(TBitmap *Bitmap, int X, int Y) {
  if (!Bitmap)
    return;
  if (Bitmap->Width() < X + width() || Bitmap->Height() < Y + height()) {
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(std::max(Bitmap->Width(), X + width()), std::max(Bitmap->Height(), Y + height()));
  }
  // A QImage takes one painter at a time, so the bitmap's own painting ends before P begins.
  Bitmap->EndPaint();
  QPainter P(&Bitmap->Image());
  Draw(P, QRect(X, Y, width(), height()));
}

void THistogramBox::paintEvent(QPaintEvent *) {
  QPainter P(this);
  Draw(P, rect());
}
