// The file and EXIF dates of the selected files, through the change-timestamp dialog.

#include "MainFrame.h"
#include "editing/Editing.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>

#include "app/JpegFileRoutines.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/ChangeTimestamp.h"
#include "browser/MainFrameLossless_p.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "platform/base/OstrelUtils.h"

namespace {

// Turns the answer of the timestamp dialog into a batch over the selected files, which changes
// either their file dates or their EXIF dates. The dialog's action picks the batch, the batch
// holds the image-busy guard while it runs, and a routine per file does the work. The hours
// argument doubles as a command: the two codes here travel in its place along with a chosen date,
// so they must stay far outside real shifts.
constexpr int KeepTimeCode = 1000000, SetDateTimeCode = 2000000;

} // namespace

void TMainFrame::ChangeTimestamp1Click() {
  if (IsFullScreen())
    FRooms.Editing().HideImageControlPanel();
  TChangeTimestamp Dialog(FOwner);
  ShowModalForm(&Dialog);
  Settings().ChangeFileStampe = Dialog.ChangeList->currentIndex() == 0;
  const bool Synchronize = Dialog.ChkSynchronize->isChecked();
  switch (Dialog.Action) {
  // Zero means that no date was chosen, so each JPEG file takes the one from its own EXIF data.
  case 1: SetFileDatesOfSelected(0); break;
  case 2:
    if (Dialog.DateTime > 0)
      SetFileDatesOfSelected(Dialog.DateTime);
    break;
  case 3:
    if (Dialog.ShiftHours != 0 || Dialog.ShiftMinutes != 0)
      ChangeExifDatesOfSelected(Dialog.ShiftHours, Dialog.ShiftMinutes, Synchronize, 0);
    break;
  case 4:
  case 5:
    if (Dialog.DateTime > 0)
      ChangeExifDatesOfSelected(Dialog.Action == 4 ? KeepTimeCode : SetDateTimeCode, 0, Synchronize,
                                Dialog.DateTime);
    break;
  default: break;
  }
}

// A positive DateTime is set on a file of any format; otherwise only a JPEG file with a positive
// EXIF date changes.
void TMainFrame::SetFileDateOrExifDate(const QString &FileName, TDateTime DateTime) {
  if (DateTime > 0) {
    SetFileDateTime(FileName, DateTime);
    return;
  }
  if (FindFileFormat(FileName, false) != ioJPEG)
    return;
  const TDateTime Taken = FOwner->GetExifDateTime(FileName);
  if (Taken > 0)
    SetFileDateTime(FileName, Taken);
}

void TMainFrame::ChangeExifDateOfFile(const QString &FileName, int Hours, bool CopyToFileDate, TDateTime DateTime,
                                      int Minutes) {
  TImgIO Probe;
  Probe.ParamsFromFile(FileName);
  if (Probe.IOParams()->FILETYPE != ioJPEG)
    return;
  TimgData Data;
  if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
    return;
  const TDateTime Taken = Data.ExifObj()->GetDateTimeOriginal();
  // The original date must lie from 1980 up to the end of 2099. A file dated 2100-01-01 stays
  // untouched, even when a new date was chosen.
  if (Taken < EncodeDate(1980, 1, 1) || Taken >= EncodeDate(2100, 1, 1))
    return;
  if (Data.ShiftExifDates(FileName, Hours, Minutes, DateTime) && CopyToFileDate) {
    // Read again after the change, so that the file date follows the new EXIF date and not Taken.
    const TDateTime NewTaken = Data.ExifObj()->GetDateTimeOriginal();
    if (NewTaken > 0)
      SetFileDateTime(FileName, NewTaken);
  }
}

void TMainFrame::SetFileDatesOfSelected(TDateTime DateTime) {
  const TImageBusyGuard Busy(FImageBusy);
  RunFileBatch(SelectedFilesInListOrder(), Msg(66), [&](const QString &F) { SetFileDateOrExifDate(F, DateTime); });
}

void TMainFrame::ChangeExifDatesOfSelected(int Hours, int Minutes, bool CopyToFileDate, TDateTime DateTime) {
  const TImageBusyGuard Busy(FImageBusy);
  RunFileBatch(SelectedFilesInListOrder(), Msg(66),
               [&](const QString &F) { ChangeExifDateOfFile(F, Hours, CopyToFileDate, DateTime, Minutes); });
}
