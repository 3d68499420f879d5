#pragma once
// TFileCommands: the browser's file commands. Owns the shell-browser object the verbs act on, the
// list's two pop-up menus and their items, the rename's timer, the busy flags of file operations,
// the drag source of the list and the drop target of the folder tree, the lossless tool's path
// and the pause between files handed to external programs.
// Copies, moves, deletes and renames files and folders (from the list, the viewer and the tree's
// pop-up), puts files on the clipboard and pastes them, drags files out of the list and takes
// files of other programs onto a tree folder, rotates, flips and crops JPEG files losslessly,
// writes resolutions, removes metadata, changes file and EXIF dates, and hands files to the
// user's external programs and the file manager.
// Calls the viewer and the browser through the app services, the form's controls through the
// hub's widgets, the rest through the hub. Tells nobody: the refreshes it needs it asks for.
// GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "platform/base/DateTime.h"

class QAction;
class QMenu;
class QWidget;
class TDropFileSource;
class TDropFileTarget;
class TFileListView;
class TFrameRooms;
class TImgView;
class TMyMCThumbnail;
class TShellLister;
class TTimer;

class TFileCommands : public QObject {
public:
  // Form: the frame's widget, parent of the pop-up menus and of the drag source and drop target,
  // and owner of the tree drop's work.
  TFileCommands(TFrameRooms &R, QWidget &Form);
  ~TFileCommands() override;

  // ---- Built by the form (in its constructor, then by the main window's start).
  // The file and folder pop-ups of the list, the list panel's copy, move and delete buttons.
  void BuildFileMenus();
  // The list's drag source and drop target, and the tree's drop target for other programs.
  void RegisterDropTarget();
  void UnregisterDropTarget();

  // ---- What the others read
  // A delete, copy or move from the viewer runs (the viewer and the refresh hold still).
  bool FileOperationBusy() const { return FFileOperationBusy; }
  // Paste, delete, copy-to and move-to refuse to start while this is set.
  bool FileOperationRunning() const { return FFileOperationRunning; }
  // The list's pop-ups (none until built): with a selection, else on the folder.
  QMenu *FileContextMenu() const { return FFileContextMenu; }
  QMenu *Folder_Menu() const { return FFolder_Menu; }
  // Files dragged out of the list; its Tag 1 after a cancelled drag (the list's press clears it).
  TDropFileSource *DropFileSource1() const { return FDropFileSource1; }
  // Files of other programs onto a tree folder.
  TDropFileTarget *DirTreeDropTarget() const { return FDirTreeDropTarget; }
  bool ClipboardHasFiles() const;

  // ---- Renaming in place
  // Starts the rename after IntervalMs (a slow click, F2 in the strip); any other input cancels it.
  void ScheduleRename(int IntervalMs);
  void CancelRename();
  // The rename of the focused item of the active list (F2, the pop-up's Rename).
  void ListViewEditTimerTimer();
  // The viewer's: the shown file's item, renamed.
  void Rename2Click();

