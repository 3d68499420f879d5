// Lossless JPEG rotation and flipping of files (the JPEG through the lossless tool, other
// formats loaded, turned and saved again), of the selection and by EXIF orientation.

#include "FileCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "browser/FolderList.h"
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
#include "browser/FileCommandsLossless_p.h"
#include "browser/LosslessJpeg.h"
#include "browser/LosslessMetadata.h"
#include "controls/FileListModel.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/PxImageBridge.h"

namespace {

// The EXIF orientation of a JPEG back to 1 (nothing for a file without EXIF).
bool ResetExifOrientation(const QString &FileName) {
  // True covers the cases with nothing to write: unreadable metadata, no EXIF, a value already 1
  // or a tag that does not get set. False comes back when writing the changed block fails.
  TimgData Data;
  if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
    return true;
  if (Data.ExifObj()->GetTagInteger(QStringLiteral("Orientation")) == 1 ||
      !Data.ExifObj()->SetTagValue(QStringLiteral("Orientation"), 1))
    return true;
  return Data.WriteExifToJpegFile(FileName);
}

// Formats the rotation refuses by extension: camera RAW, Photoshop and video files.
bool IsUnrotatableExtension(const QString &FileName) {
  static const QStringList Extensions{".PSD", ".CRW", ".CR2", ".NEF", ".ORF", ".RAF",  ".DNG",  ".MRW", ".PEF",
                                      ".SRF", ".ARW", ".RW2", ".X3F", ".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"};
  // Just the last suffix counts, in capitals: IMG.v2.nef is looked up as .NEF. The content is not
  // read.
  return Extensions.contains(QLatin1Char('.') + QFileInfo(FileName).suffix().toUpper());
}

} // namespace

QStringList TFileCommands::SelectedFilesInListOrder() const {
  QStringList Paths;
  const TFileListView *List = R.App().Browser().GetActiveListView(); // the strip's in full screen
  // Folders and entries without a folder path are left out. Whether a file still exists is not
  // tested here; the steps that rewrite files test it themselves.
  for (int Row : List->SelectedRows()) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (Rec && !Rec->IsFolder && !Rec->FolderPath.isEmpty())
      Paths << Rec->FullPath();
  }
  return Paths;
}

bool TFileCommands::RunLosslessTransform(const QString &FileName, int Code) {
  try {
    if (Code == ltNone)
      return ResetExifOrientation(FileName);
    QStringList Args{QStringLiteral("-copy"), QStringLiteral("all")};
    // The switches are jpegtran's. With -trim the edge blocks that cannot be turned are dropped:
    // with blocks 16 pixels wide, a picture 1000 pixels wide mirrored left to right comes out 992
    // wide.
    Args << LosslessOperationArgs(Code) << QStringLiteral("-optimize") << QStringLiteral("-trim");
    TimgData Metadata;
    // Read before the tool runs, because source and target are the same path and the metadata must
    // come from the file as it was.
    const bool Layout = ReadJpegLayout(Metadata, FileName);
    // A source not read whole: the tool's copy of its metadata stays, with the orientation reset.
    return RunLosslessTool(FindLosslessTool(FLosslessTool), Args, FileName, FileName, [&](const QString &Temp) {
      return Layout ? RestoreJpegMetadata(Metadata, Temp, Code) : ResetExifOrientation(Temp);
    });
  } catch (...) {
    return false;
  }
}

// Ask for this text directly after the failed run: neither LosslessFailedToWrite nor
// LosslessFailText is told which file or run is meant.
QString TFileCommands::LosslessTransformFailText(const QString &FileName, int Code) const {
  const QString Text = FillMessageArgs(R.App().Msg(11), FileName);
  // Code 0 only rewrites the file's EXIF block in place: a failure there is a write failure.
  if (Code == ltNone || LosslessFailedToWrite())
    return Text;
  // The source or the tool failed: the message's head with the real reason in place of its
  // read-only guess.
  return LosslessFailText(Text.section(QStringLiteral("\r\n\r\n"), 0, 0));
}

