// The lossless crop of a JPEG file, the resolution written into a file, and the removal of
// JPEG metadata from the selection.

#include "FileCommands.h"
#include "editing/Editing.h"

#include <cmath>

#include <QLocale>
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
#include "browser/ChangeTimestamp.h"
#include "browser/LosslessJpeg.h"
#include "browser/LosslessMetadata.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

// Differs from an ordinary result by its exact value, not by its sign, since a file that grew
// gives a negative number of its own; compare with == or !=.
constexpr int64_t NotProcessed = -999999;

} // namespace

// The rectangle comes in pixels of the picture as displayed and is mapped to the stored, unturned
// picture before the tool sees it. Failures and exceptions both come back as false.
bool TFileCommands::LosslessCropJPEG(const QString &Source, const QString &Target, bool ShowBusy, bool KeepDate,
                                  double PaperHeight, double PaperWidth, int Orientation, int DisplayedHeight,
                                  int DisplayedWidth, int Left, int Top, int Right, int Bottom) {
  TMainWin *Owner = R.App().OwnerWindow();
  if (ShowBusy)
    Owner->ShowBusyCursor();
  bool Ok = false;
  try {
    const TFileStamp Old = ReadFileStamp(Source);
    int StoredWidth = 0, StoredHeight = 0;
    // StoredWidth and StoredHeight are filled by this call, and the alignment and the test for the
    // whole picture depend on them.
    const TRect Mapped = MapCropRectToStored(TRect(Left, Top, Right, Bottom), DisplayedWidth, DisplayedHeight,
                                             Orientation, StoredWidth, StoredHeight);
    const TRect Stored = AlignCropRect(Mapped, StoredWidth, StoredHeight);
    // Right and Bottom are inside the crop: 16 to 815 makes 800. The size is taken after the
    // alignment, so the geometry, the EXIF size and the resolution agree.
    const int Width = Stored.Right - Stored.Left + 1, Height = Stored.Bottom - Stored.Top + 1;
    int Dpi = 0;
    // Orientations 5 to 8 show the picture on its side, so the stored width lies along the paper's
    // height: 3000 pixels over a paper height of 10 give 300. Without both paper sizes Dpi stays 0
    // and the resolution is not set.
    if (PaperWidth > 0 && PaperHeight > 0)
      Dpi = int(std::lround(Width / (Orientation >= 5 && Orientation <= 8 ? PaperHeight : PaperWidth)));
    TimgData Metadata;
    ReadJpegLayout(Metadata, Source);
    const bool Whole = Width == StoredWidth && Height == StoredHeight;
    const bool Exif = Metadata.AllSectionsRead() && Metadata.HasExif();
    const auto Finish = [&](const QString &Temp) {
      // The EXIF block describes the part kept: its size, and a thumbnail made from it.
      if (Exif) {
        Metadata.ExifObj()->SetImageSize(Width, Height);
        // An empty result leaves the thumbnail as it is: with the whole picture kept, it still
        // fits.
        const QByteArray Thumbnail =
            Whole ? QByteArray() : RebuiltJpegThumbnail(Metadata.ExifThumbnail(), Temp);
        if (!Thumbnail.isEmpty())
          Metadata.SetExifThumbnail(Thumbnail);
        if (Dpi > 0)
          Metadata.SetResolution(Dpi, Dpi);
      }
      // Nothing more is needed without a new resolution, or when the EXIF block above already
      // carries it. The rest handles a resolution for a file whose EXIF was not edited here:
      // copied with the new values if present, else written to the JFIF header.
      if (Dpi <= 0 || Exif)
        return RestoreJpegMetadata(Metadata, Temp, ltNone);
      TImgIO IO;
      IO.ParamsFromFile(Source);
      if (IO.IOParams()->EXIF_HASEXIF)
        Owner->CopyExifToFile(Source, Temp, Dpi, Dpi);
      else
        Owner->WriteJfifDpi(Temp, Dpi, Dpi, true);
      return true;
    };
    if (Width > 0 && Height > 0) {
      // Size first, then the top left corner: 800x600+16+32.
      const QString Geometry = QStringLiteral("%1x%2+%3+%4").arg(Width).arg(Height).arg(Stored.Left).arg(Stored.Top);
      Ok = RunLosslessTool(FindLosslessTool(FLosslessTool),
                           {QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-crop"), Geometry}, Source,
                           Target, Finish);
    }
    // The source's stamp goes to the target; it was read first because both may be the same file.
    if (Ok && KeepDate)
      WriteFileStamp(Target, Old, LosslessDateStep);
  } catch (...) {
    Ok = false;
  }
  if (ShowBusy)
    Owner->HideBusyCursor();
  return Ok;
}

void TFileCommands::WriteFileDPI(const QString &FileName, int DpiX, int DpiY, TImgView *View) {
  const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
  TMainWin *Owner = R.App().OwnerWindow();
  // The type tested here is the one View holds, not the file's. Resolutions below 10 are refused
  // without a message.
  if (!View || View->IO()->IOParams()->FILETYPE > 17 || !FileExistsNotDir(FileName) || DpiX < 10 || DpiY < 10)
    return;
  const TFileStamp Old = ReadFileStamp(FileName);
  TImgIO Probe;
  Probe.ParamsFromFile(FileName);
  const TIOParamsVals &P = *Probe.IOParams();
  if (P.FILETYPE == ioJPEG) {
    // Readers take the JFIF density or the EXIF resolution: both get the values (a JFIF header
    // saying "no units" then says inches), else the file would keep showing its old resolution.
    if (P.EXIF_HASEXIF)
      Owner->WriteExifDpi(FileName, DpiX, DpiY);
    Owner->WriteJfifDpi(FileName, DpiX, DpiY, !P.EXIF_HASEXIF);
    WriteFileStamp(FileName, Old);
    R.App().Browser().MarkQuietRescan();
    // The file is read back with a fresh reader, and a value that differs from the request is
    // reported.
    TImgIO Check;
    Check.ParamsFromFile(FileName);
    if ((Check.IOParams()->DPIX != DpiX || Check.IOParams()->DPIY != DpiY) && !R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(14), FileName), mtError, mbOKOnly);
    return;
  }
  // Only formats with a resolution field that re-save without loss take the new values: PNG,
  // BMP, PCX and single-page TIFF without JPEG compression (6 old-style, 7 JPEG).
  const bool Lossless = P.FILETYPE == ioPNG || P.FILETYPE == ioBMP || P.FILETYPE == ioPCX ||
                        (P.FILETYPE == ioTIFF && P.TIFF_IMAGECOUNT <= 1 && P.TIFF_COMPRESSION != 6 &&
                         P.TIFF_COMPRESSION != 7);
  if (!Lossless) {
    if (!R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(14), FileName), mtError, mbOKOnly);
    return;
  }
  try {
    TImgIO *IO = View->IO();
    IO->IOParams()->JPEG_ENABLEADJUSTORIENTATION = R.App().Settings().AutoOrientation;
    // Loading comes before the resolution is set, because it fills the same parameters from the
    // file. From here on View holds this file's picture.
    IO->LoadFromFileAuto(FileName);
    if (IO->AbortFlag())
      throw std::runtime_error("load");
    // Both values as passed (the horizontal one is not copied over the vertical).
    IO->IOParams()->SetDpiX(DpiX);
    IO->IOParams()->SetDpiY(DpiY);
    IO->SaveToFile(FileName);
    if (IO->AbortFlag())
      throw std::runtime_error("save");
    R.App().Browser().MarkQuietRescan();
    WriteFileStamp(FileName, Old);
  } catch (...) {
    if (!R.App().Viewer().IsFullScreen())
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(13), FileName), mtError, mbOKOnly);
  }
}

