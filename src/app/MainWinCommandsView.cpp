// The View, Tag, Favorites, Create, Tools, Settings and Help menu commands. Every handler runs
// inside the menu's guard, which drops an escaping error.

#include "MainWin.h"
#include "browser/FrameWidgets.h"

#include <QAction>
#include <QFileInfo>
#include "browser/FolderList.h"
#include "browser/PreviewSwitch.h"
#include <QMenu>

#include "app/MainWinCommands_p.h"
#include "settings/ProgramSettings.h"
#include "app/WebAddresses.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"
#include "platform/DesktopBackend.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/ViewerInput.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

// ---- View

TW_FRAME_COMMAND(FullScreen1Click, Rooms().Full().ToggleFullScreen())
TW_FRAME_COMMAND(ShowFolderBrowserMenuClick, Rooms().Form().BntTreeClick(this))
TW_FRAME_COMMAND(OpenWindowsExplorer1Click, Rooms().Files().Folder_ExplorerClick(FFrameShell->W().Context_OpeninWindowsExplorer))
TW_FRAME_COMMAND(Slideshow1Click, Rooms().Tools().Slideshow1Click())
TW_FRAME_COMMAND(Histogram1Click, Rooms().Info().Histogram1Click())
TW_FRAME_COMMAND(ImageProperties1Click, Rooms().Info().Properties1Click())
TW_FRAME_COMMAND(Folder_IconViewClick, Rooms().List().IconListButtonClick())
TW_FRAME_COMMAND(Folder_ReportViewClick, Rooms().List().DetailsButtonClick())
TW_FRAME_COMMAND(Folder_ThumbnailViewClick, Rooms().List().TumbnailsButtonClick())
TW_FRAME_COMMAND(MagnifierSettings1Click, Rooms().ViewInput().Magnifier1Click())
TW_FRAME_ITEM_COMMAND(Rectangle1Click, Rooms().ViewInput().MagnifierMenuClick)
TW_FRAME_ITEM_COMMAND(ActualSize1Click, Rooms().View().Zoom_MenuClick)
TW_FRAME_COMMAND(Refresh1Click, Rooms().Nav().BntRefreshFolderClick())
TW_FRAME_COMMAND(ShuffleImages1Click, Rooms().List().Shuffletheorder1Click())

void TMainWin::FileProperties1Click(QObject *) {
  // The command macros test the frame themselves. This handler chooses between two routines, so it
  // is written out and has to make the test before the first use of Rooms().
  if (!FFrameShell)
    return;
  // A selection in the list wins over the shown picture: with three rows selected and a picture
  // open, the list's routine runs. The viewer's file counts only when nothing is selected, and
  // with neither the command does nothing.
  if (FFrameShell->Rooms().List().SelectedCount() > 0)
    FFrameShell->Rooms().Files().Context_FileProperityClick();
  else if (!FFrameShell->Viewer().GetCurrentFile().isEmpty())
    FFrameShell->Rooms().Info().FileProperties1Click();
}

void TMainWin::MenuPreviewClick(QObject *) {
  if (FFrameShell)
    FFrameShell->W().PreviewSwitch->SetRolled(!FFrameShell->W().PreviewSwitch->Rolled());
}

// ---- Tag

void TMainWin::AllowImageTagging1Click(QObject *) {
  if (!FFrameShell)
    return;
  TProgramSettings &S = *FProgramSettings;
  // The setting flips first and the check mark is then set from it, so the mark follows the stored
  // value instead of being toggled separately.
  S.EnableImageTagging = !S.EnableImageTagging;
  AllowImageTagging1->setChecked(S.EnableImageTagging);
  FFrameShell->Rooms().Tags().ApplyTaggingLayout();
  FFrameShell->W().ListView->update();
  FFrameShell->W().Img.Update();
}

void TMainWin::TagUntag1Click(QObject *) {
  if (!FFrameShell)
    return;
  // In browser view the command works on the list's selection; in the other views it toggles the
  // tag of the one image being shown.
  if (FFrameShell->Rooms().Form().IsBrowserView())
    FFrameShell->Rooms().Tags().TagUntagSelected();
  else
    FFrameShell->Rooms().Tags().ToggleTagOfShownImage();
}

// SelectTagged serves two of the commands below, and its argument tells them apart: true for the
// tagged files, false for the untagged ones.
TW_FRAME_COMMAND(TagNone1Click, Rooms().Tags().UntagAll())
TW_FRAME_COMMAND(SelectTagged1Click, Rooms().Tags().SelectTagged(true))
TW_FRAME_COMMAND(SelectUntagged1Click, Rooms().Tags().SelectTagged(false))
TW_FRAME_COMMAND(ShowTaggedFilesOnly1Click, Rooms().Tags().BntTagClick(nullptr))

// ---- Favorites

