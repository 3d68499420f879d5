// The windows the commands open: which exist, the guard that keeps the commands of a missing
// window disabled, and the viewer's launchers of the edit dialogs, boards and tools.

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
#include "app/ProgramSettings.h"
#include "app/StubLog.h"
#include "app/StringCollection99.h"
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

namespace {

using TW = TMainFrame::TToolWindow;

struct TWindowDef {
  TW Window;
  const char *ShowModal; // the window's class, as its stand-in notes it
  bool Built;
};

// One row per window, in the enum's order.
constexpr TWindowDef WindowDefs[] = {
    {TW::FrameMasks, "TFrameMarks::ShowModal", true},
    {TW::RotateWindow, "TRotateWindow::ShowModal", true},
    {TW::ResizeImage, "TResizeImage::ShowModal", true},
    {TW::ExpandCanvas, "TExpandCanvas::ShowModal", true},
    {TW::CropBoard, "TCropBoard::ShowModal", true},
    {TW::DropShadow, "TDropShadowWindow::ShowModal", true},
    {TW::ScanBoard, "TScanBoard::ShowModal", true},
    {TW::BumpMap, "TBumpMapEffect::ShowModal", true},
    {TW::Lens, "TLensEffect::ShowModal", true},
    {TW::Morph, "TMorphEffect::ShowModal", true},
    {TW::RedEyeRemoval, "TRedEyeRemoval::ShowModal", true},
    {TW::SetDPI, "TSetDPI::ShowModal", true},
    {TW::EnhanceColors, "TEnhanceColors::ShowModal", true},
    {TW::SharpBlur, "TSharpBlur::ShowModal", true},
    {TW::BorderEffects, "TBorderEffectsWin::ShowModal", true},
    {TW::DrawBoard, "TDrawBoard::ShowModal", true},
    {TW::Print, "TPrintWindow::ShowModal", true},
    {TW::Email, "TEmailImagesWindow::ShowModal", true},
    {TW::Settings, "TSettingsWindow::ShowModal", true},
    {TW::ImageProperties, "TImagePropertiesWindow::Show", true},
    {TW::PhotoDownload, "TDownloadMemoryCard::ShowModal", true},
    {TW::Slideshow, "TSlideShowWindow::ShowModal", true},
    {TW::FullScreen, "TFullScreenWindow::Show", true},
    {TW::Compare, "TCompareImagesWindow::ShowModal", true},
    {TW::ContactSheet, "TContactSheet::ShowModal", true},
    {TW::MultipageBuilder, "TMultipageBuilder::ShowModal", true},
    {TW::SlideshowBuilder, "TSlideShowEXE::ShowModal", true},
    {TW::BatchConvert, "TBatchConvert::ShowModal", true},
    {TW::BatchRename, "TBatchRenameTab::Show", true},
    {TW::ScreenCapture, "TScreenCapture::ShowModal", true},
    {TW::Wallpaper, "TWallPaperWindow::ShowModal", true},
    {TW::WallpaperAnywhere, "TWallpaperAnywhere::ShowModal", true},
};
static_assert(std::size(WindowDefs) == size_t(TW::Count));

// The menu items (main menu and the frame's own) that open a window.
const struct {
  const char *Item;
  TW Window;
} ItemWindows[] = {
    {"Print1", TW::Print},
    {"Email1", TW::Email},
    {"DownloadfrmMemoryCard1", TW::PhotoDownload},
    {"DownloadPhotosHere2", TW::PhotoDownload},
    {"Acquire1", TW::ScanBoard},
    {"CaptureForegroundWIndowMenu", TW::ScreenCapture},
    {"CaptureAwindowOrObjectMenu", TW::ScreenCapture},
    {"CaptureRectangleMenu", TW::ScreenCapture},
    {"CaptureFreeHandMenu", TW::ScreenCapture},
    {"CapturetheEntireScreenMenu", TW::ScreenCapture},
    {"Rotate1", TW::RotateWindow},
    {"ResizeResample1", TW::ResizeImage},
    {"CanvasSize1", TW::ExpandCanvas},
    {"CropSelectingBoard1", TW::CropBoard},
    {"TextBoard1", TW::DrawBoard},
    {"SetDPI1", TW::SetDPI},
    {"EnhanceColor1", TW::EnhanceColors},
    {"SharpenBlur1", TW::SharpBlur},
    {"BorderEffects1", TW::BorderEffects},
    {"SoftShadow1", TW::DropShadow},
    {"Frame1", TW::FrameMasks},
    {"BumpMap1", TW::BumpMap},
    {"Lens1", TW::Lens},
    {"Morph1", TW::Morph},
    {"RedEyeRemoval1", TW::RedEyeRemoval},
    {"FullScreen1", TW::FullScreen},
    {"FullScreenMenu1", TW::FullScreen},
    {"FullScreenMenu2", TW::FullScreen},
    {"Context_FullScreen", TW::FullScreen},
    {"Slideshow1", TW::Slideshow},
    {"Histogram1", TW::ImageProperties},
    {"ImageProperties1", TW::ImageProperties},
    {"SlideShowBuilder1", TW::SlideshowBuilder},
    {"ContactSheet1", TW::ContactSheet},
    {"MultiPageFileBuilder1", TW::MultipageBuilder},
    {"PanoramaImageBuilder1", TW::MultipageBuilder},
    {"BatchConvertSelectedImages1", TW::BatchConvert},
    {"BatchRenameSelectedImages1", TW::BatchRename},
    {"MassiveImageConverterRename1", TW::BatchConvert},
    {"CompareSelectedImages1", TW::Compare},
    {"SetWallpaper1", TW::Wallpaper},
    {"SetWallpaperAnywhere1", TW::WallpaperAnywhere},
    {"Settings1", TW::Settings},
    {"OrganizeFavorites1", TW::Settings},
    {"AddRemovePrograms1", TW::Settings},
};

// Keeps an item or button of a missing window disabled, whoever enables it.
class TToolWindowGuard : public QObject {
public:
  TToolWindowGuard(TMainFrame &Frame, TW Window, QObject *Target)
      : QObject(Target), FFrame(Frame), FWindow(Window) {
    if (auto *A = qobject_cast<QAction *>(Target))
      connect(A, &QAction::enabledChanged, this, [this, A](bool On) {
        if (On && !FFrame.ToolWindowAvailable(FWindow))
          A->setEnabled(false);
      });
    else
      Target->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    if (Event->type() == QEvent::EnabledChange)
      if (auto *W = qobject_cast<QWidget *>(Watched);
          W && W->isEnabled() && !FFrame.ToolWindowAvailable(FWindow))
        W->setEnabled(false);
    return false;
  }

private:
  TMainFrame &FFrame;
  TW FWindow;
};

// The actions named Item: the main menu's, else the frame's own.
QList<QAction *> ToolItems(TMainFrame &Frame, TMainWin *Owner, const char *Item) {
  const QString Name = QString::fromLatin1(Item);
  if (QAction *A = Owner ? Owner->MenuItem(Name) : nullptr)
    return {A};
  return Frame.findChildren<QAction *>(Name);
}

// The tool-bar and panel buttons that open a window.
QList<std::pair<QWidget *, TW>> ToolButtons(const TMainFrame &F) {
  const std::pair<QWidget *, TW> All[] = {{F.BntResize, TW::ResizeImage},
                                          {F.BntCrop, TW::CropBoard},
                                          {F.BntTextBoard, TW::DrawBoard},
                                          {F.BntCompareImage, TW::Compare},
                                          {F.BntSlideShow, TW::Slideshow},
                                          {F.BntScreen, TW::ScreenCapture},
                                          {F.BntEmail, TW::Email},
                                          {F.BntImagePrint, TW::Print},
                                          {F.BntSettings, TW::Settings},
                                          {F.BntFullScreen2, TW::FullScreen},
                                          {F.BntDownload, TW::PhotoDownload},
                                          {F.BntSetDPI, TW::SetDPI}};
  QList<std::pair<QWidget *, TW>> Buttons;
  for (const auto &B : All)
    if (B.first)
      Buttons << B;
  return Buttons;
}

} // namespace

