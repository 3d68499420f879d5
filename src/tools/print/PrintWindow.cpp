// TPrintWindow: its controls, the option handlers and the strip.
#include "tools/print/PrintWindow.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "imagecore/PxBitmap.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "controls/ThumbCaption.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/WindowUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/ToolWindowParts.h"
#include "tools/print/PrintWindow_p.h"

// ---- TPrintEdit

TPrintEdit::TPrintEdit(QWidget *Parent) : QAbstractSpinBox(Parent) {
  setAccelerated(false);
  setKeyboardTracking(true);
  // textChanged also fires when the program sets the text, so OnChange runs after SetText as well
  // as after typing. It may still be empty, since the owner sets it after construction.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (OnChange)
      OnChange();
  });
}

QString TPrintEdit::Text() const {
  return lineEdit()->text();
}

void TPrintEdit::SetText(const QString &Value) {
  lineEdit()->setText(Value);
}

// The edit has no number of its own: the signed step count goes to OnStep, whose handler reads the
// text, limits the result and writes it back.
void TPrintEdit::stepBy(int Steps) {
  if (OnStep)
    OnStep(Steps);
}

namespace printwindow {

double ReadNumber(const QString &Text, double Default) {
  QString T = Text.trimmed();
  T.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double V = QLocale::c().toDouble(T, &Ok);
  return Ok && std::isfinite(V) ? V : Default;
}

// Writes a dot whatever the system's locale, which ReadNumber reads back.
QString TwoDecimals(double Value) {
  return QString::number(Value, 'f', 2);
}

TProgramSettings &Settings() {
  // The one fallback object lives until the program ends, so windows without a main window share
  // it and see each other's changes. The reference is writable: what FormShow stores through it
  // goes into the settings themselves.
  static TProgramSettings Fallback; // windows made without a main window (tools, tests)
  return MainWin && MainWin->ProgramSettings() ? *MainWin->ProgramSettings() : Fallback;
}

} // namespace printwindow

using namespace printwindow;

// ---- The window

bool TPrintWindow::PrinterAvailable() {
  return !Printer()->Printers().isEmpty();
}

// The order matters: the printer list and TempImg must exist before they are filled or asked for
// their IO, and the language is applied once the controls are there.
TPrintWindow::TPrintWindow(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("PrintWindow"));
  setWindowTitle(QStringLiteral("Print"));
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *Texts[] = {"No image is selected.",
                         "No image is listed in the list.",
                         "Process",
                         "Collecting Images...",
                         "Print  -  %1% image(s)",
                         "Printing Images...",
                         "%1% - %2% Image(s)",
                         "These images could not be printed:",
                         "Printing failed."};
  // The place in Texts decides the property: item 0 becomes S01 and item 4 becomes S05, the window
  // caption. Inserting a text in the middle would shift the ones after it, and the bound must
  // match the array's length.
  for (int I = 0; I < 9; ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));
  BuildControls();
  // FormCreate.
  FillPrinterList();
  // TempImg is made at the end of BuildControls, so this cannot move above that call.
  PrintIO = TempImg->IO();
  ImgMView1->SelectionColor = palette().color(QPalette::Highlight);
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // Taken after ApplyLanguage, so that UpdateUnitCaptions adds the unit to the caption in the
  // chosen language.
  FMarginsCaption = MarginsFrame->title();
}

TPrintWindow::~TPrintWindow() = default;

// Goes through the application's messager when there is one, otherwise through the plain
// MessageDlg. DlgType is a TMsgDlgType passed as int.
void TPrintWindow::Say(const QString &Text, int DlgType) {
  if (FApp && FApp->GetMessager())
    FApp->GetMessager()->MessageDlg(Text, TMsgDlgType(DlgType), mbOKOnly);
  else
    MessageDlg(Text, TMsgDlgType(DlgType), mbOKOnly);
}

