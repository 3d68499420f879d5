// The texts that name the shown image (overlay caption, information panel's name and print
// size, status text, application title and window caption).

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/GifPicture.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/FolderNav.h"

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
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"
#include "viewer/MainFrameViewer_p.h"

// Rounds to whole hundredths before splitting, so a carry reaches the integer part: 1.999 becomes
// 200 and then 2.00, and 12.3456 becomes 1235 and then 12.35. The remainder is padded to two
// digits, so 5.04 keeps its zero.
QString FormatThousands2(double Value) {
  const int64_t Cents = std::llround(Value * 100);
  return FormatThousands(Cents / 100) + u'.' + QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
}

// Works from the fields already recorded for the shown file and loads nothing. It finds the file's
// place among the listed files, writes the name texts, then the print size. The two text steps
// catch their own exceptions, so a failure in the first still lets the print size be set.
void TViewer::UpdateImageCaption() {
  const QString Name = QFileInfo(CurrentFile).fileName();
  // The line drawn over the picture (and over a playing GIF in full screen) shows a new text at
  // once, also when the picture stays.
  struct TRepaintOnChange {
    TViewer &V;
    const QString Old;
    // Runs on leaving the method, after the texts are set, and compares the caption with the copy
    // taken at construction. An unchanged caption therefore costs no repaint.
    ~TRepaintOnChange() {
      if (V.R.Info().OverlayCaption() == Old)
        return;
      V.Img.Invalidate();
      const bool Full = V.R.App().Viewer().IsFullScreen() || V.R.Full().PreviewOnSecondMonitor();
      if (Full && V.GifPic && V.GifPic->isVisible())
        V.GifPic->update();
    }
  } Repaint{*this, R.Info().OverlayCaption()};
  // The files up to the shown one: folders that appeared later are listed after the files.
  const TFileListModel *Rows = R.W().ListView->Model();
  const TMyMCThumbnail *Shown = Rows->Record(CurrentIndex);
  int Position = 0;
  // Counts from 1 and skips folders: with rows file, folder, file and CurrentIndex 2, Position is
  // 2. It stays 0 when there is no record or the shown row is a folder, which makes Valid false.
  for (int Row = 0; Shown && !Shown->IsFolder && Row <= CurrentIndex; ++Row)
    Position += Rows->Record(Row)->IsFolder ? 0 : 1;
  // While the start file is unmatched, CurrentIndex may not be its row, so no position is shown.
  // The upper bound prevents a text such as 6 / 5 when the rows and the browser's file count
  // disagree.
  const bool Valid = !StartFileUnmatched && Position >= 1 && Position <= R.App().Browser().GetFileCount();
  try {
    if (InfoFile.isEmpty()) {
      R.Info().SetOverlayCaption(QString());
      if (R.App().OwnerWindow()->FileplayingText)
        R.App().OwnerWindow()->FileplayingText->clear();
      ApplicationTitle = QStringLiteral("Tallowick");
      R.Info().Info_FileName()->clear();
      R.App().OwnerWindow()->ShowCaption(R.App().OwnerWindow()->FProductTitle);
    } else {
      QString PositionText;
      if (!Valid) {
        R.Info().SetOverlayCaption(u' ' + Name);
        R.Info().Info_FileName()->setText(Name);
      } else {
        PositionText = QStringLiteral("[ %1 / %2 ]").arg(Position).arg(R.App().Browser().GetFileCount());
        // Rounds up to whole KB: 1 byte gives 1, 1025 bytes give 2, and an empty file gives 0.
        const QString KB = FormatThousands((InfoFileSize + 1023) / 1024);
        if (InfoFileType != 0) {
          // The conversion to double comes before the multiplication, so a large image can't
          // overflow int. 6000 x 4000 gives 24.00.
          const QString MP = FormatThousands2(double(InfoWidth) * InfoHeight / 1000 / 1000);
          R.Info().SetOverlayCaption(QStringLiteral(" %1  (%2 x %3 = %4MP  ,  %5KB)  %6")
                               .arg(Name)
                               .arg(InfoWidth)
                               .arg(InfoHeight)
                               .arg(MP, KB, PositionText));
        } else {
          // A file its reader refused says why in place of the format.
          QString Why = OversizeNote.isEmpty() ? QStringLiteral("Unknown Format") : OversizeNote;
          // The note is followed by a comma in the caption, so its closing full stop is dropped,
          // from the copy only.
          if (Why.endsWith(u'.'))
            Why.chop(1);
          R.Info().SetOverlayCaption(QStringLiteral(" %1 (%2, %3KB)  %4").arg(Name, Why, KB, PositionText));
        }
        R.Info().Info_FileName()->setText(QStringLiteral("%1   [ %2 / %3 ]").arg(Name).arg(Position).arg(R.App().Browser().GetFileCount()));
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
    // Both resolutions must be positive because they are divisors below.
    if (InfoFileType != 0 && P->DPIX > 0 && P->DPIY > 0) {
      const bool Cm = R.App().Settings().DefaultUnit != 0;
      // Pixels divided by DPI give inches, so centimetres need the factor: 3000 pixels at 300 DPI
      // give 10.00 or 25.40. The unit's message number below must follow the same choice.
      const double Factor = Cm ? 2.54 : 1.0;
      R.Info().Info_PrintSize()->setText(QStringLiteral("%1 x %2 %3 ,   DPI: %4 x %5")
                                  .arg(QString::number(FullWidth * Factor / P->DPIX, 'f', 2),
                                       QString::number(FullHeight * Factor / P->DPIY, 'f', 2), R.App().Msg(Cm ? 86 : 85))
                                  .arg(P->DPIX)
                                  .arg(P->DPIY));
    } else {
      R.Info().Info_PrintSize()->setText(QStringLiteral("N/A"));
    }
  } catch (...) {
  }
}
