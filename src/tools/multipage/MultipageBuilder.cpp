/*
 * Lets the user gather pictures in a thumbnail view, choose options and write them out as a
 * multi-page file or as one joined strip. The thumbnail view holds the working list: AddFiles
 * loads a picture and page count per file, and Entries reads names and counts back from the view
 * when a run starts. Options turns the controls into plain values; Hooks gives the writer
 * progress, cancel and loading callbacks. FCancelled is shared by collecting and creating, so both
 * reset it before they show the progress dialog. Settings load in the constructor and are stored
 * in the destructor.
 */
#include "tools/multipage/MultipageBuilder.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "controls/ThumbCaption.h"
#include "editing/ViewerImageCopy.h"
#include "tools/common/ToolWindowParts.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/MonitorSize.h"
#include "tools/common/PxImageBridge.h"

namespace {

// Label and pattern list alternate, separated by bars; the patterns within one list are separated
// by semicolons. A new format needs its own pair and an entry in the first list.
const char *const OpenFilter =
    "All Formats|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;*.tga;*.ppm;*.wmf;"
    "*.psd;*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf|BMP Format (*.bmp)|*.bmp|CUR Format (*.cur)|*.cur|"
    "GIF Format (*.gif)|*.gif|ICO Format (*.ico)|*.ico|JPEG Format (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|"
    "JPEG2000 Format (*.jp2;*.j2k)|*.jp2;*.j2k|PCX Format (*.pcx)|*.pcx|PNG Format (*.png)|*.png|"
    "PPM Format (*.ppm)|*.ppm|PSD Format (*.psd)|*.psd|TGA Format (*.tga)|*.tga|"
    "TIFF Format (*.tif;*.tiff)|*.tif;*.tiff|WMF Format (*.wmf)|*.wmf|"
    "Camera RAW (*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;*.raf;*.srf)|*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;"
    "*.raf;*.srf";

// Texts of the window.
const char *const S01 = "File has been created successfully!";
// The %1% marks in these texts are filled in by FillMessageArgs, so they must survive any
// rewording.
const char *const S02 = "%1% image(s)";
const char *const S03 = "Creating Strip of Images ...";
const char *const S04 = "Height";
const char *const S05 = "Width";
const char *const S06 = "Interval";
const char *const S07 = "Quality";
const char *const S08 = "Failed to create %1%.";
const char *const LeftOutText = "%1% file(s) could not be read and were left out:";

QString Tr(const char *Text) {
  return QString::fromUtf8(Text);
}

// The files left out of a run, as lines after a message; empty when none.
QString LeftOutLines(const QStringList &LeftOut) {
  // The empty result lets callers append this to a message without testing for left-out files
  // first.
  if (LeftOut.isEmpty())
    return {};
  return QStringLiteral("\n\n") + FillMessageArgs(Tr(LeftOutText), QString::number(LeftOut.size())) +
         QStringLiteral("\n") + LeftOut.join(u'\n');
}

// The save dialogs' title: the main window's "Save As ..." caption.
QString SaveTitle(TAppServices *App) {
  return MainMenuCaption(App, "SaveAs1", QStringLiteral("Save As ..."));
}

} // namespace