bool TFileCommands::TransformJpegFile(const QString &FileName, int Code, bool KeepDate) {
  if (!FileExistsNotDir(FileName))
    return false;
  // Taken before the rewrite, which gives the file a new date; it is put back after a success with
  // KeepDate.
  const TFileStamp Old = ReadFileStamp(FileName);
  if (!RunLosslessTransform(FileName, Code)) {
    if (!R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(LosslessTransformFailText(FileName, Code), mtInformation, mbOKOnly);
    return false;
  }
  if (KeepDate)
    WriteFileStamp(FileName, Old, LosslessDateStep);
  return true;
}

// JPEG files go to the lossless tool; other formats are loaded into View, turned there and saved
// over the file. View's picture is replaced on that path, so the batch passes a view of its own.
void TFileCommands::RotateFileAndSave(const QString &FileName, const QString &Operation, TImgView *View) {
  if (!FileExistsNotDir(FileName) || !View)
    return;
  const auto Refuse = [&](const QString &Why) {
    if (!R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(12), FileName) + u'\n' + Why, mtError, mbOKOnly);
  };
  // The name is tested before the content, so even a JPEG called a.nef is refused.
  if (IsUnrotatableExtension(FileName)) {
    Refuse(QStringLiteral("camera RAW, Photoshop and video files are not rotated"));
    return;
  }
  TImgIO *IO = View->IO();
  TIOParamsVals *P = IO->IOParams();
  const bool Auto = R.App().Settings().AutoOrientation;
  // P points into IO, so this call fills the type, orientation and picture counts that the tests
  // below read before a picture is loaded.
  IO->ParamsFromFile(FileName);
  if (P->FILETYPE == ioJPEG) {
    // A negative code means there is nothing to do. ltNone passes this test and changes just the
    // EXIF orientation, without the tool.
    const int Code = LosslessCodeForLetter(Operation, P->EXIF_ORIENTATION, Auto);
    if (Code >= 0)
      TransformJpegFile(FileName, Code, true);
    R.App().Browser().MarkQuietRescan();
    return;
  }
  if ((P->FILETYPE == ioGIF && P->GIF_IMAGECOUNT > 1) || (P->FILETYPE == ioTIFF && P->TIFF_IMAGECOUNT > 1)) {
    Refuse(QStringLiteral("the file holds more than one picture"));
    return;
  }
  if (P->FILETYPE == ioICO || P->FILETYPE == ioCUR) {
    Refuse(QStringLiteral("icon and cursor files are not rotated"));
    return;
  }
  if (P->FILETYPE == ioUnknown) {
    Refuse(LoadFailReason(IO, FileName));
    return;
  }
  // Tells the handler below which half failed: still false gives the reason for the load, true
  // gives the save message.
  bool Loaded = false;
  try {
    const TFileStamp Old = ReadFileStamp(FileName);
    P->JPEG_ENABLEADJUSTORIENTATION = Auto;
    IO->LoadFromFileAuto(FileName);
    if (IO->AbortFlag())
      throw std::runtime_error("load");
    Loaded = true;
    TImgProc *Proc = View->Proc();
    // An operation that is none of these four returns before the save, leaving the file's bytes
    // and date as they were.
    if (Operation == QLatin1String("H"))
      Proc->Flip(0);
    else if (Operation == QLatin1String("V"))
      Proc->Flip(1);
    else if (Operation == QLatin1String("L"))
      Proc->Rotate(90, true, 2, clWhite);
    else if (Operation == QLatin1String("R"))
      Proc->Rotate(-90, true, 2, clWhite);
    else
      return;
    IO->SaveToFile(FileName);
    if (IO->AbortFlag())
      throw std::runtime_error("save");
    R.App().Browser().MarkQuietRescan();
    WriteFileStamp(FileName, Old, LosslessDateStep);
  } catch (...) {
    if (!Loaded)
      Refuse(LoadFailReason(IO, FileName));
    else if (!R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(SaveFailText(FillMessageArgs(R.App().Msg(13), FileName), IO), mtError, mbOKOnly);
  }
}

bool TFileCommands::ConfirmLosslessRotation(const QString &Question) {
  return R.App().AskWithNoMoreOption(Question, 0, 2, 0, 5, 5);
}

void TFileCommands::RunFileBatch(const QStringList &Files, const QString &Label,
                              const std::function<void(const QString &FileName)> &Step) {
  if (Files.isEmpty())
    return;
  TViewerDocument &V = R.App().Viewer();
  R.Form().InitProgressDialog(R.App().Msg(61), Label);
  // Paused until the loop is done. The resume stands after the handler, so an exception in the
  // loop cannot leave the background work stopped.
  R.Form().PauseBackgroundWork(true);
  try {
    QProgressDialog *ProgressDialog = R.Form().SharedProgressDialog();
    ProgressDialog->show();
    for (int I = 0; I < Files.size(); ++I) {
      try {
        Step(Files[I]);
      } catch (...) {
      }
      // The shown file is loaded again from disk because the step may have rewritten it; for the
      // same reason a preloaded copy is dropped.
      if (Files[I] == V.GetCurrentFile())
        V.ShowImageFile(V.GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, false, false, false, false);
      if (Files[I] == V.GetPreloadedFile())
        V.ClearNextImageCache();
      // Whole per cent of files finished: three files give 33, 66 and 100. The events must run
      // here, or a Tag of 1 set by an event handler would not be noticed; files done before the
      // stop stay changed.
      ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
      QCoreApplication::processEvents();
      if (ProgressDialog->property("Tag").toInt() == 1)
        break;
    }
    ProgressDialog->setValue(100);
    ProgressDialog->hide();
  } catch (...) {
  }
  R.Form().ResumeBackgroundWork(true, 50);
}

void TFileCommands::LosslessTransformSelected(const QString &Operation, int) {
  if (FindLosslessTool(FLosslessTool).isEmpty())
    return;
  const QStringList Files = SelectedFilesInListOrder();
  if (Files.isEmpty() || !ConfirmLosslessRotation(R.App().Msg(16)))
    return;
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  R.Form().FinishPendingLoad(false);
  TImgView &Img = R.W().Img;
  const bool ViewFocused = Img.hasFocus();
  TImgView Scratch;
  RunFileBatch(Files, R.App().Msg(17), [&](const QString &F) { RotateFileAndSave(F, Operation, &Scratch); });
  if (ViewFocused)
    Img.setFocus();
}

bool TFileCommands::NeedsExifRotation(const QString &FileName) {
  if (FindFileFormat(FileName, false) != ioJPEG)
    return false;
  TimgData Data;
  if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
    return false;
  const int Orientation = Data.ExifObj()->GetTagInteger(QStringLiteral("Orientation"));
  // EXIF values 3, 6 and 8 are plain turns. 1 is upright, and the mirrored values 2, 4, 5 and 7
  // are left alone.
  return Orientation == 3 || Orientation == 6 || Orientation == 8;
}

void TFileCommands::RotateFileByExif(const QString &FileName) {
  if (!NeedsExifRotation(FileName))
    return;
  TimgData Data;
  ReadFileMetadata(Data, FileName);
  // Value 6 needs a quarter turn clockwise to stand upright, 8 a quarter turn the other way, which
  // is 270 degrees clockwise.
  switch (Data.ExifObj()->GetTagInteger(QStringLiteral("Orientation"))) {
  case 3: TransformJpegFile(FileName, ltRotate180, true); break;
  case 6: TransformJpegFile(FileName, ltRotate90, true); break;
  case 8: TransformJpegFile(FileName, ltRotate270, true); break;
  default: break;
  }
}

void TFileCommands::AutoRotateSelectedByExif() {
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  TMainWin *Owner = R.App().OwnerWindow();
  Owner->ShowBusyCursor();
  R.App().Browser().SetControlsEnabled(false);
  try {
    const QStringList Files = SelectedFilesInListOrder();
    int Count = 0;
    // The count is for the question; the batch still runs over the whole selection and
    // RotateFileByExif skips the rest. Ten files of which three need turning ask about 3 but step
    // the progress ten times.
    for (const QString &F : Files)
      Count += NeedsExifRotation(F) ? 1 : 0;
    Owner->HideBusyCursor();
    if (Count == 0) {
      R.W().Messager->MessageDlg(R.App().Msg(32), mtInformation, mbOKOnly);
    } else if (ConfirmLosslessRotation(FillMessageArgs(R.App().Msg(33), QString::number(Count)))) {
      R.Form().FinishPendingLoad(false);
      RunFileBatch(Files, R.App().Msg(66), [this](const QString &F) { RotateFileByExif(F); });
    }
  } catch (...) {
  }
  R.App().Browser().SetControlsEnabled(true);
  Owner->HideBusyCursor();
}

void TFileCommands::RotatebasedonEXIFOrientation1Click() {
  // Without this test an empty selection would count 0 and bring up the Msg(32) box.
  if (!SelectedFilesInListOrder().isEmpty())
    AutoRotateSelectedByExif();
}
