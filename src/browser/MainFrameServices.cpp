// The frame's parts of the interfaces the other windows use that are more than a field.

#include "MainFrame.h"

#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "browser/ToolLaunchers.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/InfoPanel.h"

QWidget *TMainFrame::GetFullScreenWindow() const {
  return FFullScreenWindow.get();
}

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

QString TMainFrame::ExifGridValue(int Row) const {
  return FInfo->ExifGridValue(Row);
}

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

bool TMainFrame::MakeWallpaperCentered(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperCentered(Source, Scratch);
}

bool TMainFrame::MakeWallpaperFitted(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperFitted(Source, Scratch);
}

bool TMainFrame::MakeWallpaperTiled(TImgView *Source, TImgView *Scratch) {
  return FTools->MakeWallpaperTiled(Source, Scratch);
}

bool TMainFrame::MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                                     double HorzFraction) {
  return FTools->MakeWallpaperAsSeen(Source, Scratch, Zoom, VertFraction, HorzFraction);
}

void TMainFrame::RollUpPreview() {
  if (PreviewSwitch)
    PreviewSwitch->SetRolled(true);
}

void TMainFrame::OpenFolderAfterClose(const QString &Folder) {
  FDeferredFolder = Folder;
  ListViewFocusTimer->SetInterval(300);
  ListViewFocusTimer->SetEnabled(true);
}

TAppServices *AppServicesOf(const TMainWin *Window) {
  return Window ? Window->MainFrame() : nullptr;
}
