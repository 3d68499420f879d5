// The viewer's launchers of the edit dialogs, boards and tools, and the tool-bar buttons that
// open them.

#include "browser/MainFrame.h"

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include "app/MainWin.h"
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
using TW = TMainFrame::TToolWindow;
} // namespace

// Supplies fallback message texts and connects the tool-bar buttons. A text that already exists,
// such as a translated one, is kept.
void TMainFrame::BindToolLaunchers() {
  const std::pair<int, const char *> Texts[] = {{21, "Does not support DPI modification for this format!"},
                                                {46, "Save Selection As (JPEG Lossless)"},
                                                {47, "Loading Scan Board ..."},
                                                {75, "Printer NOT found !"}};
  for (const auto &[N, T] : Texts)
    if (Msg(N).isEmpty())
      MyStringCollection->setProperty(
          QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
          QVariant::fromValue(AnsiString(QString::fromUtf8(T))));

  const std::pair<QToolButton *, std::function<void()>> Clicks[] = {
      {BntResize, [this] { BntResizeClick(); }},
      {BntCrop, [this] { BntCropClick(); }},
      {BntTextBoard, [this] { BntTextBoardClick(); }},
      {BntEmail, [this] { BntEmailClick(); }},
      {BntImagePrint, [this] { BntImagePrintClick(); }},
      {BntSettings, [this] { BntSettingsClick(); }},
      {BntCompareImage, [this] { FRooms.Tools().BntCompareImageClick(); }},
      {BntDownload, [this] { BntDownloadClick(); }},
      {BntScreen, [this] { screencapture::BntScreenClick(*this); }}}; // capture: the capture menu
  // connect stores its own copy of the function, so the local table may go away when this method
  // returns.
  for (const auto &[Button, Click] : Clicks)
    connect(Button, &QToolButton::clicked, this, Click);
}

int TMainFrame::ShowToolWindow(TToolWindow Window) {
  return RunEditDialog(*this, Window);
}

// One side of 2 pixels is enough: 1 x 5 counts as an image, 1 x 1 does not. ImageEditableSize asks
// for both sides.
bool TMainFrame::ViewerImageNotEmpty() const {
  // The bitmap's size getters are not const.
  auto *B = const_cast<TPxBitmap *>(Img.PxBitmap());
  return B && (B->GetWidth() >= 2 || B->GetHeight() >= 2);
}

QString TMainFrame::GetSelectedFolderW() const {
  return DirTree->SelectedFolder();
}

// ---- The launchers. Each runs only while its window exists and ends quietly on an error.

namespace {

// Sets a flag of the frame for a scope (also when the window raises).
class TFlagHold {
public:
  explicit TFlagHold(bool &Flag) : FFlag(Flag) { FFlag = true; }
  // Writes false rather than the earlier value, so two holds on the same flag must not be nested:
  // the inner one would clear it too early.
  ~TFlagHold() { FFlag = false; }
  TFlagHold(const TFlagHold &) = delete;
  TFlagHold &operator=(const TFlagHold &) = delete;

private:
  // A reference, so the flag has to outlive the hold; here they are members of the frame.
  bool &FFlag;
};

} // namespace

// The common launcher: refresh, not empty, the window, cursors reloaded.
#define TW_PLAIN_LAUNCHER(Handler, Window)                                                                   \
  void TMainFrame::Handler() {                                                                               \
    try {                                                                                                    \
      EnsurePreviewShown(true);                                                                              \
      if (!ViewerImageNotEmpty())                                                                            \
        return;                                                                                              \
      ShowToolWindow(Window);                                                                                \
      LoadCursors();                                                                                         \
    } catch (...) {                                                                                          \
    }                                                                                                        \
  }

// These lines define whole handlers that differ only in the window they open. Cursors are reloaded
// after the window returns, but not when it raises, because the exception skips that line.
TW_PLAIN_LAUNCHER(ImageRotate1Click, TW::RotateWindow)
TW_PLAIN_LAUNCHER(SoftShadow1Click, TW::DropShadow)
TW_PLAIN_LAUNCHER(BumpMap2Click, TW::BumpMap)
TW_PLAIN_LAUNCHER(Lens2Click, TW::Lens)
TW_PLAIN_LAUNCHER(Morph2Click, TW::Morph)
TW_PLAIN_LAUNCHER(RedEyeRemoval2Click, TW::RedEyeRemoval)
TW_PLAIN_LAUNCHER(BorderEffects1Click, TW::BorderEffects)

