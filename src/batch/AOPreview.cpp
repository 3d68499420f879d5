// The batch window's big preview: controls, layout, the conversion and view steps. Zoom, keys,
// dragging and closing are in AOPreviewZoom.cpp.

#include "AOPreview.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "settings/IOParas.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchPageWidgets_p.h"
#include "batch/BatchRenameTab.h"
#include "batch/ConvertFile.h"
#include "batch/InputListModel.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "controls/MyMCThumbnail.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/WindowPlacement.h"
#include "platform/base/Stream.h"
#include "platform/base/TextFormat.h"

using namespace batchpage;

namespace {

// The common setup of the three views, so that before, after and overlay pictures are drawn on the
// same grey and scroll in the same way.
TImgView *AOPreviewView(QWidget *Parent, const char *Name) {
  auto *V = new TImgView(Parent);
  V->setObjectName(QString::fromLatin1(Name));
  V->SetEnableAlphaChannel(true);
  V->SetBackground(TColor(0x808080));
  V->SetMouseInteract(miScroll);
  return V;
}

QString SizeKB(int64_t Size) {
  // A negative size is shown as 0.
  return FormatFileSizeKB(std::max<int64_t>(0, Size), QStringLiteral(" "));
}

} // namespace

// Flattens the input tree into display order, parents before their children, without the root.
// Children are pushed last to first so that the first is popped first: a root with A (a1, a2) and
// B gives A, a1, a2, B. PreviewIndex is a position in this list, folders included.
std::vector<TInputNode *> TAOPreview::ListEntries(TInputNode *Root) {
  std::vector<TInputNode *> R;
  if (!Root)
    return R;
  std::vector<TInputNode *> Stack{Root};
  while (!Stack.empty()) {
    TInputNode *N = Stack.back();
    Stack.pop_back();
    if (N != Root)
      R.push_back(N);
    for (int I = N->Count() - 1; I >= 0; --I)
      Stack.push_back(N->Child(I));
  }
  return R;
}

// A replaceable way to run the dialog: once a function is stored through this reference, RunModal
// calls it in place of exec(). The static sits inside the function, so it is ready at the first
// call whatever the order of initialisation.
std::function<void(TAOPreview &)> &TAOPreview::Runner() {
  static std::function<void(TAOPreview &)> R;
  return R;
}

namespace {
void RunModal(TAOPreview &Preview) {
  if (TAOPreview::Runner())
    TAOPreview::Runner()(Preview);
  else
    Preview.exec();
}
} // namespace

bool TAOPreview::RunConversionPreview(TBatchConvert *Window, const QString &Caption) {
  TBatchConvertTab *Tab = Window ? Window->ConvertTab : nullptr;
  if (!Tab || Tab->InputList->Root()->Count() == 0)
    return false;
  Tab->OutputFormatOptions();
  const std::vector<TInputNode *> Entries = ListEntries(Tab->InputList->Root());
  int Index = 0;
  const QModelIndex Current = Tab->TreeView->currentIndex();
  // An entry that is not found gives the list's size, which the clamp below turns into the last
  // entry.
  if (TInputNode *Selected = Current.isValid() ? Tab->InputList->Node(Current) : nullptr)
    Index = int(std::find(Entries.begin(), Entries.end(), Selected) - Entries.begin());
  // One before the wanted entry, because the first timer tick calls ShowConverted(true), which
  // steps forward before it shows. With the third entry selected, Index is 2 and PreviewIndex 1;
  // with the first it is -1. A selected folder leads to the next file after it. The list cannot be
  // empty here, so the clamp's upper bound is at least 0.
  Window->PreviewIndex = std::clamp(Index, 0, int(Entries.size()) - 1) - 1;
  TAOPreview Preview(Window, true);
  Preview.setWindowTitle(Caption);
  RunModal(Preview);
  return true;
}

// Row and Path must describe the same file: the path is what gets loaded, while the row is where
// StepFile starts and what the position in the caption is worked out from.
void TAOPreview::RunViewImage(TBatchConvert *Window, int Row, const QString &Path) {
  TAOPreview Preview(Window, false);
  Preview.setWindowTitle(QStringLiteral("View Image"));
  Preview.FFileIndex = Row;
  Preview.FFileName = Path;
  RunModal(Preview);
}

