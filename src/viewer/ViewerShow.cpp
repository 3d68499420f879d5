// Showing a file: TViewer::ShowImageFile, the one road by which a file becomes the viewer's
// image, and the reload command.

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "editing/Editing.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "controls/GifPicture.h"
#include "formats/jpeg/jpegfilt.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenWindow.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

void TViewer::ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height, TDateTime FileTime,
                               int KnownType, bool Force, const QString &NextFile, int NextWidth, int NextHeight,
                               bool ApplyOpenZoom, bool LockView, bool DecodeWhenMinimised, bool ForViewer) {
  if (!R.App().OwnerWindow()->ProgramSettings())
    return;
  TProgramSettings &S = R.App().Settings();
  // 1. The same file (compared exactly) shows nothing new, unless it was only recorded.
  if (!Force && !ForceReload && ImageDecoded && FileName == CurrentFile)
    return;
  // 2.
  ReducedFromWidth = ReducedFromHeight = 0;
  // 3. A minimised preview only records the file.
  if (!DecodeWhenMinimised && !ForViewer && R.App().Viewer().PreviewIsMinimized()) {
    CurrentFile = FileName;
    StartFileUnmatched = false;
    RecordFileInfo(FileName, FileSize, FileTime);
    ImageDecoded = false;
    R.Form().UpdateImageControlsEnabled();
    R.Editing().ClearUndoRedo();
    UpdateImageCaption();
    return;
  }
  // 4. Reset; a second stage of the image before stops.
  VideoShown = false;
  ImageDecoded = true;
  JPEGLoadTimer->SetTag(0);
  UpdateImageTimer->SetTag(0);
  JPEGLoadTimer->SetEnabled(false);
  UpdateImageTimer->SetEnabled(false);
  if (ImgCache2->ThreadsCount() > 0)
    ImgCache2->SetAbortFlag(true);
  if (RawPreviewStream) {
    ImgCache2->WaitThreads(true);
    RawPreviewStream.reset();
  }
  OversizeNote.clear();
  // 5. A missing file: an empty viewer, no message.
  if (!FileExistsNotDir(FileName)) {
    CurrentFile.clear();
    StartFileUnmatched = false;
    ClearFileInfo();
    FullWidth = FullHeight = 0;
    Img.Clear();
    R.Info().UpdateFileInfoPanel();
    R.Info().FillExifGrid();
    Img.SetCursorNumber(0);
    R.App().Viewer().InvalidateMagnifierSource();
    VideoShown = false;
    ImageStatusBar->hide();
    UpdateImageCaption();
    return;
  }
  // 6.
  WaitForFileUnlocked(FileName, true);
  // 7.
  const bool NavigatorLinked = R.App().Viewer().IsFullScreen() && Img.Navigator();
  if (NavigatorLinked)
    NavImg.LockUpdate();
  // 8.
  CurrentFile = FileName;
  StartFileUnmatched = false;
  const bool Locked = !R.Tools().SlideshowActive() && LockView;
  bool Failed = false;
  bool ImgWasHidden = false;
  bool GifShown = false;
  bool TypedByExtension = false;
  bool RawShown = false;
  int LoadedType = 0;
  try {
    // 9. No scroll bars while loading a fitted image.
    QAction *BarsInFullScreen = R.App().OwnerWindow()->findChild<QAction *>(QStringLiteral("ScrollBarinFullScreenMenu"));
    if (Img.ScrollBars() != ivsbNone && !(BarsInFullScreen && BarsInFullScreen->isChecked()) && !R.Tools().SlideshowActive() &&
        (R.App().Viewer().IsBrowserView() || S.BestFitWhenOpen == 1 || S.BestFitWhenOpen == 2))
      Img.SetScrollBars(ivsbNone);
    // 10.
    Loading = true;
    R.App().Viewer().InvalidateMagnifierSource();
    if (Locked)
      Img.LockUpdate();
    // 11.
    if (Img.Selected())
      Img.DeSelect();
    if (Img.Proc()->UndoCount() > 0 || Img.Proc()->RedoCount() > 0)
      R.Editing().ClearUndoRedo();
    Img.Tag = 0;
    TIOParamsVals *P = Img.IO()->IOParams();
    P->SetDefaultParams();
    P->SetImageIndex(0);
    // The damage note is of this read only: a picture taken from elsewhere carries none.
    P->JPEG_WARNINGCOUNT = 0;
    P->JPEG_WARNINGCODE = 0;
    if (Img.ZoomFilter() != rfNone) {
      Img.SetZoomFilter(rfNone);
      Img.SetDelayZoomFilter(true);
    }
    // 12. The loader by extension.
    RawFullSize = true;
    const int ExtensionType = ViewerTypeOfExtension(UpperExtension(QFileInfo(FileName).fileName()));
    TypedByExtension = ExtensionType != 0;
    Img.IO()->SetLastError(QString());
    try {
      // A read that stopped short (truncated, corrupt) fails even where it left pixels behind.
      bool ReadFailed = false;
      if (ExtensionType == 19) {
        Img.Clear();
        LoadPSDIntoView(&Img, FileName);
        ReadFailed = Img.IO()->AbortFlag();
      } else if (IsRawType(ExtensionType)) {
        // Camera RAW by the RAW view size; below full size "A" develops it again at full size.
        const int RawSize = S.CanonRawViewSize;
        if (ExtensionType == 20)
          LoadCrwFile(&Img, FileName);
        else if (RawSize == 0)
          LoadRawFirstStage(FileName, NextFile);
        else if (ExtensionType == 22)
          LoadCr2File(&Img, FileName);
        else
          LoadRawFile(&Img, FileName);
        RawFullSize = RawSize == 2;
        ReadFailed = Img.IsEmpty();
        if (!ReadFailed)
          P->FILETYPE = ExtensionType;
        RawShown = true;
      } else if (ExtensionType >= 50) {
        // A video shows its still (MOV files the placeholder), also when it cannot be read.
        LoadVideoFrameToView(&Img, FileName, ExtensionType == 54);
        P->FILETYPE = ExtensionType;
        VideoShown = true;
      } else if (ExtensionType != 0) {
        // Other types have no loader: the failed-load state.
        Img.Clear();
      } else if (KnownType != 0) {
        if (R.Tools().SlideshowActive() || PreloadedFile != FileName || !TakePreloadedImage(FileName)) {
          LoadImageFirstStage(FileName, Width, Height, KnownType, NextFile, ApplyOpenZoom, ForViewer);
          ReadFailed = Img.IO()->AbortFlag();
        }
      } else {
        if (!NextFile.isEmpty()) {
          PreloadedFile.clear();
          if (ImgCacheNext->ThreadsCount() > 0)
            ImgCacheNext->SetAbortFlag(true);
        }
        const int Detected = FindFileFormat(FileName, false);
        if (Detected != ioUnknown) {
          LoadImageFirstStage(FileName, Width, Height, Detected, NextFile, ApplyOpenZoom, ForViewer);
        } else {
          Img.Clear();
          Img.IO()->LoadFromFileAuto(FileName);
        }
        ReadFailed = Img.IO()->AbortFlag();
      }
      // A multi-page TIFF reached backwards opens on its last page (its type known or detected).
      if (ExtensionType == 0 && MovingBackward && P->FILETYPE == ioTIFF && P->TIFF_IMAGECOUNT >= 2 && !Img.IsEmpty())
        ShowLastPage();
      LoadedType = P->FILETYPE;
      Failed = ReadFailed || Img.IsEmpty();
    } catch (...) {
      Img.Clear();
      Failed = true;
    }
    // 13. A GIF of two or more frames plays in GifPic; everything else is the still Img.
    if (!Failed && LoadedType == ioGIF && P->GIF_IMAGECOUNT > 1) {
      GifPic->show();
      LoadGifAnimation(FileName);
      EditableImageShown = false;
      Img.hide();
      GifPic->lower();
      GifShown = true;
    } else {
      EditableImageShown = true;
      ClearGifPicture();
      GifPic->hide();
      if (Img.isHidden()) {
        Img.show();
        Img.lower();
        ImgWasHidden = true;
      }
      if (VideoShown)
        EditableImageShown = false;
    }
    // 14.
    R.Form().UpdateImageControlsEnabled();
    Img.SetEnableAlphaChannel(P->BITSPERSAMPLE * std::max(P->SAMPLESPERPIXEL, 1) != 1);
    // 15. A failed load leaves an empty view with type 0, and says why where the reader told.
    if (Failed) {
      const QString Why = Img.IO()->LastError();
      if (!Why.isEmpty() && OversizeNote.isEmpty())
        OversizeNote = FillMessageArgs(QStringLiteral("The image cannot be shown: %1%."), Why);
      Img.Clear();
      P->SetDefaultParams();
      P->SetImageIndex(0);
      P->FILETYPE = 0;
      LoadedType = 0;
      ReducedFromWidth = ReducedFromHeight = 0;
      JPEGLoadTimer->SetEnabled(false);
      Img.UpdateNoPaint();
      R.Editing().ClearUndoRedo();
      // The picture commands grey now that nothing was read (a short read left pixels above).
      R.Form().UpdateImageControlsEnabled();
    }
    // A damaged JPEG shows what could be decoded, and says so.
    if (!Failed && LoadedType == ioJPEG && P->JPEG_WARNINGCOUNT > 0 && OversizeNote.isEmpty()) {
      const QString Why = JpegDamageReason(P->JPEG_WARNINGCODE);
      if (!Why.isEmpty())
        OversizeNote = FillMessageArgs(
            QStringLiteral("The file is damaged: %1%. The part that could be read is shown."), Why);
    }
    // 16. The zoom on open.
    if (ApplyOpenZoom) {
      PlaceViewNow();
      const bool Preview = IsBrowserPreview();
      if (S.BestFitWhenOpen != 5 || Preview) {
        if (S.BestFitWhenOpen != 0 || Preview) {
          const double Z = GetOpenZoom(&Img);
          if (Z > 0 && Z != Img.Zoom())
            Img.SetZoom(Z);
        } else if (Img.Zoom() != 100) {
          Img.SetZoom(100);
        }
      }
      if (S.ResetImagePosition && (Img.ViewX() != 0 || Img.ViewY() != 0))
        Img.SetViewXY(0, 0);
    }
    // 17. The full size, also while a reduced stage is shown.
    if (ReducedFromWidth > 0) {
      FullWidth = ReducedFromWidth;
      FullHeight = ReducedFromHeight;
    } else {
      FullWidth = Img.PxBitmap()->IsEmpty() ? 0 : Img.PxBitmap()->GetWidth();
      FullHeight = Img.PxBitmap()->IsEmpty() ? 0 : Img.PxBitmap()->GetHeight();
    }
    // 18. The information fields.
    RecordFileInfo(FileName, FileSize, FileTime);
    InfoWidth = FullWidth;
    InfoHeight = FullHeight;
    InfoFileType = LoadedType;
    InfoComment.clear();
    // The engine's own numbers from 19 on (DCX is 19) are not the viewer's PSD and RAW types.
    if (TypedByExtension && LoadedType >= 19 && LoadedType < FileTypeNames.size())
      InfoTypeText = FileTypeNames[LoadedType];
    else if (Failed && !OversizeNote.isEmpty())
      InfoTypeText = OversizeNote;
    else if (LoadedType < 50)
      InfoTypeText = P->GetFileTypeStr();
    else
      InfoTypeText = QStringLiteral("Video Format");
    // 19.
    UpdateImageCaption();
    ForceReload = false;
    Loading = false;
    // 20. Alpha: BMP and TGA drop it, metafiles show on white, the rest keep it.
    TPxBitmap *B = Img.PxBitmap();
    if (!Failed && B->HasAlphaChannel()) {
      if (LoadedType == ioTGA || LoadedType == ioBMP) {
        B->RemoveAlphaChannel();
        Img.UpdateNoPaint();
      } else if (LoadedType == ioWMF) {
        FlattenAlphaOnColor(B, clWhite);
        Img.UpdateNoPaint();
      }
    }
    // 21. Scroll bars, smoothing, painting.
    if (!R.Tools().SlideshowActive()) {
      if (R.App().Viewer().IsFullScreen())
        Img.SetScrollBars(BarsInFullScreen && BarsInFullScreen->isChecked() ? ivsbBoth : ivsbNone);
      else
        Img.SetScrollBars(R.App().Viewer().IsBrowserView() ? ivsbNone : ivsbBoth);
    }
    if (S.SmoothView2 && S.SmoothBeforeShown)
      ApplySmoothZoomFilter();
    if (Locked)
      Img.UnlockUpdate();
    if (!GifShown)
      Img.Update();
  } catch (...) {
    Failed = true;
    Loading = false;
    while (Locked && Img.LockUpdateCount() > 0)
      Img.UnlockUpdate();
    try {
      R.Editing().ClearUndoRedo();
    } catch (...) {
    }
  }
  // The image status bar says why an image is not shown whole.
  ImageStatusText->setText(OversizeNote);
  ImageStatusBar->setVisible(!OversizeNote.isEmpty());
  // 22. The information panel, at once where it is in sight, else 150 ms later.
  R.Info().MarkExifGridStale();
  const bool PanelInSight = (R.App().Viewer().IsFullScreen() || R.Full().PreviewOnSecondMonitor()) && R.Info().ImageInfoPanel()->isVisible() &&
                            R.Info().ImageInfoPanel()->x() + R.Info().ImageInfoPanel()->width() == R.W().ImagePanel->width();
  if (PanelInSight || Failed || R.Info().CommentEditorOpen() || (!R.App().Viewer().IsFullScreen() && R.Info().PropertiesWindow() && R.Info().PropertiesWindow()->isVisible())) {
    UpdateZoomText();
    R.Info().UpdateFileInfoPanel();
    R.Info().FillExifGrid();
    R.Info().DrawHistogram();
  } else if (!R.Form().ExifTableTimer()->Enabled()) {
    // A refresh already due keeps its time, so that quick browsing still updates the panel.
    R.Form().ExifTableTimer()->SetInterval(150);
    R.Form().ExifTableTimer()->SetEnabled(true);
  }
  if (ImgWasHidden)
    FocusImageView();
  // 23. The RAW notice, once.
  if (RawShown && S.RawShowRawTips) {
    S.RawShowRawTips = false;
    R.W().Messager->MessageDlg(R.App().Msg(88), mtInformation, mbOKOnly);
  }
  // 24. The next file is preloaded 100 ms later, unless an animation plays.
  if (!R.Tools().SlideshowActive() && !NextFile.isEmpty() && NextFile != CurrentFile && !GifShown) {
    PreloadRequestFile = NextFile;
    PreloadRequestWidth = NextWidth;
    PreloadRequestHeight = NextHeight;
    CacheTimer->SetEnabled(false);
    CacheTimer->SetInterval(100);
    CacheTimer->SetEnabled(true);
  }
  // 25.
  Loading = false;
  if (NavigatorLinked) {
    NavImg.UnlockUpdate();
    R.ViewInput().SetNavigatorFile(CurrentFile);
  }
  // An animation has no still picture to navigate: full screen's navigator goes out of sight and
  // lets its picture go (the second monitor's keeps its place beside the preview).
  if (GifShown && R.Full().FullScreenWindow() && !R.Full().PreviewOnSecondMonitor()) {
    R.Full().FullScreenWindow()->PlaceNavigatorPanel(false);
    R.ViewInput().LinkNavigator(false);
  }
}

