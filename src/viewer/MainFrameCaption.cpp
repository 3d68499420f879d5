// The texts that name the shown image (overlay caption, information panel's name and print
// size, status text, application title and window caption) and the histogram page.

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

void TMainFrame::UpdateImageCaption() {
  const QString Name = QFileInfo(CurrentFile).fileName();
  // The files up to the shown one: folders that appeared later are listed after the files.
  const TFileListModel *Rows = ListView->Model();
  const TMyMCThumbnail *Shown = Rows->Record(CurrentIndex);
  int Position = 0;
  for (int Row = 0; Shown && !Shown->IsFolder && Row <= CurrentIndex; ++Row)
    Position += Rows->Record(Row)->IsFolder ? 0 : 1;
  const bool Valid = !StartFileUnmatched && Position >= 1 && Position <= GetFileCount();
  try {
    if (InfoFile.isEmpty()) {
      OverlayCaption.clear();
      if (FOwner->FileplayingText)
        FOwner->FileplayingText->clear();
      ApplicationTitle = QStringLiteral("Tallowick");
      Info_FileName->clear();
      FOwner->ShowCaption(FOwner->FProductTitle);
    } else {
      QString PositionText;
      if (!Valid) {
        OverlayCaption = u' ' + Name;
        Info_FileName->setText(Name);
      } else {
        PositionText = QStringLiteral("[ %1 / %2 ]").arg(Position).arg(GetFileCount());
        const QString KB = FormatThousands((InfoFileSize + 1023) / 1024);
        if (InfoFileType != 0) {
          const QString MP = FormatThousands2(double(InfoWidth) * InfoHeight / 1000 / 1000);
          OverlayCaption = QStringLiteral(" %1  (%2 x %3 = %4MP  ,  %5KB)  %6")
                               .arg(Name)
                               .arg(InfoWidth)
                               .arg(InfoHeight)
                               .arg(MP, KB, PositionText);
        } else {
          // A file its reader refused says why in place of the format.
          QString Why = OversizeNote.isEmpty() ? QStringLiteral("Unknown Format") : OversizeNote;
          if (Why.endsWith(u'.'))
            Why.chop(1);
          OverlayCaption = QStringLiteral(" %1 (%2, %3KB)  %4").arg(Name, Why, KB, PositionText);
        }
        Info_FileName->setText(QStringLiteral("%1   [ %2 / %3 ]").arg(Name).arg(Position).arg(GetFileCount()));
      }
      if (FOwner->FileplayingText)
        FOwner->FileplayingText->setText(Name + u' ' + PositionText);
      ApplicationTitle = Name + QStringLiteral(" - Tallowick");
      FOwner->ShowCaption(Name + QStringLiteral("  -  ") + FOwner->FProductTitle);
    }
  } catch (...) {
  }
  try {
    const TIOParamsVals *P = Img.IO()->IOParams();
    if (InfoFileType != 0 && P->DPIX > 0 && P->DPIY > 0) {
      const bool Cm = Settings().DefaultUnit != 0;
      const double Factor = Cm ? 2.54 : 1.0;
      Info_PrintSize->setText(QStringLiteral("%1 x %2 %3 ,   DPI: %4 x %5")
                                  .arg(QString::number(FullWidth * Factor / P->DPIX, 'f', 2),
                                       QString::number(FullHeight * Factor / P->DPIY, 'f', 2), Msg(Cm ? 86 : 85))
                                  .arg(P->DPIX)
                                  .arg(P->DPIY));
    } else {
      Info_PrintSize->setText(QStringLiteral("N/A"));
    }
  } catch (...) {
  }
}

void TMainFrame::DrawHistogram() {
  // Nothing before the first folder was opened (the frame's full-screen window comes with it).
  if (FOpenedSerial < 0 && !FFullScreenWindow)
    return;
  try {
    LBL_OldColors->clear();
    if (!HistogramBox) {
      HistogramBox = new THistogramBox(HistogramPage);
      HistogramBox->setObjectName(QStringLiteral("HistogramBox"));
      HistogramBox->setGeometry(1, 1, std::max(HistogramPage->width() - 1, 10), 150);
      if (auto *Layout = qobject_cast<QBoxLayout *>(HistogramPage->layout())) {
        HistogramBox->setFixedHeight(150);
        Layout->insertWidget(0, HistogramBox);
      }
      HistogramBox->Labels = hlHorizontal;
      HistogramBox->ComponentBar = false;
      if (FOwner->ProgramSettings() && Settings().SkinNo == 10) {
        HistogramBox->Background = RGB(219, 219, 219);
        HistogramBox->FontColor = clBlack;
      } else {
        HistogramBox->Background = clWhite;
        HistogramBox->FontColor = RGB(100, 100, 100);
      }
    }
    HistogramBox->SetAttachedImageProc(nullptr);
    FHistogramProc.reset();
    FHistogramCopy.reset();
    if (Img.IsEmpty()) {
      HistogramBox->Update();
      return;
    }
    static const THistogramChannel Channels[] = {hcGray, hcRed, hcGreen, hcBlue};
    HistogramBox->SetChannels(Channels[std::clamp(HistChannel->currentIndex(), 0, 3)]);
    // A working copy of at most 800 x 600, resampled without filter.
    TPxBitmap *B = Img.PxBitmap();
    const int W = B->GetWidth(), H = B->GetHeight();
    FHistogramCopy = std::make_unique<TPxBitmap>();
    Img.Proc()->SetAutoUndo(false);
    try {
      if (W < 800 && H < 600) {
        FHistogramCopy->Assign(B);
      } else if (int64_t(H) * 800 < int64_t(W) * 600) {
        Img.Proc()->ResampleTo(FHistogramCopy.get(), 800, std::max(int(std::lround(double(H) * 800 / W)), 1), rfNone);
      } else {
        Img.Proc()->ResampleTo(FHistogramCopy.get(), std::max(int(std::lround(double(W) * 600 / H)), 1), 600, rfNone);
      }
    } catch (...) {
    }
    Img.Proc()->SetAutoUndo(true);
    // The box keeps its working copy until the next draw, so the page shows it.
    FHistogramProc = std::make_unique<TImgProc>();
    FHistogramProc->SetAttachedBitmap(FHistogramCopy.get());
    HistogramBox->SetAttachedImageProc(FHistogramProc.get());
    HistogramBox->Update();
    HistogramBox->repaint();
  } catch (...) {
  }
}