TAOPreview::TAOPreview(TBatchConvert *Window, bool AConversionMode)
    : QDialog(Window), ConversionMode(AConversionMode), FWindow(Window) {
  setObjectName(QStringLiteral("AOPreview"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);
  // The controls come before any sizing, since the layout run by resizeEvent uses them without
  // null checks.
  BuildControls();
  Connect();
  // Three quarters of the monitor, centred on the main window's: the size it is restored to. It
  // opens maximised; from the full-screen viewer without a maximise button.
  const QScreen *Screen = MainFormScreen();
  const QSize Monitor = Screen ? Screen->availableGeometry().size() : QSize(1280, 960);
  resize(int(std::nearbyint(Monitor.width() * 0.75)), int(std::nearbyint(Monitor.height() * 0.75)));
  CenterWindowOnMainMonitor(this);
  TAppServices *App = Window ? Window->App() : nullptr;
  if (App && App->Viewer().IsFullScreen())
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setWindowState(windowState() | Qt::WindowMaximized);
}

TAOPreview::~TAOPreview() {
  // The base class deletes the child views after this body, so Img3 lets go of the shared bitmap
  // while the other views still exist.
  Img3->SetSharedBitmap(nullptr);
}

// Creates the controls without final positions; skSkinPanel1Resize places them and decides which
// are visible, depending on the mode and BntCompare. Img shows the result, or the plain file in
// view mode, and Img2 the source.
void TAOPreview::BuildControls() {
  Img = AOPreviewView(this, "Img");
  Img2 = AOPreviewView(this, "Img2");
  Img3 = AOPreviewView(this, "Img3");
  Img3->hide();
  Img->SetZoom(100);
  skSkinPanel1 = new QWidget(this);
  skSkinPanel1->setObjectName(QStringLiteral("skSkinPanel1"));
  skSkinPanel1->setFixedHeight(48);
  QWidget *P = skSkinPanel1;
  BntClose = Button(P, "BntClose", "Close");
  BntNext = Button(P, "BntNext", "Next Image");
  BntPrev = Button(P, "BntPrev", "Previous Image");
  BntZO = Button(P, "BntZO", "Zoom Out");
  BntZI = Button(P, "BntZI", "Zoom In");
  BntFit = Button(P, "BntFit", "");
  BntFit->setToolTip(QStringLiteral("Fit"));
  BntFit->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
  Bnt100 = Button(P, "Bnt100", "Actual Size");
  BntAdd = Button(P, "BntAdd", "Add to Input List");
  BntCompare = new QToolButton(P);
  BntCompare->setObjectName(QStringLiteral("BntCompare"));
  BntCompare->setCheckable(true);
  BntCompare->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  BntCompare->setToolTip(QStringLiteral("Compare with original image"));
  BntCompare->setFixedSize(32, 28);
  const TResizerSettings *S = FWindow ? FWindow->Settings.get() : nullptr;
  // Starts in the remembered compare mode; without settings, comparing is on.
  BntCompare->setChecked(S ? S->CompareMode : true);
  Label2 = Label(P, "Label2", "Before:");
  Label3 = Label(P, "Label3", "After:");
  OldHW = Label(P, "OldHW", "");
  NewHW = Label(P, "NewHW", "");
  OldSize = Label(P, "OldSize", "");
  NewSize = Label(P, "NewSize", "");
  SizeTxt = Label(P, "SizeTxt", "");
  Label1 = Label(this, "Label1", "Before");
  Label4 = Label(this, "Label4", "After");
  for (QLabel *L : {Label1, Label4}) {
    L->setAlignment(Qt::AlignCenter);
    L->setAutoFillBackground(true);
  }
  BntOverlay = new QToolButton(this);
  BntOverlay->setObjectName(QStringLiteral("BntOverlay"));
  BntOverlay->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  BntOverlay->setToolTip(QStringLiteral("Overlay (Right on Left)"));
  BntOverlay->setFixedSize(28, 20);
  ProcessMsg = Label(this, "ProcessMsg", "Processing ...");
  ProcessMsg->setAlignment(Qt::AlignCenter);
  ProcessMsg->setStyleSheet(QStringLiteral("background: rgb(255, 255, 160); color: black; border: 1px solid #888;"
                                           "padding: 8px 20px;"));
  ProcessMsg->adjustSize();
  ProcessMsg->hide();
  Timer1 = new QTimer(this);
  // Fires once for each start, so the first picture is not loaded again.
  Timer1->setSingleShot(true);
  FLabel1Caption = Label1->text();
}

void TAOPreview::Connect() {
  connect(BntClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(BntNext, &QPushButton::clicked, this, [this] {
    // The two modes step through different lists: the entries of the input tree, or the rows of
    // the page's file list.
    ConversionMode ? ShowConverted(true) : StepFile(true);
    activateWindow();
  });
  connect(BntPrev, &QPushButton::clicked, this, [this] {
    ConversionMode ? ShowConverted(false) : StepFile(false);
    activateWindow();
  });
  connect(BntFit, &QPushButton::clicked, this, [this] { FitMain(); });
  connect(Bnt100, &QPushButton::clicked, this, [this] { ZoomMain(true, 100); });
  connect(BntZI, &QPushButton::clicked, this, [this] { ZoomMainIn(); });
  connect(BntZO, &QPushButton::clicked, this, [this] { ZoomMainOut(); });
  connect(BntCompare, &QToolButton::clicked, this, [this] { BntCompareClick(); });
  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntOverlay, &QToolButton::pressed, this, [this] { BntOverlayMouseDown(); });
  connect(BntOverlay, &QToolButton::released, this, [this] { BntOverlayMouseUp(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  ConnectView(Img, 1);
  ConnectView(Img2, 2);
}

TBatchConvertTab *TAOPreview::ConvertTab() const {
  return FWindow ? FWindow->ConvertTab : nullptr;
}

void TAOPreview::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Show events come again, for instance after minimising, and must not reset the state or reload
  // the picture.
  if (FShown)
    return;
  FShown = true;
  // Runs while FActive is still false, so its layout pass does not call ImgViewChange before there
  // is a picture.
  FormShow();
  // First activation.
  FActive = true;
  // The short delay lets the event loop bring up the window before loading or converting blocks
  // it.
  Timer1->start(50);
}

// Chooses the file list to step through: the rename page's when that tab is current, otherwise the
// convert page's.
void TAOPreview::FormShow() {
  TBatchListPage *Page = ConvertTab();
  if (FWindow && FWindow->Pages && FWindow->Pages->currentIndex() == 1 && FWindow->RenameTab)
    Page = FWindow->RenameTab;
  FShellList = Page ? Page->ShellList : nullptr;
  FFolderCount = 0;
  if (FShellList) {
    const TFileListModel *M = FShellList->Model();
    int Folders = 0;
    for (int I = 0; I < FShellList->Count(); ++I)
      if (const TMyMCThumbnail *R = M->Record(I); R && R->IsFolder)
        ++Folders;
    const TMyMCThumbnail *First = M->Record(0);
    // Counts only folders at the head of a list that also has files. ShowFile subtracts this
    // number to turn a row into a file position.
    if (FShellList->Count() > 0 && Folders < FShellList->Count() && First && First->IsFolder)
      FFolderCount = Folders;
  }
  FBaseCaption = windowTitle();
  Sync.Syncing = 0;
  FDragging = false;
  skSkinPanel1Resize();
}

// Loads the first picture and restores where the user had scrolled to. Img is locked throughout,
// so that loading, zooming and scrolling appear as one change.
void TAOPreview::Timer1Timer() {
  Img->LockUpdate();
  if (ConversionMode) {
    ShowConverted(true);
    // FCentredOnce means that ShowConverted has just centred the picture; the remembered position
    // would undo that.
    if (Img->Zoom() >= 100 && !FCentredOnce && FWindow)
      Img->SetViewXY(FWindow->ConvScrollX, FWindow->ConvScrollY);
  } else {
    ShowFile();
    if (FWindow && FWindow->CentreViewOnce && Img->Zoom() == 100) {
      FWindow->CentreViewOnce = false;
      // Goes to the fitted zoom first, where the middle of the window is the middle of the
      // picture; zooming to 100 at that point then keeps the picture centred.
      Img->SetZoom(MainFitZoom(Img));
      Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, 100);
      FCentredOnce = true;
    }
    if (Img->Zoom() == 100 && !FCentredOnce && FWindow)
      Img->SetViewXY(FWindow->ViewScrollX, FWindow->ViewScrollY);
  }
  Img->UnlockUpdate();
  Img->Update();
  // Only needed between loading and scrolling, so it does not carry over to a later picture.
  FCentredOnce = false;
  ImgViewChange();
  raise();
}

void TAOPreview::ShowProcessing(bool On) {
  ProcessMsg->setVisible(On);
  if (On) {
    ProcessMsg->raise();
    // Paints at once, because the caller's work holds up the event loop that would otherwise do
    // it.
    ProcessMsg->repaint();
  }
}

// Moves to the next or previous file entry, converts it without touching the real output, and
// shows the result in Img and the source in Img2. When there is no further file in that direction,
// picture, selection and PreviewIndex stay as they are.
void TAOPreview::ShowConverted(bool Forward) {
  TBatchConvertTab *Tab = ConvertTab();
  if (!Tab || !FWindow)
    return;
  const std::vector<TInputNode *> Entries = ListEntries(Tab->InputList->Root());
  const int N = int(Entries.size());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int I = FWindow->PreviewIndex;
  bool Found = false;
  // Folders are passed over. With a folder at 0 and files at 1 and 2, stepping back from 1 reaches
  // the folder, finds nothing before it and ends without a change.
  while (!Found && (Forward ? I < N - 1 : I > 0)) {
    I += Forward ? 1 : -1;
    Found = I >= 0 && I < N && !Entries[size_t(I)]->Entry.IsFolder;
  }
  if (!Found) {
    QApplication::restoreOverrideCursor();
    return;
  }
  ShowProcessing(true);
  FWindow->PreviewIndex = I;
  TInputNode *Node = Entries[size_t(I)];
  {
    const QModelIndex Index = Tab->InputList->IndexOf(Node);
    // Keeps the handlers of the tree's selection signals from running while the row is moved to
    // match the preview.
    const QSignalBlocker Block(Tab->TreeView->selectionModel());
    Tab->TreeView->selectionModel()->clearSelection();
    Tab->TreeView->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect);
    Tab->TreeView->scrollTo(Index);
  }
  // Off while the pictures are exchanged, so a layout pass in between does not call ImgViewChange
  // with one new and one old picture.
  const bool WasActive = FActive;
  FActive = false;
  const QString Source = Node->Entry.Path;
  TMemoryStream Stream;
  FNewSize = 0;
  try {
    const TConvertChoices Choices = Tab->Choices();
    TBatchConverter Converter(Choices, {});
    Converter.LosslessCrop = Converter.CanCropLossless();
    const bool IsJpeg = QFileInfo(Source).isFile() && FindFileFormat(Source, false) == ioJPEG;
    // A lossless crop produces a file rather than a stream, so the picture and its size are both
    // read back from a temporary one.
    if (Converter.LosslessCrop && IsJpeg) {
      // An exclusive temporary file in the settings folder, removed on every path.
      const QString Folder = MainWin ? MainWin->ConfigFolder() : QDir::tempPath() + u'/';
      QTemporaryFile Temp(Folder + QStringLiteral("tmpCropFile-XXXXXX.jpg"));
      try {
        if (!Temp.open())
          throw 0;
        // Closing keeps the file and its name, so the converter can write to it; it is deleted
        // when Temp goes out of scope.
        Temp.close();
        if (!Converter.ConvertPreview(Source, Img2->PxBitmap(), &Stream, Temp.fileName()))
          throw 0;
        Img->IO()->LoadFromFileAuto(Temp.fileName());
        FNewSize = std::max<int64_t>(0, QFileInfo(Temp.fileName()).size());
      } catch (...) {
        Img->Clear();
      }
    } else {
      const bool Converted = Converter.ConvertPreview(Source, Img2->PxBitmap(), &Stream);
      FNewSize = Stream.Size();
      const TIOParas *Out = Choices.Settings ? Choices.Settings->IOPara() : nullptr;
      // Merging the EXIF data here serves only the displayed size. If the stream has 200 KB and
      // the merged one 212 KB, the label says 212 KB, while the picture is still loaded from the
      // unmerged stream.
      if (Choices.OutputFormat == bofJPEG && Out && Out->JPEGKeepEXIF && IsJpeg) {
        TimgData Data(255);
        TMemoryStream Merged;
        Stream.Seek(0, soFromBeginning);
        if (Data.ReadFromFile(Source) && Data.HasExif() && Data.MergeExifIntoJpegStream(&Stream, &Merged))
          FNewSize = Merged.Size();
      }
      // Writing and merging leave the position elsewhere, so loading has to start from the
      // beginning again.
      Stream.Seek(0, soFromBeginning);
      Img->IO()->LoadFromStream(&Stream);
      if (!Converted || Stream.Size() == 0 || Img->IO()->AbortFlag())
        Img->Clear();
    }
    // A source that did not load leaves no picture of the previous file behind.
    if (Converter.SourceWidth <= 0)
      Img2->Clear();
    FWindow->SourceWidth = Converter.SourceWidth;
    FWindow->SourceHeight = Converter.SourceHeight;
  } catch (...) {
    // The exception ends here so that the code below still restores the cursor, FActive and the
    // message.
    Img->Clear();
    Img2->Clear();
  }
  Img2->Update();
  Img->Update();
  // Zoom as remembered.
  if (Img->Zoom() <= 100) {
    if (FWindow->LastConvZoom > 100)
      Img->SetZoom(std::min(FWindow->LastConvZoom, 5000.0));
    else if (FWindow->previewZ1_100)
      Img->SetZoom(100);
    else
      Img->SetZoom(MainFitZoom(Img));
  }
  // Used up by one picture, so later steps do not jump back to it.
  FWindow->LastConvZoom = 0;
  if (FWindow->CentreConvOnce && Img->Zoom() == 100) {
    FWindow->CentreConvOnce = false;
    Img->SetZoom(MainFitZoom(Img));
    Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, 100);
    // Tells Timer1Timer not to scroll to the remembered position afterwards.
    FCentredOnce = true;
  }
  SetViewCursor(Img);
  FShownName = QFileInfo(Source).fileName();
  OldHW->setText(QStringLiteral("%1 x %2").arg(FWindow->SourceWidth).arg(FWindow->SourceHeight));
  TPxBitmap *B = Img->PxBitmap();
  NewHW->setText(Img->IsEmpty() ? QStringLiteral("0 x 0")
                                : QStringLiteral("%1 x %2").arg(B->GetWidth()).arg(B->GetHeight()));
  OldSize->setText(SizeKB(QFileInfo(Source).size()));
  NewSize->setText(SizeKB(FNewSize));
  // The compare layout's headings are put together from the bottom labels, so both layouts show
  // the same figures when BntCompare is switched.
  Label1->setText(Label2->text() + QStringLiteral("    ") + OldHW->text() + QStringLiteral("    ") + OldSize->text());
  Label4->setText(Label3->text() + QStringLiteral("    ") + NewHW->text() + QStringLiteral("    ") + NewSize->text());
  FLabel1Caption = Label1->text();
  // Restored before ImgViewChange, which then runs once for the finished pair of pictures.
  FActive = WasActive;
  ImgViewChange();
  QApplication::restoreOverrideCursor();
  ShowProcessing(false);
}

