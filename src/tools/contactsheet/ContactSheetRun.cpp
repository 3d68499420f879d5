// The "Preview" page and the outputs: PDF, image pages and printing.

#include "tools/contactsheet/ContactSheet.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/CommonClass.h"
#include "app/AppServices.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/PxImageBridge.h"
#include "tools/common/ToolWindowParts.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/SheetOutput.h"

namespace {

// Builds the preview page with its drawing timer and runs the three outputs. Page changes,
// refreshes and option changes all start PreviewTimer, whose handler has FEngine render one page
// and copies its Sheet into ImgPreview. FCurrentPage, FLastOptionsText and FInputChanged record
// what the preview shows, so an unchanged page is not drawn twice. The OK button first puts the
// controls into FOptions through ApplySettings, then creates a PDF, creates images or prints. An
// output disables the controls, calls RunProgress, works through the pages and finishes in EndRun,
// before its result is reported.
const QString S30 = QStringLiteral("Created successfully!");
const QString S08 = QStringLiteral("Failed to create %1%.");
const QString S09 = QStringLiteral("No file manager is available to open the folder \"%1%\".");
// The program's hand cursors.
constexpr int crMyOpenHand = 1225, crMyCloseHand = 1782;
constexpr int WheelStep = 100;

} // namespace

// Creates the page's widgets and joins them to the handlers below. Clicks that need a new drawing
// start the timer and do not render themselves, while the two zoom buttons only rescale the bitmap
// already there.
QWidget *TContactSheet::BuildPreviewPage() {
  auto *Page = new QWidget(this);
  auto *L = new QVBoxLayout(Page);
  auto *Bar = new QHBoxLayout;
  PageList = Named(new QComboBox(Page), "PageList");
  PageList->setMinimumWidth(90);
  // Compact buttons: the bar fits an 800-pixel window.
  const auto Tool = [Page](const char *Name, const char *Icon, const char *Text) {
    auto *B = Named(new QToolButton(Page), Name);
    B->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon)));
    B->setText(QString::fromLatin1(Text));
    B->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return B;
  };
  BntPrev = Tool("BntPrev", "go-previous", "Previous");
  BntNext = Tool("BntNext", "go-next", "Next");
  BntRefresh = Tool("BntRefresh", "view-refresh", "Refresh");
  ChkLoadThumbnails = Named(new QCheckBox(QStringLiteral("Load Thumbnails"), Page), "ChkLoadThumbnails");
  BntOriginalSize = Tool("BntOriginalSize", "zoom-original", "Actual Size");
  BntFit = Tool("BntFit", "zoom-fit-best", "Fit to Window");
  BntOriginalSize->setCheckable(true);
  BntFit->setCheckable(true);
  BntOriginalSize->setChecked(true);
  TotalPage = Named(new QLabel(Page), "TotalPage");
  Bar->addWidget(new QLabel(QStringLiteral("Page:"), Page));
  Bar->addWidget(PageList);
  Bar->addWidget(BntPrev);
  Bar->addWidget(BntNext);
  Bar->addWidget(TotalPage);
  Bar->addStretch(1);
  Bar->addWidget(ChkLoadThumbnails);
  Bar->addWidget(BntRefresh);
  Bar->addWidget(BntOriginalSize);
  Bar->addWidget(BntFit);
  L->addLayout(Bar);
  ImgPreview = Named(new TImgView(Page), "ImgPreview");
  ImgPreview->SetBackground(RGB(128, 128, 128));
  ImgPreview->SetZoomFilter(rfFastLinear);
  // The page pans the sheet itself (both buttons, only while it is larger than the fit).
  ImgPreview->SetMouseInteract({});
  // INT_MAX marks "no drag". It has to be set before mouse moves arrive, because PreviewMouseMove
  // would otherwise scroll from a meaningless start point.
  FDragCursor = FDragScroll = QPoint(INT_MAX, INT_MAX);
  ImgPreview->OnMouseDown = [this](QObject *, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft || Button == mbRight)
      PreviewMouseDown(X, Y);
  };
  ImgPreview->OnMouseMove = [this](QObject *, TShiftState, int X, int Y) { PreviewMouseMove(X, Y); };
  ImgPreview->OnMouseUp = [this](QObject *, TMouseButton, TShiftState, int, int) { PreviewMouseUp(); };
  // The wheel moves the sheet vertically by WheelStep view units, whatever the zoom.
  ImgPreview->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ImgPreview->SetViewY(ImgPreview->ViewY() + WheelStep);
    Handled = true;
  };
  ImgPreview->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ImgPreview->SetViewY(ImgPreview->ViewY() - WheelStep);
    Handled = true;
  };
  L->addWidget(ImgPreview, 1);
  PreviewTimer = new QTimer(this);
  // Starting a running QTimer restarts it, so several requests within 50 ms end in one drawing.
  PreviewTimer->setSingleShot(true);
  PreviewTimer->setInterval(50);
  connect(PreviewTimer, &QTimer::timeout, this, [this] { PreviewTimerTimer(); });
  connect(PageList, &QComboBox::currentIndexChanged, this, [this] { PageListClick(); });
  // Goes By pages on and stops at both ends: with 3 pages, index 2 plus 1 is 3 and nothing
  // happens. The combo box signal is muted and PageListClick called directly, so one step makes
  // one request.
  auto Step = [this](int By) {
    const int I = PageList->currentIndex() + By;
    if (I < 0 || I >= PageList->count())
      return;
    {
      const QSignalBlocker Mute(PageList);
      PageList->setCurrentIndex(I);
    }
    PageListClick();
  };
  connect(BntPrev, &QToolButton::clicked, this, [Step] { Step(-1); });
  connect(BntNext, &QToolButton::clicked, this, [Step] { Step(1); });
  connect(BntRefresh, &QToolButton::clicked, this, [this] {
    if (Pages->currentWidget() == Page3) {
      // With the remembered text gone, the comparison in PreviewTimerTimer finds a difference and
      // draws the same page again.
      FLastOptionsText.clear();
      PreviewTimer->start();
    }
  });
  // Uses clicked, not toggled, so that OptionsToControls can set the box without saving the
  // options or starting a drawing. ControlsToOptions does not copy LoadThumbnails; it is stored
  // here.
  connect(ChkLoadThumbnails, &QCheckBox::clicked, this, [this] {
    if (Pages->currentWidget() != Page3)
      return;
    FOptions->LoadThumbnails = ChkLoadThumbnails->isChecked();
    SaveOptions(QString());
    FLastOptionsText.clear();
    PreviewTimer->start();
  });
  connect(BntOriginalSize, &QToolButton::clicked, this, [this] {
    // A click on a checkable button that is already down would release it. Setting both states by
    // hand keeps exactly one of the pair down.
    BntOriginalSize->setChecked(true);
    BntFit->setChecked(false);
    ApplyPreviewZoom();
  });
  connect(BntFit, &QToolButton::clicked, this, [this] {
    BntFit->setChecked(true);
    BntOriginalSize->setChecked(false);
    ApplyPreviewZoom();
  });
  return Page;
}

