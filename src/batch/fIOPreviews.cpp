// The format-options dialog: its controls, texts, activation, views and zoom. The parameters,
// the preview encoding and OK are in fIOPreviewsParams.cpp.

#include "fIOPreviews.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "batch/BatchPageWidgets_p.h"
#include "batch/MyFullPreview.h"
#include "controls/ImgView.h"
#include "formats/pxmio/IOPreviews.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxDefs.h"
#include "platform/WindowPlacement.h"

using namespace batchpage;
using namespace iopreviews;

namespace {

const char *const BuiltInTips = "Tips:\r\r- Scroll mouse wheel to zoom in / out\r\r- Double click on the images for Full "
                                "Screen comparison";
const char *const BuiltInOverlayHint = "Hold down this button to\rpreview the result in the\rleft-hand-side window.\r\r"
                                       "This helps to identify any\rimage degradation the\rparameters might introduce\r"
                                       "in the saving process.";

// The built-in texts mark line breaks with a bare carriage return; labels and tooltips need a
// newline instead.
QString Shown(const char *Text) {
  return QString::fromLatin1(Text).replace(u'\r', u'\n');
}

// Common setup of the three views. They have no scroll bars, so the mouse mode set here is what
// lets the user drag the image; BntLargePreview1Click takes that mode away for a while.
TImgView *PreviewView(QWidget *Parent, const char *Name) {
  auto *V = new TImgView(Parent);
  V->setObjectName(QString::fromLatin1(Name));
  V->SetBackground(TColor(0xC8C8C8));
  V->SetEnableAlphaChannel(true);
  V->SetScrollBars(ivsbNone);
  V->SetMouseInteract(miScroll);
  V->setMinimumSize(160, 120);
  return V;
}

// The index of an item depends on what is left out: with 16 in the list, 256 is index 2 and 24-bit
// index 3; without it they are 1 and 2. Code that turns an index into samples and bits must
// therefore know the tab.
QComboBox *Colors(QWidget *P, const char *Name, bool Sixteen, bool TwentyFour = true) {
  QStringList Items{QStringLiteral("B/W")};
  if (Sixteen)
    Items << QStringLiteral("16");
  Items << QStringLiteral("256");
  if (TwentyFour)
    Items << QStringLiteral("24-bit");
  return List(P, Name, Items);
}

// The page's controls sit in a frameless scroll area, so that a short page control (the
// simplified dialog) keeps every control within reach. Returns the widget that holds them.
QWidget *ScrolledPage(QWidget *Tab) {
  auto *L = new QVBoxLayout(Tab);
  L->setContentsMargins(0, 0, 0, 0);
  auto *Scroll = new QScrollArea(Tab);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidgetResizable(true);
  // Created without a parent because setWidget hands it to the scroll area, which then owns and
  // deletes it.
  auto *Inner = new QWidget;
  Scroll->setWidget(Inner);
  Scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget, which turns the automatic background fill of its widget on; set
  // earlier, it would be undone and the page would show a filled block on the tab.
  Inner->setAutoFillBackground(false);
  L->addWidget(Scroll);
  return Inner;
}

QFormLayout *Form(QWidget *Tab) {
  auto *F = new QFormLayout(Tab);
  F->setContentsMargins(12, 12, 12, 12);
  F->setHorizontalSpacing(10);
  F->setVerticalSpacing(8);
  // Combos and edit fields keep their natural width instead of stretching across a wide page.
  F->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  return F;
}

} // namespace

// The function is returned by reference so that it can be assigned from outside. While it is
// empty, as at the start, BntLargePreview1Click runs the compare window with exec.
std::function<void(QDialog &)> &TfIOPreviews::FullPreviewRunner() {
  static std::function<void(QDialog &)> Runner;
  return Runner;
}

std::function<int(TfIOPreviews &)> &TfIOPreviews::Runner() {
  static std::function<int(TfIOPreviews &)> R;
  return R;
}

// The order of the steps matters. BuildTabs lays out the widgets BuildViews has made, ApplyTexts
// comes after the built-in texts so that an empty replacement leaves them standing, and Connect
// comes late so that filling the controls sets off no handler.
TfIOPreviews::TfIOPreviews(QWidget *Owner) : QDialog(Owner), FWork(std::make_unique<TIOParamsVals>()) {
  setObjectName(QStringLiteral("fIOPreviews"));
  setWindowTitle(QStringLiteral("File Format Options"));
  BuildViews();
  BuildTabs();
  UpdateTimer = new QTimer(this);
  UpdateTimer->setSingleShot(true);
  MouseInteractTimer = new QTimer(this);
  MouseInteractTimer->setSingleShot(true);
  Tips->setText(Shown(BuiltInTips));
  BntOverPreview->setToolTip(Shown(BuiltInOverlayHint));
  ApplyTexts();
  // Copied after ApplyTexts, so the small button's tooltip has the same wording as the large
  // button, replaced or not.
  BntLargePreview2->setToolTip(BntLargePreview1->text());
  // Kept because the overlay button overwrites Label1 while it is held; BntOverPreviewMouseUp
  // restores the caption from here.
  FLeftCaption = Label1->text();
  Connect();
  resize(980, 700);
}