bool TViewer::TakePreloadedImage(const QString &FileName) {
  ImgCacheNext->WaitThreads(false);
  PreloadedFile.clear();
  // Only a read that succeeded, of the file as it was when the read started.
  const TFileSizeAndTime Now = GetFileSizeAndTime(FileName);
  if (ImgCacheNext->AbortFlag() || PreloadBitmap->IsEmpty() || Now.Size != FPreloadSize ||
      Now.DosTime != FPreloadDosTime)
    return false;
  PreloadBitmap->MoveContentTo(Img.PxBitmap());
  Img.IO()->AssignParams(ImgCacheNext.get());
  // The read's damage comes along with its picture.
  TIOParamsVals *P = Img.IO()->IOParams();
  P->JPEG_WARNINGCOUNT = ImgCacheNext->IOParams()->JPEG_WARNINGCOUNT;
  P->JPEG_WARNINGCODE = ImgCacheNext->IOParams()->JPEG_WARNINGCODE;
  Img.UpdateNoPaint();
  if (P->FILETYPE == ioJPEG && P->JPEG_SCALEUSED > 1 && P->JPEG_FILEWIDTH > 0 && P->JPEG_FILEHEIGHT > 0 &&
      ImageSizeAllowed(P->JPEG_FILEWIDTH, P->JPEG_FILEHEIGHT))
    ArmSecondStage(P->JPEG_FILEWIDTH, P->JPEG_FILEHEIGHT);
  return true;
}

