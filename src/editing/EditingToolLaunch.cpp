// The viewer's launchers of the edit dialogs, boards and tools, and the tool-bar buttons that
// open them.

#include "editing/Editing.h"
#include "viewer/ViewerInput.h"

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection99.h"
#include "app/WaitingMessageWindow.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "controls/ShellFolderTree.h"
#include "editing/CropBoard.h"
#include "editing/ScanBoard.h"
#include "editing/EditDialogLaunch.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "tools/capture/ScreenCapture.h" // capture: screen capture
#include "tools/print/PrintWindow.h"
#include "browser/ToolLaunchers.h"

namespace {
using TW = TToolWindow;
} // namespace

// Fills in missing texts, then wires the buttons. Call it once: each further call would connect
// the buttons again, and one click would then run its handler twice.
void TEditing::BindToolLaunchers() {
  TFrameWidgets &W = R.W();
  const std::pair<int, const char *> Texts[] = {{21, "Does not support DPI modification for this format!"},
                                                {46, "Save Selection As (JPEG Lossless)"},
                                                {47, "Loading Scan Board ..."},
                                                {75, "Printer NOT found !"}};
  // The fallback is written only where the text is empty, so a loaded translation wins. The
  // property name is S plus the number padded to two digits: 21 gives S21, and a 7 would give S07.
  for (const auto &[N, T] : Texts)
    if (R.App().Msg(N).isEmpty())
      W.MyStringCollection->setProperty(
          QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
          QVariant::fromValue(AnsiString(QString::fromUtf8(T))));

  const std::pair<QToolButton *, std::function<void()>> Clicks[] = {
      {W.BntResize, [this] { BntResizeClick(); }},
      {W.BntCrop, [this] { BntCropClick(); }},
      {W.BntTextBoard, [this] { BntTextBoardClick(); }},
      {W.BntEmail, [this] { BntEmailClick(); }},
      {W.BntImagePrint, [this] { BntImagePrintClick(); }},
      {W.BntSettings, [this] { BntSettingsClick(); }},
      {W.BntCompareImage, [this] { R.Tools().BntCompareImageClick(); }},
      {W.BntDownload, [this] { R.Form().BntDownloadClick(); }},
      {W.BntScreen, [this] { screencapture::BntScreenClick(R); }}}; // capture: the capture menu
  // The form widget is the context object, so Qt drops these connections when it is destroyed. The
  // lambdas hold this object's address, which must stay valid until then.
  for (const auto &[Button, Click] : Clicks)
    QObject::connect(Button, &QToolButton::clicked, &R.Form().FormWidget(), Click);
}

// Passes back the result of RunEditDialog, which the launchers below ignore. The parent is the
// top-level window around the form, not the form widget itself.
int TEditing::ShowToolWindow(TToolWindow Window) {
  return RunEditDialog(R.App(), R.Form().FormWidget().window(), Window);
}

// The gate for most launchers. A null bitmap and a 1 x 1 image both count as empty; one side of at
// least 2 is enough, so 1 x 5 passes.
bool TEditing::ViewerImageNotEmpty() const {
  TPxBitmap *B = R.W().Img.PxBitmap();
  return B && (B->GetWidth() >= 2 || B->GetHeight() >= 2);
}

QString TEditing::GetSelectedFolderW() const {
  return R.W().DirTree->SelectedFolder();
}

// ---- The launchers. Each runs only while its window exists and ends quietly on an error.