// The preview starts only after ApplySettings succeeds, since the engine needs a usable layout. On
// failure ApplySettings has already gone back to the "Settings" page.
void TContactSheet::PagesChange() {
  const bool Settings = Pages->currentWidget() == Page2;
  BntReset->setVisible(Settings);
  BntLoad->setVisible(Settings);
  BntSave->setVisible(Settings);
  if (Pages->currentWidget() == Page3 && ApplySettings(true))
    PreviewTimer->start();
}

// A page chosen while another tab is showing is not drawn now; PagesChange starts the timer when
// the preview is opened.
void TContactSheet::PageListClick() {
  if (Pages->currentWidget() == Page3)
    PreviewTimer->start();
}

// Prepares the shared progress state for a run. Callers disable the controls first, because
// processEvents also delivers waiting clicks.
void TContactSheet::RunProgress(int Maximum, const QString &Label) {
  FCancelled = false;
  FProgress = 0;
  // A range of 0 to 0 would turn the Qt dialog into a busy indicator, so the maximum is at least
  // 1.
  ProgressDialog->setRange(0, std::max(Maximum, 1));
  ProgressDialog->setValue(0);
  ProgressDialog->setLabelText(Label);
  ProgressDialog->show();
  QCoreApplication::processEvents();
}

// Draws the selected page if the page, the options text or the input differs from what was last
// drawn. EndRun also calls it directly; the stop then drops a waiting timeout that would ask for
// the same drawing again.
void TContactSheet::PreviewTimerTimer() {
  PreviewTimer->stop();
  EnableControls(false);
  const QString Text = ComponentToText(FOptions.get()).str();
  const int Page = PageList->currentIndex();
  if (Page != FCurrentPage || Text != FLastOptionsText || FInputChanged) {
    FLastOptionsText = Text;
    FInputChanged = false;
    RunProgress(FOptions->ThumbRows * FOptions->ThumbCols,
                FillMessageArgs(QStringLiteral("Previewing page: %1%"), QString::number(Page + 1)));
    FEngine->ComputePageRange(Page);
    FEngine->RenderPage(Page, ChkLoadThumbnails->isChecked());
    FCurrentPage = Page;
    QImageToPx(FEngine->Sheet, *ImgPreview->PxBitmap(), false);
    ImgPreview->Update();
    ApplyPreviewZoom();
    ProgressDialog->hide();
  }
  EnableControls(true);
}