#undef TW_PLAIN_LAUNCHER

void TMainFrame::RedEyeRemoval1Click() {
  RedEyeRemoval2Click();
}

// The busy panel covers only the cursor loading and is hidden before the dialog opens. The handler
// hides it once more on an error, as the exception may have come while it was up.
void TMainFrame::Frame1Click() {
  try {
    EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowProcessingPanel(true);
    LoadCursors();
    ShowProcessingPanel(false);
    ShowToolWindow(TW::FrameMasks);
    LoadCursors();
  } catch (...) {
    ShowProcessingPanel(false);
  }
}

void TMainFrame::ImageResize1Click() {
  try {
    EnsurePreviewShown(false);
    // Tests the flag for the shown image instead of its size, so even a very small image can be
    // enlarged.
    if (!EditableImageShown)
      return;
    HideImageControlPanel();
    {
      // The flag counts as pressed for as long as the dialog runs, and the block ends the hold
      // before the cursors are reloaded.
      const TFlagHold Down(ViewMouseDown);
      ShowToolWindow(TW::ResizeImage);
    }
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::BntResizeClick() {
  ImageResize1Click();
}

// Unlike the other launchers this one goes on without an image; it then only makes sure that the
// dialog does not start in expand mode.
void TMainFrame::ImageCanvasSizeClick() {
  try {
    EnsurePreviewShown(false);
    if (!ViewerImageNotEmpty())
      Settings().ExpandCanvasMode = false;
    {
      const TFlagHold Down(ViewMouseDown);
      ShowToolWindow(TW::ExpandCanvas);
    }
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::CropSelecting2Click() {
  try {
    EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowProcessingPanel(true); // the board hides it once shown
    {
      // Both flags last exactly as long as the board and fall back even if it raises.
      const TFlagHold Modal(ModalToolOpen), NoReduced(NoReducedLoading);
      // The preload names are dropped after reduced loading is barred and before the board opens,
      // so no earlier preload is still on record while it runs.
      PreloadedFile.clear();
      PreloadRequestFile.clear();
      ShowCropBoard(*this);
    }
    ShowProcessingPanel(false);
    LoadCursors();
  } catch (...) {
    // Covers an error raised before the board had hidden the panel itself.
    ShowProcessingPanel(false);
  }
}

void TMainFrame::BntCropClick() {
  CropSelecting2Click();
}

// Asks about unsaved changes first; a refusal ends the command before any window appears.
void TMainFrame::Acquire1Click() {
  try {
    if (!SaveChangesPrompt())
      return;
    // The board takes a while to come up: a notice meanwhile, gone before it shows.
    auto Waiting = std::make_unique<TWaitingMessageWindow>(FOwner);
    Waiting->MessageLabel->setText(Msg(47));
    Waiting->show();
    Waiting->repaint();
    // Lets the notice be drawn but holds back clicks and keys, so the user cannot start another
    // command in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Waiting.reset();
    ShowScanBoard(*this);
    LoadCursors();
  } catch (...) {
  }
}

// File types numbered 18 and above are refused with a message: 17 still opens the dialog, 18 does
// not.
void TMainFrame::SetDPI1Click() {
  try {
    EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    if (InfoFileType >= 18) {
      Messager->MessageDlg(Msg(21), mtInformation, mbOKOnly);
      return;
    }
    ShowToolWindow(TW::SetDPI);
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::BntSetDPIClick() {
  SetDPI1Click();
}

// Enhance Colors and Sharpen / Blur: the busy panel stays up until the dialog returns.
#define TW_BUSY_LAUNCHER(Handler, Window)                                                                    \
  void TMainFrame::Handler() {                                                                               \
    try {                                                                                                    \
      HideImageControlPanel();                                                                               \
      EnsurePreviewShown(true);                                                                              \
      if (!ViewerImageNotEmpty())                                                                            \
        return;                                                                                              \
      ShowProcessingPanel(true);                                                                             \
      ShowToolWindow(Window);                                                                                \
      ShowProcessingPanel(false);                                                                            \
      LoadCursors();                                                                                         \
    } catch (...) {                                                                                          \
      ShowProcessingPanel(false);                                                                            \
    }                                                                                                        \
  }

// The image control panel is hidden before the image is checked, so it goes away even when no
// dialog follows.
TW_BUSY_LAUNCHER(EnhanceColors1Click, TW::EnhanceColors)
TW_BUSY_LAUNCHER(SharpenBlur1Click, TW::SharpBlur)

#undef TW_BUSY_LAUNCHER

void TMainFrame::TextBoard1Click() {
  OpenDrawBoard();
}

// The button hides the image control panel first; the menu command above opens the board directly.
void TMainFrame::BntTextBoardClick() {
  HideImageControlPanel();
  OpenDrawBoard();
}

// Collects the pictures behind a progress window, then shows the print window. The two phases are
// kept apart by a block: leaving it brings back controls and cursor before the modal window
// starts. With neither a current file nor an image there is nothing to do.
void TMainFrame::BntImagePrintClick() {
  try {
    if (CurrentFile.isEmpty() && Img.PxBitmap()->IsEmpty())
      return;
    // Owned here for the whole method, so each early return, a cancel or an exception destroys it.
    auto Window = std::make_unique<TPrintWindow>(this, FOwner);
    if (!TPrintWindow::PrinterAvailable()) {
      Messager->MessageDlg(Msg(75), mtError, mbOKOnly);
      return;
    }
    FinishPendingLoad(true);
    HideImageControlPanel();
    // Disabling the panels takes the keyboard from the picture: it gets it back afterwards.
    struct TRefocus {
      // Declared outside the block below, so its destructor runs after the controls are enabled
      // again and after the print window has closed; a disabled widget could not take the focus.
      // View is null when the picture did not have the focus, and then nothing happens.
      TImgView *View;
      ~TRefocus() {
        if (View && View->isVisible())
          View->setFocus();
      }
    } Refocus{Img.hasFocus() ? &Img : nullptr};
    bool Cancelled = false;
    {
      TImgView Temp; // a work view without undo
      LoadCursors();
      FOwner->ShowBusyCursor();
      SetControlsEnabled(false);
      // Undoes the three steps above in a destructor, so that an error during loading cannot leave
      // the frame disabled or the cursor busy.
      struct TRestore {
        TMainFrame *F;
        ~TRestore() {
          F->SetControlsEnabled(true);
          F->LoadCursors();
          F->FOwner->HideBusyCursor();
        }
      } Restore{this};
      InitProgressDialog(Msg(61), Msg(36));
      // The selected files, else the shown one (or the viewer's image without a file).
      QStringList Files = LauncherSelection(false);
      // CurrentFile may be empty for an image without a file. The list then holds one empty name,
      // which equals CurrentFile in the loop and so leads to the viewer's image.
      if (Files.isEmpty())
        Files << CurrentFile;
      ProgressDialog->show();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        const QString &F = Files[I];
        // One work view serves all the files, so it is emptied first; a file that fails to load
        // must not show the picture before it.
        Temp.Clear();
        int Pages = 1;
        // The shown file carries the viewer's edits (its selection only, when there is one).
        if (F != CurrentFile || PreviewIsMinimized() || Img.IsEmpty()) {
          // A picture fitted to 150 x 150 is loaded here, not the full-size image.
          LoadFileIntoViewFitted(F, &Temp, 150, 150);
          Pages = GetImagePageCount(&Temp);
        } else {
          CopyViewerImageTo(*this, Temp);
          // Counted on the viewer's image and not on Temp, which only received a copy of the
          // picture.
          Pages = GetImagePageCount(&Img);
        }
        // A file without a picture is still passed on, with a null bitmap, so it is not silently
        // left out.
        Window->AddImage(F, Temp.IsEmpty() ? nullptr : Temp.PxBitmap(), Pages);
        // Percentage of finished files, cut to a whole number: after two of three files it is 66.
        ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        // Read after the events have been handled, since a click on cancel can only arrive there.
        // The current file has been added by then, but the window is not shown after a cancel.
        Cancelled = ProgressDialog->property("Tag").toInt() == 1;
      }
      if (Window->ImgMView1->ImageCount() > 0)
        Window->ImgMView1->SetSelectedImage(0);
      Window->UpdateCaption();
      ProgressDialog->setValue(100);
      ProgressDialog->hide();
    }
    // Outside the block on purpose: the progress window is hidden and the frame usable again by
    // now.
    if (!Cancelled)
      ShowModalForm(Window.get());
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::Print1Click() {
  BntImagePrintClick();
}

void TMainFrame::Print2Click() {
  BntImagePrintClick();
}

// Hides the image control panel, then leaves the work to the tool launchers.
void TMainFrame::BntEmailClick() {
  HideImageControlPanel();
  FRooms.Tools().EmailImages1Click();
}

void TMainFrame::BntSettingsClick() {
  HideImageControlPanel();
  FOwner->Settings1Click(nullptr);
}
