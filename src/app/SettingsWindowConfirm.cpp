// Confirming the settings window: every refusal is checked before anything is stored; then the
// controls go back into the settings object and the browser, and the settings file is written. A
// change of the thumbnail database's place or use moves its file safely and ends the program.

#include "SettingsWindow.h"
#include "viewer/ViewerDocument.h"
#include "browser/FrameWidgets.h"
#include "browser/BrowserFolder.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QPainter>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "platform/base/AppPaths.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/FloatingHints.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/WorkerJob.h"
#include "platform/base/OstrelUtils.h"
#include "thumbdb/ThumbCache.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenWindow.h"

namespace {

// Turns a click on OK into stored settings and a matching browser. BntOKClick runs the order:
// refusals, the database change, storing the controls, writing the lists back, then applying the
// result to the browser. A failed database change returns before any setting is touched and leaves
// the window open. StoreSettings compares controls with the old values as it overwrites them, and
// leaves flags that ApplyToBrowser consumes afterwards. Frame() may be null; then the values are
// stored and the browser steps are skipped.
const QString DBFileName = QStringLiteral("RERovida.db");

// Copies From into the existing file To, reporting the percent done; false on any short read or
// write, and when cancelled.
bool CopyFileContents(const QString &From, const QString &To, TJobState &State) {
  // The target is truncated on opening, so its earlier content is gone even when the copy later
  // fails; the caller passes a temporary name for that reason.
  QFile In(From), Out(To);
  if (!In.open(QIODevice::ReadOnly) || !Out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  // At least 1, so the percentage never divides by zero.
  const qint64 Size = std::max<qint64>(In.size(), 1);
  QByteArray Buffer;
  while (!In.atEnd()) {
    // Cancel is looked at once per block of 1 MiB, so a long copy stops within one block.
    if (State.Cancelled)
      return false;
    // The position before the read is reported: a file of 3 MiB shows 0, 33 and 66, never 100.
    State.Percent = int(In.pos() * 100 / Size);
    Buffer = In.read(1 << 20);
    // An empty block can mean the end or a failed read; only the error state tells them apart.
    if (Buffer.isEmpty() && In.error() != QFileDevice::NoError)
      return false;
    if (Out.write(Buffer) != Buffer.size())
      return false;
  }
  // Flushing first brings buffered bytes to the file, so that a full disk shows up here and the
  // two sizes can be compared.
  return Out.flush() && Out.size() == In.size();
}

} // namespace

// Brings up the page that holds the offending control before focusing it, so the user finds it in
// view once the message is closed. Control may be null when there is nothing to focus.
void TSettingsWindow::Refuse(int Page, QWidget *Control, int Number, int DlgType) {
  Pages->setCurrentIndex(Page);
  if (Control)
    Control->setFocus();
  TMessager M;
  M.MessageDlg(Msg(Number), static_cast<TMsgDlgType>(DlgType), mbOKOnly);
}

// Tests the folder by really creating a file, which also covers rights and read-only media that a
// look at attributes can miss. The probe file is removed when Probe goes out of scope.
bool TSettingsWindow::CanCreateFileIn(const QString &Folder) {
  if (!FolderExistsQuiet(Folder))
    return false;
  QTemporaryFile Probe(AddTrailingBackslash(Folder) + QStringLiteral(".tallowick-probe-XXXXXX"));
  return Probe.open();
}

// Fills the boxes and keeps the same state in FAssocWas, the baseline against which
// ApplyAssociations later compares. An exception ends the reading quietly and does not stop the
// window.
void TSettingsWindow::ReadAssociations() {
  try {
    const TAssociationState State = ReadAssociationState(AssociationBackend());
    for (int I = 0; I < AssociationTypeCount; ++I) {
      AssocBoxes[I]->setChecked(State[static_cast<size_t>(I)]);
      FAssocWas[static_cast<size_t>(I)] = State[static_cast<size_t>(I)];
    }
  } catch (...) {
  }
}

// Passes the state before and the state now to the free function of the same name; the leading ::
// keeps this method from calling itself.
void TSettingsWindow::ApplyAssociations() {
  try {
    TAssociationState Now{};
    for (int I = 0; I < AssociationTypeCount; ++I)
      Now[static_cast<size_t>(I)] = AssocBoxes[I]->isChecked();
    ::ApplyAssociations(AssociationBackend(), FAssocWas, Now);
    // Reached only when nothing was thrown, so after a failure the old baseline stays and the next
    // OK compares against it again.
    FAssocWas = Now;
  } catch (...) {
  }
}

// Each early return before accept() leaves the window open with the user's input intact. The
// database change comes before StoreSettings because it can still fail or be cancelled, and by
// then no setting may have been altered.
void TSettingsWindow::BntOKClick() {
  TFrameShell *F = Frame();
  // 1.-2. The refusals, before anything is stored.
  if (startFolderList->currentIndex() == 2 && !FolderExistsQuiet(startupFolderName->text().trimmed())) {
    Refuse(pgViewer, startupFolderName, 1, mtInformation);
    return;
  }
  if (BrightSlide->value() < 10) {
    Refuse(pgJPEG, BrightEdit, 2, mtInformation);
    return;
  }
  // 3. The database's place and use.
  const bool UseDB = ChkUseThumbnailDatabase->isChecked();
  // Becomes true only inside the check of F below, which is why later code may use F without
  // testing it whenever this is set.
  bool DBChanged = false;
  QString OldName, NewName;
  if (F) {
    const QString Typed = DBPath->text().trimmed();
    if (F->Rooms().ThumbLink().ThumbDBEnabled() && !UseDB) {
      // Switching the database off counts as a change too. NewName stays empty and the old file is
      // left where it is.
      OldName = F->Rooms().ThumbLink().GetThumbDBFileName();
      DBChanged = true;
    } else if (UseDB) {
      // A typed folder that is not there is refused rather than replaced by the default.
      if (!Typed.isEmpty() && !FolderExistsQuiet(Typed) && !IsSameFolder(Typed, CacheFolder())) {
        // The default cache folder is let through even when missing, since it is created a few
        // lines below.
        Refuse(pgThumbnail, DBPath, 3, mtError);
        return;
      }
      OldName = F->Rooms().ThumbLink().GetThumbDBFileName();
      const QString Folder = FolderExistsQuiet(Typed) ? Typed : CacheFolder();
      if (!FolderExistsQuiet(Folder))
        QDir().mkpath(Folder); // the default cache folder of a fresh profile
      NewName = AddTrailingBackslash(Folder) + DBFileName;
      // The file name is fixed, so comparing folders is enough to tell a move. Switching the
      // database on counts as a change even in the same folder.
      DBChanged = !F->Rooms().ThumbLink().ThumbDBEnabled() || !IsSameFolder(QFileInfo(OldName).path(), Folder);
      if (DBChanged && !CanCreateFileIn(Folder)) {
        Refuse(pgThumbnail, DBPath, 3, mtError);
        return;
      }
    }
  }
  // An unsaved image is asked about before the program ends for the database.
  if (DBChanged && F->Viewer().HasUnsavedChanges()) {
    // Cancel returns to the settings window, No goes on without saving, and Yes must really end in
    // a saved image.
    const int Answer = F->W().Messager->MessageDlg(FOwner->MyStringCollection->S04(), mtInformation, mbYesNoCancel);
    if (Answer == mrCancel)
      return;
    if (Answer == mrYes) {
      // Save As can itself be cancelled or fail; an image that is still unsaved afterwards stops
      // the whole confirmation.
      F->Rooms().Editing().BntSaveAsClick();
      if (F->Viewer().HasUnsavedChanges())
        return;
    }
  }
  if (DBChanged && !ChangeDatabase(UseDB, OldName, NewName, ThumbnailSizeListBox->currentIndex()))
    return;

  // 4.-29.
  if (BrightSlide->value() < 10)
    BrightSlide->setValue(10);
  bool Reload = false;
  // StoreSettings only ever raises Reload, so it must start out false.
  StoreSettings(Reload);
  WriteBackLists();
  // 30.-33.
  ApplyToBrowser(Reload, DBChanged);
  setProperty("Tag", 1);
  if (FOwner && !DBChanged)
    FOwner->SaveSettings();
  if (DBChanged) {
    // The program ends; the main window closes once this window is down.
    hide();
    TMessager().MessageDlg(Msg(4), mtInformation, mbOKOnly);
    // The remaining state is saved here because the plain SaveSettings above is skipped for a
    // database change. Errors are swallowed so that the shutdown below is still requested.
    try {
      F->Rooms().ThumbLink().SetThumbDBEnabled(UseDB);
      F->SaveFrameSettings();
      FOwner->SaveBatchConvertSettings();
      FOwner->SaveSettings();
    } catch (...) {
    }
    FOwner->FReady = false;
    FShutdownRequested = true;
    accept();
    return;
  }
  // 35.
  if (F && ThumbnailSizeListBox->currentIndex() != F->Rooms().List().GetThumbnailSizeIndex()) {
    hide();
    F->Rooms().ThumbLink().ChangeThumbnailSize(ThumbnailSizeListBox->currentIndex());
  }
  accept();
}

// Makes the new database usable before giving up the old one. The open file is released, the new
// one is copied, created or taken over, then checked, then recorded in DBPath.db, and only at the
// end is the old file deleted. Any failure up to the recording removes a file made here, binds the
// cache to the old name again and returns false. With UseDB false only the path file and the
// binding are dealt with.
bool TSettingsWindow::ChangeDatabase(bool UseDB, const QString &OldName, const QString &NewName, int SizeIndex) {
  TFrameShell *F = Frame();
  TThumbCache *Cache = F->Rooms().ThumbLink().ThumbCache();
  const QString Config = FOwner->ConfigFolder();
  const QString PathFile = Config + QStringLiteral("DBPath.db");
  // Always stop the thread, then let go of the open database.
  F->Rooms().ThumbLink().WaitForThumbThread();
  if (Cache) {
    // Flushed before closing, so that the file copied below holds the pending changes as well.
    Cache->FlushIfDirty();
    Cache->CloseAll();
  }
  QString Created; // a file this flow made, removed again on failure
  // Set when this flow made a new file in place of an existing old one, and it alone permits the
  // deletion at the end. A database already present at the new place is taken over with this left
  // false, so the old file is kept.
  bool Moved = false;
  bool Cancelled = false;
  bool Ok = true;
  // The old thumbnails go along only at the size they were made at; at another size the new
  // place starts empty.
  const bool SameSize = SizeIndex == F->Rooms().List().GetThumbnailSizeIndex();
  if (UseDB && !FileExistsNotDir(NewName)) {
    if (FileExistsNotDir(OldName) && SameSize) {
      // The temporary file lies in the target folder, so the final rename stays on one volume and
      // NewName appears only once the copy is complete.
      QTemporaryFile Temp(QFileInfo(NewName).path() + QStringLiteral("/RERovida.db.new-XXXXXX"));
      // The file must outlive this object's close, as the copy opens it again by name; it is
      // therefore removed by hand on failure.
      Temp.setAutoRemove(false);
      Ok = Temp.open();
      const QString TempName = Temp.fileName();
      Temp.close();
      if (Ok) {
        // A file that can be gigabytes: copied on a worker, with progress and Cancel.
        bool Copied = false;
        // Run's false result is taken as Cancel. Copied is tracked apart from it, since a copy can
        // also fail without being cancelled.
        Cancelled =
            !TWorkerJob::Run(FOwner, {QStringLiteral("Processing..."), true, {}}, [&](TJobState &State) {
              // CopyDBFile, when set, replaces the built-in copy. It gets no State, so progress
              // and Cancel within the copy exist only for the built-in one.
              Copied =
                  CopyDBFile ? CopyDBFile(OldName, TempName) : CopyFileContents(OldName, TempName, State);
            });
        // The rename comes last and only for a full copy; QFile::rename does not overwrite, so a
        // file that turned up at NewName meanwhile makes this fail.
        Ok = Copied && !Cancelled && QFile::rename(TempName, NewName);
        if (!Ok)
          QFile::remove(TempName);
      }
      Moved = Ok;
    } else if (Cache) {
      // Starts an empty database, either because there is no old file or because its thumbnails
      // have another size. In the second case the old file counts as replaced.
      Ok = Cache->CreateThumbDB(NewName, SizeIndex, false);
      Moved = Ok && FileExistsNotDir(OldName);
    } else {
      Ok = false;
    }
    // Remembered only for a file made here, so that the cleanup below does not delete a database
    // that was found at the new place.
    if (Ok)
      Created = NewName;
  }
  // The new database must open and carry the chosen size.
  if (Ok && UseDB && Cache) {
    // The flag is turned on just for this check and put back afterwards. The lasting switch is set
    // by BntOKClick when everything has succeeded.
    const bool WasEnabled = Cache->ThumbDBEnabled;
    Cache->ThumbDBEnabled = true;
    Cache->Bind(NewName);
    const auto [Version, StoredSize] = Cache->ReadDBSettings();
    // Another version is treated as a failure, not converted, and leads to the rollback below.
    Ok = Version == TThumbCache::DatabaseVersion;
    // A database found there made at another size holds thumbnails of that size: it starts over.
    if (Ok && StoredSize != SizeIndex) {
      // Closed before the file is made anew, then bound again so that the size is stored in the
      // new one.
      Cache->CloseAll();
      Ok = Cache->CreateThumbDB(NewName, SizeIndex, true);
      Cache->Bind(NewName);
    }
    if (Ok)
      Cache->StoreDBThumbnailSize(SizeIndex);
    Cache->CloseAll();
    Cache->ThumbDBEnabled = WasEnabled;
  }
  // "DBPath.db": the folder, "*" and the folder, or no file for the default folder.
  const QString Typed = DBPath->text().trimmed();
  // With the database off and the existing folder D:\Thumbs typed, the line is "*D:\Thumbs"; a
  // typed folder that does not exist leaves just "*". With it on, the folder is written with its
  // trailing separator.
  QString Line;
  bool HasLine = true;
  if (UseDB) {
    const QString Folder = QFileInfo(NewName).path();
    if (!IsSameFolder(Folder, CacheFolder()))
      Line = AddTrailingBackslash(Folder);
    else
      HasLine = false;
  } else {
    Line = QStringLiteral("*") + (FolderExistsQuiet(Typed) ? Typed : QString());
  }
  if (Ok) {
    if (HasLine) {
      // QSaveFile replaces the file only on commit, so a failed write keeps the earlier DBPath.db
      // readable.
      QSaveFile Out(PathFile);
      Ok = Out.open(QIODevice::WriteOnly) && Out.write((Line + QStringLiteral("\r\n")).toUtf8()) >= 0 &&
           Out.commit();
    } else if (QFile::exists(PathFile)) {
      Ok = QFile::remove(PathFile);
    }
  }
  // Undoes the change: the new file goes, the cache returns to the old name, and the folder's
  // cache is opened again only if the database is in use and a real, existing folder is shown.
  if (!Ok) {
    if (!Created.isEmpty())
      QFile::remove(Created);
    if (Cache) {
      Cache->Bind(OldName);
      if (F->Rooms().ThumbLink().ThumbDBEnabled() && !F->Rooms().Nav().VirtualFolder() && FolderExistsQuiet(F->Rooms().Nav().CurrentFolder()))
        F->Rooms().ThumbLink().OpenFolderCache(F->Rooms().Nav().CurrentFolder());
    }
    show();
    // Cancelling was the user's own choice, so the page is shown without an error message.
    if (Cancelled)
      Pages->setCurrentIndex(pgThumbnail);
    else
      Refuse(pgThumbnail, DBPath, 3, mtError);
    return false;
  }
  // The old file goes last, and only after a move to another place.
  if (Moved && !IsSameFolder(QFileInfo(OldName).path(), QFileInfo(NewName).path())) {
    if (F->Rooms().ThumbLink().DeleteDBFile)
      F->Rooms().ThumbLink().DeleteDBFile(OldName);
    else
      QFile::remove(OldName);
  }
  F->Rooms().List().SetThumbnailSizeIndex(SizeIndex);
  // The "*" is only a mark in the file and is cut off for the browser: "*D:\Thumbs" becomes
  // "D:\Thumbs". The default folder is passed as an empty list.
  F->Rooms().ThumbLink().SetDBPathLines(HasLine ? QStringList{Line.startsWith(u'*') ? Line.mid(1) : Line}
                                                 : QStringList());
  if (Cache)
    Cache->Bind(UseDB ? NewName : OldName);
  return true;
}

// Each "changed" flag is computed just before its setting is overwritten; swapping the two lines
// would make the flag always false. Reload is raised for changes that need the shown image decoded
// again. The part after the test of F brings the browser in line with the new values.
void TSettingsWindow::StoreSettings(bool &Reload) {
  TFrameShell *F = Frame();
  TProgramSettings &S = Settings();
  // The full-screen values before they change.
  const TColor OldFull = S.FullBKColor, OldNormal = S.NormalBKColor;
  const bool OldDisplay = S.DisplayFilenameInFull, OldBold = S.FilenameInFullBold;
  const TColor OldNameColor = S.FilenameInFullColor, OldNameBK = S.FilenameInFullBKColor;
  const bool OldTransparent = S.FilenameInFullTransparent, OldTop = S.FilenameInFullTop;
  const int OldOpacity = S.FilenameInFullOpacity;
  // 5.
  const int Start = startFolderList->currentIndex();
  // The first two entries are stored as "0" and "1", any other choice as the typed path, whose
  // existence BntOKClick has checked for entry 2.
  S.StartUpFolder = Start == 0 ? QStringLiteral("0") : Start == 1 ? QStringLiteral("1")
                                                                   : startupFolderName->text().trimmed();
  // 6.
  if (FullScreenBKColor->Color() != S.FullBKColor || NormalScreenBKColor->Color() != S.NormalBKColor) {
    S.FullBKColor = FullScreenBKColor->Color();
    S.NormalBKColor = NormalScreenBKColor->Color();
    if (F)
      F->Rooms().ViewInput().InvalidateMagnifierSource();
  }
  // 7.
  S.DisplayFilenameInFull = ChkDisplayFilename->isChecked();
  S.FilenameInFullBold = ChkFilenameBold->isChecked();
  S.FilenameInFullColor = FilenameFontColor->Color();
  S.FilenameInFullTop = FilenamePos->currentIndex() == 0;
  // Stored inverted: a ticked box means not transparent.
  S.FilenameInFullTransparent = !ChkFilenameInFullTransparent->isChecked();
  S.FilenameInFullBKColor = FilenameBKColor->Color();
  S.FilenameInFullOpacity = FilenameInFullOpacity->value();
  // 8.
  const bool FoldersChanged = FoldersInBrowser->currentIndex() != S.ShowFolders;
  S.ShowFolders = FoldersInBrowser->currentIndex();
  // 9.
  S.DefaultUnit = DefaultUnit->currentIndex();
  S.SmoothView2 = ChkSmoothMode->isChecked();
  S.ViewerZoomFilter = ZoomFilterList->currentIndex();
  S.ShowOverwriteConfirmation = ChkOverwriteConfirm->isChecked();
  S.RemindChanges = ChkRemindChanges->isChecked();
  S.ConfirmOnESCExit = ChkConfirmOnESCExit->isChecked();
  S.LeftRightForNextPrev = ChkLeftRight->isChecked();
  // 10.
  const bool HiddenChanged = ChkShowHiddenFiles->isChecked() != S.ShowHiddenFiles;
  S.ShowHiddenFiles = ChkShowHiddenFiles->isChecked();
  // 11.
  S.ResetImagePosition = ChkResetImagePosition->isChecked();
  S.LeftForNext = ChkClickForNext->currentIndex() == 0;
  S.ShowWindowTaskBar = ChkShowWinTaskBar->isChecked();
  // 13.
  S.RepeatMode = ChkRepeatMode->isChecked();
  // Orientation takes effect when an image is loaded, so the shown one has to be loaded again.
  if (S.AutoOrientation != ChkAutoOrientation->isChecked())
    Reload = true;
  S.AutoOrientation = ChkAutoOrientation->isChecked();
  S.CropBoardAutoLoad = ChkAutoLoadInCropBoard->isChecked();
  S.AutoHideMouseCursorInFullScreen = ChkAutoHideCursor->isChecked();
  S.NoHourglassCursorInFullScreen = ChkNoHourglassCursorInFullScreen->isChecked();
  S.ArrowKeysForScroll = ArrowKeysList->currentIndex() == 0;
  S.MouseWheelFunction = MouseWheelList->currentIndex();
  S.SingleFileDeletion = SingleFileDeletionList->currentIndex();
  S.DragBehavior = DragBehavior->currentIndex();
  // 14.-18.
  const bool BorderChanged = ThumbNailBorder->currentIndex() != S.ThumbnailBorder;
  S.ThumbnailBorder = ThumbNailBorder->currentIndex();
  const bool NamesChanged = ChkShowThumbFilename->isChecked() != S.ShowFileName;
  S.ShowFileName = ChkShowThumbFilename->isChecked();
  const bool HintsChanged = ChkShowFloatingHintBox->isChecked() != S.ShowFloatingHintBox;
  S.ShowFloatingHintBox = ChkShowFloatingHintBox->isChecked();
  const bool TaggingChanged = ChkEnableImageTagging->isChecked() != S.EnableImageTagging;
  S.EnableImageTagging = ChkEnableImageTagging->isChecked();
  const bool TagColorChanged = TagColor->Color() != S.TagColor;
  S.TagColor = TagColor->Color();
  // 19.
  S.EasyTag = EasyTag->isChecked();
  S.BorderColor = BorderColor->Color();
  S.SelectedBorderColor = SelectedBorderColor->Color();
  S.SizeLabelColor = SizeLabelColor->Color();
  S.BrowserBKColor = BrowserBKColor->Color();
  S.BrowserTextColor = BrowserTextColor->Color();
  S.DragIndicatorColor = DragIndicatorColor->Color();
  S.FolderTreeBKColor = FolderTreeBKColor->Color();
  S.FolderTreeTextColor = FolderTreeTextColor->Color();
  S.HotTrack = HotTrack->isChecked();
  S.VideoThumbnail = VideoThumbnail->currentIndex() == 1;
  // At least 10 here, since BntOKClick refuses lower values.
  S.JPEGQuality = BrightSlide->value();
  S.UseOriginalJPEGQuality = ChkUseOriginalJPEGQuality->isChecked();
  S.JPEGSubsampling = JPEGSubSampling->currentIndex();
  S.JPEGHuffman = ChkJPEGHuffman->isChecked();
  // 20.-21.
  if (S.BestFitWhenOpen != OpenImagesIn->currentIndex())
    Reload = true;
  S.BestFitWhenOpen = OpenImagesIn->currentIndex();
  S.LaunchMode = LaunchMode->currentIndex();
  // 22.-23.
  if (ChkFolderResisted->isChecked() != FFolderCommandWas) {
    SetBrowseFolderCommand(ChkFolderResisted->isChecked());
    FFolderCommandWas = ChkFolderResisted->isChecked();
  }
  ApplyAssociations();
  // 25.-26.
  static const double Zooms[] = {1.0, 1.5, 2.0, 2.5, 3.0};
  const int ZoomItem = MagnifierCombox->currentIndex();
  // Item 3 gives 2.5; no selection (-1) or an index past the table falls back to 2.0.
  const double Zoom = ZoomItem >= 0 && ZoomItem <= 4 ? Zooms[ZoomItem] : 2.0;
  static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
  const int SizeItem = MagnifierSizeCombox->currentIndex();
  // An index outside the table gives 0 instead of reading past its end.
  const int Size = SizeItem >= 0 && SizeItem <= 8 ? Sizes[SizeItem] : 0;
  if (F) {
    // A tolerance replaces an exact comparison of doubles; the magnifier's source is dropped only
    // if the factor really differs. This must precede SetMagnifierFactor, which replaces the value
    // compared.
    if (std::abs(F->Rooms().ViewInput().MagnifierFactor() - Zoom) > 1e-6 && F->Rooms().ViewInput().MagnifierSourceValid())
      F->Rooms().ViewInput().InvalidateMagnifierSource();
    F->Rooms().ViewInput().SetMagnifierFactor(Zoom);
    F->Rooms().ViewInput().SetMagnifierSize(Size);
  }
  // Stored as whole tenths, so 2.5 becomes 25. Rounding keeps a value just below a tenth from
  // losing one.
  S.MagnifierZoom = static_cast<int>(std::lround(Zoom * 10));
  S.MagnifierSize = Size;
  S.MagnifierShape = MagnifierShapeComboBox->currentIndex();
  S.MagnifierBKColor = MagnifierBackground->Color();
  if (S.MagnifierSmooth != ChkMagnifierSmooth->isChecked() && F)
    F->Rooms().ViewInput().InvalidateMagnifierSource();
  S.MagnifierSmooth = ChkMagnifierSmooth->isChecked();
  // 27.-29.
  // The engine's switch counts too: the shown image was decoded under it.
  if (S.UseCMS != ChkUseCMS->isChecked() || EnableColorManagement != ChkUseCMS->isChecked()) {
    S.UseCMS = ChkUseCMS->isChecked();
    EnableColorManagement = S.UseCMS;
    Reload = true;
  }
  const bool SecondScreenChanged = S.PreviewOn2ndScreen != ChkPreviewOn2ndScreen->isChecked();
  S.PreviewOn2ndScreen = ChkPreviewOn2ndScreen->isChecked();
  S.SlideshowOn2ndScreen = ChkSlideshowOn2ndScreen->isChecked();
  S.BrowserType = DefaultBrowserStyleList->currentIndex();
  S.CanonRawViewSize = CanonViewSizeList->currentIndex();
  S.ProcessRaw = ProcessRawList->currentIndex();
  S.RawQuick = !ChkRawHightQuality->isChecked();
  S.RawAutoWhite = ChkRawAutoWhite->isChecked();
  S.RawCameraWhite = ChkRawCameraWhite->isChecked();
  // Stored in thousandths and never below 100: 1.25 becomes 1250, while 0.05 would be 50 and is
  // raised to 100.
  S.RawBrightness = std::max(100, static_cast<int>(std::lround(RawBrightness->value() * 1000)));

  if (!F)
    return;
  // The browser's side of the stored changes (errors ignored).
  try {
    // Only noted here; ApplyToBrowser acts on both after the lists have been written back.
    FReopenFolder = FoldersChanged;
    FRefreshFolder = HiddenChanged;
    if (HiddenChanged)
      F->W().DirTree->SetShowHidden(S.ShowHiddenFiles);
    const bool NormalChanged = OldNormal != S.NormalBKColor;
    const bool FullChanged = OldFull != S.FullBKColor || OldDisplay != S.DisplayFilenameInFull ||
                             OldBold != S.FilenameInFullBold || OldNameColor != S.FilenameInFullColor ||
                             OldNameBK != S.FilenameInFullBKColor || OldTransparent != S.FilenameInFullTransparent ||
                             OldTop != S.FilenameInFullTop || OldOpacity != S.FilenameInFullOpacity;
    // The normal colour matters only outside full screen, the full-screen values only in full
    // screen or with the preview on the second monitor. Other changes need no repaint now.
    if ((NormalChanged && !F->Rooms().Form().IsFullScreen()) || ((F->Rooms().Form().IsFullScreen() || F->Rooms().Full().PreviewOnSecondMonitor()) && FullChanged))
      F->ApplyViewerBackground();
    F->W().chkSmooth->setChecked(S.SmoothView2);
    if (BorderChanged)
      F->W().ListView->Repaint();
    if (NamesChanged)
      F->ApplyShowFileNames();
    if (HintsChanged)
      ApplyFloatingHints(F->Rooms());
    if (TaggingChanged) {
      F->Rooms().Tags().ApplyTaggingLayout();
      // With tagging off, a list still limited to tagged files would have lost its purpose, so the
      // tag button's own handler is run for it.
      if (!S.EnableImageTagging && F->Rooms().List().GetTaggedOnly())
        F->Rooms().Tags().BntTagClick(F->W().BntTag);
    }
    if (TagColorChanged && F->W().BntTag) {
      // The button's glyph is repainted rather than replaced: only the square from pixel 2 to 8 in
      // both directions takes the new tag colour.
      QPixmap Glyph = F->W().BntTag->icon().pixmap(F->W().BntTag->iconSize());
      if (!Glyph.isNull()) {
        QPainter P(&Glyph);
        P.fillRect(QRect(2, 2, 7, 7), ToQColor(S.TagColor));
        // The painter must be finished before the pixmap it draws on is used for the icon.
        P.end();
        F->W().BntTag->setIcon(QIcon(Glyph));
      }
    }
    if (F->W().Img.IO())
      F->W().Img.IO()->IOParams()->JPEG_QUALITY = S.JPEGQuality;
    // Outside the browser view the setting is just stored and nothing is moved between the
    // screens.
    if (SecondScreenChanged && F->Rooms().Form().IsBrowserView()) {
      if (S.PreviewOn2ndScreen) {
        F->Rooms().Full().SetPreviewOnSecondMonitor(true);
      } else {
        F->Rooms().Full().TakePreviewBack();
        F->Viewer().ZoomBestFit(true);
      }
    }
  } catch (...) {
  }
}

// Does nothing after a database change, as the program is about to end. Otherwise the folder comes
// first, then the image, the zoom filter and the colours; an exception skips the steps that
// remain.
void TSettingsWindow::ApplyToBrowser(bool Reload, bool DBChanged) {
  TFrameShell *F = Frame();
  if (!F || DBChanged)
    return;
  try {
    // Opening the folder again takes precedence over a refresh, so the list is not loaded twice
    // when both flags are set. A virtual folder is not reopened this way.
    if (FReopenFolder && !F->Rooms().Nav().VirtualFolder() && FolderExistsQuiet(F->Rooms().Nav().CurrentFolder()))
      F->Rooms().Nav().GoToFolder(F->Rooms().Nav().CurrentFolder());
    else if (FRefreshFolder)
      F->Browser().RefreshCurrentFolder();
    // Cleared so that a later OK does not repeat the work.
    FReopenFolder = FRefreshFolder = false;
    if (Reload) {
      // The image held ready in advance was prepared under the old settings as well.
      F->Viewer().ClearNextImageCache();
      // Shown again also while the viewer holds it: it was decoded under the old settings.
      if (!F->Viewer().GetCurrentFile().isEmpty() && FileExistsNotDir(F->Viewer().GetCurrentFile()))
        F->Viewer().ShowImageFile(F->Viewer().GetCurrentFile(), 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
    }
    if (Settings().SmoothView2)
      F->Rooms().View().ApplySmoothZoomFilter();
    else
      F->W().Img.SetZoomFilter(rfNone);
    if (FLayoutChanged) {
      F->ApplyBrowserColors();
      F->W().ListView->Repaint();
      // The full-screen window's strip keeps its own copy of the cell settings.
      if (TFullScreenWindow *Full = F->Rooms().Full().FullScreenWindow())
        Full->ApplyListColors();
    }
  } catch (...) {
  }
}
