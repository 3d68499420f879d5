// The texts that name the shown image (overlay caption, information panel's name and print
// size, status text, application title and window caption) and the histogram page.

#include "viewer/Viewer.h"

#include "browser/MainFrame.h"

#include <cmath>

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/HistogramBox.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/TextFormat.h"
#include "viewer/MainFrameViewer_p.h"

QString FormatThousands2(double Value) {
  const int64_t Cents = std::llround(Value * 100);
  return FormatThousands(Cents / 100) + u'.' + QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
}

void TViewer::UpdateImageCaption() {
  const QString Name = QFileInfo(CurrentFile).fileName();
  // The files up to the shown one: folders that appeared later are listed after the files.
  const TFileListModel *Rows = R.W().ListView->Model();
  const TMyMCThumbnail *Shown = Rows->Record(CurrentIndex);
  int Position = 0;
  for (int Row = 0; Shown && !Shown->IsFolder && Row <= CurrentIndex; ++Row)
    Position += Rows->Record(Row)->IsFolder ? 0 : 1;
  const bool Valid = !StartFileUnmatched && Position >= 1 && Position <= R.App().Browser().GetFileCount();
  try {
    if (InfoFile.isEmpty()) {
      R.Frame().OverlayCaption.clear();
      if (R.App().OwnerWindow()->FileplayingText)
        R.App().OwnerWindow()->FileplayingText->clear();
      ApplicationTitle = QStringLiteral("Tallowick");
      R.Frame().Info_FileName->clear();
      R.App().OwnerWindow()->ShowCaption(R.App().OwnerWindow()->FProductTitle);
    } else {
      QString PositionText;
      if (!Valid) {
        R.Frame().OverlayCaption = u' ' + Name;
        R.Frame().Info_FileName->setText(Name);
      } else {
        PositionText = QStringLiteral("[ %1 / %2 ]").arg(Position).arg(R.App().Browser().GetFileCount());
        const QString KB = FormatThousands((InfoFileSize + 1023) / 1024);
        if (InfoFileType != 0) {
          const QString MP = FormatThousands2(double(InfoWidth) * InfoHeight / 1000 / 1000);
          R.Frame().OverlayCaption = QStringLiteral(" %1  (%2 x %3 = %4MP  ,  %5KB)  %6")
                               .arg(Name)
                               .arg(InfoWidth)
                               .arg(InfoHeight)
                               .arg(MP, KB, PositionText);
        } else {
          // A file its reader refused says why in place of the format.
          QString Why = OversizeNote.isEmpty() ? QStringLiteral("Unknown Format") : OversizeNote;
          if (Why.endsWith(u'.'))
            Why.chop(1);
          R.Frame().OverlayCaption = QStringLiteral(" %1 (%2, %3KB)  %4").arg(Name, Why, KB, PositionText);
        }
        R.Frame().Info_FileName->setText(QStringLiteral("%1   [ %2 / %3 ]").arg(Name).arg(Position).arg(R.App().Browser().GetFileCount()));
      }
      if (R.App().OwnerWindow()->FileplayingText)
        R.App().OwnerWindow()->FileplayingText->setText(Name + u' ' + PositionText);
      ApplicationTitle = Name + QStringLiteral(" - Tallowick");
      R.App().OwnerWindow()->ShowCaption(Name + QStringLiteral("  -  ") + R.App().OwnerWindow()->FProductTitle);
    }
  } catch (...) {
  }
  try {
    const TIOParamsVals *P = Img.IO()->IOParams();
    if (InfoFileType != 0 && P->DPIX > 0 && P->DPIY > 0) {
      const bool Cm = R.App().Settings().DefaultUnit != 0;
      const double Factor = Cm ? 2.54 : 1.0;
      R.Frame().Info_PrintSize->setText(QStringLiteral("%1 x %2 %3 ,   DPI: %4 x %5")
                                  .arg(QString::number(FullWidth * Factor / P->DPIX, 'f', 2),
                                       QString::number(FullHeight * Factor / P->DPIY, 'f', 2), R.App().Msg(Cm ? 86 : 85))
                                  .arg(P->DPIX)
                                  .arg(P->DPIY));
    } else {
      R.Frame().Info_PrintSize->setText(QStringLiteral("N/A"));
    }
  } catch (...) {
  }
}

void TViewer::DrawHistogram() {
  TMainFrame &F = R.Frame();
  // Nothing before the first folder was opened (the frame's full-screen window comes with it).
  if (F.FOpenedSerial < 0 && !F.FFullScreenWindow)
    return;
  try {
    F.LBL_OldColors->clear();
    if (!F.HistogramBox) {
      F.HistogramBox = new THistogramBox(F.HistogramPage);
      F.HistogramBox->setObjectName(QStringLiteral("F.HistogramBox"));
      F.HistogramBox->setGeometry(1, 1, std::max(F.HistogramPage->width() - 1, 10), 150);
      if (auto *Layout = qobject_cast<QBoxLayout *>(F.HistogramPage->layout())) {
        F.HistogramBox->setFixedHeight(150);
        Layout->insertWidget(0, F.HistogramBox);
      }
      F.HistogramBox->Labels = hlHorizontal;
      F.HistogramBox->ComponentBar = false;
      if (R.App().OwnerWindow()->ProgramSettings() && R.App().Settings().SkinNo == 10) {
        F.HistogramBox->Background = RGB(219, 219, 219);
        F.HistogramBox->FontColor = clBlack;
      } else {
        F.HistogramBox->Background = clWhite;
        F.HistogramBox->FontColor = RGB(100, 100, 100);
      }
    }
    F.HistogramBox->SetAttachedImageProc(nullptr);
    F.FHistogramProc.reset();
    F.FHistogramCopy.reset();
    if (Img.IsEmpty()) {
      F.HistogramBox->Update();
      return;
    }
    static const THistogramChannel Channels[] = {hcGray, hcRed, hcGreen, hcBlue};
    F.HistogramBox->SetChannels(Channels[std::clamp(F.HistChannel->currentIndex(), 0, 3)]);
    // A working copy of at most 800 x 600, resampled without filter.
    TPxBitmap *B = Img.PxBitmap();
    const int W = B->GetWidth(), H = B->GetHeight();
    F.FHistogramCopy = std::make_unique<TPxBitmap>();
    Img.Proc()->SetAutoUndo(false);
    try {
      if (W < 800 && H < 600) {
        F.FHistogramCopy->Assign(B);
      } else if (int64_t(H) * 800 < int64_t(W) * 600) {
        Img.Proc()->ResampleTo(F.FHistogramCopy.get(), 800, std::max(int(std::lround(double(H) * 800 / W)), 1), rfNone);
      } else {
        Img.Proc()->ResampleTo(F.FHistogramCopy.get(), std::max(int(std::lround(double(W) * 600 / H)), 1), 600, rfNone);
      }
    } catch (...) {
    }
    Img.Proc()->SetAutoUndo(true);
    // The box keeps its working copy until the next draw, so the page shows it.
    F.FHistogramProc = std::make_unique<TImgProc>();
    F.FHistogramProc->SetAttachedBitmap(F.FHistogramCopy.get());
    F.HistogramBox->SetAttachedImageProc(F.FHistogramProc.get());
    F.HistogramBox->Update();
    F.HistogramBox->repaint();
  } catch (...) {
  }
}
