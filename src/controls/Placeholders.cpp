/*
 * Draws the folder and unreadable-file pictures with QPainter into a QImage, which FromImage
 * copies into a new 24-bit bitmap; other folder widths are resampled from that result.
 */
#include "Placeholders.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

namespace {

// RGB32 lets a scan line be read as QRgb values. The output bytes run blue, green, red: pixel 2
// fills bytes 6, 7 and 8.
std::unique_ptr<TPxBitmap> FromImage(const QImage &Source) {
  const QImage Image = Source.convertToFormat(QImage::Format_RGB32);
  auto B = std::make_unique<TPxBitmap>(Image.width(), Image.height(), pxRGB24);
  for (int Y = 0; Y < Image.height(); ++Y) {
    const auto *In = reinterpret_cast<const QRgb *>(Image.constScanLine(Y));
    uint8_t *Out = B->GetScanline(Y);
    for (int X = 0; X < Image.width(); ++X) {
      Out[3 * X] = static_cast<uint8_t>(qBlue(In[X]));
      Out[3 * X + 1] = static_cast<uint8_t>(qGreen(In[X]));
      Out[3 * X + 2] = static_cast<uint8_t>(qRed(In[X]));
    }
  }
  B->SetLocation(pxTBitmap);
  return B;
}

} // namespace

std::unique_ptr<TPxBitmap> MakeFolderPicture() {
  QImage Image(120, 91, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  QLinearGradient Shade(0, 0, 0, 91);
  Shade.setColorAt(0, QColor(255, 241, 168));
  Shade.setColorAt(1, QColor(236, 190, 72));
  // A folder: the tab, then the body over it.
  P.setPen(QColor(190, 140, 30));
  P.setBrush(QColor(240, 204, 100));
  P.drawRoundedRect(QRectF(4.5, 6.5, 44, 16), 3, 3);
  P.setBrush(Shade);
  P.drawRoundedRect(QRectF(0.5, 14.5, 118, 75), 4, 4);
  P.setPen(QColor(255, 250, 220));
  P.drawLine(QPointF(4, 18.5), QPointF(115, 18.5));
  // The painter has to let go of the image before its pixels are read.
  P.end();
  return FromImage(Image);
}

std::unique_ptr<TPxBitmap> ScalePlaceholderPicture(int Width) {
  std::unique_ptr<TPxBitmap> B = MakeFolderPicture();
  if (Width < 1 || Width == 120)
    return B;
  TImgProc Proc;
  Proc.SetAttachedBitmap(B.get());
  Proc.Resample(Width, -1, rfLinear);
  // Proc only borrows the bitmap, so it is detached before B goes to the caller.
  Proc.SetAttachedBitmap(nullptr);
  // Set again after resampling, so the result is in the platform bitmap whatever Resample left
  // behind.
  B->SetLocation(pxTBitmap);
  return B;
}

std::unique_ptr<TPxBitmap> MakeBadImagePicture() {
  QImage Image(50, 56, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(220, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
  P.drawLine(QPointF(12, 15), QPointF(38, 41));
  P.drawLine(QPointF(38, 15), QPointF(12, 41));
  P.end();
  return FromImage(Image);
}
