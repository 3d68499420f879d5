// Splitting a multi-page TIFF or an animated GIF into one file per page.

#include "MainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include "app/MyBrowseForFolder.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "settings/ProgramSettings.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "browser/FolderNav.h"

// Writes each page of a TIFF or GIF with two or more pages to its own file in a folder the user
// picks. SplitMultipageFile takes the file of the current row, gets format and page count from
// SplitPageCount, then loads page after page into a scratch view and saves it. The names come from
// one function, used both for finding taken names and for saving, so the two agree: page 7 of
// "scan.tiff" becomes "scan_007.tif". Preloading and the controls are off while the loop runs,
// because it processes events between pages.
QString TMainFrame::SplitPageFileName(const QString &Folder, const QString &FileName, int Page, bool Gif) {
  return Folder + QFileInfo(FileName).completeBaseName() + QStringLiteral("_%1").arg(Page, 3, 10, QLatin1Char('0')) +
         (Gif ? QStringLiteral(".gif") : QStringLiteral(".tif"));
}

namespace {

// The pages of a ".TIF", ".TIFF" or ".GIF" file; Gif tells which. 0 for other files.
int SplitPageCount(const QString &FileName, bool &Gif) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  Gif = Ext == QLatin1String("GIF");
  if (!Gif && Ext != QLatin1String("TIF") && Ext != QLatin1String("TIFF"))
    return 0;
  TImgIO IO;
  IO.ParamsFromFile(FileName);
  // A file whose parameters cannot be read counts as having no pages, so the caller shows the same
  // message as for a single page.
  if (IO.AbortFlag())
    return 0;
  return Gif ? IO.IOParams()->GIF_IMAGECOUNT : IO.IOParams()->TIFF_IMAGECOUNT;
}

} // namespace

void TMainFrame::SplitMultipageFile() {
  try {
    const TFileListView *List = GetActiveListView();
    const TMyMCThumbnail *R = List->Model()->Record(List->CurrentRow());
    const QString FileName = R && !R->IsFolder ? R->FullPath() : QString();
    bool Gif = false;
    const int Count = FileName.isEmpty() || !FileExistsNotDir(FileName) ? 0 : SplitPageCount(FileName, Gif);
    if (Count < 2) {
      Messager->MessageDlg(Msg(94), mtInformation, mbOKOnly);
      return;
    }
    QString Folder = BrowseForFolder(Msg(95), Rooms().Nav().CurrentFolder(), Settings().ShowHiddenFiles);
    if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
      return;
    // The slash is needed twice: the page name is simply appended to Folder, and the comparison
    // with the current folder at the end is one of strings.
    Folder = QDir::cleanPath(Folder) + QLatin1Char('/');
    QCoreApplication::processEvents();

    // Pages whose names are taken are replaced only when the user says so (No keeps them).
    QStringList Taken;
    for (int Page = 1; Page <= Count; ++Page)
      if (QFileInfo::exists(SplitPageFileName(Folder, FileName, Page, Gif)))
        Taken << SplitPageFileName(Folder, FileName, Page, Gif);
    bool Replace = true;
    if (!Taken.isEmpty()) {
      const int Answer = Messager->MessageDlg(FillMessageArgs(Msg(63), QFileInfo(Taken.first()).fileName()),
                                              mtConfirmation, mbYesNoCancel);
      // Cancel, or closing the question, ends the split before anything is written.
      if (Answer != mrYes && Answer != mrNo)
        return;
      Replace = Answer == mrYes;
    }

    SuspendPreload(true);
    SetBusy(true);
    SetControlsEnabled(false);
    InitProgressDialog(Msg(61), Msg(66));
    ProgressDialog->show();
    int Created = 0;
    bool Cancelled = false;
    TImgView Scratch;
    Scratch.Proc()->SetAutoUndo(false);
    for (int Page = 1; Page <= Count; ++Page) {
      const QString Target = SplitPageFileName(Folder, FileName, Page, Gif);
      if (Replace || !Taken.contains(Target)) {
        LoadFileIntoView(FileName, &Scratch, Page);
        try {
          // A page that fails to load or save is left out of Created, and the loop goes on with
          // the next one.
          if (!Scratch.PxBitmap()->IsEmpty()) {
            Gif ? Scratch.IO()->SaveToFileGIF(Target) : Scratch.IO()->SaveToFileTIFF(Target);
            if (!Scratch.IO()->AbortFlag())
              ++Created;
          }
        } catch (...) {
        }
      }
      // Whole percents, rounded down: page 3 of 8 shows 37.
      ProgressDialog->setValue(Page * 100 / Count);
      QCoreApplication::processEvents();
      // The dialog's cancel handler sets this Tag while events are processed. Pages already
      // written stay.
      if (ProgressDialog->property("Tag").toInt() == 1) {
        Cancelled = true;
        break;
      }
    }
    ProgressDialog->setValue(100);
    ProgressDialog->hide();
    if (!Cancelled)
      Messager->MessageDlg(FillMessageArgs(Msg(93), QString::number(Created)), mtInformation, mbOKOnly);
    if (Folder == Rooms().Nav().CurrentFolder())
      RefreshCurrentFolder();
    SetControlsEnabled(true);
    SetBusy(false);
    SuspendPreload(false);
  } catch (...) {
  }
}