  // ---- Clipboard, deleting, copying and moving (the list, the strip and the viewer)
  void CopyFilesToClipboard();
  void CutFilesToClipboard();
  void PasteFilesFromClipboard();
  // ShiftHeld: Shift was held on the key or click that asked (for good instead of the trash).
  void DeleteSelectedFiles(bool ShiftHeld);
  // Deletes one file by the setting SingleFileDeletion; true when it is gone.
  bool DeleteSingleFile(const QString &FileName, bool ShiftHeld);
  void DeleteShownFile();
  // The viewer's Delete: the selected area when there is one, else the shown file.
  void Delete2Click();
  void Context_CopyToClick();
  void Context_MoveToClick();
  void BntCopyToClick();
  void BntMoveToClick();
  // The viewer's copy and move of the shown file.
  void CopytoFolder1Click();
  void MovetoFolder1Click();
  // The copy/move dialog for Count entries (Mode 0 copy, 1 move): the chosen folder with "/",
  // empty when cancelled. A folder the dialog created sets Lister's Tag to 1 (when it was 0).
  QString ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count);
  // Copy or move the loaded entries to a chosen folder: one file by itself, anything else
  // (several, folders, a new folder, a copy beside the originals) in one operation with progress.
  void CopySelectionToFolder(TShellLister &Lister);
  void MoveSelectionToFolder(TShellLister &Lister);
  void CompletelyRefreshMenuClick();
  void FileContextMenuPopup();
  void Folder_MenuPopup();
  void Context_FileProperityClick();
  void Folder_PropertiesClick();

  // ---- The shell-browser object
  // The room's shell-browser object, its owner window set.
  TShellLister &ActiveShellLister();
  // The selected items that exist, in list order; Tag counts the folders among them.
  void LoadSelectionIntoShellLister(TShellLister &Lister);
  void ClearShellListerSelection(TShellLister &Lister);
  // The owner of the questions and progress of file operations.
  QWidget *GetOperationOwnerHandle() const;

  // ---- The folder tree's pop-up commands on the tree's context folder
  void OpeninWindowsExplorer2Click();
  void Copytofolder2Click();
  void MovetoFolder2Click();
  void FolderTreeCopy1Click(QObject *Sender);
  void FolderTreePaste1Click();
  void FolderTreeDeleteClick();
  void FolderProperties1Click();

  // ---- Drag and drop
  // Fills DropFileSource1 with the selected items and runs the drag (returns when it ended).
  void StartListDrag();
  void DropFileSource1DragCancel();
  // The writable folder of the tree node at a point of the tree's viewport, empty when none.
  QString DropFolderAt(QPoint Point) const;
  void DirTreeDragOver(QPoint Point, int &Effect);
  // The tree's node under a drag at Point (a negative x: none) in the drag colour.
  void MarkTreeDropTarget(const QPoint &Point);
  // Keeps the dropped list and queues the copy or move.
  void DirTreeDrop(QPoint Point, int &Effect);
  // Copies (Move: moves) Files into Folder between PauseForTreeDrop and ResumeAfterTreeDrop;
  // true when every file went.
  bool DropFilesOnTreeFolder(const QStringList &Files, const QString &Folder, bool Move);
  void DirTreeOperation(const QStringList &Files, const QString &Folder);

  // ---- External programs ("Edit with", E, Alt+1...9) and the file manager
  bool RunExternalProgram(int Index, const QString &FileName);
  void EditSelectedWithProgram(int Index);
  void EditWithFirstProgram();
  void EXProgramMenuClick(QObject *Item);
  void EXProgramMenuClick2(QObject *Item);
  void EXProgramMenuClick3(QObject *Item);
  // The file manager's window on the focused file (Sender the image view: the shown file).
  void Folder_ExplorerClick(QObject *Sender);
  // The pause between the files handed to an external program one by one.
  void SetExProgramPauseMs(int Ms) { FExProgramPauseMs = Ms; }

  // ---- Lossless JPEG transforms, crop, DPI and metadata removal
  // The lossless tool; empty runs jpegtran found on PATH (tests point it at a script).
  QString GetLosslessTool() const { return FLosslessTool; }
  void SetLosslessTool(const QString &Tool) { FLosslessTool = Tool; }
  // The full paths of the selected items that are not folders, in list order.
  QStringList SelectedFilesInListOrder() const;
  // Transform code Code (LosslessJpeg.h) on a JPEG file, EXIF orientation set to 1 after.
  bool RunLosslessTransform(const QString &FileName, int Code);
  // The same with S11 on failure and, with KeepDate, the old time plus 0.00003 day.
  bool TransformJpegFile(const QString &FileName, int Code, bool KeepDate);
  // The message for a failed transform of FileName: why it failed, the read-only guess only
  // when the file could not be written.
  QString LosslessTransformFailText(const QString &FileName, int Code) const;
  // One file by the letter "H", "V", "L" or "R": JPEG losslessly, other formats through View.
  void RotateFileAndSave(const QString &FileName, const QString &Operation, TImgView *View);
  bool ConfirmLosslessRotation(const QString &Question);
  void LosslessTransformSelected(const QString &Operation, int Flags);
  void RotatebasedonEXIFOrientation1Click();
  void AutoRotateSelectedByExif();
  bool NeedsExifRotation(const QString &FileName);
  void RotateFileByExif(const QString &FileName);
  // Crops the displayed rectangle (inclusive corners) of Source, shown DisplayedWidth x
  // DisplayedHeight with that EXIF orientation, into Target without re-encoding; the DPI from
  // the paper size when both are above 0. False, Target untouched, when the tool failed.
  bool LosslessCropJPEG(const QString &Source, const QString &Target, bool ShowBusy, bool KeepDate,
                        double PaperHeight, double PaperWidth, int Orientation, int DisplayedHeight,
                        int DisplayedWidth, int Left, int Top, int Right, int Bottom);
  // The resolution into the file: JPEG patched in place, others saved again through View.
  void WriteFileDPI(const QString &FileName, int DpiX, int DpiY, TImgView *View);
  void AskRemoveJpegMetadata();
  void RemoveMetadataFromSelected();
  // Bytes saved, -999999 when the file was not processed.
  int64_t RemoveJpegMetadataFromFile(const QString &FileName);
  // Runs Step on each file with the background work paused and the progress dialog (S61,
  // Label) up; the shown file is reloaded after its step, its preload dropped. Stops at the
  // next file when the dialog is cancelled; the folder is rescanned (or marked) at the end.
  void RunFileBatch(const QStringList &Files, const QString &Label,
                    const std::function<void(const QString &FileName)> &Step);

  // ---- File timestamps
  void ChangeTimestamp1Click();
  void SetFileDatesOfSelected(TDateTime DateTime);
  void SetFileDateOrExifDate(const QString &FileName, TDateTime DateTime);
  void ChangeExifDatesOfSelected(int Hours, int Minutes, bool CopyToFileDate, TDateTime DateTime);
  void ChangeExifDateOfFile(const QString &FileName, int Hours, bool CopyToFileDate, TDateTime DateTime,
                            int Minutes);

