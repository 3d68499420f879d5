#pragma once
// TEditing: the editing commands on the viewer's image. Owns the undo and redo commands and
// their state, the viewer's two context menus, the selection and clipboard commands, the
// one-step operations, saving (Save As, Save Selection As, the shared image dialogs and the
// folders they remember), the launchers of the edit dialogs and boards with the draw board's
// kept objects, the "a modal tool is open" flag and the viewer's previous, next and close
// buttons.
// Works on the form's image view (R.W().Img); asks the viewer to show, zoom and refresh, and
// the browser for its folder and selection (through the hub). GUI thread only.

#include <functional>
#include <map>
#include <memory>

#include <QString>

#include "editing/ToolWindow.h"

class QMenu;
class QWidget;
class TFrameRooms;
class TImgView;
class TMemoryStream;
class TOpenImgDialog;
class TPxBitmap;
class TSaveImgDialog;

class TEditing {
public:
  explicit TEditing(TFrameRooms &R);
  ~TEditing();
  TEditing(const TEditing &) = delete;
  TEditing &operator=(const TEditing &) = delete;

  // ---- Undo, redo and command state (EditingUndo.cpp, EditingUndoMenus.cpp)
  void ImageUndoClick();
  void ImageRedoClick();
  void UpdateUndoRedoCommands();
  // Both histories emptied, the draw board's kept objects with them.
  void ClearUndoRedo();
  bool HasUnsavedChanges() const;
  // Asks S02 when the image has unsaved changes. True to go on: no changes, No, or Yes after a
  // successful Save As; false when the caller stops (Cancel, or Save As cancelled or failed).
  bool SaveChangesPrompt();
  void ImgImageChange();
  void UpdateImageSizeInfo();
  void ResetIOParams();
  // Slides the full-screen window's image control panel out of sight.
  void HideImageControlPanel();
  // The viewer's two context menus (called by BuildViewerInput); nullptr until built.
  void BuildViewerPopupMenus();
  QMenu *ImagePopUpMenu() const { return FImagePopUpMenu; }
  QMenu *SelectionPopUpMenu() const { return FSelectionPopUpMenu; }
  void ImagePopUpMenuPopup();
  void SelectionPopUpMenuPopup();
  void SelectMenuClick();

  // ---- Viewer buttons and full-screen switching (EditingButtons.cpp)
  void BntPlayPrevClick();
  void BntPlayNextClick();
  void BntImageExitClick();
  void FullScreenMenu1Click();
  void FullScreenMenu2Click();
  void GifPicDblClick();
  void GoFullScreenTimerTimer();

  // ---- Selection, clipboard and quick operations (EditingSelection.cpp, EditingQuickOps.cpp)
  // Sets their texts and binds the view's selection-change event (called by BuildViewer).
  void BindSelectionCommands();
  void SetQuickOpsTexts();
  // 0 pan, 1 rectangle, 2 circle, 3 freehand selection.
  void SetPanSelectMode(int Mode);
  void ClearSelection1Click();
  void InvertSelection1Click();
  void ZoomIn2Click();
  void CopytoClip1Click();
  void CopyBitmap1Click();
  // Cut (Cut true) or Delete of the selected area.
  void RemoveSelectedArea(bool Cut);
  void CuttoClipboard1Click();
  void Delete1Click();
  void Paste1Click();
  void Paste2Click();
  void Crop1Click();
  void ImgSelectionChange();
  // The busy panel centred in the image view, or back in the frame hidden.
  void ShowProcessingPanel(bool Show);
  // Code 'L' and 'R' turn left and right, '8' by 180 degrees, 'H' and 'V' flip; one undo entry.
  void QuickRotateFlip(char Code);
  void RotateLeft1Click();
  void RotateRight1Click();
  void FlipHorizontal1Click();
  void FlipVertical1Click();
  void RotateLeftandSave2Click();
  void RotateRightandSave2Click();
  // The engine's rule for editing commands: at least 2 x 2 pixels, so the change can be undone.
  bool ImageEditableSize();
  // A still image shown in a preview that is not minimised, of an editable size.
  bool EditableImageReady();
  // The common frame of the quick operations: the check (EditableCheck: EditableImageReady, else
  // the size), the busy panel around Operation, the magnifier and the undo commands after it.
  void RunImageOperation(bool EditableCheck, const std::function<void()> &Operation);
  void Nagetive1Click();
  void GrayScale1Click();
  void Sepia1Click();
  void ReduceColors(int Count);
  void CountColors1Click();
  void ObscureBlur1Click();
  void EdgeDetect1Click();