// Gives the zoom in percent at which the whole sheet fits, leaving 30 pixels in both directions. A
// 2000 x 1000 sheet in a 1030 x 630 viewport has 1000 x 600 to use; the ratios are 0.5 and 0.6, so
// the result is 50. A sheet that already fits, or an empty bitmap, gives 100: small sheets are not
// enlarged.
int TContactSheet::FitZoom() const {
  auto *B = ImgPreview->PxBitmap();
  const int W = B->GetWidth(), H = B->GetHeight();
  const int VW = ImgPreview->viewport()->width() - 30, VH = ImgPreview->viewport()->height() - 30;
  if (B->IsEmpty() || W <= 0 || H <= 0 || (W <= VW && H <= VH))
    return 100;
  return std::min(5000, int(std::min(double(VH) / H, double(VW) / W) * 100));
}

void TContactSheet::ApplyPreviewZoom() {
  // A viewport of 30 pixels or less makes FitZoom zero or negative, so the zoom is held at 1
  // percent or more.
  ImgPreview->SetZoom(BntFit->isChecked() ? std::max(FitZoom(), 1) : 100);
  UpdatePreviewCursor();
}

// The open hand shows that the sheet can be dragged, by the same test PreviewMouseDown uses. At a
// fit of 50 and a zoom of 100 it appears; in fit mode the two are equal and it does not.
void TContactSheet::UpdatePreviewCursor() {
  ImgPreview->SetCursorNumber(FitZoom() < ImgPreview->Zoom() ? crMyOpenHand : 0);
}

void TContactSheet::PreviewMouseDown(int X, int Y) {
  if (FitZoom() >= ImgPreview->Zoom())
    return;
  FDragCursor = QPoint(X, Y);
  FDragScroll = QPoint(ImgPreview->ViewX(), ImgPreview->ViewY());
  ImgPreview->SetCursorNumber(crMyCloseHand);
}

// Scrolls from the position saved at the press, not from the last move, so rounding or limits in
// between do not add up. Pressed at X 300 with scroll 50, a move to 280 gives 50 + 300 - 280 = 70.
void TContactSheet::PreviewMouseMove(int X, int Y) {
  // The view takes the focus as the cursor passes over it, except while the page list is dropped
  // down.
  if (!ImgPreview->hasFocus() && !PageList->view()->isVisible())
    ImgPreview->setFocus();
  if (!PreviewDragging())
    return;
  ImgPreview->SetViewXY(FDragScroll.x() + FDragCursor.x() - X, FDragScroll.y() + FDragCursor.y() - Y);
}

// Releasing either button ends the drag, since the handler is not told which one it was.
void TContactSheet::PreviewMouseUp() {
  if (!PreviewDragging())
    return;
  FDragCursor = FDragScroll = QPoint(INT_MAX, INT_MAX);
  UpdatePreviewCursor();
}

bool TContactSheet::PreviewDragging() const {
  return FDragCursor.x() != INT_MAX;
}

// Blocks the tabs and the bottom bar while events are processed during a run. ProgressDialog is
// not in the list, so it stays usable.
void TContactSheet::EnableControls(bool Enabled) {
  for (QWidget *W : std::initializer_list<QWidget *>{Pages, BntReset, BntLoad, BntSave, BntOK, BntClose})
    W->setEnabled(Enabled);
}

// After a run the page box shows the last page made: the preview draws that page before the
// run's messages come up.
void TContactSheet::EndRun() {
  ProgressDialog->hide();
  EnableControls(true);
  // No page has index -1, so the next preview draws afresh. This is needed because the run has
  // rendered other pages into the engine's Sheet.
  FCurrentPage = -1;
  if (Pages->currentWidget() != Page3)
    return;
  // A failed preview must not hide the outcome of the run, and PrintSheets calls this from its
  // exception handler. The error ends here, and the controls that PreviewTimerTimer had disabled
  // come back.
  try {
    PreviewTimerTimer();
  } catch (...) {
    ProgressDialog->hide();
    EnableControls(true);
  }
}

void TContactSheet::OpenWhenDoneFolder(const QString &Folder) {
  if (!DesktopBackend().OpenFolder(Folder))
    Say(FillMessageArgs(S09, Folder), mtInformation, mbOKOnly);
}