private:
  bool PreloaderReads(const QString &FileName) const;
  void FilesToClipboard(bool Cut);
  void TransferSelectionToFolder(TShellLister &Lister, bool Move);
  void TreeCopyOrMoveToFolder(bool Move);
  void CopyOrMoveSelectionToFolder(bool Move);
  void CopyOrMoveFromButton(bool Move);
  void RestoreFullScreenFocus();
  void RenameItem(TFileListView &List, int Row, TMyMCThumbnail &R);
  // Says that no file manager could open Folder; a later call (the opener failed after it
  // started) is dropped once the frame is gone.
  std::function<void()> NoFileManagerMessage(const QString &Folder);

  TFrameRooms &R;
  QWidget &FForm;
  std::unique_ptr<TShellLister> FShellLister; // the entries the verbs act on
  TTimer *FListViewEditTimer = nullptr;       // the rename; Tag 1 while it runs
  int64_t FContextMenuTick = 0;               // when the file menu last opened
  QMenu *FFileContextMenu = nullptr, *FFolder_Menu = nullptr;
  QAction *Context_FullScreen = nullptr, *Context_Copy = nullptr, *Context_Cut = nullptr,
          *Context_Paste = nullptr, *Context_CopyTo = nullptr, *Context_MoveTo = nullptr, *Context_Del = nullptr,
          *Context_Rename = nullptr, *Context_NewFolder = nullptr, *Context_CompletelyRefresh = nullptr,
          *Context_SelectAll = nullptr, *Context_FileProperity = nullptr, *Folder_Paste = nullptr,
          *Folder_SelectAll = nullptr;
  bool FFileOperationRunning = false;
  bool FFileOperationBusy = false;
  TDropFileSource *FDropFileSource1 = nullptr;   // files dragged out of the list
  TDropFileTarget *FDirTreeDropTarget = nullptr; // files of other programs onto a tree folder
  QString FLosslessTool;
  int FExProgramPauseMs = 1500;
};
