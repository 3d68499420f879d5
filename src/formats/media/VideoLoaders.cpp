// The still of a video file and its placeholder, in forms the viewer, the thumbnail workers
// and batch share.

#include "formats/media/VideoLoaders.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "formats/media/ViewerFileTypes.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"

// The type lookup wants the dot and upper case, and video types start at 50: "clip.mov" becomes
// ".MOV", type 54, so true; ".CR2" is type 22, so false. A name without a dot is never a video.
bool IsVideoFileName(const QString &FileName) {
  const QString Name = QFileInfo(FileName).fileName();
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot >= 0 && ViewerTypeOfExtension(Name.mid(Dot).toUpper()) >= 50;
}

void DrawVideoPlaceholder(QPainter &Painter, const QString &FileName, int CellWidth, int CellHeight) {
  Painter.save();
  // The fill covers the whole clip or device, while the text is placed for a cell that starts at
  // 0, 0.
  const QRect Clip = Painter.hasClipping() ? Painter.clipBoundingRect().toAlignedRect()
                                           : QRect(0, 0, Painter.device()->width(), Painter.device()->height());
  Painter.fillRect(Clip, QColor(99, 140, 209));
  QFont Font(QStringLiteral("Verdana"));
  Font.setPointSize(10);
  Font.setBold(true);
  Painter.setFont(Font);
  Painter.setPen(Qt::white);
  QString Text = QFileInfo(FileName).suffix().toUpper().left(6);
  if (CellWidth >= 120)
    Text += QStringLiteral(" Video");
  const QFontMetrics Metrics(Font, Painter.device());
  const int X = (CellWidth - Metrics.horizontalAdvance(Text)) / 2;
  const int Y = (CellHeight - Metrics.height()) / 2;
  // drawText takes the baseline, so the ascent is added to the top of the text.
  Painter.drawText(X, Y + Metrics.ascent(), Text);
  Painter.restore();
}

void MakeVideoPlaceholder(TPxBitmap &Bitmap, const QString &FileName, int CellWidth, int CellHeight) {
  // A 160 x 120 cell gives a 152 x 116 picture, and tiny cells still give 1 x 1. The text is
  // centred on the full cell, not on this smaller picture.
  QImage Picture(std::max(CellWidth - 8, 1), std::max(CellHeight - 4, 1), QImage::Format_RGB32);
  Picture.setDotsPerMeterX(3780); // 96 DPI: the font's size in pixels as on a desktop screen
  Picture.setDotsPerMeterY(3780);
  {
    // The inner block ends the painter before the picture is converted.
    QPainter Painter(&Picture);
    DrawVideoPlaceholder(Painter, FileName, CellWidth, CellHeight);
  }
  // BGR888 has the byte order of the bitmap's rows. They are copied one at a time because QImage
  // pads its lines to 4 bytes.
  const QImage Rows = Picture.convertToFormat(QImage::Format_BGR888);
  Bitmap.RemoveAlphaChannel();
  Bitmap.Allocate(Rows.width(), Rows.height(), pxRGB24);
  for (int Y = 0; Y < Rows.height(); ++Y)
    std::memcpy(Bitmap.GetScanline(Y), Rows.constScanLine(Y), size_t(Rows.width()) * 3);
}

void LoadVideoStill(TImgIO &IO, const QString &FileName) {
  IO.WorkBitmap()->Allocate(1, 1, pxRGB24);
  try {
    IO.IOParams()->MEDIAFILE_FRAMECOUNT = 0;
    const int Count = IO.OpenMediaFile(FileName);
    if (Count > 0)
      IO.LoadFromMediaFile(Count / 5);
  } catch (...) {
  }
  // Outside the try block, so the file is closed after a failed load too. 250 frames give frame
  // 50, fewer than 5 give frame 0.
  IO.CloseMediaFile();
}

bool LoadVideoThumbnailIO(const QString &FileName, TImgIO &IO, bool PlaceholderOnly, bool VideoThumbnail,
                          int CellWidth, int CellHeight, int &Width, int &Height) {
  try {
    TPxBitmap *B = IO.WorkBitmap();
    B->Allocate(1, 1, pxRGB24);
    bool Produced = false;
    if (VideoThumbnail && !PlaceholderOnly) {
      LoadVideoStill(IO, FileName);
      // Width and Height are set only when a still was tried; otherwise the caller's values stay.
      Width = B->GetWidth() == 1 ? 640 : B->GetWidth();
      Height = B->GetHeight() == 1 ? 480 : B->GetHeight();
      Produced = true;
    }
    if (!Produced || B->GetWidth() <= 1)
      MakeVideoPlaceholder(*B, FileName, CellWidth, CellHeight);
    return true;
  } catch (...) {
    return false;
  }
}
