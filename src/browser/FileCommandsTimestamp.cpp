// The file and EXIF dates of the selected files, through the change-timestamp dialog.

#include "FileCommands.h"
#include "editing/Editing.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>

#include "app/JpegFileRoutines.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/ChangeTimestamp.h"
#include "browser/FileCommandsLossless_p.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "platform/base/OstrelUtils.h"

namespace {

// Turns the choice made in the change-timestamp dialog into one batch over the selected files,
// which either sets file dates or changes EXIF dates. The click handler picks the batch, the two
// batch methods run it in list order under the image busy flag, and the per-file methods skip
// files that do not qualify without a message. The two codes here travel in the Hours parameter
// down to ShiftExifDates, so one argument carries either a shift or a mode.
constexpr int KeepTimeCode = 1000000, SetDateTimeCode = 2000000;

} // namespace

void TFileCommands::ChangeTimestamp1Click() {
  if (R.App().Viewer().IsFullScreen())
    R.Editing().HideImageControlPanel();
  TChangeTimestamp Dialog(R.App().OwnerWindow());
  R.App().ShowModalForm(&Dialog);
  // Stored before Action is looked at, so the choice is kept even when no action follows.
  R.App().Settings().ChangeFileStampe = Dialog.ChangeList->currentIndex() == 0;
  const bool Synchronize = Dialog.ChkSynchronize->isChecked();
  switch (Dialog.Action) {
  // The 0 makes each file take its own EXIF date instead of one common date.
  case 1: SetFileDatesOfSelected(0); break;
  case 2:
    if (Dialog.DateTime > 0)
      SetFileDatesOfSelected(Dialog.DateTime);
    break;
  case 3:
    // Either part is enough: 0 hours with 30 minutes runs, 0 with 0 leaves the files alone.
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

void TFileCommands::SetFileDateOrExifDate(const QString &FileName, TDateTime DateTime) {
  if (DateTime > 0) {
    SetFileDateTime(FileName, DateTime);
    return;
  }
  // Without a given date only a JPEG goes on, and one without a positive EXIF date keeps its file
  // date.
  if (FindFileFormat(FileName, false) != ioJPEG)
    return;
  const TDateTime Taken = R.App().OwnerWindow()->GetExifDateTime(FileName);
  if (Taken > 0)
    SetFileDateTime(FileName, Taken);
}

void TFileCommands::ChangeExifDateOfFile(const QString &FileName, int Hours, bool CopyToFileDate, TDateTime DateTime,
                                      int Minutes) {
  TImgIO Probe;
  Probe.ParamsFromFile(FileName);
  if (Probe.IOParams()->FILETYPE != ioJPEG)
    return;
  TimgData Data;
  if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
    return;
  const TDateTime Taken = Data.ExifObj()->GetDateTimeOriginal();
  // The lower bound is included and the upper one is not: 1 January 1980 passes, 1 January 2100 is
  // refused, and so is a date of 0.
  if (Taken < EncodeDate(1980, 1, 1) || Taken >= EncodeDate(2100, 1, 1))
    return;
  if (Data.ShiftExifDates(FileName, Hours, Minutes, DateTime) && CopyToFileDate) {
    // Read again after the shift, since Taken still holds the old date.
    const TDateTime NewTaken = Data.ExifObj()->GetDateTimeOriginal();
    if (NewTaken > 0)
      SetFileDateTime(FileName, NewTaken);
  }
}

void TFileCommands::SetFileDatesOfSelected(TDateTime DateTime) {
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  RunFileBatch(SelectedFilesInListOrder(), R.App().Msg(66),
               [&](const QString &F) { SetFileDateOrExifDate(F, DateTime); });
}

void TFileCommands::ChangeExifDatesOfSelected(int Hours, int Minutes, bool CopyToFileDate, TDateTime DateTime) {
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  // Minutes moves from second place to last here; the numeric types convert silently, so a swapped
  // argument would still compile.
  RunFileBatch(SelectedFilesInListOrder(), R.App().Msg(66),
               [&](const QString &F) { ChangeExifDateOfFile(F, Hours, CopyToFileDate, DateTime, Minutes); });
}