void TAOPreview::StepFile(bool Forward) {
  if (!FShellList)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Listed files that are gone since are passed over; the folders head the list, so stepping
  // back stops at the first file.
  int I = FFileIndex;
  const TMyMCThumbnail *R = nullptr;
  while (!R && (Forward ? I < FShellList->Count() - 1 : I > 0)) {
    I += Forward ? 1 : -1;
    R = FShellList->Model()->Record(I);
    // A row without a record, or a folder, ends the search, and the test after the loop rejects
    // both.
    if (!R || R->IsFolder)
      break;
    if (!QFileInfo(R->FullPath()).isFile())
      R = nullptr;
  }
  if (R && !R->IsFolder) {
    // Stored only after a file was found, so a failed step leaves the current picture and its row
    // together.
    FFileIndex = I;
    FFileName = R->FullPath();
    ShowFile();
    ImgViewChange();
    // Locked so that clearing, selecting and scrolling redraw the list once.
    FShellList->LockUpdate();
    FShellList->ClearSelection();
    FShellList->SetCurrentRow(I, true);
    FShellList->ScrollToRow(I, false);
    FShellList->UnlockUpdate();
  }
  QApplication::restoreOverrideCursor();
}

void TAOPreview::ShowFile() {
  TProgramSettings *S = MainWin ? MainWin->ProgramSettings() : nullptr;
  // The setting is 0 only during the load. Exceptions are caught before the end of the method, so
  // the saved value is put back in that case too.
  const int RawSize = S ? S->CanonRawViewSize : 0;
  if (S)
    S->CanonRawViewSize = 0;
  ShowProcessing(true);
  const bool WasActive = FActive;
  try {
    if (QFileInfo(FFileName).isFile()) {
      // A file that does not load shows nothing, never the previous picture under its name; a
      // picture that does keeps the scrolled-to place, as a load over the old one would.
      const int ViewX = Img->ViewX(), ViewY = Img->ViewY();
      FActive = false;
      Img->Clear();
      TAppServices *App = FWindow ? FWindow->App() : nullptr;
      if (App)
        App->Viewer().LoadFileIntoView(FFileName, Img, 1);
      else
        Img->IO()->LoadFromFileAuto(FFileName);
      Img->Update();
      Img->SetViewXY(ViewX, ViewY);
      FActive = WasActive;
      Img->SetZoom(FWindow && FWindow->previewZ0_100 ? 100 : MainFitZoom(Img));
      FShownName = QFileInfo(FFileName).fileName();
      // The caption ends with the position and the total, both without folders: row 5 in a list
      // with 2 leading folders and 10 files reads [ 4 / 10 ].
      int Files = 0;
      for (int I = 0; I < FShellList->Count(); ++I)
        if (const TMyMCThumbnail *R = FShellList->Model()->Record(I); R && !R->IsFolder)
          ++Files;
      TPxBitmap *B = Img->PxBitmap();
      // The whole text is the label's hint; the label shows what fits left of the buttons.
      SizeTxt->setToolTip(QStringLiteral("%1 (%2 x %3   ,   %4)  [ %5 / %6 ]")
                              .arg(FShownName)
                              .arg(B->GetWidth())
                              .arg(B->GetHeight())
                              .arg(SizeKB(QFileInfo(FFileName).size()))
                              .arg(FFileIndex - FFolderCount + 1)
                              .arg(Files));
      // The label's visible text is shortened from its tool tip there, so a new layout is needed
      // for each new text.
      skSkinPanel1Resize();
      SetViewCursor(Img);
    }
  } catch (...) {
  }
  // Set again for the case that an exception skipped the line above that does this.
  FActive = WasActive;
  ShowProcessing(false);
  if (S)
    S->CanonRawViewSize = RawSize;
}

