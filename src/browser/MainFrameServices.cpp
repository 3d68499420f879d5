// The frame's parts of the interfaces the other windows use that are more than a field.

#include "MainFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include "controls/ImgDialogs.h"
#include "editing/Editing.h"
#include "browser/ToolLaunchers.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/ViewerInput.h"
#include "tools/capture/ScreenCapture.h"

// Without FFull the answer is false, so the question may be asked before the full-screen part
// exists.
bool TMainFrame::IsFullScreen() const {
  return FFull && FFull->IsFullScreen();
}

void TMainFrame::RepaintHostWindow() {
  // Unlike IsFullScreen(), this call does not test FFull, so the full-screen part must exist by
  // now. The same holds for FViewInput, FInfo, FTools, FNav and FEditing in the forwarding methods
  // below.
  FFull->RepaintHostWindow();
}

void TMainFrame::UpdateMagnifierSource(bool Force) {
  FViewInput->UpdateMagnifierSource(Force);
}

void TMainFrame::InvalidateMagnifierSource() {
  FViewInput->InvalidateMagnifierSource();
}

bool TMainFrame::NameBeingEdited() const {
  // An item's name editor is a focused child of the list's viewport.
  const QAbstractItemView *List = ListView->ActiveView();
  // This is null when no widget of the program has the focus; the answer then rests on the tree
  // alone.
  const QWidget *Focus = QApplication::focusWidget();
  // isAncestorOf() is false for the viewport itself, so a list that merely has the focus does not
  // count as editing; only a widget inside the viewport does.
  return (List && Focus && List->viewport()->isAncestorOf(Focus)) || DirTree->IsEditing();
}
#include "browser/FolderNav.h"
#include "viewer/InfoPanel.h"

QWidget *TMainFrame::GetFullScreenWindow() const {
  return FRooms.Full().FullScreenWindow();
}

// The image is handed on by reference, so a caller that wants to keep it beyond the life of FTools
// has to take its own QImage copy.
const QImage &TMainFrame::GetSampleJPEGImage1() const {
  return FTools->SampleJPEGImage1();
}

const QImage &TMainFrame::GetSampleJPEGImage2() const {
  return FTools->SampleJPEGImage2();
}

void TMainFrame::SetGuideLines(double X, double Y) {
  FInfo->SetGuideLines(X, Y);
}

QString TMainFrame::InfoPanelText(TInfoText Which) const {
  return FInfo->InfoPanelText(Which);
}

// Row is passed on as it is, with no range check at this level.
QString TMainFrame::ExifGridValue(int Row) const {
  return FInfo->ExifGridValue(Row);
}

// Params travels by non-const reference, so FInfo works on the caller's own object and may change
// it.
QString TMainFrame::GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity) {
  return FInfo->GetExifSummaryText(Params, OmitIdentity);
}

bool TMainFrame::SaveJpegComment(const QString &NewText) {
  return FInfo->SaveJpegComment(NewText);
}

QStringList TMainFrame::LauncherSelection(bool OrShownFile) const {
  return FTools->LauncherSelection(OrShownFile);
}

QString TMainFrame::WallpaperFileName() const {
  return FTools->WallpaperFileName();
}

// This and the three wallpaper makers after it add no checks: both views reach FTools as given,
// and its bool comes back unchanged. A caller has to act on false itself.
bool TMainFrame::MakeWallpaperCentered(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperCentered(Source, Scratch);
}

bool TMainFrame::MakeWallpaperFitted(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperFitted(Source, Scratch);
}

bool TMainFrame::MakeWallpaperTiled(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperTiled(Source, Scratch);
}

// The vertical fraction comes before the horizontal one. Both are doubles, so swapping them
// compiles without complaint.
bool TMainFrame::MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                                     double HorzFraction) {
  return FTools->MakeWallpaperAsSeen(Source, Scratch, Zoom, VertFraction, HorzFraction);
}

// This only rolls the preview up and has no way back down; without a PreviewSwitch it does
// nothing.
void TMainFrame::RollUpPreview() {
  if (PreviewSwitch)
    PreviewSwitch->SetRolled(true);
}