void TFileCommands::AskRemoveJpegMetadata() {
  if (R.App().Viewer().IsFullScreen())
    R.Editing().HideImageControlPanel();
  TChangeTimestamp Dialog(R.App().OwnerWindow());
  Dialog.RemovalMode = true;
  R.App().ShowModalForm(&Dialog);
  if (Dialog.Action == 1)
    RemoveMetadataFromSelected();
}

int64_t TFileCommands::RemoveJpegMetadataFromFile(const QString &FileName) {
  try {
    if (!FileExistsNotDir(FileName))
      return NotProcessed;
    TImgIO Probe;
    Probe.ParamsFromFile(FileName);
    if (Probe.IOParams()->FILETYPE != ioJPEG)
      return NotProcessed;
    TimgData Data;
    ReadFileMetadata(Data, FileName);
    // 0xFE is the JPEG comment marker: a file with nothing but a comment is still processed, one
    // with neither comment nor metadata is not rewritten.
    if (!Data.HasMetadata() && Probe.IOParams()->JPEG_MARKERS.IndexOfType(0xFE) < 0)
      return NotProcessed;
    const int64_t OldSize = GetFileSize64(FileName);
    const TFileStamp Old = ReadFileStamp(FileName);
    // The picture is not encoded anew: -copy none leaves out the extra markers and -optimize
    // rebuilds the entropy coding tables, so the saving can be larger than the metadata.
    if (!RunLosslessTool(FindLosslessTool(FLosslessTool),
                         {QStringLiteral("-copy"), QStringLiteral("none"), QStringLiteral("-optimize")}, FileName,
                         FileName))
      return NotProcessed;
    WriteFileStamp(FileName, Old);
    // A file going from 2,500,000 to 2,460,000 bytes gives 40,000.
    return OldSize - GetFileSize64(FileName);
  } catch (...) {
    return NotProcessed;
  }
}

void TFileCommands::RemoveMetadataFromSelected() {
  int Processed = 0;
  int64_t Saved = 0;
  {
    // The inner block ends before the message box, so the busy flag is down again while the user
    // reads the result.
    const TImageBusyGuard Busy(R.Form().ImageBusyFlag());
    TMainWin *Owner = R.App().OwnerWindow();
    Owner->ShowBusyCursor();
    R.Form().FinishPendingLoad(false);
    R.App().Browser().SetControlsEnabled(false);
    Owner->HideBusyCursor();
    RunFileBatch(SelectedFilesInListOrder(), R.App().Msg(66), [&](const QString &F) {
      const int64_t Bytes = RemoveJpegMetadataFromFile(F);
      if (Bytes != NotProcessed) {
        ++Processed;
        Saved += Bytes;
      }
    });
    R.App().Browser().SetControlsEnabled(true);
  }
  // An empty selection makes the batch return at once, and the box then reports 0 files and 0
  // bytes. The bytes are grouped the English way, as 1,234,567.
  R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(89), QString::number(Processed),
                                             QLocale(QLocale::English).toString(qlonglong(Saved))),
                             mtInformation, mbOKOnly);
}