std::vector<bool> TMainFrame::BuiltToolWindows() {
  std::vector<bool> Built(static_cast<size_t>(TW::Count));
  for (const TWindowDef &D : WindowDefs)
    Built[size_t(D.Window)] = D.Built;
  return Built;
}

bool TMainFrame::ToolWindowAvailable(TToolWindow Window) const {
  return Window < TToolWindow::Count && FToolWindowPresent[size_t(Window)];
}

void TMainFrame::SetToolWindowAvailable(TToolWindow Window, bool Available) {
  if (Window >= TToolWindow::Count)
    return;
  FToolWindowPresent[size_t(Window)] = Available;
  // Items of a window that arrives are enabled; the menu state refines them when a menu opens.
  for (const auto &I : ItemWindows)
    if (I.Window == Window)
      for (QAction *A : ToolItems(*this, FOwner, I.Item))
        A->setEnabled(Available);
  for (const auto &[Button, W] : ToolButtons(*this))
    if (W == Window)
      Button->setEnabled(Available);
}

bool TMainFrame::ToolWindowOfItem(const QString &Name, TToolWindow &Window) {
  for (const auto &I : ItemWindows)
    if (Name == QLatin1String(I.Item)) {
      Window = I.Window;
      return true;
    }
  return false;
}

const char *TMainFrame::ToolWindowName(TToolWindow Window) {
  return Window < TToolWindow::Count ? WindowDefs[size_t(Window)].ShowModal : "";
}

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
      {BntCompareImage, [this] { BntCompareImageClick(); }},
      {BntDownload, [this] { BntDownloadClick(); }},
      {BntScreen, [this] { screencapture::BntScreenClick(*this); }}}; // capture: the capture menu
  for (const auto &[Button, Click] : Clicks) {
    Button->setEnabled(true);
    connect(Button, &QToolButton::clicked, this, Click);
  }
  for (const auto &I : ItemWindows)
    for (QAction *A : ToolItems(*this, FOwner, I.Item))
      new TToolWindowGuard(*this, I.Window, A);
  for (const auto &[Button, W] : ToolButtons(*this))
    new TToolWindowGuard(*this, W, Button);
  ApplyToolWindowAvailability();
}