// The order matters: the control pointers have no value until BuildControls has run, and
// ShowSettings and UpdateCaption both use them. The progress dialog is tied to FCancelled, the
// flag the loops here and the Cancelled hook read.
TMultipageBuilder::TMultipageBuilder(TAppServices *App, bool StripMode, QWidget *Owner)
    : QDialog(Owner), FStripMode(StripMode), FApp(App) {
  setObjectName(QStringLiteral("MultipageBuilder"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildControls();
  ProgressDialog = CreateRunProgress(this, App ? App->Msg(61) : QStringLiteral("Processing"), FCancelled);
  ProgressDialog->setLabelText(QStringLiteral("Creating Multi-Page File ..."));
  ShowSettings();
  UpdateCaption();
}

// The controls are child objects, which Qt deletes only after this body has run, so their values
// can still be read here. The options are kept however the window was closed, even when nothing
// was created.
TMultipageBuilder::~TMultipageBuilder() {
  StoreSettings();
}

void TMultipageBuilder::BuildControls() {
  auto *Root = new QHBoxLayout(this);
  Root->setContentsMargins(10, 10, 10, 10);
  Root->setSpacing(10);

  auto *Left = new QVBoxLayout;
  ImgMView1 = Named(new TImgMView(this), "ImgMView1");
  // Removing from within the view goes through the same handler as the Remove button, so the
  // caption's count stays right on both paths.
  SetUpThumbStrip(
      ImgMView1, [this] { BntRemoveClick(); },
      [this](int Index, QPainter &P, const QRect &Cell) { ImgMView1ImageDraw(Index, P, Cell); });
  ImgMView1->setMinimumSize(380, 200);
  Left->addWidget(ImgMView1, 1);
  Root->addLayout(Left, 1);

  auto *Right = new QVBoxLayout;
  Right->setSpacing(6);
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  Grid->setVerticalSpacing(6);
  // Strip mode uses the format box for the direction instead. The item order is part of the
  // contract: the index is what the settings store, Options reads 1 as vertical, and
  // CreateMultiPageFile uses 0, 1 and 2 to pick the extension.
  LabelFormat = new QLabel(FStripMode ? QStringLiteral("Direction:") : QStringLiteral("Format:"), this);
  MPOutputFormat = Named(new QComboBox(this), "MPOutputFormat");
  if (FStripMode)
    MPOutputFormat->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
  else
    MPOutputFormat->addItems({QStringLiteral("PDF Format"), QStringLiteral("TIFF Format"), QStringLiteral("Animated GIF")});
  Grid->addWidget(LabelFormat, 0, 0);
  Grid->addWidget(MPOutputFormat, 0, 1, 1, 3);

  CompressTxt = Named(new QLabel(QStringLiteral("Compression:"), this), "CompressTxt");
  CompressionList = Named(new QComboBox(this), "CompressionList");
  // The position in this list is stored in the settings and indexes the code table in
  // WriteMultipageTIFF, so items can't be reordered alone. Position 2, JPEG, is also tested by
  // number in MPOutputFormatChange.
  CompressionList->addItems({QStringLiteral("UNCOMPRESSED"), QStringLiteral("LZW"), QStringLiteral("JPEG"),
                             QStringLiteral("PACKBITS"), QStringLiteral("G3FAX1D"), QStringLiteral("G3FAX2D"),
                             QStringLiteral("G4FAX")});
  Grid->addWidget(CompressTxt, 1, 0);
  Grid->addWidget(CompressionList, 1, 1, 1, 3);

  LabelQuality = new QLabel(Tr(S07) + u':', this);
  MPQuality = Named(new QSpinBox(this), "MPQuality");
  // The writer raises the quality to at least 10, so a value of 5 here is written as 10.
  MPQuality->setRange(0, 100);
  MPQuality->setValue(90);
  GifInterval = Named(new QSpinBox(this), "GifInterval");
  // Counted in hundredths of a second: the starting 100 is one second and the limit of 6000 is one
  // minute.
  GifInterval->setRange(0, 6000);
  GifInterval->setValue(100);
  LabelInterval = new QLabel(QStringLiteral("1/100 sec"), this);
  // Quality and interval share this row and its label. MPOutputFormatChange rewrites the label and
  // shows at most one of the two boxes.
  Grid->addWidget(LabelQuality, 2, 0);
  Grid->addWidget(MPQuality, 2, 1);
  Grid->addWidget(GifInterval, 2, 2);
  Grid->addWidget(LabelInterval, 2, 3);

  ChkShadow = Named(new QCheckBox(QStringLiteral("Drop Shadow"), this), "ChkShadow");
  ChkSN = Named(new QCheckBox(QStringLiteral("1. 2. 3. ..."), this), "ChkSN");
  Grid->addWidget(ChkShadow, 3, 0, 1, 2);
  Grid->addWidget(ChkSN, 3, 2, 1, 2);

  ChkResize = Named(new QCheckBox(QStringLiteral("Resize"), this), "ChkResize");
  Label4 = Named(new QLabel(this), "Label4");
  SWidth = Named(new QSpinBox(this), "SWidth");
  SHeight = Named(new QSpinBox(this), "SHeight");
  // Zero is accepted here, but the writer treats any size below 5 as 5.
  for (QSpinBox *S : {SWidth, SHeight})
    S->setRange(0, 100000);
  SWidth->setValue(640);
  SHeight->setValue(480);
  LabelX = new QLabel(QStringLiteral("X"), this);
  auto *SizeRow = new QHBoxLayout;
  SizeRow->addWidget(ChkResize);
  SizeRow->addWidget(Label4);
  SizeRow->addWidget(SWidth);
  SizeRow->addWidget(LabelX);
  SizeRow->addWidget(SHeight);
  SizeRow->addStretch(1);
  Grid->addLayout(SizeRow, 4, 0, 1, 4);
  StandardSize = Named(new QComboBox(this), "StandardSize");
  StandardSize->addItems({QStringLiteral("<Pick a Standard Size>"), QStringLiteral("120 x 90"),
                          QStringLiteral("160 x 120"), QStringLiteral("200 x 150"), QStringLiteral("320 x 240"),
                          QStringLiteral("640 x 480"), QStringLiteral("800 x 600"), QStringLiteral("1024 x 768"),
                          QStringLiteral("1200 x 900"), QStringLiteral("1280 x 1024"), QStringLiteral("1600 x 1200")});
  Grid->addWidget(StandardSize, 5, 1, 1, 3);
  Right->addLayout(Grid);
  Right->addStretch(1);

  auto *Buttons = new QHBoxLayout;
  BntAdd = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("Add"), this), "BntAdd");
  BntRemove = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QStringLiteral("Remove"), this),
                    "BntRemove");
  BntCreate = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("Create"), this),
                    "BntCreate");
  BntClose = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Close"), this),
                   "BntClose");
  for (QPushButton *B : {BntAdd, BntRemove, BntCreate, BntClose})
    Buttons->addWidget(B);
  Right->addLayout(Buttons);
  Root->addLayout(Right);
  // Makes Enter start the creation when no other button takes the key.
  BntCreate->setDefault(true);

  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntCreate, &QPushButton::clicked, this, [this] { BntCreateClick(); });
  connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
  // Both boxes lead to one handler, because whether the quality applies depends on the format and
  // the compression together.
  connect(MPOutputFormat, &QComboBox::currentIndexChanged, this, [this] { MPOutputFormatChange(); });
  connect(CompressionList, &QComboBox::currentIndexChanged, this, [this] { MPOutputFormatChange(); });
  connect(ChkResize, &QCheckBox::toggled, this, [this] { ChkResizeClick(); });
  // The activated signal comes only from a choice by the user, and also when the same entry is
  // picked again, so a standard size can be reapplied after the numbers were edited by hand.
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeChange(); });
}

