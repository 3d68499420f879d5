// The texts that name the shown image (overlay caption, information panel's name and print
// size, status text, application title and window caption).

#include "browser/MainFrame.h"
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
#include "viewer/InfoPanel.h"
#include "viewer/MainFrameViewer_p.h"

// Works out the shown file's place among the listed files and words the texts for one of three
// cases: nothing shown, a name without a usable position, or a name with position and size.
// UpdateImageCaption reads the Info members and the image's parameters as they stand, so these
// must be up to date before the call. Caption and print size have separate try blocks, so a
// failure in the first still lets the second run.
QString FormatThousands2(double Value) {
  // Rounding comes before the split, so a carry reaches the whole part: 1.999 becomes 200 cents
  // and "2.00".
  const int64_t Cents = std::llround(Value * 100);
  return FormatThousands(Cents / 100) + u'.' + QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
}

void TMainFrame::UpdateImageCaption() {
  const QString Name = QFileInfo(CurrentFile).fileName();
  // The files up to the shown one: folders that appeared later are listed after the files.
  const TFileListModel *Rows = ListView->Model();
  const TMyMCThumbnail *Shown = Rows->Record(CurrentIndex);
  int Position = 0;
  // Folders are skipped: with one folder in row 0 and the shown file in row 2, Position is 2. It
  // stays 0 when there is no record or the record is a folder, and Valid is then false.
  for (int Row = 0; Shown && !Shown->IsFolder && Row <= CurrentIndex; ++Row)
    Position += Rows->Record(Row)->IsFolder ? 0 : 1;
  const bool Valid = !StartFileUnmatched && Position >= 1 && Position <= GetFileCount();
  try {
    if (InfoFile.isEmpty()) {
      Rooms().Info().SetOverlayCaption(QString());
      if (FOwner->FileplayingText)
        FOwner->FileplayingText->clear();
      ApplicationTitle = QStringLiteral("Tallowick");
      Rooms().Info().Info_FileName()->clear();
      FOwner->ShowCaption(FOwner->FProductTitle);
    } else {
      // Stays empty without a valid position; the text for FileplayingText below then carries the
      // name alone.
      QString PositionText;
      if (!Valid) {
        Rooms().Info().SetOverlayCaption(u' ' + Name);
        Rooms().Info().Info_FileName()->setText(Name);
      } else {
        PositionText = QStringLiteral("[ %1 / %2 ]").arg(Position).arg(GetFileCount());
        // Rounds up, so a file of 1 byte counts as 1 KB and one of 1025 bytes as 2 KB.
        const QString KB = FormatThousands((InfoFileSize + 1023) / 1024);
        if (InfoFileType != 0) {
          // The product is formed in double, so large dimensions cannot overflow an integer: 4000
          // x 3000 gives "12.00".
          const QString MP = FormatThousands2(double(InfoWidth) * InfoHeight / 1000 / 1000);
          Rooms().Info().SetOverlayCaption(QStringLiteral(" %1  (%2 x %3 = %4MP  ,  %5KB)  %6")
                               .arg(Name)
                               .arg(InfoWidth)
                               .arg(InfoHeight)
                               .arg(MP, KB, PositionText));
        } else {
          // A file its reader refused says why in place of the format.
          QString Why = OversizeNote.isEmpty() ? QStringLiteral("Unknown Format") : OversizeNote;
          // The reason is followed by a comma in the caption, so its closing full stop is dropped.
          if (Why.endsWith(u'.'))
            Why.chop(1);
          Rooms().Info().SetOverlayCaption(QStringLiteral(" %1 (%2, %3KB)  %4").arg(Name, Why, KB, PositionText));
        }
        Rooms().Info().Info_FileName()->setText(QStringLiteral("%1   [ %2 / %3 ]").arg(Name).arg(Position).arg(GetFileCount()));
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
    // Both densities are divisors below, so a missing one leads to "N/A".
    if (InfoFileType != 0 && P->DPIX > 0 && P->DPIY > 0) {
      const bool Cm = Settings().DefaultUnit != 0;
      // Pixels divided by DPI give inches, and 2.54 turns them into centimetres: 3000 pixels at
      // 300 DPI are 10.00 or 25.40.
      const double Factor = Cm ? 2.54 : 1.0;
      Rooms().Info().Info_PrintSize()->setText(QStringLiteral("%1 x %2 %3 ,   DPI: %4 x %5")
                                  .arg(QString::number(FullWidth * Factor / P->DPIX, 'f', 2),
                                       QString::number(FullHeight * Factor / P->DPIY, 'f', 2), Msg(Cm ? 86 : 85))
                                  .arg(P->DPIX)
                                  .arg(P->DPIY));
    } else {
      Rooms().Info().Info_PrintSize()->setText(QStringLiteral("N/A"));
    }
  } catch (...) {
  }
}