void TMainFrame::GuardToolButton(TToolWindow Window, QWidget *Button) {
  new TToolWindowGuard(*this, Window, Button);
  if (!ToolWindowAvailable(Window))
    Button->setEnabled(false);
}

void TMainFrame::ApplyToolWindowAvailability() {
  for (const auto &I : ItemWindows)
    if (!ToolWindowAvailable(I.Window))
      for (QAction *A : ToolItems(*this, FOwner, I.Item))
        A->setEnabled(false);
  for (const auto &[Button, W] : ToolButtons(*this))
    if (!ToolWindowAvailable(W))
      Button->setEnabled(false);
}

// A context menu's copies of main-menu items (named by their "MainName", or as the main item)
// whose window is missing are disabled.
void TMainFrame::DisableMissingToolItems(QMenu *Menu) {
  for (QAction *A : Menu->findChildren<QAction *>()) {
    const QString Main = A->property("MainName").toString();
    TToolWindow Window{};
    if (ToolWindowOfItem(Main.isEmpty() ? A->objectName() : Main, Window) && !ToolWindowAvailable(Window))
      A->setEnabled(false);
  }
}

int TMainFrame::ShowToolWindow(TToolWindow Window, const QStringList &Files, const QString &Extra) {
  // Tests replace every window through the runner; a window no launcher handles is only noted.
  QStringList Detail = Files;
  if (!Extra.isEmpty())
    Detail.prepend(Extra);
  if (ToolWindowRunner)
    return ToolWindowRunner(Window, Detail);
  // The edit dialogs.
  bool Handled = false;
  if (const int R = RunEditDialog(*this, Window, Handled); Handled)
    return R;
  NoteStub(ToolWindowName(Window), Detail.join(QLatin1Char('\n')));
  return mrCancel;
}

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
  ~TFlagHold() { FFlag = false; }
  TFlagHold(const TFlagHold &) = delete;
  TFlagHold &operator=(const TFlagHold &) = delete;

private:
  bool &FFlag;
};

} // namespace

// The common launcher: refresh, not empty, the window, cursors reloaded.
#define TW_PLAIN_LAUNCHER(Handler, Window)                                                                   \
  void TMainFrame::Handler() {                                                                               \
    if (!ToolWindowAvailable(Window))                                                                        \
      return;                                                                                                \
    try {                                                                                                    \
      EnsurePreviewShown(true);                                                                              \
      if (!ViewerImageNotEmpty())                                                                            \
        return;                                                                                              \
      ShowToolWindow(Window);                                                                                \
      LoadCursors();                                                                                         \
    } catch (...) {                                                                                          \
    }                                                                                                        \
  }

TW_PLAIN_LAUNCHER(ImageRotate1Click, TW::RotateWindow)
TW_PLAIN_LAUNCHER(SoftShadow1Click, TW::DropShadow)
TW_PLAIN_LAUNCHER(BumpMap2Click, TW::BumpMap)
TW_PLAIN_LAUNCHER(Lens2Click, TW::Lens)
TW_PLAIN_LAUNCHER(Morph2Click, TW::Morph)
TW_PLAIN_LAUNCHER(RedEyeRemoval2Click, TW::RedEyeRemoval)

#undef TW_PLAIN_LAUNCHER

void TMainFrame::RedEyeRemoval1Click() {
  RedEyeRemoval2Click();
}