namespace {

// Sets a flag of the frame for a scope (also when the window raises).
class TFlagHold {
public:
  // The destructor sets false rather than the earlier value, so two holds on one flag must not
  // nest: the inner one would clear it too soon. The flag must outlive the hold.
  explicit TFlagHold(bool &Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagHold() { FFlag = false; }
  TFlagHold(const TFlagHold &) = delete;
  TFlagHold &operator=(const TFlagHold &) = delete;

private:
  bool &FFlag;
};

} // namespace

// The common launcher: refresh, not empty, the window, cursors reloaded.
#define TW_PLAIN_LAUNCHER(Handler, Window)                                                                   \
  void TEditing::Handler() {                                                                                 \
    try {                                                                                                    \
      R.Form().EnsurePreviewShown(true);                                                                    \
      if (!ViewerImageNotEmpty())                                                                            \
        return;                                                                                              \
      ShowToolWindow(Window);                                                                                \
      R.App().LoadCursors();                                                                                 \
    } catch (...) {                                                                                          \
    }                                                                                                        \
  }

// These handlers differ only in the window they open. An empty image returns before the cursors
// are reloaded, and an exception from the dialog skips the reload too.
TW_PLAIN_LAUNCHER(ImageRotate1Click, TW::RotateWindow)
TW_PLAIN_LAUNCHER(SoftShadow1Click, TW::DropShadow)
TW_PLAIN_LAUNCHER(BumpMap2Click, TW::BumpMap)
TW_PLAIN_LAUNCHER(Lens2Click, TW::Lens)
TW_PLAIN_LAUNCHER(Morph2Click, TW::Morph)
TW_PLAIN_LAUNCHER(RedEyeRemoval2Click, TW::RedEyeRemoval)
TW_PLAIN_LAUNCHER(BorderEffects1Click, TW::BorderEffects)

#undef TW_PLAIN_LAUNCHER

void TEditing::RedEyeRemoval1Click() {
  RedEyeRemoval2Click();
}

void TEditing::Frame1Click() {
  try {
    R.Form().EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    // The panel covers only the cursor reload and is down again before the dialog opens, unlike in
    // the busy launchers further down.
    ShowProcessingPanel(true);
    R.App().LoadCursors();
    ShowProcessingPanel(false);
    ShowToolWindow(TW::FrameMasks);
    R.App().LoadCursors();
  } catch (...) {
    // The exception may have come while the panel was up, so it is hidden here too; otherwise it
    // would stay on screen.
    ShowProcessingPanel(false);
  }
}

void TEditing::ImageResize1Click() {
  try {
    R.Form().EnsurePreviewShown(false);
    // Stricter than the plain launchers: the view must also report an editable image. The control
    // panel is hidden only after both tests pass, so a refused click leaves it alone.
    if (!R.View().IsEditableImageShown() || !ViewerImageNotEmpty())
      return;
    HideImageControlPanel();
    {
      // The braces end this scope as soon as the dialog returns, before the cursors are reloaded.
      const TViewerInput::TMouseDownScope Down(R.ViewInput());
      ShowToolWindow(TW::ResizeImage);
    }
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TEditing::BntResizeClick() {
  ImageResize1Click();
}

void TEditing::ImageCanvasSizeClick() {
  try {
    R.Form().EnsurePreviewShown(false);
    // An empty image does not stop this command. It only turns the expand mode off, and the dialog
    // opens either way.
    if (!ViewerImageNotEmpty())
      R.App().Settings().ExpandCanvasMode = false;
    {
      const TViewerInput::TMouseDownScope Down(R.ViewInput());
      ShowToolWindow(TW::ExpandCanvas);
    }
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TEditing::CropSelecting2Click() {
  try {
    R.Form().EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowProcessingPanel(true); // the board hides it once shown
    {
      // Raised only while the board is open. The block's end clears it, also while an exception
      // passes through.
      const TFlagHold Modal(FModalToolOpen);
      R.View().SetNoReducedLoading(true);
      // Comes after the switch to full loading, so that nothing preloaded before the switch is
      // kept for the board.
      R.View().ForgetPreload();
      try {
        ShowCropBoard(R.App());
      } catch (...) {
        // Reduced loading must be allowed again on the failing path too. The rethrow then reaches
        // the outer catch, which hides the processing panel.
        R.View().SetNoReducedLoading(false);
        throw;
      }
      R.View().SetNoReducedLoading(false);
    }
    ShowProcessingPanel(false);
    R.App().LoadCursors();
  } catch (...) {
    ShowProcessingPanel(false);
  }
}

void TEditing::BntCropClick() {
  // Runs before any test, so the control panel goes away even when the image turns out to be
  // empty.
  HideImageControlPanel();
  CropSelecting2Click();
}

void TEditing::Acquire1Click() {
  try {
    // Comes first because the board may replace the current image: a refusal at the prompt ends
    // the command with nothing opened.
    if (!SaveChangesPrompt())
      return;
    // The board takes a while to come up: a notice meanwhile, gone before it shows.
    QWidget *WaitOwner = R.App().Viewer().IsFullScreen() && R.App().Viewer().GetFullScreenWindow()
                             ? R.App().Viewer().GetFullScreenWindow()
                             : static_cast<QWidget *>(R.App().OwnerWindow());
    // Owned by the full-screen window when there is one, so the notice is not left behind it. The
    // unique_ptr also removes the notice if a later step throws.
    auto Waiting = std::make_unique<TWaitingMessageWindow>(WaitOwner);
    Waiting->MessageLabel->setText(R.App().Msg(47));
    Waiting->show();
    Waiting->repaint();
    // Lets the notice reach the screen before the slow work blocks the thread. User input is held
    // back, so a click cannot start another command in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Waiting.reset();
    ShowScanBoard(R.App());
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TEditing::SetDPI1Click() {
  try {
    R.Form().EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    // Types numbered 18 and above get the message instead of the dialog: 17 still opens it, 18
    // does not.
    if (R.App().Viewer().GetInfoFileType() >= 18) {
      R.W().Messager->MessageDlg(R.App().Msg(21), mtInformation, mbOKOnly);
      return;
    }
    ShowToolWindow(TW::SetDPI);
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TEditing::BntSetDPIClick() {
  SetDPI1Click();
}

// Enhance Colors and Sharpen / Blur: the busy panel stays up until the dialog returns.
#define TW_BUSY_LAUNCHER(Handler, Window)                                                                    \
  void TEditing::Handler() {                                                                                 \
    try {                                                                                                    \
      HideImageControlPanel();                                                                               \
      R.Form().EnsurePreviewShown(true);                                                                    \
      if (!ViewerImageNotEmpty())                                                                            \
        return;                                                                                              \
      ShowProcessingPanel(true);                                                                             \
      ShowToolWindow(Window);                                                                                \
      ShowProcessingPanel(false);                                                                            \
      R.App().LoadCursors();                                                                                 \
    } catch (...) {                                                                                          \
      ShowProcessingPanel(false);                                                                            \
    }                                                                                                        \
  }

// The panel goes up only after the empty test, so the early return has nothing to hide. Once it is
// up, both the normal path and the catch take it down.
TW_BUSY_LAUNCHER(EnhanceColors1Click, TW::EnhanceColors)
TW_BUSY_LAUNCHER(SharpenBlur1Click, TW::SharpBlur)

#undef TW_BUSY_LAUNCHER

void TEditing::TextBoard1Click() {
  OpenDrawBoard();
}

void TEditing::BntTextBoardClick() {
  HideImageControlPanel();
  OpenDrawBoard();
}

// Collects the images into a print window behind a progress dialog, then shows that window
// modally. The collecting sits in its own block, so its clean-up is finished before the modal
// window opens.
void TEditing::BntImagePrintClick() {
  try {
    TImgView &Img = R.W().Img;
    TMainWin *Owner = R.App().OwnerWindow();
    const QString CurrentFile = R.App().Viewer().GetCurrentFile();
    // Either a file or a picture is enough to go on: an image pasted without a file can be
    // printed, and so can a file that is not in the view.
    if (CurrentFile.isEmpty() && Img.PxBitmap()->IsEmpty())
      return;
    // Created before the printer test, yet the early return below simply frees it unshown.
    auto Window = std::make_unique<TPrintWindow>(&R.App(), Owner);
    if (!TPrintWindow::PrinterAvailable()) {
      R.W().Messager->MessageDlg(R.App().Msg(75), mtError, mbOKOnly);
      return;
    }
    // A load still under way is completed first, because the viewer's image may be copied further
    // down.
    R.Form().FinishPendingLoad(true);
    HideImageControlPanel();
    // Disabling the panels takes the keyboard from the picture: it gets it back afterwards.
    struct TRefocus {
      // Null when the picture did not have the focus, so the focus is not taken from another
      // control. Being declared outside the collecting block, the guard acts only after the modal
      // window has closed.
      TImgView *View;
      ~TRefocus() {
        if (View && View->isVisible())
          View->setFocus();
      }
    } Refocus{Img.hasFocus() ? &Img : nullptr};
    bool Cancelled = false;
    {
      // One work view serves all files and is cleared at the start of each round, so a bitmap
      // taken from it is good only until the next round.
      TImgView Temp; // a work view without undo
      R.App().LoadCursors();
      Owner->ShowBusyCursor();
      R.App().Browser().SetControlsEnabled(false);
      // Declared after the controls are disabled, so leaving the block by any route enables them
      // again, reloads the cursors and ends the busy cursor. It is destroyed before the work view.
      struct TRestore {
        TAppServices &App;
        ~TRestore() {
          App.Browser().SetControlsEnabled(true);
          App.LoadCursors();
          App.OwnerWindow()->HideBusyCursor();
        }
      } Restore{R.App()};
      R.Form().InitProgressDialog(R.App().Msg(61), R.App().Msg(36));
      QProgressDialog *ProgressDialog = R.Form().SharedProgressDialog();
      // The selected files, else the shown one (or the viewer's image without a file).
      QStringList Files = R.App().Browser().LauncherSelection(false);
      // With nothing selected the list gets one entry, which may be an empty name. That entry
      // equals CurrentFile, so the loop can still take the picture from the viewer.
      if (Files.isEmpty())
        Files << CurrentFile;
      ProgressDialog->show();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        const QString &File = Files[I];
        Temp.Clear();
        int Pages = 1;
        // The shown file carries the viewer's edits (its selection only, when there is one).
        if (File != CurrentFile || R.App().Viewer().PreviewIsMinimized() || Img.IsEmpty()) {
          R.App().Viewer().LoadFileIntoViewFitted(File, &Temp, 150, 150);
          Pages = GetImagePageCount(&Temp);
        } else {
          CopyViewerImageTo(R.App().Viewer(), Temp);
          // Pages are counted in the viewer's own view here, since the work view holds just the
          // copied picture. In the other branch the work view did the loading and is asked itself.
          Pages = GetImagePageCount(&Img);
        }
        // A file that gave no picture is still added, with a null bitmap, so AddImage has to
        // accept null.
        Window->AddImage(File, Temp.IsEmpty() ? nullptr : Temp.PxBitmap(), Pages);
        // Multiplying before dividing keeps the integer percentage useful: three files give 33, 66
        // and 100. Dividing first would give 0 until the last file.
        ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        // Read after the file was added and events were processed, so a cancel takes effect
        // between files and never in the middle of one.
        Cancelled = ProgressDialog->property("Tag").toInt() == 1;
      }
      // The count is tested first because the window can be empty, and then there is no image 0 to
      // select.
      if (Window->ImgMView1->ImageCount() > 0)
        Window->ImgMView1->SetSelectedImage(0);
      Window->UpdateCaption();
      ProgressDialog->setValue(100);
      ProgressDialog->hide();
    }
    // After a cancel the window is never shown, and the unique_ptr frees it with the images
    // gathered so far.
    if (!Cancelled)
      R.App().ShowModalForm(Window.get());
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TEditing::Print1Click() {
  BntImagePrintClick();
}

void TEditing::Print2Click() {
  BntImagePrintClick();
}

void TEditing::BntEmailClick() {
  HideImageControlPanel();
  R.Tools().EmailImages1Click();
}

void TEditing::BntSettingsClick() {
  HideImageControlPanel();
  R.App().OwnerWindow()->Settings1Click(nullptr);
}