// ApplySettings comes first because the outputs read FOptions and the engine's layout. Format
// index 0 is PDF; 1 to 5 are the image formats.
void TContactSheet::BntOKClick() {
  if (!ApplySettings(true))
    return;
  if (!ChkCreate->isChecked())
    PrintSheets();
  else if (Output_Format->currentIndex() == 0)
    CreatePDF();
  else
    CreateImages();
}

void TContactSheet::CreatePDF() {
  TSaveImgDialog Dialog(this);
  Dialog.SetFilter(QStringLiteral("PDF File (*.pdf)|*.pdf"));
  Dialog.setDefaultSuffix(QStringLiteral("pdf"));
  // The dialog's own question is turned off because the method asks below; otherwise the user
  // could be asked twice.
  Dialog.SetOverwritePrompt(false);
  Dialog.Title = MainMenuCaption(FApp, "SaveAs1", QStringLiteral("Save As ..."));
  Dialog.FileName = MainFolder() + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
                    QStringLiteral(".pdf");
  Dialog.InitialDir = MainFolder();
  if (!Dialog.Execute() || Dialog.FileName.isEmpty())
    return;
  const QString Target = Dialog.FileName;
  if (QFileInfo::exists(Target) &&
      Say(QStringLiteral("Do you want to overwrite this file?"), mtConfirmation, mbOKCancel) != mrOk)
    return;
  // Has to run before FPageCount is read for the progress range: 3 pages of 4 rows by 5 columns
  // give a maximum of 180 / 3 = 60.
  FEngine->ComputePageRange(-1);
  EnableControls(false);
  RunProgress(FEngine->FPageCount * FOptions->ThumbRows * FOptions->ThumbCols, QString());
  const TSheetRun Run = WriteSheetPDF(*FEngine, Target, FOptions->JpegQuality, FOptions->DPI,
                                      [this](int Page, const QString &Name) {
                                        // Without the mute, changing the page would start the
                                        // preview timer while "Preview" is open, and its drawing
                                        // could use the engine in the middle of the run.
                                        const QSignalBlocker Mute(PageList);
                                        PageList->setCurrentIndex(Page);
                                        ProgressDialog->setLabelText(
                                            FillMessageArgs(QStringLiteral("Creating file: %1%"), Name));
                                      });
  EndRun();
  // One written page is enough to open the folder, even if the run then failed or was cancelled.
  if (FOptions->OpenWhenDone && Run.PagesWritten > 0)
    OpenWhenDoneFolder(QFileInfo(Target).absolutePath());
  // Success needs the file on disk as well as a good result from the writer. A cancelled run that
  // did not succeed ends without a message.
  if (Run.Succeeded() && QFileInfo(Target).isFile())
    Say(S30, mtInformation, mbOKOnly);
  else if (!Run.Cancelled)
    Say(FillMessageArgs(S08, Target) + QStringLiteral("\n") + Run.Why, mtError, mbOKOnly);
}