// Passes the click to the page whose file list is being viewed, by the same tab test as in
// FormShow.
void TAOPreview::BntAddClick() {
  if (!FWindow)
    return;
  if (FWindow->Pages && FWindow->Pages->currentIndex() == 1 && FWindow->RenameTab)
    FWindow->RenameTab->BntAddClick(false);
  else if (FWindow->ConvertTab)
    FWindow->ConvertTab->BntAddClick(false);
}

void TAOPreview::resizeEvent(QResizeEvent *Event) {
  QDialog::resizeEvent(Event);
  skSkinPanel1Resize();
}

// Lays out the whole dialog for the current size, mode and compare state. Besides resizing, it
// runs after ShowFile has set a new caption, so it must give the same result when called
// repeatedly.
void TAOPreview::skSkinPanel1Resize() {
  const int CW = width(), CH = height();
  const int PH = skSkinPanel1->height();
  skSkinPanel1->setGeometry(0, CH - PH, CW, PH);
  const QScreen *Screen = MainFormScreen();
  // An unknown monitor counts as wide enough for the button.
  BntAdd->setVisible(!ConversionMode && (!Screen || Screen->geometry().width() > 800));
  BntCompare->setVisible(ConversionMode);
  // Buttons are placed from right to left, 10 pixels apart. In a window 1000 wide, a Close button
  // of 80 goes to 992 - 80 = 912 and the next one ends at 902. Hidden buttons take no room.
  int X = CW - 8;
  for (QWidget *B : std::initializer_list<QWidget *>{BntClose, BntAdd, BntNext, BntPrev, BntZO, BntZI, BntFit, Bnt100,
                                                     BntCompare}) {
    // isHidden() asks for the button's own state; isVisible() would also be false while the dialog
    // is not yet on screen.
    if (B->isHidden())
      continue;
    if (auto *PB = qobject_cast<QPushButton *>(B))
      PB->adjustSize();
    // Comes after adjustSize(), which would otherwise replace this width.
    if (B == BntFit)
      B->setFixedWidth(36);
    X -= B->width();
    B->move(X, (PH - B->height()) / 2);
    X -= 10;
  }
  ProcessMsg->move((CW - ProcessMsg->width()) / 2, (CH - PH - ProcessMsg->height()) / 2);
  const bool Comparing = ConversionMode && BntCompare->isChecked();
  const bool BottomLabels = ConversionMode && !Comparing;
  for (QLabel *L : {Label2, Label3, OldHW, NewHW, OldSize, NewSize})
    L->setVisible(BottomLabels);
  SizeTxt->setVisible(!ConversionMode);
  if (BottomLabels) {
    const int Row = PH / 2;
    Label2->setGeometry(10, 2, 60, Row - 2);
    OldHW->setGeometry(72, 2, 110, Row - 2);
    OldSize->setGeometry(186, 2, 110, Row - 2);
    Label3->setGeometry(10, Row, 60, Row - 2);
    NewHW->setGeometry(72, Row, 110, Row - 2);
    NewSize->setGeometry(186, Row, 110, Row - 2);
  }
  if (!ConversionMode) {
    // X is 10 pixels left of the leftmost button.
    const int Room = std::max(0, X - 10);
    const QFontMetrics FM = SizeTxt->fontMetrics();
    // Shortened from the complete text each time, so that widening the window brings back what was
    // cut.
    SizeTxt->setText(FM.elidedText(SizeTxt->toolTip(), Qt::ElideMiddle, Room));
    SizeTxt->setGeometry(10, (PH - FM.height()) / 2, Room, FM.height());
  }
  if (Comparing) {
    // The 24 pixels are the 22 above the views for the headings and 2 below them. With CH 800 and
    // PH 48, the views are 728 high and end at 750, just above the panel at 752. For an odd width
    // the spare pixel lies between the halves.
    const int W = CW / 2, H = CH - PH - 24;
    Img->setGeometry(CW - W, 22, W, H);
    Img->SetScrollBars(ivsbNone);
    Img2->setGeometry(0, 22, W, H);
    // Img3 covers exactly the place of Img2, but is not shown here.
    Img3->setGeometry(0, 22, W, H);
    Img2->show();
    // Centres the button on the line between the two halves.
    BntOverlay->move(CW - W - BntOverlay->width() / 2, 1);
    BntOverlay->show();
    BntOverlay->raise();
    Label1->setGeometry(20, 4, W - 40, 16);
    Label4->setGeometry(CW - W + 20, 4, W - 40, 16);
    Label1->show();
    Label4->show();
  } else {
    Img2->hide();
    Img3->hide();
    BntOverlay->hide();
    Label1->hide();
    Label4->hide();
    Img->setGeometry(0, 0, CW, CH - PH);
    Img->SetScrollBars(ivsbBoth);
  }
  // Nothing is done before the first show is complete or during a load, when FActive is false.
  if (FActive && Img2->isVisible())
    ImgViewChange();
}