// Builds the controls from left to right and connects them. MakeEdit hooks up OnChange at once, so
// the SetText calls below already reach printpreview while ImgView1 and TempImg do not exist yet.
// FormActivate raises PreviewReady much later. Combo boxes are connected after addItems, because
// the first item added changes the index and would run their handlers too early.
void TPrintWindow::BuildControls() {
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(10, 10, 10, 10);
  Root->setSpacing(8);
  auto *Columns = new QHBoxLayout;
  Columns->setSpacing(10);
  Root->addLayout(Columns, 1);

  // The image list.
  auto *ListBox = Named(new QGroupBox(QStringLiteral("Image List"), this), "GroupBox1");
  auto *ListLayout = new QVBoxLayout(ListBox);
  ImgMView1 = Named(new TImgMView(ListBox), "ImgMView1");
  ImgMView1->ThumbWidth = 150;
  ImgMView1->ThumbHeight = 120;
  ImgMView1->BottomGap = 24;
  ImgMView1->ShowFileNames = false;
  ImgMView1->WheelStep = 200;
  ImgMView1->SetGridWidth(1);
  ImgMView1->setMinimumWidth(ImgMView1->ThumbWidth + 2 * ImgMView1->HorizBorder + 24);
  // Without tracking, mouse moves arrive only while a button is held, and eventFilter could not
  // give the list the focus on hovering.
  ImgMView1->viewport()->setMouseTracking(true);
  ImgMView1->viewport()->installEventFilter(this);
  ImgMView1->OnImageSelect = [this](TImgMView *, int Index) { ImgMView1ImageSelect(Index); };
  BindStripHandlers(
      ImgMView1, [this] { RemoveSelected(); },
      [this](int Index, QPainter &P, const QRect &Cell) { ImgMView1ImageDraw(Index, P, Cell); });
  ListLayout->addWidget(ImgMView1, 1);
  auto *ListButtons = new QHBoxLayout;
  BntAdd = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("Add"), ListBox), "BntAdd");
  BntRemove = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QStringLiteral("Remove"), ListBox),
                    "BntRemove");
  ListButtons->addWidget(BntAdd);
  ListButtons->addWidget(BntRemove);
  ListLayout->addLayout(ListButtons);
  Columns->addWidget(ListBox);
  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });

  // The options.
  auto *Options = new QVBoxLayout;
  Options->setSpacing(6);
  Columns->addLayout(Options);

  auto *PrinterBox = Named(new QGroupBox(QStringLiteral("Printer"), this), "GroupBox2");
  auto *PrinterLayout = new QHBoxLayout(PrinterBox);
  Printer_List = Named(new QComboBox(PrinterBox), "Printer_List");
  Printer_List->setMinimumWidth(160);
  BntSetup = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-page-setup")), QStringLiteral("Print Setup"),
                                   PrinterBox),
                   "BntSetup");
  PrinterLayout->addWidget(Printer_List, 1);
  PrinterLayout->addWidget(BntSetup);
  Options->addWidget(PrinterBox);
  connect(Printer_List, &QComboBox::currentIndexChanged, this, [this] { Printer_ListChange(); });
  connect(BntSetup, &QPushButton::clicked, this, [this] { BntSetupClick(); });

  auto *Middle = new QHBoxLayout;
  Options->addLayout(Middle);
  MarginsFrame = Named(new QGroupBox(QStringLiteral("Margins"), this), "GroupBox3");
  auto *MarginsLayout = new QGridLayout(MarginsFrame);
  // Makes the eight number fields. Each change of text asks for a new preview, whether typed,
  // stepped or set by the program. OnStep is left to the caller because lengths, gamma and copies
  // step by different rules.
  auto MakeEdit = [this](QWidget *Parent, const char *Name) {
    auto *E = Named(new TPrintEdit(Parent), Name);
    E->setMinimumWidth(70);
    E->OnChange = [this] { printpreview(); };
    return E;
  };
  Edit1 = MakeEdit(MarginsFrame, "Edit1");
  Edit2 = MakeEdit(MarginsFrame, "Edit2");
  Edit3 = MakeEdit(MarginsFrame, "Edit3");
  Edit4 = MakeEdit(MarginsFrame, "Edit4");
  const std::pair<const char *, TPrintEdit *> Margins[] = {
      {"Top:", Edit1}, {"Left:", Edit2}, {"Right:", Edit3}, {"Bottom:", Edit4}};
  int Row = 0;
  for (const auto &[Caption, E] : Margins) {
    MarginsLayout->addWidget(new QLabel(QString::fromLatin1(Caption), MarginsFrame), Row, 0);
    MarginsLayout->addWidget(E, Row++, 1);
    // E is a structured binding, which a lambda can capture only from C++20 on. The copied pointer
    // also outlives the loop, which the handler needs.
    TPrintEdit *Edit = E;
    E->OnStep = [this, Edit](int Steps) { StepValue(Edit, Steps); };
  }
  Middle->addWidget(MarginsFrame);

  auto *PositionBox = Named(new QGroupBox(QStringLiteral("Position "), this), "GroupBox4");
  auto *PositionLayout = new QGridLayout(PositionBox);
  PositionLayout->setSpacing(2);
  PositionGroup = new QButtonGroup(this);
  PositionGroup->setExclusive(true);
  const char *Arrows[] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25CF", "\u2192", "\u2199", "\u2193", "\u2198"};
  for (int I = 0; I < 9; ++I) {
    auto *B = new QToolButton(PositionBox);
    B->setObjectName(QStringLiteral("SpeedButton%1").arg(I + 1));
    B->setText(QString::fromUtf8(Arrows[I]));
    B->setCheckable(true);
    B->setFixedSize(30, 30);
    SpeedButton[I] = B;
    // Ids run from 1 at the top left, row by row, to 9 at the bottom right, the same numbers as
    // Print_Position. I = 5 gives id 6 in row 1, column 2: the right arrow.
    PositionGroup->addButton(B, I + 1);
    PositionLayout->addWidget(B, I / 3, I % 3);
  }
  SpeedButton[4]->setChecked(true);
  // idClicked comes only from a click, not from setChecked. Code that checks a button itself has
  // to call for the preview on its own, as BntResetClick does.
  connect(PositionGroup, &QButtonGroup::idClicked, this, [this] { printpreview(); });
  Middle->addWidget(PositionBox);

  auto *SizeBox = Named(new QGroupBox(QStringLiteral("Size "), this), "GroupBox5");
  auto *SizeLayout = new QGridLayout(SizeBox);
  ComboBox1 = Named(new QComboBox(SizeBox), "ComboBox1");
  ComboBox1->addItems({QStringLiteral("Normal"), QStringLiteral("Fit to page"), QStringLiteral("Stretch to page"),
                       QStringLiteral("Specified size")});
  WidthLabel = Named(new QLabel(QStringLiteral(" Width:"), SizeBox), "Label5");
  HeightLabel = Named(new QLabel(QStringLiteral(" Height:"), SizeBox), "Label6");
  Edit5 = MakeEdit(SizeBox, "Edit5");
  Edit6 = MakeEdit(SizeBox, "Edit6");
  Edit5->SetText(QStringLiteral("6"));
  Edit6->SetText(QStringLiteral("4"));
  Edit5->OnStep = [this](int Steps) { StepValue(Edit5, Steps); };
  Edit6->OnStep = [this](int Steps) { StepValue(Edit6, Steps); };
  Label7 = Named(new QLabel(QStringLiteral("inch"), SizeBox), "Label7");
  Label8 = Named(new QLabel(QStringLiteral("inch"), SizeBox), "Label8");
  ChkAspectRatio = Named(new QCheckBox(QStringLiteral("Preserve aspect ratio"), SizeBox), "ChkAspectRatio");
  SizeLayout->addWidget(ComboBox1, 0, 0, 1, 3);
  SizeLayout->addWidget(WidthLabel, 1, 0);
  SizeLayout->addWidget(Edit5, 1, 1);
  SizeLayout->addWidget(Label7, 1, 2);
  SizeLayout->addWidget(HeightLabel, 2, 0);
  SizeLayout->addWidget(Edit6, 2, 1);
  SizeLayout->addWidget(Label8, 2, 2);
  SizeLayout->addWidget(ChkAspectRatio, 3, 0, 1, 3);
  Options->addWidget(SizeBox);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ChkAspectRatio, &QCheckBox::toggled, this, [this] { printpreview(); });

  auto *Lower = new QGridLayout;
  Lower->setHorizontalSpacing(10);
  Options->addLayout(Lower);
  auto *GammaBox = Named(new QGroupBox(QStringLiteral("Gamma correction "), this), "GroupBox6");
  auto *GammaLayout = new QHBoxLayout(GammaBox);
  Edit7 = MakeEdit(GammaBox, "Edit7");
  Edit7->SetText(QStringLiteral("1"));
  Edit7->OnStep = [this](int Steps) { StepGamma(Steps); };
  GammaLayout->addWidget(new QLabel(QStringLiteral("Value:"), GammaBox));
  GammaLayout->addWidget(Edit7, 1);
  Lower->addWidget(GammaBox, 0, 0);
  auto *UnitBox = Named(new QGroupBox(QStringLiteral("Measurement units "), this), "GroupBox7");
  auto *UnitLayout = new QHBoxLayout(UnitBox);
  ComboBox2 = Named(new QComboBox(UnitBox), "ComboBox2");
  ComboBox2->addItems({QStringLiteral("inch"), QStringLiteral("cm")});
  UnitLayout->addWidget(ComboBox2);
  Lower->addWidget(UnitBox, 0, 1);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  auto *OrientationBox = Named(new QGroupBox(QStringLiteral("Orientation"), this), "GroupBox8");
  auto *OrientationLayout = new QHBoxLayout(OrientationBox);
  RadPortrait = Named(new QRadioButton(QStringLiteral("Portrait"), OrientationBox), "RadPortrait");
  RadLandscape = Named(new QRadioButton(QStringLiteral("Landscape"), OrientationBox), "RadLandscape");
  RadLandscape->setChecked(true);
  OrientationLayout->addWidget(RadPortrait);
  OrientationLayout->addWidget(RadLandscape);
  Lower->addWidget(OrientationBox, 1, 0);
  // One connection serves both buttons: they share a parent and exclude each other, so choosing
  // Portrait also toggles Landscape.
  connect(RadLandscape, &QRadioButton::toggled, this, [this] { printpreview(); });
  auto *CopiesBox = Named(new QGroupBox(QStringLiteral("Copies"), this), "GroupBox9");
  auto *CopiesLayout = new QHBoxLayout(CopiesBox);
  Edit8 = MakeEdit(CopiesBox, "Edit8");
  Edit8->SetText(QStringLiteral("1"));
  Edit8->setMinimumWidth(50);
  Edit8->OnStep = [this](int Steps) { StepCopies(Steps); };
  CopiesLayout->addWidget(new QLabel(QStringLiteral("Number of copies:"), CopiesBox));
  CopiesLayout->addWidget(Edit8, 1);
  Lower->addWidget(CopiesBox, 1, 1);
  Options->addStretch(1);

  // The preview.
  auto *PreviewBox = Named(new QGroupBox(QStringLiteral("Preview "), this), "GroupBox10");
  auto *PreviewLayout = new QVBoxLayout(PreviewBox);
  ImgView1 = Named(new TImgView(PreviewBox), "ImgView1");
  ImgView1->SetScrollBars(ivsbNone);
  ImgView1->SetBackground(TColor(0x808080));
  ImgView1->setMinimumSize(220, 220);
  ImgView1->setFocusPolicy(Qt::NoFocus);
  PreviewLayout->addWidget(ImgView1, 1);
  ChkPrintCurrentPage = Named(new QCheckBox(QStringLiteral("Print current page only"), PreviewBox), "ChkPrintCurrentPage");
  // Stays hidden until ImgMView1ImageSelect finds more than one image or page to choose from.
  ChkPrintCurrentPage->setVisible(false);
  PreviewLayout->addWidget(ChkPrintCurrentPage);
  Columns->addWidget(PreviewBox, 1);
  connect(ChkPrintCurrentPage, &QCheckBox::toggled, this, [this] { printpreview(); });

  // The buttons.
  auto *Buttons = new QHBoxLayout;
  BntReset = Named(new QPushButton(QStringLiteral("Reset"), this), "BntReset");
  Button1 = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Print"), this),
                  "Button1");
  Button2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
  Button1->setDefault(true);
  for (QPushButton *B : {BntReset, Button1, Button2})
    B->setMinimumWidth(90);
  Buttons->addWidget(BntReset);
  Buttons->addStretch(1);
  Buttons->addWidget(Button1);
  Buttons->addWidget(Button2);
  Root->addLayout(Buttons);
  connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { PrintImages(); });
  connect(Button2, &QPushButton::clicked, this, [this] { reject(); });

  TempImg = Named(new TImgView(this), "TempImg");
  // TempImg is in no layout. Left visible, it would appear over the other controls when the window
  // is shown.
  TempImg->hide();
}

void TPrintWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // FormShow loads the settings, so a second show must not run it again: it would overwrite what
  // the user has entered.
  if (!FShown)
    FormShow();
}

void TPrintWindow::changeEvent(QEvent *Event) {
  QDialog::changeEvent(Event);
  // ActivationChange comes both when the window gains and when it loses activation; isActiveWindow
  // picks out the gain.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow())
    FormActivate();
}

bool TPrintWindow::eventFilter(QObject *Watched, QEvent *Event) {
  // The list takes the focus when the pointer moves over it. The event still goes on to the base
  // class and is not swallowed.
  if (Watched == ImgMView1->viewport() && Event->type() == QEvent::MouseMove)
    SafeSetFocus(ImgMView1);
  return QDialog::eventFilter(Watched, Event);
}

// Fills the controls from the settings, once. Lengths and gamma are stored in thousandths, so 300
// is shown as 0.30. FFilling is up during the fill, and the closing ComboBox1Change asks for the
// preview after it is cleared.
void TPrintWindow::FormShow() {
  FShown = true;
  TProgramSettings &S = Settings();
  // The stored lengths follow the program-wide unit.
  double Factor = 1;
  if (S.DefaultUnit != S.Print_Unit) {
    S.Print_Unit = S.DefaultUnit;
    // Only a changed unit converts. Print_Unit 1 is cm, so a change to it multiplies by 2.54 and a
    // change away from it divides.
    Factor = S.Print_Unit == 1 ? 2.54 : 1 / 2.54;
  }
  FFilling = true;
  // This can run ComboBox2Change, which may convert the texts the fields hold at this point. That
  // does no harm, because the loop below sets all six from the settings.
  ComboBox2->setCurrentIndex(S.Print_Unit == 1 ? 1 : 0);
  UnitKind = S.Print_Unit == 1 ? 3 : 2;
  UpdateUnitCaptions();
  for (const auto &[E, Stored] : StoredLengths(S)) {
    E->SetText(TwoDecimals(*Stored * Factor / 1000));
    // After a conversion the stored value follows the rounded text: 300 in inches becomes 0.762
    // cm, is shown as 0.76 and stored as 760. With the unit unchanged the stored value keeps its
    // third decimal.
    if (Factor != 1)
      *Stored = qint32(std::nearbyint(ReadNumber(E->Text(), 0) * 1000));
  }
  ChkAspectRatio->setChecked(S.Print_AspectRatio);
  (S.Print_Position >= 1 && S.Print_Position <= 9 ? SpeedButton[S.Print_Position - 1] : SpeedButton[4])->setChecked(true);
  (S.Print_Orientation != 0 ? RadLandscape : RadPortrait)->setChecked(true);
  Edit7->SetText(TwoDecimals(S.Print_GammaCorrection / 1000.0));
  // An index outside 0 to 3 falls back to Normal, as a position outside 1 to 9 falls back to the
  // centre above.
  ComboBox1->setCurrentIndex(S.Print_Size >= 0 && S.Print_Size <= 3 ? S.Print_Size : 0);
  FFilling = false;
  // Called directly because setCurrentIndex sends no signal when the index stays the same, and the
  // size fields still need to be shown or hidden.
  ComboBox1Change();
  if (ComboBox1->currentIndex() < 0)
    ComboBox1->setCurrentIndex(1);
  if (MainWin) {
    MainWin->SetFormClientSize(this, 830, 546);
    MainWin->CenterOnMainMonitor(this);
  } else {
    resize(830, 546);
  }
}

