// What the frame draws over the composed back buffer of Img before it reaches the screen: the
// caption in full screen, the page of a multi-page TIFF, the video hint, the tag box and the
// rotate dialog's reference lines. None of it becomes part of the image.

#include "viewer/InfoPanel.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/GifPicture.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Colors.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/FullScreenRoom.h"

namespace {

QColor QColorOf(TColor C) {
  const int32_t V = ColorToRGB(C);
  return QColor(V & 0xFF, V >> 8 & 0xFF, V >> 16 & 0xFF);
}

QFont OverlayFont(bool Bold) {
  QFont F(QStringLiteral("Verdana"));
  F.setPointSize(10);
  F.setBold(Bold);
  return F;
}

constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

void TInfoPanel::ImgDrawBackBuffer(QObject *) {
  // Nothing until the frame is built, nor while the full-screen launch's placeholder exists.
  TMainWin *Owner = R.App().OwnerWindow();
  if (!R.Form().MainWinReady() || Owner->FQuickLaunchForm)
    return;
  try {
    TImgView &Img = R.W().Img;
    QPainter *P = Img.BackBuffer()->Canvas()->Painter();
    if (!P)
      return;
    P->save();
    const TProgramSettings &S = R.App().Settings();
    const int ViewW = Img.BackBuffer()->Width(), ViewH = Img.BackBuffer()->Height();
    TPxBitmap *B = Img.PxBitmap();
    const int BmpW = Img.IsEmpty() ? 0 : B->GetWidth(), BmpH = Img.IsEmpty() ? 0 : B->GetHeight();
    int Y = 0;
    const bool CaptionDrawn = DrawFullScreenCaption(*P, ViewW, ViewH, Y);
    P->setBrush(Qt::NoBrush);
    P->setRenderHint(QPainter::TextAntialiasing, true);

    const QFont Notice = OverlayFont(true);
    // 4. The page of a multi-page TIFF.
    if (R.View().IsMultiPageTiff()) {
      const TIOParamsVals *Params = Img.IO()->IOParams();
      QString Page = R.App().Msg(81);
      Page.replace(QStringLiteral("%1%"), QString::number(Params->TIFF_IMAGEINDEX + 1))
          .replace(QStringLiteral("%2%"), QString::number(Params->TIFF_IMAGECOUNT));
      const int PageY = !CaptionDrawn ? 2 : S.FilenameInFullTop ? 20 : Y - 20;
      P->setFont(Notice);
      P->setRenderHint(QPainter::TextAntialiasing, true);
      P->setPen(Qt::red);
      P->drawText(QPoint(9, PageY + QFontMetrics(Notice).ascent()), Page);
    }

    // 5. The video hint under the still.
    if (R.View().IsVideoShown()) {
      const QString Hint = R.App().Msg(82);
      const QFontMetrics M(Notice);
      const int HintY = std::min(Img.BmpToScrY(BmpH) + 2, ViewH - 18);
      P->setFont(Notice);
      P->setPen(Qt::red);
      // Centred; a view narrower than the text shows its start.
      P->drawText(QPoint(std::max((ViewW - M.horizontalAdvance(Hint)) / 2, 2), HintY + M.ascent()), Hint);
    }

    // 6. The tag box of a tagged image.
    if (S.EnableImageTagging) {
      const TFileListView *List = R.App().Browser().GetActiveListView();
      const int Row = List ? List->CurrentRow() : -1;
      const TMyMCThumbnail *Shown = Row >= 0 ? List->Model()->Record(Row) : nullptr;
      const QString CurrentFile = R.App().Viewer().GetCurrentFile();
      if (Shown && Shown->IsTagged && !CurrentFile.isEmpty() && Shown->FullPath() == CurrentFile) {
        P->setPen(QColor(128, 128, 128));
        P->setBrush(Qt::white);
        P->drawRect(ViewW - 25, 5, 19, 19);
        P->fillRect(QRect(ViewW - 21, 9, 12, 12), QColorOf(S.TagColor));
        P->setBrush(Qt::NoBrush);
      }
    }

    // 7. The rotate dialog's reference lines (merge pen not).
    if (Img.Tag == TViewerDocument::GuideLinesTag && BmpW > 0) {
      P->setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
      P->setPen(QColor(0xC0, 0xC0, 0xC0));
      const int GX = Img.BmpToScrX(int(std::lrint(BmpW * FGuideX)));
      const int GY = Img.BmpToScrY(int(std::lrint(BmpH * FGuideY)));
      P->drawLine(GX, 0, GX, ViewH - 1);
      P->drawLine(0, GY, ViewW - 1, GY);
    }
    P->restore();
  } catch (...) {
  }
}

// The caption line of full screen (and of the second monitor's preview) at the top or bottom of
// a view ViewW x ViewH, on the view itself or on the animated GIF that stands in its place. True
// when drawn; Y is where it went.
bool TInfoPanel::DrawFullScreenCaption(QPainter &P, int ViewW, int ViewH, int &Y) {
  const TProgramSettings &S = R.App().Settings();
  const QString Text = OverlayCaptionText();
  if (!(R.App().Viewer().IsFullScreen() || R.Full().PreviewOnSecondMonitor()) || !S.DisplayFilenameInFull ||
      Text.isEmpty())
    return false;
  P.save();
  QFont Font = OverlayFont(S.FilenameInFullBold);
  P.setFont(Font);
  P.setBrush(Qt::NoBrush);
  P.setRenderHint(QPainter::TextAntialiasing, true);
  const int X = 4;
  int BoxW = 0, BoxH = 0;
  if (!(S.FilenameInFullTransparent && S.FilenameInFullTop)) {
    const QRect Box = QFontMetrics(Font).boundingRect(QRect(0, 0, 18, 0), Qt::TextSingleLine, Text);
    BoxW = std::min(ViewW, std::max(10, Box.width() + 3));
    BoxH = std::min(50, std::max(15, Box.height() + 2));
  }
  Y = S.FilenameInFullTop ? 2 : ViewH - BoxH - 2;
  if (S.FilenameInFullBold && S.FilenameInFullTransparent) {
    P.setPen(Qt::black);
    P.drawText(QRect(X + 1, Y + 1, ViewW - 6 - X, 100), TextFlags, Text);
  }
  if (!S.FilenameInFullTransparent) {
    FillCaptionTile(S.FilenameInFullBKColor, S.FilenameInFullOpacity);
    P.drawImage(QRect(X, Y, BoxW, BoxH), FCaptionBackground);
  }
  // Aliased text where the halo would smear over the image.
  if (R.App().OwnerWindow()->OSClass() > 5 && S.FilenameInFullTransparent && !S.FilenameInFullBold) {
    Font.setStyleStrategy(QFont::NoAntialias);
    P.setFont(Font);
    P.setRenderHint(QPainter::TextAntialiasing, false);
  }
  P.setPen(QColorOf(S.FilenameInFullColor));
  P.drawText(QRect(X, Y, ViewW - 6 - X, 100), TextFlags, Text);
  P.restore();
  return true;
}

QString TInfoPanel::OverlayCaptionText() const {
  const TImgView &Img = R.W().Img;
  const int W = Img.IsEmpty() ? 0 : Img.PxBitmap()->GetWidth(), H = Img.IsEmpty() ? 0 : Img.PxBitmap()->GetHeight();
  QString Text = FOverlayCaption;
  if (Text.isEmpty() && W > 0)
    Text = QStringLiteral("%1 x %2 (%3MP)").arg(W).arg(H).arg(FormatThousands2(double(W) * H / 1000000));
  if (Text.isEmpty())
    return Text;
  // The zoom of the full image when a reduced first stage is shown.
  const int ReducedFromWidth = R.App().Viewer().GetReducedFromWidth();
  double Zoom = ReducedFromWidth >= 1 ? double(W) * Img.Zoom() / ReducedFromWidth : Img.Zoom();
  // An animated GIF plays at its own size.
  if (const QWidget *Gif = R.View().GetGifPic(); Gif && Gif->isVisible())
    Zoom = 100;
  Text += QStringLiteral("   ") + QString::number(std::lrint(Zoom)) + u'%';
  // A picture not shown whole (damaged, reduced) says so on the line; a refused one already
  // names its reason in place of its size.
  if (const QString &Note = R.View().GetOversizeNote(); !Note.isEmpty() && R.View().GetInfoFileType() != 0)
    Text += QStringLiteral("   ") + Note;
  return Text;
}

void TInfoPanel::FillCaptionTile(TColor Color, int Opacity) {
  // Settings files may hold any number: the alpha stays within 0..255.
  Opacity = std::clamp(Opacity, 0, 100);
  if (FCaptionBackground.isNull()) {
    FCaptionBackground = QImage(10, 10, QImage::Format_ARGB32);
    FCaptionTileColor = FCaptionTileOpacity = -1;
  }
  if (int64_t(uint32_t(Color)) != FCaptionTileColor) {
    const QColor C = QColorOf(Color);
    for (int Y = 0; Y < 10; ++Y) {
      auto *Row = reinterpret_cast<QRgb *>(FCaptionBackground.scanLine(Y));
      for (int X = 0; X < 10; ++X)
        Row[X] = qRgba(C.red(), C.green(), C.blue(), qAlpha(Row[X]));
    }
    FCaptionTileColor = int64_t(uint32_t(Color));
    FCaptionTileOpacity = -1;
    ++FCaptionTileFills;
  }
  if (Opacity != FCaptionTileOpacity) {
    const int Alpha = int(std::lrint(Opacity * 255 / 100.0));
    for (int Y = 0; Y < 10; ++Y) {
      auto *Row = reinterpret_cast<QRgb *>(FCaptionBackground.scanLine(Y));
      for (int X = 0; X < 10; ++X)
        Row[X] = qRgba(qRed(Row[X]), qGreen(Row[X]), qBlue(Row[X]), Alpha);
    }
    FCaptionTileOpacity = Opacity;
    ++FCaptionTileAlphaFills;
  }
}