  // ---- Saving (EditingSave.cpp)
  // Save As; true when the image was saved (false: cancelled or failed).
  bool BntSaveAsClick();
  void SaveSelectiontoFile1Click();
  // The image save and open dialogs; nullptr when they cannot be made.
  std::unique_ptr<TSaveImgDialog> CreateSaveDialog(QWidget *Owner);
  std::unique_ptr<TOpenImgDialog> CreateOpenDialog(QWidget *Owner, bool MultiSelect);
  // Filter, options and the attached engine's save parameters; View (or none) widens the filter.
  void PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View);
  void AfterImageSaved();
  void ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext);
  void RememberSelectionFolder(const QString &Target);
  // The viewer and the browser after a good Save As to Target (MultiPage: the TIFF page path).
  void ImageSavedAs(const QString &Target, bool MultiPage);
  // The extension a new image is proposed with: Ext when the browser lists it (or PDF), else ".jpg".
  QString NewImageExtension(const QString &Ext) const;
  // A one-page PDF of Bitmap (JPEG pages; a quality outside 1..100 takes the default).
  bool SavePdfPage(TPxBitmap *Bitmap, const QString &Target, int JpegQuality);
  // Every page of the multi-page TIFF Source into one PDF, the shown page taken from View.
  bool SaveMultiPagePdf(TImgView *View, const QString &Source, int JpegQuality, const QString &Target);
  // The folder of the last Save As target outside the browser folder (empty: none).
  QString GetLastSaveFolder() const { return FLastSaveFolder; }
  void SetLastSaveFolder(const QString &Folder) { FLastSaveFolder = Folder; }

  // ---- Tool windows and launchers (EditingToolLaunch.cpp, EditingCrop.cpp)
  // Binds the tool-bar buttons that open tool windows.
  void BindToolLaunchers();
  // Shows the edit dialog modally; its modal result.
  int ShowToolWindow(TToolWindow Window);
  // The launchers' "not empty": the viewer's image is at least 2 pixels wide or high.
  bool ViewerImageNotEmpty() const;
  // The folder selected in the folder tree.
  QString GetSelectedFolderW() const;
  void ImageRotate1Click();
  void SoftShadow1Click();
  void BumpMap2Click();
  void Lens2Click();
  void Morph2Click();
  void RedEyeRemoval2Click();
  void RedEyeRemoval1Click();
  void BorderEffects1Click();
  void Frame1Click();
  void ImageResize1Click();
  void BntResizeClick();
  void ImageCanvasSizeClick();
  void CropSelecting2Click();
  void BntCropClick();
  void Acquire1Click();
  void SetDPI1Click();
  void BntSetDPIClick();
  void EnhanceColors1Click();
  void SharpenBlur1Click();
  void TextBoard1Click();
  void BntTextBoardClick();
  void OpenDrawBoard();
  void BntImagePrintClick();
  void Print1Click();
  void Print2Click();
  void BntEmailClick();
  void BntSettingsClick();
  void JPEGLosslessCrop1Click();
  // The viewer's selection of the shown JPEG cropped into Target without re-encoding (the rest of
  // the lossless crop after its dialog); false, with S01 shown and nothing reloaded, on failure.
  bool LosslessCropSelection(const QString &Target);
  // The draw board's kept object streams by key ("17688_" and a tick count); they live as long as
  // the undo history that names them.
  std::map<QString, std::unique_ptr<TMemoryStream>> &GetKeptObjectStreams() { return FKeptObjectStreams; }
  // The index of the undo entry just newer than the first (from entry 1 on) whose caption holds
  // "*" + Key; -1 with fewer than 2 entries or none.
  static int FindDrawBoardUndoEntry(TImgView *View, const QString &Key);
  // The undo entry a reopened draw board starts from, -1 for a copy of the shown image; Key
  // receives the newest caption's draw-board key (empty when it has none).
  static int DrawBoardUndoEntry(TImgView *View, const std::function<bool(const QString &Key)> &IsKept,
                                QString &Key);

  // ---- A modal tool (a board, the comment editor, a slideshow, a key's tool) is open.
  bool ModalToolOpen() const { return FModalToolOpen; }
  void SetModalToolOpen(bool Open) { FModalToolOpen = Open; }

private:
  TFrameRooms &R;
  bool FModalToolOpen = false;
  std::map<QString, std::unique_ptr<TMemoryStream>> FKeptObjectStreams;
  // Folders of the last Save As and Save Selection As targets outside the browser folder.
  QString FLastSaveFolder, FLastSelectionSaveFolder;
  QMenu *FImagePopUpMenu = nullptr, *FSelectionPopUpMenu = nullptr;
};