// Pairs each length field with its setting. The pointers lead into S, so writing through them
// changes the settings, and they are valid only as long as S is.
std::array<std::pair<TPrintEdit *, qint32 *>, 6> TPrintWindow::StoredLengths(TProgramSettings &S) {
  return {{{Edit1, &S.Print_Top},
           {Edit2, &S.Print_Left},
           {Edit3, &S.Print_Right},
           {Edit4, &S.Print_Bottem},
           {Edit5, &S.Print_CustomedWidth},
           {Edit6, &S.Print_CustomedHeight}}};
}

void TPrintWindow::FormActivate() {
  // The first activation shows item 0 and lets the preview draw; later ones keep the selection.
  if (FActivated)
    return;
  // Set before the selection below, because ImgMView1ImageSelect loads nothing while it is false.
  FActivated = true;
  ImgMView1->verticalScrollBar()->setValue(0);
  if (!FileList.isEmpty()) {
    // A change of selection is reported through OnImageSelect. When item 0 is already selected
    // there is no change to report, so the handler is called directly to load the picture.
    if (ImgMView1->SelectedImage() != 0)
      ImgMView1->SetSelectedImage(0);
    else
      ImgMView1ImageSelect(0);
  }
  // Raised after the first picture is loaded. Earlier printpreview calls came before this point,
  // hence the explicit one that follows.
  PreviewReady = true;
  printpreview();
  SafeSetFocus(ImgMView1);
}