// Img3 can still be showing Img2's bitmap if the dialog goes away while the overlay button is
// down. It lets go here, before the base class destroys the child views one after the other.
TfIOPreviews::~TfIOPreviews() {
  Img3->SetSharedBitmap(nullptr);
}

// Only creates the widgets; BuildTabs places them once the page control exists too. Img3, the
// overlay, starts hidden.
void TfIOPreviews::BuildViews() {
  Label1 = Label(this, "Label1", "Before");
  Label2 = Label(this, "Label2", "After");
  ZoomLabel = Label(this, "ZoomLabel", "100%");
  ZoomLabel->setAlignment(Qt::AlignCenter);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Img1 = PreviewView(this, "Img1");
  Img2 = PreviewView(this, "Img2");
  Img3 = PreviewView(this, "Img3");
  Img3->hide();
  ZoomButtons(this, BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview);
  BntLargePreview2 = FlatButton(this, "BntLargePreview2", QStyle::SP_TitleBarMaxButton, "");
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setMaximumHeight(8);
  Label3 = Label(this, "Label3", "Original file size:");
  Label4 = Label(this, "Label4", "New file size:");
  SizeBefore = SizeLabel(this, "SizeBefore");
  SizeAfter = SizeLabel(this, "SizeAfter");
  Tips = Label(this, "Tips", "");
  Tips->setWordWrap(true);
  Tips->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Button1 = Button(this, "Button1", "OK");
  Button1->setDefault(true);
  Button2 = Button(this, "Button2", "Cancel");
  BntReset = Button(this, "BntReset", "Reset");
  BntLargePreview1 = Button(this, "BntLargePreview1", "Full Screen Compare");
}