void TMainFrame::BorderEffects1Click() {
  if (!ToolWindowAvailable(TW::BorderEffects))
    return;
  try {
    EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowToolWindow(TW::BorderEffects, {}, QStringLiteral("OptionsOnly=0"));
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::Frame1Click() {
  if (!ToolWindowAvailable(TW::FrameMasks))
    return;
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
  if (!ToolWindowAvailable(TW::ResizeImage))
    return;
  try {
    EnsurePreviewShown(false);
    if (!EditableImageShown)
      return;
    HideImageControlPanel();
    {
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

void TMainFrame::ImageCanvasSizeClick() {
  if (!ToolWindowAvailable(TW::ExpandCanvas))
    return;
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
  if (!ToolWindowAvailable(TW::CropBoard))
    return;
  try {
    EnsurePreviewShown(true);
    if (!ViewerImageNotEmpty())
      return;
    ShowProcessingPanel(true); // the board hides it once shown
    {
      const TFlagHold Modal(ModalToolOpen), NoReduced(NoReducedLoading);
      PreloadedFile.clear();
      PreloadRequestFile.clear();
      // crop board: tests hand the window to their runner
      if (ToolWindowRunner)
        ShowToolWindow(TW::CropBoard);
      else
        ShowCropBoard(*this);
    }
    ShowProcessingPanel(false);
    LoadCursors();
  } catch (...) {
    ShowProcessingPanel(false);
  }
}

void TMainFrame::BntCropClick() {
  CropSelecting2Click();
}

void TMainFrame::Acquire1Click() {
  if (!ToolWindowAvailable(TW::ScanBoard))
    return;
  try {
    if (!SaveChangesPrompt())
      return;
    // The board takes a while to come up: a notice meanwhile, gone before it shows.
    auto Waiting = std::make_unique<TWaitingMessageWindow>(FOwner);
    Waiting->MessageLabel->setText(Msg(47));
    Waiting->show();
    Waiting->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Waiting.reset();
    // scan board: tests hand the window to their runner
    if (ToolWindowRunner)
      ShowToolWindow(TW::ScanBoard);
    else
      ShowScanBoard(*this);
    LoadCursors();
  } catch (...) {
  }
}

void TMainFrame::SetDPI1Click() {
  if (!ToolWindowAvailable(TW::SetDPI))
    return;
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
    if (!ToolWindowAvailable(Window))                                                                        \
      return;                                                                                                \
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

TW_BUSY_LAUNCHER(EnhanceColors1Click, TW::EnhanceColors)
TW_BUSY_LAUNCHER(SharpenBlur1Click, TW::SharpBlur)

#undef TW_BUSY_LAUNCHER

void TMainFrame::TextBoard1Click() {
  OpenDrawBoard();
}

void TMainFrame::BntTextBoardClick() {
  HideImageControlPanel();
  OpenDrawBoard();
}

void TMainFrame::BntImagePrintClick() {
  if (!ToolWindowAvailable(TW::Print))
    return;
  try {
    if (CurrentFile.isEmpty() && Img.PxBitmap()->IsEmpty())
      return;
    auto Window = std::make_unique<TPrintWindow>(this, FOwner);
    if (!TPrintWindow::PrinterAvailable()) {
      Messager->MessageDlg(Msg(75), mtError, mbOKOnly);
      return;
    }
    FinishPendingLoad(true);
    HideImageControlPanel();
    bool Cancelled = false;
    {
      TImgView Temp; // a work view without undo
      LoadCursors();
      FOwner->ShowBusyCursor();
      SetControlsEnabled(false);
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
      if (Files.isEmpty())
        Files << CurrentFile;
      ProgressDialog->show();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        const QString &F = Files[I];
        Temp.Clear();
        int Pages = 1;
        // The shown file carries the viewer's edits (its selection only, when there is one).
        if (F != CurrentFile || PreviewIsMinimized() || Img.IsEmpty()) {
          LoadFileIntoViewFitted(F, &Temp, 150, 150);
          Pages = GetImagePageCount(&Temp);
        } else {
          CopyViewerImageTo(*this, Temp);
          Pages = GetImagePageCount(&Img);
        }
        Window->AddImage(F, Temp.IsEmpty() ? nullptr : Temp.PxBitmap(), Pages);
        ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        Cancelled = ProgressDialog->property("Tag").toInt() == 1;
      }
      if (Window->ImgMView1->ImageCount() > 0)
        Window->ImgMView1->SetSelectedImage(0);
      Window->UpdateCaption();
      ProgressDialog->setValue(100);
      ProgressDialog->hide();
    }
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

void TMainFrame::BntEmailClick() {
  if (!ToolWindowAvailable(TW::Email))
    return;
  HideImageControlPanel();
  EmailImages1Click();
}

void TMainFrame::BntSettingsClick() {
  HideImageControlPanel();
  FOwner->Settings1Click(nullptr);
}