// Adds one item and returns its index. Picture may be null or empty; the item then gets its name
// and page count but no image here. A page count below 1 is stored as 1. The window caption is not
// touched, so the caller runs UpdateCaption when its images are in.
int TPrintWindow::AddImage(const QString &FileName, TPxBitmap *Picture, int Pages) {
  const int I = ImgMView1->AppendImage();
  if (Picture && !Picture->IsEmpty())
    ImgMView1->SetImage(I, Picture);
  ImgMView1->SetImageFileName(I, FileName);
  ImgMView1->SetImagePageCount(I, std::max(1, Pages));
  // FileList runs parallel to the image list, and both are read with the same index. min keeps the
  // insert position within the list should it be the shorter one.
  FileList.insert(std::min<qsizetype>(I, FileList.size()), FileName);
  return I;
}

void TPrintWindow::UpdateCaption() {
  // S05 carries %1% for the number of images; with three images the English text reads "Print  -
  // 3 image(s)".
  setWindowTitle(FillMessageArgs(MyStringCollection->S05(), QString::number(ImgMView1->ImageCount())));
}

// Shows the chosen item. Index is checked against both lists, as they are changed one after the
// other. Before the first activation only the check box is updated.
void TPrintWindow::ImgMView1ImageSelect(int Index) {
  if (Index < 0 || Index >= ImgMView1->ImageCount() || Index >= FileList.size())
    return;
  ChkPrintCurrentPage->setVisible(ImgMView1->ImageCount() > 1 || ImgMView1->ImagePageCount(Index) > 1);
  if (!FActivated)
    return; // the first activation shows it
  LoadImageForPrint(FileList[Index], 1, true);
  TempImg->Update();
  printpreview();
}