QString TMainFrame::GetCurrentFolder() const {
  return FNav->CurrentFolder();
}

void TMainFrame::OpenFolderAfterClose(const QString &Folder) {
  Rooms().Nav().OpenFolderSoon(Folder, 300);
}

// The caller gets the map itself and not a copy, so entries added or removed are changed for
// FEditing too. The map owns its streams: erasing an entry destroys its stream, and pointers to it
// must not be kept.
std::map<QString, std::unique_ptr<TMemoryStream>> &TMainFrame::GetKeptObjectStreams() {
  return FEditing->GetKeptObjectStreams();
}

// RescanCurrentFolder relies on this answer: when the shown file has vanished, the viewer moves on
// only if this is false.
bool TMainFrame::HasUnsavedChanges() const {
  return FEditing->HasUnsavedChanges();
}

bool TMainFrame::SaveChangesPrompt() {
  return FEditing->SaveChangesPrompt();
}

void TMainFrame::UpdateUndoRedoCommands() {
  FEditing->UpdateUndoRedoCommands();
}

void TMainFrame::UpdateImageSizeInfo() {
  FEditing->UpdateImageSizeInfo();
}

void TMainFrame::ShowProcessingPanel(bool Show) {
  FEditing->ShowProcessingPanel(Show);
}

// The caller owns the returned dialog, which is destroyed with the unique_ptr, so it has to be
// held for as long as the dialog is in use. CreateSaveDialog works the same way.
std::unique_ptr<TOpenImgDialog> TMainFrame::CreateOpenDialog(QWidget *Owner, bool MultiSelect) {
  return FEditing->CreateOpenDialog(Owner, MultiSelect);
}

std::unique_ptr<TSaveImgDialog> TMainFrame::CreateSaveDialog(QWidget *Owner) {
  return FEditing->CreateSaveDialog(Owner);
}

// Dialog and View are only lent for the call; the dialog still belongs to whoever holds it from
// CreateSaveDialog.
void TMainFrame::PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View) {
  FEditing->PrepareSaveDialog(Dialog, Title, View);
}

void TMainFrame::ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext) {
  FEditing->ProposeSelectionName(Dialog, Ext);
}

void TMainFrame::RememberSelectionFolder(const QString &Target) {
  FEditing->RememberSelectionFolder(Target);
}

void TMainFrame::AfterImageSaved() {
  FEditing->AfterImageSaved();
}

QString TMainFrame::NewImageExtension(const QString &Ext) const {
  return FEditing->NewImageExtension(Ext);
}

QString TMainFrame::GetLastSaveFolder() const {
  return FEditing->GetLastSaveFolder();
}

void TMainFrame::SetLastSaveFolder(const QString &Folder) {
  FEditing->SetLastSaveFolder(Folder);
}

// A null window gives a null result, so the caller has to test it before use. Turning the frame
// into its TAppServices base needs the complete class, which this file includes.
TAppServices *AppServicesOf(const TMainWin *Window) {
  return Window ? Window->MainFrame() : nullptr;
}

// The five capture commands share one route and differ only in the kind they pass to RunCapture,
// so a change to the capture itself belongs there and not in these handlers.
void TMainFrame::CaptureForegroundWIndowMenuClick() {
  screencapture::RunCapture(FRooms, TScreenGrabber::ckForeground);
}

void TMainFrame::CaptureAwindowOrObjectMenuClick() {
  screencapture::RunCapture(FRooms, TScreenGrabber::ckWindow);
}

void TMainFrame::CaptureRectangleMenuClick() {
  screencapture::RunCapture(FRooms, TScreenGrabber::ckRectangle);
}

void TMainFrame::CaptureFreeHandMenuClick() {
  screencapture::RunCapture(FRooms, TScreenGrabber::ckFreeHand);
}

void TMainFrame::CapturetheEntireScreenMenuClick() {
  // ckFullScreen names what is captured and has nothing to do with the viewer state that
  // IsFullScreen() reports.
  screencapture::RunCapture(FRooms, TScreenGrabber::ckFullScreen);
}