// Fills the controls from the settings of the current mode, then brings their visibility in line
// once at the end.
void TMultipageBuilder::ShowSettings() {
  // Without the application services, a default-built settings object supplies the values.
  const TProgramSettings Fresh;
  const TProgramSettings &S = FApp ? FApp->Settings() : Fresh;
  // Blocking the signals keeps the change handlers from running on half-filled controls; they are
  // called directly below instead.
  const QSignalBlocker B1(MPOutputFormat), B2(CompressionList), B3(ChkResize);
  if (FStripMode) {
    MPOutputFormat->setCurrentIndex(std::clamp(int(S.PanDir), 0, 1));
    ChkShadow->setChecked(S.PanShadow);
    ChkResize->setChecked(S.PanResize);
    // A strip has a single size, held in the width box: the height of a horizontal strip or the
    // width of a vertical one.
    SWidth->setValue(S.PanSize);
    ChkSN->setChecked(S.PanSN);
  } else {
    // A stored number outside the list is pulled to the nearest end, so 7 selects the third format
    // rather than leaving the box without a selection.
    MPOutputFormat->setCurrentIndex(std::clamp(int(S.MPFormat), 0, 2));
    CompressionList->setCurrentIndex(std::clamp(int(S.MPTiffCompression), 0, 6));
    MPQuality->setValue(S.MPQuality);
    GifInterval->setValue(S.MPInterval);
    ChkShadow->setChecked(S.MPShadow);
    ChkResize->setChecked(S.MPUseResize);
    SWidth->setValue(S.MPResizeW);
    SHeight->setValue(S.MPResizeH);
  }
  LabelFormat->setVisible(true);
  ChkSN->setVisible(FStripMode);
  MPOutputFormatChange();
  ChkResizeClick();
}