void TPrintWindow::RemoveSelected() {
  const int I = ImgMView1->SelectedImage();
  if (I < 0 || I >= ImgMView1->ImageCount()) {
    Say(MyStringCollection->S01(), mtInformation);
    return;
  }
  ImgMView1->DeleteImage(I);
  // The name goes before any new selection is made, since ImgMView1ImageSelect looks the file up
  // in FileList by the same index.
  if (I < FileList.size())
    FileList.removeAt(I);
  UpdateCaption();
  // The item that moves into the gap is selected, or the new last one: removing index 2 of three
  // gives min(2, 1) = 1. Removing the only item gives -1, and the picture is cleared.
  const int Next = std::min(I, ImgMView1->ImageCount() - 1);
  // When the list already has Next selected, setting it again would be no change, so the branch
  // below calls the handler to load the new picture at that index.
  if (Next >= 0 && ImgMView1->SelectedImage() != Next)
    ImgMView1->SetSelectedImage(Next);
  else if (Next >= 0)
    ImgMView1ImageSelect(Next);
  else {
    TempImg->Clear();
    printpreview();
  }
}

void TPrintWindow::ComboBox1Change() {
  // Index 3 is "Specified size", the only mode that uses the width, height and aspect ratio
  // controls.
  const bool Specified = ComboBox1->currentIndex() == 3;
  for (QWidget *W : std::initializer_list<QWidget *>{WidthLabel, HeightLabel, Edit5, Edit6, Label7, Label8, ChkAspectRatio})
    W->setVisible(Specified);
  printpreview();
}