void TViewer::ArmSecondStage(int FileWidth, int FileHeight) {
  TPxBitmap *B = Img.PxBitmap();
  const int BW = B->GetWidth(), BH = B->GetHeight();
  // The file's size turned to the shown bitmap's orientation.
  if ((BW > BH && FileWidth < FileHeight) || (BH > BW && FileHeight < FileWidth))
    std::swap(FileWidth, FileHeight);
  ReducedFromWidth = FileWidth;
  ReducedFromHeight = FileHeight;
  LastActivityTick = 0;
  JPEGLoadTimer->SetEnabled(false);
  JPEGLoadTimer->SetInterval(1000);
  JPEGLoadTimer->SetEnabled(true);
}

void TViewer::Reload1Click() {
  R.Form().EnsurePreviewShown(true);
  if (CurrentFile.isEmpty() || !FileExistsNotDir(CurrentFile))
    return;
  TProgramSettings &S = R.App().Settings();
  const QString OldLabel = ProcessingLabel->text();
  TViewerBusyCursor Busy;
  ProcessingLabel->setText(R.App().Msg(65));
  R.App().Viewer().ShowProcessingPanel(true);
  const int RawSize = S.CanonRawViewSize;
  const bool ResetPosition = S.ResetImagePosition;
  const int FitMode = S.BestFitWhenOpen;
  if (RawFullSize)
    S.CanonRawViewSize = 2;
  S.ResetImagePosition = false;
  S.BestFitWhenOpen = 5;
  try {
    ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
  } catch (...) {
  }
  S.CanonRawViewSize = RawSize;
  S.ResetImagePosition = ResetPosition;
  S.BestFitWhenOpen = FitMode;
  R.App().Viewer().ShowProcessingPanel(false);
  ProcessingLabel->setText(OldLabel);
}