// Each mode writes its own group of settings, so using the strip builder leaves the multi-page
// options as they were, and the other way round.
void TMultipageBuilder::StoreSettings() {
  if (!FApp)
    return;
  TProgramSettings &S = FApp->Settings();
  if (FStripMode) {
    S.PanDir = MPOutputFormat->currentIndex();
    S.PanShadow = ChkShadow->isChecked();
    S.PanResize = ChkResize->isChecked();
    S.PanSize = SWidth->value();
    S.PanSN = ChkSN->isChecked();
  } else {
    S.MPFormat = MPOutputFormat->currentIndex();
    // A combo box without a selection reports -1, which is stored as 0.
    S.MPTiffCompression = std::max(CompressionList->currentIndex(), 0);
    S.MPQuality = MPQuality->value();
    S.MPInterval = GifInterval->value();
    S.MPShadow = ChkShadow->isChecked();
    S.MPUseResize = ChkResize->isChecked();
    S.MPResizeW = SWidth->value();
    S.MPResizeH = SHeight->value();
  }
}

void TMultipageBuilder::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  LayoutOnFirstShow(FShown, this, [this](const QSize &Monitor) { ApplyScreenLayout(Monitor); });
}

void TMultipageBuilder::ApplyScreenLayout(const QSize &Monitor) {
  resize(Monitor.width() <= 800 ? 760 : 818, 228);
}

void TMultipageBuilder::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Shows only the controls that apply to the chosen format. It must run after any change to the
// format or compression index that was made with signals blocked.
void TMultipageBuilder::MPOutputFormatChange() {
  if (FStripMode) {
    // The label names the dimension all parts of the strip share: the height when they stand side
    // by side, the width when they are stacked.
    Label4->setText(MPOutputFormat->currentIndex() == 0 ? Tr(S04) + QStringLiteral(" =")
                                                        : u' ' + Tr(S05) + QStringLiteral(" ="));
    for (QWidget *W : std::initializer_list<QWidget *>{CompressTxt, CompressionList, LabelQuality, MPQuality,
                                                       GifInterval, LabelInterval})
      W->setVisible(false);
    return;
  }
  const int Format = MPOutputFormat->currentIndex();
  const bool Gif = Format == 2, Tiff = Format == 1;
  LabelQuality->setText(Tr(Gif ? S06 : S07) + u':');
  GifInterval->setVisible(Gif);
  LabelInterval->setVisible(Gif);
  CompressTxt->setVisible(Tiff);
  CompressionList->setVisible(Tiff);
  // The quality counts for a TIFF only with JPEG compression. TIFF with LZW hides label and box,
  // TIFF with JPEG or PDF shows both, and GIF keeps the label, now reading "Interval", while its
  // own box replaces the quality.
  const bool LabelShown = !(Tiff && CompressionList->currentIndex() != 2);
  LabelQuality->setVisible(LabelShown);
  MPQuality->setVisible(!Gif && LabelShown);
}

// Strip mode asks for one size, so the height box, the X and the standard sizes stay hidden there
// and Label4 tells which dimension the width box means.
void TMultipageBuilder::ChkResizeClick() {
  const bool On = ChkResize->isChecked();
  SWidth->setVisible(On);
  SHeight->setVisible(On && !FStripMode);
  LabelX->setVisible(On && !FStripMode);
  StandardSize->setVisible(On && !FStripMode);
  Label4->setVisible(On && FStripMode);
}

void TMultipageBuilder::StandardSizeChange() {
  PickStandardSize(StandardSize, SWidth, SHeight);
}

// Name and page count are stored on the view's item, since Entries builds the writer's list from
// there.
int TMultipageBuilder::AddFile(const QString &FileName, TPxBitmap *Picture, int Pages) {
  FFileList << FileName;
  const int Index = ImgMView1->AppendImage();
  // A file without a picture stays in the list, marked as failed. The writer still tries it and
  // reports the reason if it can't be read.
  if (Picture && !Picture->IsEmpty())
    ImgMView1->SetImage(Index, Picture);
  else
    ImgMView1->SetImageFailed(Index);
  ImgMView1->SetImageFileName(Index, FileName);
  // At least one page is recorded, so a file whose pages could not be counted is still attempted
  // once.
  ImgMView1->SetImagePageCount(Index, std::max(Pages, 1));
  return Index;
}