// Creates one page per format as a child of the page control without adding it as a tab;
// FormActivate adds those the page set asks for. The dialog's main layout is built at the end.
void TfIOPreviews::BuildTabs() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The names must stay in the order of TIOPreviewTab, because the loop pairs them with TabSheet
  // by index.
  const char *const Names[iptCount] = {"TabSheetJPEG1", "TabSheetTIFF1", "TabSheetGIF1", "TabSheetBMP1",
                                       "TabSheetPCX1",  "TabSheetPNG1",  "TabSheetTGA1", "TabSheetJ20001"};
  for (int I = 0; I < iptCount; ++I) {
    TabSheet[I] = new QWidget(PageControl1);
    TabSheet[I]->setObjectName(QString::fromLatin1(Names[I]));
    // The page control shows the pages it holds; the others stay hidden.
    TabSheet[I]->hide();
  }
  // JPEG
  {
    QWidget *T = TabSheet[iptJPEG];
    // The controls below are created with the tab as parent, and adding them to the grid moves
    // them into the scrolled inner widget. The form pages work the same way.
    auto *Grid = new QGridLayout(ScrolledPage(T));
    Grid->setContentsMargins(12, 12, 12, 12);
    Grid->setHorizontalSpacing(10);
    Grid->setVerticalSpacing(8);
    Label23 = Label(T, "Label23", "Quality:");
    Edit22 = new QLineEdit(T);
    Edit22->setObjectName(QStringLiteral("Edit22"));
    // An empty field counts as an unfinished entry and passes the validator, so the change handler
    // can meet a text without a number.
    Edit22->setValidator(new QIntValidator(0, 100, Edit22));
    Edit22->setMaximumWidth(56);
    Edit22->setProperty("Tag", 1);
    TrackBar13 = new QSlider(Qt::Horizontal, T);
    TrackBar13->setObjectName(QStringLiteral("TrackBar13"));
    TrackBar13->setRange(0, 100);
    TrackBar13->setPageStep(10);
    TrackBar13->setTickInterval(5);
    TrackBar13->setTickPosition(QSlider::TicksBelow);
    TrackBar13->setProperty("Tag", 1);
    OriginalQuality = Label(T, "OriginalQuality", "Original quality:");
    // Stays hidden unless FormActivate finds that the source file is a JPEG whose quality can be
    // shown.
    OriginalQuality->hide();
    ComboBox13 = List(T, "ComboBox13", {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"});
    ComboBox1 = List(T, "ComboBox1", {"Disabled (Better Quality)", "Medium", "High (Smaller File Size)"});
    auto *Adv = new QGroupBox(QStringLiteral(" Advanced "), T);
    Adv->setObjectName(QStringLiteral("GroupBoxJPEG"));
    auto *AdvL = new QVBoxLayout(Adv);
    CheckBox2 = Check(Adv, "CheckBox2", "Optimize Huffman table:");
    CheckBox3 = Check(Adv, "CheckBox3", "Progressive:");
    AdvL->addWidget(CheckBox2);
    AdvL->addWidget(CheckBox3);
    Grid->addWidget(Label23, 0, 0);
    Grid->addWidget(Edit22, 0, 1);
    Grid->addWidget(TrackBar13, 0, 2, 1, 2);
    Grid->addWidget(OriginalQuality, 1, 2, 1, 2);
    Grid->addWidget(Label(T, "Label22", "Photometric:"), 2, 0);
    Grid->addWidget(ComboBox13, 2, 1, 1, 2);
    Grid->addWidget(Label(T, "Label1CS", "Color Subsampling:"), 3, 0);
    Grid->addWidget(ComboBox1, 3, 1, 1, 2);
    Grid->addWidget(Adv, 0, 4, 4, 1);
    Grid->setColumnStretch(3, 1);
    Grid->setRowStretch(4, 1);
  }
  // TIFF
  {
    QFormLayout *F = Form(ScrolledPage(TabSheet[iptTIFF]));
    // Left empty until FormActivate, since the list depends on whether an LZW compressor is
    // present. ApplyTexts therefore finds no items here to replace.
    ComboBox2 = List(TabSheet[iptTIFF], "ComboBox2", {});
    ComboBox3 = List(TabSheet[iptTIFF], "ComboBox3",
                     {"WhiteIsZero/Gray", "BlackIsZero/Gray", "RGB", "RGBPalette", "TranspMask", "CMYK", "YCbCr",
                      "CIELab"});
    ComboBox4 = Colors(TabSheet[iptTIFF], "ComboBox4", true);
    F->addRow(QStringLiteral("Compression:"), ComboBox2);
    F->addRow(QStringLiteral("Photometric:"), ComboBox3);
    F->addRow(QStringLiteral("Colors:"), ComboBox4);
  }
  // GIF
  {
    QFormLayout *F = Form(ScrolledPage(TabSheet[iptGIF]));
    ComboBox5 = List(TabSheet[iptGIF], "ComboBox5", {"B/W", "4", "8", "16", "32", "64", "128", "256"});
    CheckBox5 = Check(TabSheet[iptGIF], "CheckBox5", "Interlaced:");
    F->addRow(QStringLiteral("Colors:"), ComboBox5);
    F->addRow(CheckBox5);
  }
  // BMP, PCX
  {
    QFormLayout *F = Form(ScrolledPage(TabSheet[iptBMP]));
    ComboBox6 = List(TabSheet[iptBMP], "ComboBox6", {"UNCOMPRESSED", "RLE"});
    ComboBox7 = Colors(TabSheet[iptBMP], "ComboBox7", true);
    // Appended last as index 4, so the four items before it keep the same indices as in the TIFF
    // and PCX lists.
    ComboBox7->addItem(QStringLiteral("32-bit"));
    F->addRow(QStringLiteral("Compression:"), ComboBox6);
    F->addRow(QStringLiteral("Colors:"), ComboBox7);
    QFormLayout *G = Form(ScrolledPage(TabSheet[iptPCX]));
    ComboBox8 = List(TabSheet[iptPCX], "ComboBox8", {"UNCOMPRESSED", "RLE"});
    ComboBox9 = Colors(TabSheet[iptPCX], "ComboBox9", true);
    G->addRow(QStringLiteral("Compression:"), ComboBox8);
    G->addRow(QStringLiteral("Colors:"), ComboBox9);
  }
  // PNG
  {
    QWidget *T = TabSheet[iptPNG];
    QWidget *Page = ScrolledPage(T);
    auto *Columns = new QHBoxLayout(Page);
    Columns->setContentsMargins(0, 0, 0, 0);
    auto *Left = new QWidget(Page);
    QFormLayout *F = Form(Left);
    ComboBox10 = Colors(T, "ComboBox10", false);
    CheckBox6 = Check(T, "CheckBox6", "Interlaced:");
    auto *Group = new QGroupBox(QStringLiteral("Lossless Compression"), T);
    Group->setObjectName(QStringLiteral("GroupBoxPNG"));
    auto *GF = new QFormLayout(Group);
    ComboBox11 = List(Group, "ComboBox11", {"None", "Sub", "Paeth"});
    // The digits stand at the index equal to their number, with None at 0 and Max at 9; an item
    // inserted in between would shift them.
    ComboBox12 = List(Group, "ComboBox12", {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"});
    GF->addRow(QStringLiteral("Filter:"), ComboBox11);
    GF->addRow(QStringLiteral("Compression level:"), ComboBox12);
    F->addRow(QStringLiteral("Colors:"), ComboBox10);
    F->addRow(CheckBox6);
    // The compression settings beside the colours keep the page low.
    Columns->addWidget(Left);
    Columns->addWidget(Group, 1, Qt::AlignTop);
    Columns->addSpacing(12);
  }
  // TGA
  {
    QFormLayout *F = Form(ScrolledPage(TabSheet[iptTGA]));
    ComboBox14 = Colors(TabSheet[iptTGA], "ComboBox14", false);
    CheckBox1 = Check(TabSheet[iptTGA], "CheckBox1", "Compression:");
    F->addRow(QStringLiteral("Colors:"), ComboBox14);
    F->addRow(CheckBox1);
  }
  // JPEG 2000
  {
    QWidget *T = TabSheet[iptJ2000];
    QFormLayout *F = Form(ScrolledPage(T));
    Edit15 = new QLineEdit(T);
    Edit15->setObjectName(QStringLiteral("Edit15"));
    // The field and the slider cover the same 0 to 1000, as the JPEG pair covers the same 0 to
    // 100. The two ranges of a pair have to be changed together.
    Edit15->setValidator(new QIntValidator(0, 1000, Edit15));
    Edit15->setMaximumWidth(56);
    Edit15->setProperty("Tag", 1);
    TrackBar1 = new QSlider(Qt::Horizontal, T);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 1000);
    TrackBar1->setTickInterval(20);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setMinimumWidth(260);
    TrackBar1->setProperty("Tag", 1);
    auto *Row = new QHBoxLayout;
    Row->addWidget(Edit15);
    Row->addWidget(TrackBar1, 1);
    ComboBox15 = List(T, "ComboBox15", {"GrayScale", "RGB", "YCbCr"});
    F->addRow(QStringLiteral("Rate:"), Row);
    F->addRow(QStringLiteral("Photometric:"), ComboBox15);
  }
  // Stays hidden until FormActivate has added the tabs, so an empty page control is never seen.
  PageControl1->hide();

  // Views on top, the tabs and the sizes below.
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(10, 10, 10, 10);
  Main->setSpacing(6);
  auto *Captions = new QHBoxLayout;
  Captions->addWidget(Label1, 1);
  Captions->addWidget(ZoomLabel);
  Captions->addWidget(Label2, 1);
  Main->addLayout(Captions);
  auto *Views = new QGridLayout;
  Views->setHorizontalSpacing(6);
  Views->addWidget(Img1, 0, 0);
  // Img3 shares the grid cell of Img1, so the overlay covers the left view exactly and follows it
  // when the dialog is resized.
  Views->addWidget(Img3, 0, 0);
  Views->addWidget(Img2, 0, 1);
  Main->addLayout(Views, 1);
  auto *Tools = new QHBoxLayout;
  for (QToolButton *B : {BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview, BntLargePreview2})
    Tools->addWidget(B);
  Tools->addSpacing(12);
  Tools->addWidget(ProgressBar1, 1);
  Main->addLayout(Tools);
  auto *Bottom = new QHBoxLayout;
  Bottom->setSpacing(12);
  Bottom->addWidget(PageControl1, 3);
  auto *Side = new QVBoxLayout;
  auto *Sizes = new QFormLayout;
  Sizes->addRow(Label3, SizeBefore);
  Sizes->addRow(Label4, SizeAfter);
  Side->addLayout(Sizes);
  Side->addWidget(Tips, 1);
  Side->addWidget(BntLargePreview1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(BntReset);
  Buttons->addStretch(1);
  Buttons->addWidget(Button1);
  Buttons->addWidget(Button2);
  Side->addLayout(Buttons);
  Bottom->addLayout(Side, 2);
  Main->addLayout(Bottom);
}

// Replaces the English texts with the caller's, where these are switched on. An empty entry keeps
// the text already there, so a partly filled table still gives a usable dialog.
void TfIOPreviews::ApplyTexts() {
  if (!UseSavePreviewTexts)
    return;
  // Texts are numbered from 1 while the arrays start at 0: M(8) reads SavePreviewMessages[7].
  // FormActivate indexes the label array directly, without this shift.
  auto M = [](int N) { return SavePreviewMessages[N - 1]; };
  auto L = [](int N) { return SavePreviewLabels[N - 1]; };
  auto Set = [](QLabel *Label, const QString &Text) {
    if (!Text.isEmpty())
      Label->setText(Text);
  };
  if (!M(1).isEmpty())
    setWindowTitle(M(1));
  Set(Label1, M(8));
  Set(Label2, M(9));
  for (auto [B, N] : {std::pair{BntReset, 10}, {Button1, 11}, {Button2, 12}, {BntLargePreview1, 13}})
    if (!M(N).isEmpty())
      B->setText(M(N));
  Set(Label3, M(14));
  Set(Label4, M(15));
  for (auto [B, N] : {std::pair{BntOriginalSize, 17}, {BestFit, 18}, {BntZoomIn, 19}, {BntZoomOut, 20}})
    if (!M(N).isEmpty())
      B->setToolTip(M(N));
  if (!M(22).isEmpty())
    BntOverPreview->setToolTip(QString(M(22)).replace(u'\r', u'\n'));
  if (!M(23).isEmpty())
    Tips->setText(QString(M(23)).replace(u'\r', u'\n'));
  Set(Label23, L(1));
  // Labels of the form rows by their English caption.
  const std::pair<const char *, int> Rows[] = {{"Photometric:", 5}, {"Colors:", 8}, {"Compression:", 9},
                                               {"Filter:", 12},     {"Compression level:", 13}, {"Rate:", 14},
                                               {"Color Subsampling:", 21}};
  // The pages are children of the page control from BuildTabs on, so their labels are found before
  // any page is a tab. The match is by English caption, which serves repeats at once: "Colors:"
  // stands on six pages. Changing a caption in BuildTabs means changing it in Rows as well.
  for (QLabel *Lb : PageControl1->findChildren<QLabel *>())
    for (const auto &[Text, N] : Rows)
      if (Lb->text() == QLatin1String(Text) && !L(N).isEmpty())
        Lb->setText(L(N));
  for (auto [C, N] : {std::pair{CheckBox2, 6}, {CheckBox3, 7}, {CheckBox5, 10}, {CheckBox6, 10}, {CheckBox1, 9}})
    if (!L(N).isEmpty())
      C->setText(L(N));
  // Items are matched by text too, so "None" is replaced in both the filter and the level list. N
  // stays 0 for an item without a replacement, such as "RGB". Only the text changes; the index,
  // which carries the meaning, does not.
  for (QComboBox *C : PageControl1->findChildren<QComboBox *>())
    for (int I = 0; I < C->count(); ++I) {
      const QString T = C->itemText(I);
      int N = 0;
      if (T == QLatin1String("B/W"))
        N = 16;
      else if (T == QLatin1String("24-bit"))
        N = 17;
      else if (T == QLatin1String("GrayScale"))
        N = 18;
      else if (T == QLatin1String("None"))
        N = 19;
      else if (T == QLatin1String("Max"))
        N = 20;
      else if (T == QLatin1String("UNCOMPRESSED"))
        N = 15;
      if (N && !L(N).isEmpty())
        C->setItemText(I, L(N));
    }
  // The subsampling items are replaced by position, not by text: labels 22, 23 and 24 for indices
  // 0, 1 and 2.
  for (int I = 0; I < 3; ++I)
    if (!L(22 + I).isEmpty())
      ComboBox1->setItemText(I, L(22 + I));
  if (auto *G = PageControl1->findChild<QGroupBox *>(QStringLiteral("GroupBoxPNG")); G && !L(11).isEmpty())
    G->setTitle(L(11));
  if (auto *G = PageControl1->findChild<QGroupBox *>(QStringLiteral("GroupBoxJPEG")); G && !M(16).isEmpty())
    G->setTitle(M(16));
}

void TfIOPreviews::SetImage(TPxBitmap *Bitmap) {
  // With a null bitmap the view keeps the image it has and is merely refreshed.
  if (Bitmap)
    Img1->PxBitmap()->Assign(Bitmap);
  Img1->Update();
}

// Params has to be set before this call, since its file type helps to choose the pages; without
// it, type 0 is passed. The namespace qualifier is needed because the plain name would find this
// member.
bool TfIOPreviews::SelectPages(int PageSet) {
  return iopreviews::SelectPages(PageSet, Params ? Params->FILETYPE : 0, Pages);
}

// Gives the page's TIOPreviewTab number, which is not its position in the control: with only TIFF
// and PNG shown, PNG is at position 1 but its number is 5. The result is -1 when no page is
// current.
int TfIOPreviews::ActiveTab() const {
  QWidget *W = PageControl1->currentWidget();
  for (int I = 0; I < iptCount; ++I)
    if (TabSheet[I] == W)
      return I;
  return -1;
}

// The answer shifts the TIFF compression list: with LZW at index 5, JPEG is at 6 and PACKBITS at
// 7; without it they are at 5 and 6. Index conversions must use the same answer as the list was
// filled with.
bool TfIOPreviews::IsLZWAvailable() const {
  return TIFFLZWCompressor != nullptr;
}

// Switches the mutual following of the two views on or off. It is off while code places the views
// itself or the full-screen compare is open.
void TfIOPreviews::AttachViews(bool On) {
  if (!On) {
    Img1->OnViewChange = nullptr;
    Img2->OnViewChange = nullptr;
    return;
  }
  // Only Img1 writes the zoom label. A zoom made in Img2 gets there when Sync sets Img1: the
  // nested Follow returns at once, but the label is still updated.
  Img1->OnViewChange = [this](QObject *, int) {
    Sync.Follow(*Img1, *Img2, 1);
    ZoomLabel->setText(QString::number(std::lround(Img1->Zoom())) + u'%');
  };
  Img2->OnViewChange = [this](QObject *, int) { Sync.Follow(*Img2, *Img1, 2); };
}

void TfIOPreviews::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Centring and activation belong to the first showing only. FormActivate is queued, not called,
  // so that it runs after this event, when the views have the client sizes it calculates with.
  if (!FActivated) {
    CenterWindowOnMainMonitor(this);
    FActivated = true;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

// Fills the dialog in a fixed order: source facts, left view, tabs, TIFF list, controls, page
// sizes, first preview, right view. The view handlers are off throughout, so half-set positions
// are not copied across. An exception ends the filling quietly, and the handlers are attached
// again either way.
void TfIOPreviews::FormActivate() {
  AttachViews(false);
  try {
    // Without Params the rest is skipped, so the page control stays hidden and no preview is made.
    if (!Params)
      throw 0;
    SourceSize = 0;
    // GetFileSize gives -1 for a file it cannot find; the clamp turns that into 0, the value for
    // an unknown size.
    if (QFileInfo::exists(Params->FILENAME))
      SourceSize = std::max<int64_t>(0, GetFileSize(Params->FILENAME));
    NewSize = 0;
    // The quality is read from the file on disk, so both the chosen type and the file itself must
    // be JPEG; a PNG about to be saved as JPEG has no original quality.
    if (Params->FILETYPE == ioJPEG && SourceSize > 0 && FindFileFormat(Params->FILENAME, false) == ioJPEG) {
      const QString Text = UseSavePreviewTexts && !SavePreviewLabels[1].isEmpty() ? SavePreviewLabels[1]
                                                                                  : QStringLiteral("Original quality:");
      OriginalQuality->setText(Text + u' ' + QString::number(JpegQualityOfFile(Params->FILENAME)));
      OriginalQuality->show();
    }
    Img1->LockUpdate();
    Img1->SetZoom(100);
    // Starts at the middle of the image: 1000 zoomed pixels in a 400 pixel view give (1000 - 400)
    // / 2 = 300. An image smaller than the view would give a negative offset and is held at 0.
    Img1->SetViewXY(std::max(0, (Img1->ZoomedWidth() - Img1->ClientWidth()) / 2),
                    std::max(0, (Img1->ZoomedHeight() - Img1->ClientHeight()) / 2));
    Img1->UnlockUpdate();
    Ready = true;
    // Tabs in page order; the file type's own tab comes first when it is shown.
    while (PageControl1->count())
      PageControl1->removeTab(0);
    const int Own = TabOfFileType(Params->FILETYPE);
    const char *const Titles[iptCount] = {"JPEG", "TIFF", "GIF", "BMP", "PCX", "PNG", "TGA", "JPEG 2000"};
    for (int I = 0; I < iptCount; ++I) {
      if ((Pages & 1) || (Pages & (4 << I)))
        PageControl1->addTab(TabSheet[I], QString::fromLatin1(Titles[I]));
      else
        TabSheet[I]->hide();
    }
    // The file type's tab is made current but keeps its place in the row. If it is not among the
    // pages, the first tab added stays current.
    if (Own >= 0 && PageControl1->indexOf(TabSheet[Own]) >= 0)
      PageControl1->setCurrentWidget(TabSheet[Own]);
    ComboBox2->clear();
    // Element 14 is label 15, the text ApplyTexts gives the UNCOMPRESSED items of BMP and PCX.
    // Refilling the list leaves its first item selected, so the controls have to be set from the
    // parameters afterwards.
    ComboBox2->addItem(UseSavePreviewTexts && !SavePreviewLabels[14].isEmpty() ? SavePreviewLabels[14]
                                                                              : QStringLiteral("UNCOMPRESSED"));
    ComboBox2->addItems({QStringLiteral("CCITT1D"), QStringLiteral("G3FAX1D"), QStringLiteral("G3FAX2D"),
                         QStringLiteral("G4FAX")});
    if (IsLZWAvailable())
      ComboBox2->addItem(QStringLiteral("LZW"));
    ComboBox2->addItems({QStringLiteral("JPEG"), QStringLiteral("PACKBITS")});
    PageControl1->show();
    GetParams();
    SetControls();
    PageControl1Change();
    FitPages();
    // From here on a tab change runs PageControl1Change through its signal; the changes caused by
    // adding and selecting tabs above were ignored.
    FPreviewsAllowed = true;
    UpdatePreview();
    // The handlers are still detached, so Img2 has to be given Img1's zoom and position by hand,
    // and the label its first text.
    Img2->SetZoom(100);
    Img2->SetViewXY(Img1->ViewX(), Img1->ViewY());
    ZoomLabel->setText(QString::number(std::lround(Img1->Zoom())) + u'%');
  } catch (...) {
  }
  AttachViews(true);
}

void TfIOPreviews::PageControl1Change() {
  Ready = true;
  GetParams();
  SetControls();
}

// ---- Views and zoom

void TfIOPreviews::ZoomIn(TImgView *View) {
  ZoomStep(*View, true);
}

void TfIOPreviews::ZoomOut(TImgView *View) {
  ZoomStep(*View, false);
}

void TfIOPreviews::BestFitClick() {
  FitLeft(*Img1);
}

void TfIOPreviews::BntOriginalSizeClick() {
  ActualSize(*Img1, *Img2);
}

void TfIOPreviews::ViewKeyDown(int Key, bool Modifiers) {
  ZoomKey(*Img1, *Img2, Key, Modifiers);
}

// Shows the result in the left view's place while the button is down. A change still waiting for
// its timer is encoded first, so the overlay matches the current settings.
void TfIOPreviews::BntOverPreviewMouseDown() {
  if (UpdateTimer->isActive())
    UpdatePreview();
  // The overlay borrows Img2's bitmap instead of copying it, so the loan must be ended on release
  // and in the destructor.
  Img3->SetSharedBitmap(Img2->PxBitmap());
  ShowOverlay(*Img3, *Img2);
  BntOverPreview->setProperty("HintOff", true);
  Label1->setText(Label2->text());
}

// Hides the overlay before taking its bitmap away, so it is not seen empty, and then puts the left
// caption back.
void TfIOPreviews::BntOverPreviewMouseUp() {
  Img3->hide();
  Img3->SetSharedBitmap(nullptr);
  BntOverPreview->setProperty("HintOff", false);
  Label1->setText(FLeftCaption);
}

// Opens the full-screen compare on the current pair, first bringing a waiting preview up to date.
// The call blocks until the window closes, and the handlers, mouse modes and zoom buttons of this
// dialog are off meanwhile.
void TfIOPreviews::BntLargePreview1Click() {
  if (UpdateTimer->isActive())
    UpdatePreview();
  // The window has this dialog as its owner but is deleted at the end of this method, which also
  // removes it from the owner's children.
  auto Full = std::make_unique<TMyFullPreview>(this);
  // The image point at the left view's centre is passed on, so the compare can open at the same
  // spot.
  ViewCentrePoint(*Img1, Full->ViewCenterX, Full->ViewCenterY);
  Full->LeftCaption = FLeftCaption;
  Full->SourceViewLeft = Img1;
  Full->SourceViewRight = Img2;
  // The compare starts at 100 % or more: a left view fitted at 40 % opens at 100, one at 250 %
  // stays at 250.
  Full->StartZoom = std::max(Img1->Zoom(), 100.0);
  Full->SetBitmaps(Img1->PxBitmap(), Img2->PxBitmap());
  Full->SourceSize = SourceSize;
  Full->NewSize = NewSize;
  Full->SetTexts({BntOriginalSize->toolTip(), BestFit->toolTip(), BntZoomIn->toolTip(), BntZoomOut->toolTip(),
                  BntOverPreview->toolTip()},
                 Label1->text(), Label2->text());
  AttachViews(false);
  for (TImgView *V : {Img1, Img2, Img3})
    V->SetMouseInteract({});
  for (QToolButton *B : {BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview})
    B->setEnabled(false);
  if (FullPreviewRunner())
    FullPreviewRunner()(*Full);
  else
    Full->exec();
  AttachViews(true);
  for (QToolButton *B : {BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview})
    B->setEnabled(true);
  // Dragging comes back 200 ms after the window has closed, so mouse input left over from closing
  // it does not scroll the views.
  MouseInteractTimer->start(200);
}

void TfIOPreviews::Connect() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
  connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
  connect(BntLargePreview1, &QPushButton::clicked, this, [this] { BntLargePreview1Click(); });
  connect(BntLargePreview2, &QToolButton::clicked, this, [this] { BntLargePreview1Click(); });
  ConnectZoomButtons(BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, *Img1, *Img2);
  connect(BntOverPreview, &QToolButton::pressed, this, [this] { BntOverPreviewMouseDown(); });
  connect(BntOverPreview, &QToolButton::released, this, [this] { BntOverPreviewMouseUp(); });
  // A timeout that arrives while the dialog is hidden makes no preview.
  connect(UpdateTimer, &QTimer::timeout, this, [this] {
    if (isVisible())
      UpdatePreview();
  });
  connect(MouseInteractTimer, &QTimer::timeout, this, [this] {
    for (TImgView *V : {Img1, Img2, Img3})
      V->SetMouseInteract(miScroll);
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (FPreviewsAllowed)
      PageControl1Change();
  });
  WireViews(*Img1, *Img2, [this] { BntLargePreview1Click(); });
  // textEdited reports typing only, so code that writes the field from the slider does not come
  // back through this handler. The sliders, lists and check boxes also signal changes made by
  // code.
  connect(Edit22, &QLineEdit::textEdited, this, [this] { Edit22Change(); });
  connect(TrackBar13, &QSlider::valueChanged, this, [this] { JpegChange(TrackBar13); });
  for (QComboBox *C : {ComboBox13, ComboBox1})
    connect(C, &QComboBox::currentIndexChanged, this, [this, C] { JpegChange(C); });
  for (QCheckBox *C : {CheckBox2, CheckBox3})
    connect(C, &QCheckBox::toggled, this, [this, C] { JpegChange(C); });
  connect(Edit15, &QLineEdit::textEdited, this, [this] { Edit15Change(); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { J2000Change(TrackBar1); });
  connect(ComboBox15, &QComboBox::currentIndexChanged, this, [this] { J2000Change(ComboBox15); });
  for (QComboBox *C : {ComboBox2, ComboBox3, ComboBox4})
    connect(C, &QComboBox::currentIndexChanged, this, [this, C] { TiffChange(C); });
  // The pages whose controls need no handler of their own share SimpleTabChange, which is told
  // just the tab. A control added to one of them needs an entry here to refresh the preview.
  const std::pair<QWidget *, int> Simple[] = {{ComboBox5, iptGIF},  {CheckBox5, iptGIF},  {ComboBox6, iptBMP},
                                              {ComboBox7, iptBMP},  {ComboBox8, iptPCX},  {ComboBox9, iptPCX},
                                              {ComboBox10, iptPNG}, {CheckBox6, iptPNG},  {ComboBox11, iptPNG},
                                              {ComboBox12, iptPNG}, {ComboBox14, iptTGA}, {CheckBox1, iptTGA}};
  for (const auto &[W, Tab] : Simple) {
    // The init capture makes a copy of Tab, because a structured binding cannot be captured by its
    // plain name before C++20.
    if (auto *C = qobject_cast<QComboBox *>(W))
      connect(C, &QComboBox::currentIndexChanged, this, [this, Tab = Tab] { SimpleTabChange(Tab); });
    else if (auto *B = qobject_cast<QCheckBox *>(W))
      connect(B, &QCheckBox::toggled, this, [this, Tab = Tab] { SimpleTabChange(Tab); });
  }
  // On the JPEG and JPEG 2000 tabs the two views share the bar: 60 % from Img1 shows as 30, and 60
  // % from Img2 as 50 + 30 = 80. On the other tabs each runs over the whole bar.
  Img1->IO()->OnProgress = [this](QObject *, int Percent) {
    const int Tab = ActiveTab();
    ProgressBar1->setValue(Tab == iptJPEG || Tab == iptJ2000 ? Percent / 2 : Percent);
  };
  Img2->IO()->OnProgress = [this](QObject *, int Percent) {
    const int Tab = ActiveTab();
    ProgressBar1->setValue(Tab == iptJPEG || Tab == iptJ2000 ? 50 + Percent / 2 : Percent);
  };
}

void TfIOPreviews::FitPages() {
  // The sizes asked for may be too small for the font: the page control grows, never shrinks.
  if (layout())
    layout()->activate();
  // Need is the largest width and the largest height over the pages, taken separately: 400 x 150
  // and 300 x 220 give 400 x 220. Have is measured on the current page only, since the layout of
  // pages not shown may be out of date.
  QSize Need;
  QSize Have;
  for (int I = 0; I < PageControl1->count(); ++I)
    if (auto *Scroll = PageControl1->widget(I)->findChild<QScrollArea *>()) {
      Need = Need.expandedTo(Scroll->widget()->sizeHint());
      if (PageControl1->widget(I) == PageControl1->currentWidget())
        Have = Scroll->viewport()->size();
    }
  // Without a measured viewport there is nothing to compare with, so no size is changed.
  if (Have.isEmpty())
    return;
  const int GrowW = Need.width() - Have.width();
  if (GrowW > 0) {
    // The shortfall is added to the control's own width, which includes the frame around the
    // viewport; setting the needed width itself would come out too small.
    PageControl1->setMinimumWidth(PageControl1->width() + GrowW);
    layout()->activate();
    // The layout is activated first so that the hint includes the new minimum; expandedTo keeps a
    // dialog that is already larger at its size.
    resize(size().expandedTo(minimumSizeHint()));
    layout()->activate();
  }
  // The tips beside the pages take the height the page control has: it grows for them too, until
  // they fit (a row taller than the page control gives them less than it grows).
  int GrowH = Need.height() - Have.height();
  // The first round covers the pages and the tips; GrowH is then 0, so later rounds serve the tips
  // alone. Each one measures again after the layout has settled, and four rounds bound the loop if
  // the tips never fit.
  for (int Round = 0; Round < 4; ++Round) {
    GrowH = std::max(GrowH, Tips->heightForWidth(Tips->width()) - Tips->height());
    if (GrowH <= 0)
      break;
    // Equal limits mean a fixed height, as the simplified dialog sets; it is fixed again at the
    // larger value. Otherwise only the minimum rises and the user can still enlarge the control.
    if (PageControl1->minimumHeight() == PageControl1->maximumHeight())
      PageControl1->setFixedHeight(PageControl1->height() + GrowH);
    else
      PageControl1->setMinimumHeight(PageControl1->height() + GrowH);
    layout()->activate();
    resize(size().expandedTo(minimumSizeHint()));
    layout()->activate();
    GrowH = 0;
  }
}

// OK, Cancel and the window's close button all end here, so a waiting preview is dropped before
// the dialog closes.
void TfIOPreviews::done(int Result) {
  UpdateTimer->stop();
  QDialog::done(Result);
}

// ---- The factory

bool RunIOPreviewsDialog(TIOPreviewsRequest &Request) {
  // Missing input answers false, as does a page set with nothing to show further down; the caller
  // cannot tell either from Cancel.
  if (!Request.Params || !Request.Image)
    return false;
  TfIOPreviews Dialog(QApplication::activeWindow());
  // The request's caption gives way whenever replacement texts are in use, even if their title
  // entry is empty.
  if (!Request.Caption.isEmpty() && !UseSavePreviewTexts)
    Dialog.setWindowTitle(Request.Caption);
  // Set before SelectPages, which reads the file type from it, and before the dialog is shown,
  // since FormActivate does nothing without it. The object stays the caller's and must outlive the
  // dialog.
  Dialog.Params = Request.Params;
  Dialog.BWConversionMode = Request.BWConversionMode;
  Dialog.LockPreview = Request.LockPreview;
  // The engine's preview font, drawn smooth like the rest of the window.
  QFont Font = Request.Font.ToQFont();
  Font.setStyleStrategy(QFont::PreferDefault);
  Dialog.setFont(Font);
  if (Request.Simplified && Request.PageControlHeight > 0) {
    // A fixed height to start with; FitPages raises it on activation if the controls or the tips
    // need more.
    Dialog.PageControl1->setFixedHeight(Request.PageControlHeight);
    // The tips take the page control's height, which grows for them when they are shown.
    Dialog.Tips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    Dialog.resize(Dialog.width(), Request.DialogHeight);
  }
  if (!Dialog.SelectPages(Request.Pages))
    return false;
  Dialog.SetImage(Request.Image);
  Dialog.Img1->IO()->AssignParams(Request.Params);
  // Called before the dialog is actually visible, so the callback can still adjust it, but
  // FormActivate has not yet filled the tabs.
  if (Request.OnShow)
    Request.OnShow(&Dialog);
  // An installed runner takes the place of the modal loop, and its answer is judged in the same
  // way: only Accepted counts as true.
  if (TfIOPreviews::Runner())
    return TfIOPreviews::Runner()(Dialog) == QDialog::Accepted;
  return Dialog.exec() == QDialog::Accepted;
}

void RegisterIOPreviewsDialog() {
  SetIOPreviewsFactory([](TIOPreviewsRequest &R) { return RunIOPreviewsDialog(R); });
}