void TContactSheet::CreateImages() {
  // Despite its name, a checked ChkSaveInSameFolder means that the user's own folder is used.
  QString Folder = ChkSaveInSameFolder->isChecked() ? FOptions->OutputFolder.trimmed() : MainFolder();
  auto Stop = [this](QWidget *Focus) {
    Pages->setCurrentWidget(Page2);
    Focus->setFocus();
  };
  if (Folder.isEmpty()) {
    Say(QStringLiteral("Output folder has not been specified."), mtInformation, mbOKOnly);
    Stop(OutputFolder);
    return;
  }
  if (!FolderExistsQuiet(Folder)) {
    if (Say(FillMessageArgs(QStringLiteral("Output folder \"%1%\" does NOT exist.\r\nDo you want to create it?"), Folder),
            mtConfirmation, mbYesNo) != mrYes) {
      Stop(OutputFolder);
      return;
    }
    // Cleared so that an error left by an earlier call is not given as the reason below.
    errno = 0;
    if (!QDir().mkpath(Folder) || !FolderExistsQuiet(Folder)) {
      const QString Why = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the folder cannot be made");
      Pages->setCurrentWidget(Page2);
      Say(QStringLiteral("Failed to create the folder.") + QStringLiteral("\n") + Why, mtError, mbOKOnly);
      OutputFolder->setFocus();
      return;
    }
  }
  if (FOptions->Filename.isEmpty()) {
    Say(QStringLiteral("File name has not been specified."), mtInformation, mbOKOnly);
    Stop(FilenameList);
    return;
  }
  Folder = AddTrailingBackslash(Folder);
  FImageFolder = Folder;
  const QStringList Targets = SheetImageTargets(*FEngine, Folder, FOptions->Filename, FOptions->OutputFormat);
  if (Targets.isEmpty())
    return;
  // Every page is named first: one question covers every file that would be replaced.
  for (const QString &T : Targets)
    if (QFileInfo::exists(T)) {
      if (Say(FillMessageArgs(QStringLiteral("\"%1%\" already exists, overwrite?"), T), mtConfirmation, mbYesNo) != mrYes)
        return;
      // Yes to the first existing file stands for the later ones too; No leaves before anything is
      // written.
      break;
    }
  EnableControls(false);
  RunProgress(int(Targets.size()) * FOptions->ThumbRows * FOptions->ThumbCols, QString());
  const TSheetRun Run = WriteSheetImages(*FEngine, Targets, FOptions->OutputFormat, FOptions->JpegQuality,
                                         FOptions->DPI, [this](int Page, const QString &Name) {
                                           const QSignalBlocker Mute(PageList);
                                           PageList->setCurrentIndex(Page);
                                           ProgressDialog->setLabelText(
                                               FillMessageArgs(QStringLiteral("Creating file: %1%"), Name));
                                         });
  EndRun();
  // A run that stopped without failed pages, as after a cancel, shows neither message.
  if (Run.Succeeded())
    Say(S30, mtInformation, mbOKOnly);
  else if (!Run.FailedPages.isEmpty())
    Say(FillMessageArgs(S08, Run.FailedPages.join(QStringLiteral(", "))) + QStringLiteral("\n") + Run.Why, mtError,
        mbOKOnly);
  if (FOptions->OpenWhenDone && FolderExistsQuiet(Folder))
    OpenWhenDoneFolder(Folder);
}

void TContactSheet::PrintSheets() {
  if (PageList->count() == 0)
    return;
  try {
    TPrinter *P = Printer();
    // The paper takes the sheet's own orientation (the setup may still change it); the printer
    // has its own back afterwards.
    struct TKeepOrientation {
      // As a local of the try block, this also restores the orientation on the early return and
      // when an exception leaves the block.
      TPrinter *P;
      TPrinterOrientation Was;
      ~TKeepOrientation() { P->SetOrientation(Was); }
    } Keep{P, P->Orientation()};
    // A square sheet is printed as portrait.
    P->SetOrientation(FOptions->SheetWidth > FOptions->SheetHeight ? poLandscape : poPortrait);
    // The PDF printer asks for its file where a system printer shows its setup.
    if (P->IsPdfPrinter() ? !P->ChooseOutputFile(this) : !P->ExecuteSetupDialog(this))
      return;
    P->Title = QStringLiteral("Tallowick Image Viewer - ") + windowTitle();
    // Without PrintAll the first page is printed, not the one selected in PageList.
    const int Count = FOptions->PrintAll ? PageList->count() : 1;
    EnableControls(false);
    RunProgress(Count * FOptions->ThumbRows * FOptions->ThumbCols, QString());
    TPxBitmap Sheet;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Sheet);
    P->BeginDoc();
    int Printed = 0;
    for (int V = 0; V < Count && !FCancelled; ++V) {
      {
        const QSignalBlocker Mute(PageList);
        PageList->setCurrentIndex(V);
      }
      ProgressDialog->setLabelText(FillMessageArgs(QStringLiteral("Printing page: %1%"), QString::number(V + 1)));
      FEngine->ComputePageRange(V);
      // Printing loads the images whatever ChkLoadThumbnails says. A page that fails or is
      // cancelled halfway is not sent to the printer.
      if (!FEngine->RenderPage(V, true) || FCancelled)
        break;
      QImageToPx(FEngine->Sheet, Sheet, false);
      IO.IOParams()->SetDefaultParams();
      IO.IOParams()->SetDpi(FOptions->DPI);
      // The new page is begun before the second and later sheets, so the job has no blank page at
      // its end.
      if (Printed > 0)
        P->NewPage();
      TIOPrintLayout Layout;
      Layout.Size = FOptions->FitToPrintPage ? 1 : 0;
      IO.PrintImage(nullptr, Layout);
      ++Printed;
    }
    // A cancel discards the whole job, including pages already sent to it. If a later page merely
    // fails to render, the pages before it are still printed.
    if (FCancelled || Printed == 0)
      P->Abort();
    else
      P->EndDoc();
    EndRun();
  } catch (...) {
    // The exception may come before BeginDoc, when there is no job to abort.
    if (Printer()->Printing())
      Printer()->Abort();
    EndRun();
  }
}