// An empty list counts as success, which lets RunMultipageBuilder open the window with nothing in
// it. After a cancel, the entries added so far remain in the view; the caller decides what becomes
// of them.
bool TMultipageBuilder::AddFiles(const QStringList &Files) {
  if (Files.isEmpty())
    return true;
  FCancelled = false;
  ProgressDialog->setLabelText(FApp ? FApp->Msg(36) : QStringLiteral("Collecting images..."));
  ProgressDialog->setValue(0);
  ProgressDialog->show();
  // Lets the dialog paint, and lets a click on its cancel button reach FCancelled while this loop
  // holds the GUI thread.
  QCoreApplication::processEvents();
  for (int I = 0; I < Files.size() && !FCancelled; ++I) {
    const QString &F = Files[I];
    TImgView Temp;
    int Pages = 1;
    // The guard covers one file at a time: after an exception the file is still added below, and
    // the loop goes on with the next one.
    try {
      // When the viewer already holds this file and its preview is not minimized, the thumbnail is
      // taken from the viewer's picture instead of being loaded again.
      if (FApp && !FApp->Viewer().GetCurrentFile().isEmpty() && F == FApp->Viewer().GetCurrentFile() &&
          !FApp->Viewer().GetImg().IsEmpty() && !FApp->Viewer().PreviewIsMinimized()) {
        CopyViewerImageTo(FApp->Viewer(), Temp);
        Pages = GetImagePageCount(&FApp->Viewer().GetImg());
      } else if (FApp) {
        FApp->Viewer().LoadFileIntoViewFitted(F, &Temp, 150, 150);
        Pages = GetImagePageCount(&Temp);
      } else {
        // Loading gives only the first page's pixels, so a second object reads the file's
        // parameters to get the page count.
        LoadMultipagePage(F, 1, true, *Temp.PxBitmap());
        TImgIO Probe;
        Probe.ParamsFromFile(F);
        Pages = GetImagePageCount(*Probe.IOParams());
      }
    } catch (...) {
    }
    AddFile(F, Temp.IsEmpty() ? nullptr : Temp.PxBitmap(), Pages);
    // After the third of eight files this gives 3 * 100 / 8 = 37.
    ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
    QCoreApplication::processEvents();
  }
  ProgressDialog->setValue(100);
  ProgressDialog->hide();
  UpdateCaption();
  return !FCancelled;
}

// The count comes from the view, so this has to be called after entries are added or removed.
void TMultipageBuilder::UpdateCaption() {
  const QString Title = FStripMode
                            ? MainMenuCaption(FApp, "PanoramaImageBuilder1", Tr("Image Strip Builder"))
                            : MainMenuCaption(FApp, "MultiPageFileBuilder1", Tr("Multi-Page File Builder"));
  setWindowTitle(Title + QStringLiteral("  -  ") + FillMessageArgs(Tr(S02), QString::number(ImgMView1->ImageCount())));
}

void TMultipageBuilder::ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell) {
  if (Index < 0 || Index >= ImgMView1->ImageCount())
    return;
  // With the view's border and gap at 0, the caption band starts 150 pixels below the top of the
  // cell.
  const QRect Band(Cell.left() + 10, Cell.top() + 125 + ImgMView1->VertBorder + ImgMView1->UpperGap + 25, 130, 20);
  DrawThumbCaptionAndBadge(P, Cell, Band, ImgMView1->ImageFileName(Index), ImgMView1->ImagePageCount(Index));
}