void TPrintWindow::ComboBox2Change() {
  const int Kind = ComboBox2->currentText() == QLatin1String("cm") ? 3 : 2;
  // UnitKind (2 inch, 3 cm) is the unit the texts are in now. Comparing with it keeps a repeated
  // call from converting them twice.
  if (Kind != UnitKind) {
    const double F = UnitKind == 3 ? 1 / 2.54 : 2.54;
    UnitKind = Kind;
    const bool WasFilling = FFilling;
    // The earlier value is put back afterwards because FormShow changes the unit box during its
    // own fill, which must stay marked as one.
    FFilling = true;
    for (TPrintEdit *E : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
      E->SetText(TwoDecimals(ReadNumber(E->Text(), 0) * F));
    FFilling = WasFilling;
  }
  UpdateUnitCaptions();
  printpreview();
}

void TPrintWindow::StepValue(TPrintEdit *Edit, int Steps) {
  // One step is 0.01 in the current unit, with 0 as the lowest value and no upper limit.
  // Unreadable text counts as 0, so a step up gives 0.01.
  Edit->SetText(TwoDecimals(std::max(0.0, ReadNumber(Edit->Text(), 0) + 0.01 * Steps)));
}

void TPrintWindow::StepGamma(int Steps) {
  // Stepping stops at 0.01, so it cannot bring the gamma down to zero.
  Edit7->SetText(TwoDecimals(std::max(0.01, ReadNumber(Edit7->Text(), 0) + 0.01 * Steps)));
}

void TPrintWindow::StepCopies(int Steps) {
  // A fraction is cut off, so 2.7 with one step up gives 3. Unreadable text counts as 1, and the
  // result stays within 1 to 500.
  const int N = int(ReadNumber(Edit8->Text(), 1));
  Edit8->SetText(QString::number(std::clamp(N + Steps, 1, 500)));
}

// Puts the layout options back to fixed values. The number of copies, the aspect ratio and the
// printer stay as they are, and the settings are not written here.
void TPrintWindow::BntResetClick() {
  FFilling = true;
  for (TPrintEdit *E : {Edit1, Edit2, Edit3, Edit4})
    E->SetText(QStringLiteral("0.30"));
  Edit5->SetText(QStringLiteral("6.00"));
  Edit6->SetText(QStringLiteral("4.00"));
  Edit7->SetText(QStringLiteral("1.00"));
  // The unit becomes inch without converting the values.
  UnitKind = 2;
  // UnitKind is already 2, so ComboBox2Change sees no new unit. In the other order, coming from
  // cm, it would turn the fresh 0.30 into 0.12.
  ComboBox2->setCurrentIndex(0);
  // Needed for the case where the box already stood at inch and sent no signal.
  UpdateUnitCaptions();
  SpeedButton[4]->setChecked(true);
  ComboBox1->setCurrentIndex(1);
  RadLandscape->setChecked(true);
  FFilling = false;
  printpreview();
}

void TPrintWindow::FillPrinterList() {
  // Tag 1 marks a refill. Clearing and adding items change the index, and without the mark
  // Printer_ListChange would select printers and call this method again from within it.
  Printer_List->setProperty("Tag", 1);
  Printer_List->clear();
  Printer_List->addItems(Printer()->Printers());
  const int I = Printer()->PrinterIndex();
  // With no valid current printer the box keeps the choice it made itself while being filled.
  if (I >= 0 && I < Printer_List->count())
    Printer_List->setCurrentIndex(I);
  Printer_List->setProperty("Tag", 0);
}

void TPrintWindow::Printer_ListChange() {
  if (Printer_List->property("Tag").toInt() == 1)
    return;
  const int I = Printer_List->currentIndex();
  if (I >= 0 && I < Printer()->Printers().size()) {
    Printer()->SetPrinterIndex(I);
    // The orientation is handed over again after the printer is set, so it agrees with the radio
    // buttons for the new printer too.
    Printer()->SetOrientation(RadLandscape->isChecked() ? poLandscape : poPortrait);
  }
  if (Button1->isEnabled())
    SafeSetFocus(Button1);
  // Reads the choice back, so the box shows the printer that Printer() now holds.
  FillPrinterList();
  printpreview();
}

void TPrintWindow::BntSetupClick() {
  // The dialog opens with the window's orientation, and the result is copied back to the radio
  // buttons afterwards. The printer may have changed there as well, hence the refill.
  Printer()->SetOrientation(RadLandscape->isChecked() ? poLandscape : poPortrait);
  Printer()->ExecuteSetupDialog(this);
  (Printer()->Orientation() == poLandscape ? RadLandscape : RadPortrait)->setChecked(true);
  FillPrinterList();
  printpreview();
  SafeSetFocus(Button1);
}

void TPrintWindow::UpdateUnitCaptions() {
  const QString Unit = ComboBox2->currentText();
  // Built from the bare caption each time. Adding to the current title would pile up units, as in
  // "Margins (inch) (cm)".
  MarginsFrame->setTitle(FMarginsCaption + QStringLiteral(" (") + Unit + QStringLiteral(") "));
  Label7->setText(Unit);
  Label8->setText(Unit);
}

int TPrintWindow::PositionNumber() const {
  const int Id = PositionGroup->checkedId();
  // checkedId is -1 when no button is checked; that counts as 5, the centre.
  return Id >= 1 && Id <= 9 ? Id : 5;
}

void TPrintWindow::ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell) {
  // AddImage appends to the image list before FileList, so a cell may be drawn for which there is
  // no name yet.
  if (Index < 0 || Index >= FileList.size())
    return;
  // The band under the thumbnail.
  const QRect Band(Cell.left() + 10, Cell.top() + ImgMView1->VertBorder + ImgMView1->UpperGap + ImgMView1->ThumbHeight + 2,
                   130, 20);
  // The band starts 2 pixels below the thumbnail and is 20 high, which fits in the BottomGap of
  // 24.
  DrawThumbCaptionAndBadge(P, Cell, Band, FileList[Index], ImgMView1->ImagePageCount(Index));
}