void TMainWin::AddCurrentFoldert1Click(QObject *) {
  if (FFrameShell)
    AddFolderToFavorites(FFrameShell->Rooms().Nav().CurrentFolder());
}

// ---- Create

TW_FRAME_COMMAND(SlideShowBuilder1Click, Rooms().Tools().OpenSlideshowBuilder())
TW_FRAME_COMMAND(ContactSheet1Click, Rooms().Tools().OpenContactSheet())
TW_FRAME_COMMAND(MultiPageFileBuilder1Click, Rooms().Tools().OpenMultipageBuilder(0))
TW_FRAME_COMMAND(SplitMultiPageTIFFFile1Click, SplitMultipageFile())
TW_FRAME_COMMAND(PanoramaImageBuilder1Click, Rooms().Tools().OpenMultipageBuilder(1))

// ---- Tools

void TMainWin::BatchConvertSelectedImages1Click(QObject *) {
  // The three batch commands open one window and differ in the number they pass: 1 here, 2 for
  // renaming the selection and 0 for the command that needs no selection. With 1 and 2 an empty
  // selection means that no window opens.
  if (HasSelectedFiles())
    ShowBatchConvertWindow(1);
}

void TMainWin::BatchRenameSelectedImages1Click(QObject *) {
  if (HasSelectedFiles())
    ShowBatchConvertWindow(2);
}

void TMainWin::MassiveImageConverterRename1Click(QObject *) {
  ShowBatchConvertWindow(0);
}

TW_FRAME_COMMAND(ChangeTimestamp1Click, Rooms().Files().ChangeTimestamp1Click())
TW_FRAME_COMMAND(RotateSelectedImagesbasedonEXIFOrientation1Click, Rooms().Files().RotatebasedonEXIFOrientation1Click())
TW_FRAME_COMMAND(RemoveJPEGMetadata1Click, Rooms().Files().AskRemoveJpegMetadata())
TW_FRAME_COMMAND(CompareSelectedImages1Click, Rooms().Tools().BntCompareImageClick())
TW_FRAME_COMMAND(SetWallpaper1Click, Rooms().Tools().SetWallpaper1Click(nullptr))
TW_FRAME_COMMAND(SetWallpaperAnywhere1Click, Rooms().Tools().OpenWallpaperAnywhere())
TW_FRAME_COMMAND(Clear1Click, Rooms().Tools().Context_ClearClick())
TW_FRAME_COMMAND(humbnailDatabaseManager1Click, Rooms().ThumbLink().BntOptimizeDBClick())

#define TW_LOSSLESS_COMMAND(Handler, Operation)                                                              \
  void TMainWin::Handler(QObject *) {                                                                        \
    if (HasSelectedFiles())                                                                                  \
      FFrameShell->Rooms().Files().LosslessTransformSelected(QStringLiteral(Operation), 0);                                   \
  }
TW_LOSSLESS_COMMAND(LosslessRotateLeft1Click, "L")
TW_LOSSLESS_COMMAND(LosslessRotateRight1Click, "R")
TW_LOSSLESS_COMMAND(FlipHorizontally1Click, "H")
TW_LOSSLESS_COMMAND(FlipVertically1Click, "V")
#undef TW_LOSSLESS_COMMAND

bool TMainWin::HasSelectedFiles() const {
  // The frame test has to stand first, since && then skips the list call while the frame is null.
  // The lossless handlers above lean on this: they use FFrameShell with no test of their own once
  // this returns true.
  return FFrameShell && FFrameShell->Rooms().List().SelectedCount() > 0;
}

// ---- Settings

void TMainWin::Lang1Click(QObject *Sender) {
  // A menu item carries its language number in the property Tag. A sender without that property
  // yields 0, because an invalid QVariant converts to 0, and that 0 is passed on.
  if (Sender)
    SelectLanguage(Sender->property("Tag").toInt());
}

void TMainWin::Language1Click() {
  // Missing settings and numbers below 2 both end as 1: LanguageNo 0 marks the item with Tag 1,
  // LanguageNo 5 the item with Tag 5.
  const int N = FProgramSettings && FProgramSettings->LanguageNo >= 2 ? FProgramSettings->LanguageNo : 1;
  // The loop sets each item's mark on or off, which clears the previous choice in the same pass.
  // If no item has the Tag N, none stays marked.
  if (QMenu *M = SubMenu(QStringLiteral("Language1")))
    for (QAction *A : M->actions())
      A->setChecked(A->property("Tag").toInt() == N);
}

// ---- Help

void TMainWin::DownloadTutorial1Click(QObject *) {
  OpenWebPage(TutorialUrl());
}

void TMainWin::HomePage1Click(QObject *) {
  OpenWebPage(HomePageUrl());
}

void TMainWin::CompanyLinkClick(QObject *Sender) {
  About1Click(Sender);
}