void TMultipageBuilder::BntAddClick() {
  TOpenImgDialog Dialog(this);
  Dialog.SetMultiSelect(true);
  Dialog.SetFilter(Tr(OpenFilter));
  if (FApp && FolderExistsQuiet(FApp->Browser().GetCurrentFolder()))
    Dialog.InitialDir = FApp->Browser().GetCurrentFolder();
  if (!Dialog.Execute() || Dialog.Files.isEmpty())
    return;
  QStringList Files = Dialog.Files;
  // The order set here becomes the page order. It compares text without regard to case, not
  // numbers, so "page10" comes before "page2".
  std::sort(Files.begin(), Files.end(),
            [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  // The selection is noted before the new entries are appended and then set again; -1 means there
  // was none to restore.
  const int Selected = ImgMView1->SelectedImage();
  AddFiles(Files);
  if (Selected >= 0)
    ImgMView1->SetSelectedImage(Selected);
  if (FApp)
    FApp->LoadCursors();
}

void TMultipageBuilder::BntRemoveClick() {
  const int Index = ImgMView1->SelectedImage();
  // Without a selection the index is negative and the click does nothing.
  if (Index < 0 || Index >= ImgMView1->ImageCount())
    return;
  ImgMView1->DeleteImage(Index);
  UpdateCaption();
}

std::vector<TMultipageEntry> TMultipageBuilder::Entries() const {
  std::vector<TMultipageEntry> List;
  for (int I = 0; I < ImgMView1->ImageCount(); ++I)
    List.push_back({ImgMView1->ImageFileName(I), ImgMView1->ImagePageCount(I)});
  return List;
}

// Takes a snapshot of the controls, so changing them later does not affect a run that has started.
TMultipageOptions TMultipageBuilder::Options() const {
  TMultipageOptions O;
  O.Compression = CompressionList->currentIndex();
  O.Quality = MPQuality->value();
  O.Interval = GifInterval->value();
  O.Shadow = ChkShadow->isChecked();
  O.Resize = ChkResize->isChecked();
  O.ResizeWidth = SWidth->value();
  O.ResizeHeight = SHeight->value();
  // The mode test is needed because index 1 of the same box means TIFF when building a multi-page
  // file.
  O.Vertical = FStripMode && MPOutputFormat->currentIndex() == 1;
  O.Numbers = FStripMode && ChkSN->isChecked();
  // Without the services these three fields keep the defaults of TMultipageOptions.
  if (FApp) {
    const TProgramSettings &S = FApp->Settings();
    O.JPEGSubsampling = S.JPEGSubsampling;
    O.JPEGHuffman = S.JPEGHuffman;
    O.AutoOrientation = S.AutoOrientation;
  }
  return O;
}

// The callbacks capture this window, so they may only be used while it exists. Both writer calls
// here finish before they return, which meets that.
TMultipageHooks TMultipageBuilder::Hooks() {
  TMultipageHooks H;
  // Handling events here is what lets a cancel click set FCancelled during the run; the writer
  // asks for Cancelled right after reporting progress.
  H.Progress = [this](int Percent) {
    ProgressDialog->setValue(Percent);
    QCoreApplication::processEvents();
  };
  H.Cancelled = [this] { return FCancelled; };
  // The shown file carries the viewer's edits, unless it is the browser's open preview.
  if (FApp)
    H.Load = [this](const QString &File, int Page, TPxBitmap &B, TPageDpi &Dpi, QString &Why) {
      TAppServices &F = *FApp;
      // The page number plays no part in this branch, so it is limited to single-page pictures.
      // For a file with several pages, the viewer's one picture would otherwise be repeated for
      // each page.
      if (File == F.Viewer().GetCurrentFile() && !F.Viewer().GetImg().IsEmpty() &&
          GetImagePageCount(&F.Viewer().GetImg()) <= 1 &&
          (!F.Viewer().IsBrowserView() || F.Viewer().PreviewIsMinimized())) {
        TImgView Temp;
        CopyViewerImageTo(F.Viewer(), Temp);
        B.Assign(Temp.PxBitmap());
        Dpi = {Temp.DpiX(), Temp.DpiY()};
        // Leaves the page in one of the two pixel formats LoadMultipagePage also delivers, 24-bit
        // colour or 1-bit, without alpha.
        B.RemoveAlphaChannel();
        if (B.GetPixelFormat() != pxRGB24 && B.GetPixelFormat() != px1Bit)
          B.SetPixelFormat(pxRGB24);
        return !B.IsEmpty();
      }
      return LoadMultipagePage(File, Page, F.Settings().AutoOrientation, B, &Dpi, &Why);
    };
  return H;
}

int TMultipageBuilder::Say(const QString &Text, int DlgType, int Buttons) {
  // Stored before the box opens, because the call below waits for the answer.
  LastMessage = Text;
  if (FApp && FApp->GetMessager())
    return FApp->GetMessager()->MessageDlg(Text, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
  return MessageDlg(Text, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
}

// A non-empty result ends with a separator, since the callers join the file name straight onto it.
// An empty one leaves just the bare name.
QString TMultipageBuilder::ProposedFolder() const {
  if (!FApp)
    return {};
  if (!FApp->Browser().GetLastSaveFolder().isEmpty() &&
      FolderExistsQuiet(FApp->Browser().GetLastSaveFolder()))
    return AddTrailingBackslash(FApp->Browser().GetLastSaveFolder());
  return FolderExistsQuiet(FApp->Browser().GetCurrentFolder())
             ? AddTrailingBackslash(FApp->Browser().GetCurrentFolder())
             : QString();
}

// The browser's own folder is not stored. With the flag set, saving there also clears an older
// entry, so the next proposal follows the browser again; without it, the older entry stays.
void TMultipageBuilder::RememberSaveFolder(const QString &FileName, bool ClearWhenBrowserFolder) {
  if (!FApp)
    return;
  const QString Folder = AddTrailingBackslash(QFileInfo(FileName).absolutePath());
  if (IsSameFolder(Folder, FApp->Browser().GetCurrentFolder())) {
    if (ClearWhenBrowserFolder)
      FApp->Browser().SetLastSaveFolder(QString());
  } else {
    FApp->Browser().SetLastSaveFolder(Folder);
  }
}

void TMultipageBuilder::BntCreateClick() {
  // Marks the browser as busy for the length of the handler; the destructor clears the mark on
  // every way out, including early returns and exceptions.
  struct TBusy {
    TAppServices *F;
    explicit TBusy(TAppServices *App) : F(App) {
      if (F)
        F->Browser().SetBusy(true);
    }
    ~TBusy() {
      if (F)
        F->Browser().SetBusy(false);
    }
  } Busy(FApp);
  LastMessage.clear();
  // Exceptions must not travel through Qt's event handling, so they end here.
  try {
    if (FStripMode)
      BuildStripAndSave();
    else
      CreateMultiPageFile();
  } catch (...) {
  }
}

// Asks for the name first and does the work afterwards, so leaving the dialog costs nothing.
void TMultipageBuilder::CreateMultiPageFile() {
  static const char *const Ext[] = {".pdf", ".tif", ".gif"};
  const int Format = std::clamp(MPOutputFormat->currentIndex(), 0, 2);
  TSaveImgDialog Dialog(this);
  Dialog.SetFilter(QStringLiteral("PDF File|*.pdf|TIFF File|*.tif|GIF File|*.gif"));
  // Adding 1 skips the dot, giving "pdf" rather than ".pdf".
  Dialog.setDefaultSuffix(QString::fromLatin1(Ext[Format] + 1));
  // The filter index counts from 1 while the format box counts from 0, so TIFF at 1 becomes filter
  // 2.
  Dialog.FilterIndex = Format + 1;
  Dialog.SetOverwritePrompt(true);
  Dialog.Title = SaveTitle(FApp);
  const QString Folder = ProposedFolder();
  Dialog.InitialDir = Folder;
  Dialog.FileName = Folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
                    QString::fromLatin1(Ext[Format]);
  if (!Dialog.Execute() || Dialog.FileName.isEmpty())
    return;
  const QString Target = Dialog.FileName;
  FCancelled = false;
  ProgressDialog->setLabelText(QStringLiteral("Creating Multi-Page File ..."));
  ProgressDialog->setValue(0);
  ProgressDialog->show();
  QCoreApplication::processEvents();
  // The format is decided by the extension of the name the dialog returned, not by the box: a name
  // ending in .gif gives a GIF even if PDF was selected.
  const TMultipageResult R = WriteMultipageFile(Entries(), Options(), Target, Hooks());
  ProgressDialog->setValue(100);
  ProgressDialog->hide();
  RememberSaveFolder(Target, true);
  // A cancelled run ends without a message, although the pages finished before the cancel may have
  // been written.
  if (FCancelled || R.Cancelled)
    return;
  if (R.Written && QFileInfo(Target).isFile()) {
    // Frees the browser before the message waits for the user; the guard in BntCreateClick clears
    // the mark a second time without harm to the order.
    if (FApp)
      FApp->Browser().SetBusy(false);
    Say(Tr(S01) + LeftOutLines(R.LeftOut), mtInformation, mbOKOnly);
  } else if (!R.Written && !Entries().empty()) {
    Say(FillMessageArgs(Tr(S08), Target) + QStringLiteral("\n") + R.Why + LeftOutLines(R.LeftOut), mtError, mbOKOnly);
  }
}

// Unlike the multi-page path, this builds the picture first and asks for a name afterwards, since
// the save dialog works on the finished result.
void TMultipageBuilder::BuildStripAndSave() {
  FCancelled = false;
  ProgressDialog->setLabelText(Tr(S03));
  ProgressDialog->setValue(0);
  ProgressDialog->show();
  QCoreApplication::processEvents();
  TImgView Result;
  QStringList LeftOut;
  const bool Built = BuildStrip(Entries(), Options(), *Result.PxBitmap(), Hooks(), &LeftOut);
  ProgressDialog->setValue(100);
  ProgressDialog->hide();
  if (FCancelled)
    return;
  // Reached without left-out files when the list was empty, in which case nothing is said.
  if (!Built || Result.PxBitmap()->IsEmpty()) {
    if (!LeftOut.isEmpty())
      Say(QStringLiteral("No strip was made: none of the pictures could be read.") + LeftOutLines(LeftOut), mtError,
          mbOKOnly);
    return;
  }
  Result.Update();
  TIOParamsVals *P = Result.IO()->IOParams();
  const int Sub = FApp ? FApp->Settings().JPEGSubsampling : 2;
  // Settings 0 and 1 pass through and any other value becomes 2, the same rule the writer applies.
  P->JPEG_CROMASUBSAMPLING = uint8_t(Sub == 0 || Sub == 1 ? Sub : 2);
  std::unique_ptr<TSaveImgDialog> Dialog =
      FApp ? FApp->CreateSaveDialog(this) : std::make_unique<TSaveImgDialog>(this);
  if (!Dialog)
    return;
  // The dialog holds a pointer into Result, which is declared earlier and so outlives it.
  Dialog->AttachedImgIO = Result.IO();
  if (FApp)
    FApp->PrepareSaveDialog(Dialog.get(), SaveTitle(FApp), &Result);
  else {
    Dialog->SetFilter(QStringLiteral("JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tif)|*.tif|BMP (*.bmp)|*.bmp"));
    Dialog->Title = SaveTitle(FApp);
  }
  const QString Folder = ProposedFolder();
  const QString Name = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".jpg");
  Dialog->InitialDir = Folder;
  Dialog->FileName = Folder + Name;
  // Called after the name is set, so the selected filter agrees with the proposed .jpg ending.
  Dialog->SelectFilterOf(Name);
  if (!Dialog->Execute() || Dialog->FileName.trimmed().isEmpty())
    return;
  const QString Target = Dialog->FileName.trimmed();
  RememberSaveFolder(Target, false);
  Result.IO()->SaveToFile(Target);
  // Saving counts as done only if the run was not aborted and the file is really there.
  if (!Result.IO()->AbortFlag() && QFileInfo(Target).isFile()) {
    if (FApp)
      FApp->Browser().SetBusy(false);
    Say(Tr(S01) + LeftOutLines(LeftOut), mtInformation, mbOKOnly);
  } else {
    Say(FillMessageArgs(Tr(S08), Target) + QStringLiteral("\n") + SaveFailReason(*Result.IO()), mtError,
        mbOKOnly);
  }
}

// The window lives on the stack, so its destructor stores the options on both ways out, also when
// collecting was cancelled and it was never shown.
void RunMultipageBuilder(TAppServices &App, const QStringList &Files, bool Strip) {
  TMultipageBuilder Window(&App, Strip, App.OwnerWindow());
  // The browser is held while the pictures are collected.
  if (!WhileBrowserHeld(App.Browser(), [&] { return Window.AddFiles(Files); }))
    return;
  if (Window.ImgMView1->ImageCount() > 0)
    Window.ImgMView1->SetSelectedImage(0);
  Window.UpdateCaption();
  App.LoadCursors();
  App.ShowModalForm(&Window);
}
