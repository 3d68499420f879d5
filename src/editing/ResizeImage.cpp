/*
 * Lets the user choose a new picture size in pixels, percent, print units or from a list of
 * standard sizes, and resamples the viewer's image on OK. An edit in one size box is converted to
 * pixels and fanned out by SetNewWidth or SetNewHeight to the other boxes; the Guard string names
 * the box being edited, so the change signals this sets off return at once. FormShow must fill the
 * boxes from the original size before the print, standard size and aspect handlers do anything,
 * which the Shown flag enforces. BntOKClick then either changes the resolution alone or runs
 * ApplyChain through the base dialog's engine call with FNewW and FNewH.
 */
#include "editing/ResizeImage.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "editing/ResizeImageCalc.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

TResizeImage::TResizeImage(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("ResizeImage"));
  setWindowTitle(QStringLiteral("Resize / Resample"));
  Texts = {QStringLiteral("DPI cannot be zero!")};
  const auto Radio = [this](const char *Name, const char *Text) {
    auto *R = new QRadioButton(QString::fromLatin1(Text), this);
    R->setObjectName(QString::fromLatin1(Name));
    // Auto-exclusivity is off because ModeClick keeps one button checked itself. A click on the
    // button already checked would otherwise uncheck it, and ModeClick puts the check back.
    R->setAutoExclusive(false);
    connect(R, &QRadioButton::clicked, this, [this, R] { ModeClick(R); });
    return R;
  };
  const auto Double = [this](const char *Name, double Min, double Max, double Step, int Decimals) {
    auto *E = new QDoubleSpinBox(this);
    E->setObjectName(QString::fromLatin1(Name));
    E->setRange(Min, Max);
    E->setSingleStep(Step);
    E->setDecimals(Decimals);
    // The value is reported when editing ends, not at each keystroke, so a half-typed number is
    // not spread to the other boxes.
    E->setKeyboardTracking(false);
    return E;
  };
  const auto Int = [this](const char *Name) {
    auto *E = new QSpinBox(this);
    E->setObjectName(QString::fromLatin1(Name));
    // setValue clamps to this range, so a computed height of 0 becomes 1 and the resample gets no
    // empty side.
    E->setRange(1, 20000);
    E->setKeyboardTracking(false);
    return E;
  };
  // A null Name leaves a plain caption without an object name.
  const auto Label = [this](const char *Name, const QString &Text) {
    auto *L = new QLabel(Text, this);
    if (Name)
      L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  ChkPixel = Radio("ChkPixel", "Pixels");
  ChkPixel->setChecked(true);
  PixelWidth = Int("PixelWidth");
  PixelHeight = Int("PixelHeight");
  ChkPercent = Radio("ChkPercent", "Percent");
  PercentWidth = Double("PercentWidth", 0, 5000, 1, 2);
  PercentHeight = Double("PercentHeight", 0, 5000, 1, 2);
  PercentWidth->setValue(100);
  PercentHeight->setValue(100);
  PercentWidth->setSuffix(QStringLiteral("%"));
  PercentHeight->setSuffix(QStringLiteral("%"));
  ChkPrint = Radio("ChkPrint", "Print Size");
  // Four decimals (stepped by 0.01), so unit and resolution changes keep the pixel size.
  PrintWidth = Double("PrintWidth", 0.01, 10000, 0.01, 4);
  PrintHeight = Double("PrintHeight", 0.01, 10000, 0.01, 4);
  PrintUnit = new QComboBox(this);
  PrintUnit->setObjectName(QStringLiteral("PrintUnit"));
  // These texts are also keys: FormShow selects "cm" or "inch" by text, and UnitK passes the
  // current text to PrintUnitFactor.
  PrintUnit->addItems({QStringLiteral("inch"), QStringLiteral("cm"), QStringLiteral("mm")});
  PrintDPI = new QComboBox(this);
  PrintDPI->setObjectName(QStringLiteral("PrintDPI"));
  PrintDPI->setEditable(true);
  PrintDPI->setCompleter(nullptr); // what is typed stays as typed
  PrintDPI->addItems({QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"), QStringLiteral("200"),
                      QStringLiteral("300"), QStringLiteral("600")});
  PrintDPI->setCurrentText(QStringLiteral("300"));
  ChkStandard = Radio("ChkStandard", "Standard");
  StandardSize = new QComboBox(this);
  StandardSize->setObjectName(QStringLiteral("StandardSize"));
  StandardSize->addItems(StandardSizeEntries());
  ChkAR = new QCheckBox(QStringLiteral("Preserve Aspect Ratio"), this);
  ChkAR->setObjectName(QStringLiteral("ChkAR"));
  FilterList = new QComboBox(this);
  FilterList->setObjectName(QStringLiteral("FilterList"));
  // The position in this list is what the settings store and what ResizeFilterOfIndex receives, so
  // reordering entries would change the meaning of a saved choice.
  FilterList->addItems({QStringLiteral("<None>"), QStringLiteral("Bell"), QStringLiteral("Bicubic"),
                        QStringLiteral("Bilinear"), QStringLiteral("BSpline"), QStringLiteral("FastLinear"),
                        QStringLiteral("Hermite"), QStringLiteral("Lanczos3 (Default)"), QStringLiteral("Linear"),
                        QStringLiteral("Mitchell"), QStringLiteral("Nearest"), QStringLiteral("Triangle")});
  LBLOriginalSize = Label("LBLOriginalSize", QString());
  OldMP = Label("OldMP", QString());
  LBLNewSize = Label("LBLNewSize", QString());
  NewMP = Label("NewMP", QString());
  ProcessingLabel = Label("ProcessingLabel", QStringLiteral("Processing:"));
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  ProcessingLabel->hide();
  PBar->hide();
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  // A hidden extra view, handed to WriteFileDPI when only the resolution of the file changes.
  te = std::make_unique<TImgView>();
  te->hide();

  // Layout: the four modes in a grid, then aspect and filter, sizes, progress, buttons.
  auto *Modes = new QGroupBox(this);
  auto *G = new QGridLayout(Modes);
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(8);
  G->addWidget(ChkPixel, 0, 0);
  G->addWidget(Label(nullptr, QStringLiteral(" Width:")), 0, 1);
  G->addWidget(PixelWidth, 0, 2);
  G->addWidget(Label(nullptr, QStringLiteral("x      Height:")), 0, 3);
  G->addWidget(PixelHeight, 0, 4);
  G->addWidget(ChkPercent, 1, 0);
  G->addWidget(PercentWidth, 1, 2);
  G->addWidget(Label(nullptr, QStringLiteral("x")), 1, 3, Qt::AlignCenter);
  G->addWidget(PercentHeight, 1, 4);
  G->addWidget(ChkPrint, 2, 0);
  G->addWidget(PrintWidth, 2, 2);
  G->addWidget(Label(nullptr, QStringLiteral("x")), 2, 3, Qt::AlignCenter);
  G->addWidget(PrintHeight, 2, 4);
  G->addWidget(PrintUnit, 2, 5);
  G->addWidget(Label(nullptr, QStringLiteral("Resolution:")), 3, 1);
  G->addWidget(PrintDPI, 3, 2);
  G->addWidget(Label(nullptr, QStringLiteral("DPI (dots per inch)")), 3, 3, 1, 3);
  G->addWidget(ChkStandard, 4, 0);
  G->addWidget(Label(nullptr, QStringLiteral(" Width x Height:")), 4, 1);
  G->addWidget(StandardSize, 4, 2, 1, 3);
  auto *Options = new QHBoxLayout;
  Options->addWidget(ChkAR);
  Options->addStretch();
  Options->addWidget(Label(nullptr, QStringLiteral("Filter:")));
  Options->addWidget(FilterList);
  auto *Sizes = new QGridLayout;
  Sizes->setHorizontalSpacing(12);
  Sizes->addWidget(Label(nullptr, QStringLiteral("Original Size:")), 0, 0);
  Sizes->addWidget(LBLOriginalSize, 0, 1);
  Sizes->addWidget(OldMP, 0, 2);
  Sizes->addWidget(Label(nullptr, QStringLiteral("New Size:")), 1, 0);
  Sizes->addWidget(LBLNewSize, 1, 1);
  Sizes->addWidget(NewMP, 1, 2);
  Sizes->setColumnStretch(3, 1);
  auto *Progress = new QHBoxLayout;
  Progress->addWidget(ProcessingLabel);
  Progress->addWidget(PBar, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(10);
  L->addWidget(Modes);
  L->addLayout(Options);
  L->addLayout(Sizes);
  L->addLayout(Progress);
  L->addStretch();
  L->addLayout(Buttons);

  // Connected after the initial values are set, so building the dialog runs none of these
  // handlers.
  connect(PixelWidth, &QSpinBox::valueChanged, this, [this] { PixelWidthChange(); });
  connect(PixelHeight, &QSpinBox::valueChanged, this, [this] { PixelHeightChange(); });
  connect(PercentWidth, &QDoubleSpinBox::valueChanged, this, [this] { PercentWidthChange(); });
  connect(PercentHeight, &QDoubleSpinBox::valueChanged, this, [this] { PercentHeightChange(); });
  connect(PrintWidth, &QDoubleSpinBox::valueChanged, this, [this] { PrintWidthChange(); });
  connect(PrintHeight, &QDoubleSpinBox::valueChanged, this, [this] { PrintHeightChange(); });
  connect(PrintUnit, &QComboBox::currentIndexChanged, this, [this] { PrintUnitChange(); });
  connect(PrintDPI, &QComboBox::currentTextChanged, this, [this] { PrintDPIChange(); });
  // activated reports the user's choice only, so selecting an entry from code does not apply its
  // size.
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeClick(); });
  connect(ChkAR, &QCheckBox::clicked, this, [this] { ChkARClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TResizeImage::~TResizeImage() = default;

void TResizeImage::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  // The dialog can be shown again after being hidden; the fields are filled the first time only,
  // so later edits survive.
  if (!Shown)
    FormShow();
}

// Read from the combo text at each call, so a conversion made inside a change handler already uses
// the new resolution.
int TResizeImage::Resolution() const {
  return ConversionResolution(PrintDPI->currentText());
}

// Print units per inch for the unit now selected: print size = pixels * UnitK / Resolution, and
// pixels = Resolution * print size / UnitK.
double TResizeImage::UnitK() const {
  return PrintUnitFactor(PrintUnit->currentText());
}

// Succeeds only when no other change is being spread. A caller that gets true must clear Guard
// when finished, or later edits in the size boxes are ignored.
bool TResizeImage::TakeGuard(const QString &Name) {
  if (!Guard.isEmpty())
    return false;
  Guard = Name;
  return true;
}

// Loads the original size, settings and resolution into the fields. Guard stops the size box
// handlers meanwhile, and Shown, still false, stops those of the unit and resolution combos, which
// do not test Guard first.
void TResizeImage::FormShow() {
  if (Shown)
    return;
  PlaceSharedForm(this, 425, 388);
  TAppServices &F = App();
  TImgView &V = Viewer();
  const QSize Original = OriginalImageSize();
  W0 = Original.width();
  H0 = Original.height();
  // Both are divisors in the percent and aspect calculations, so an empty image counts as 1 x 1.
  W0 = std::max(W0, 1);
  H0 = std::max(H0, 1);
  const TProgramSettings &S = F.Settings();
  const QString GuardAll = QStringLiteral("FormShow");
  Guard = GuardAll;
  ChkAR->setChecked(S.ResizeAspctRationPreserve);
  PrintUnit->setCurrentText(S.DefaultUnit != 0 ? QStringLiteral("cm") : QStringLiteral("inch"));
  // PrintUnitChange converts from this unit, so it has to match the values written below.
  RememberedUnit = PrintUnit->currentText();
  LBLOriginalSize->setText(SizeText(W0, H0));
  LBLNewSize->setText(SizeText(W0, H0));
  OldMP->setText(MegapixelText(W0, H0));
  NewMP->setText(MegapixelText(W0, H0));
  FNewW = W0;
  FNewH = H0;
  PixelWidth->setValue(W0);
  PixelHeight->setValue(H0);
  const int Dpi = V.IO()->IOParams()->DPIX;
  // An image without a usable resolution is treated as 300 DPI. A 3000 pixel width then shows as
  // 3000 * 1 / 300 = 10 inches.
  const int R = Dpi >= 1 ? Dpi : 300;
  PrintDPI->setCurrentText(QString::number(R));
  RememberedResolution = R;
  PrintWidth->setValue(W0 * UnitK() / R);
  PrintHeight->setValue(H0 * UnitK() / R);
  // Accepts only indexes of the twelve entries; a stored value outside them leaves the selection
  // as it is.
  if (S.LastUsedResizeFilter >= 0 && S.LastUsedResizeFilter <= 11)
    FilterList->setCurrentIndex(S.LastUsedResizeFilter);
  for (int I = 0; I < StandardSize->count(); ++I)
    StandardSize->setItemText(I, TurnSizeEntry(StandardSize->itemText(I), W0, H0));
  StandardSize->setCurrentIndex(7);
  ModeClick(ChkPixel);
  Guard.clear();
  // Set last: from here on user changes are taken.
  Shown = true;
}

// Checks the chosen mode's button, unchecks the rest and enables only that mode's fields.
// setChecked does not emit clicked, so this does not call itself. The Standard mode applies its
// selected entry at once, while the others keep the size already shown.
void TResizeImage::ModeClick(QRadioButton *Mode) {
  const QRadioButton *All[] = {ChkPixel, ChkPercent, ChkPrint, ChkStandard};
  for (const QRadioButton *R : All)
    const_cast<QRadioButton *>(R)->setChecked(R == Mode);
  PixelWidth->setEnabled(Mode == ChkPixel);
  PixelHeight->setEnabled(Mode == ChkPixel);
  PercentWidth->setEnabled(Mode == ChkPercent);
  PercentHeight->setEnabled(Mode == ChkPercent);
  for (QWidget *W : std::initializer_list<QWidget *>{PrintWidth, PrintHeight, PrintUnit, PrintDPI})
    W->setEnabled(Mode == ChkPrint);
  StandardSize->setEnabled(Mode == ChkStandard);
  QWidget *First = Mode == ChkPixel     ? static_cast<QWidget *>(PixelWidth)
                   : Mode == ChkPercent ? static_cast<QWidget *>(PercentWidth)
                   : Mode == ChkPrint   ? static_cast<QWidget *>(PrintWidth)
                                        : static_cast<QWidget *>(StandardSize);
  if (isVisible())
    First->setFocus();
  if (Mode == ChkStandard)
    StandardSizeClick();
}

// Reads the size back from the pixel boxes, so the labels and FNewW, FNewH hold the rounded and
// clamped values rather than the raw ones.
void TResizeImage::ShowNewSize() {
  FNewW = PixelWidth->value();
  FNewH = PixelHeight->value();
  LBLNewSize->setText(SizeText(FNewW, FNewH));
  NewMP->setText(MegapixelText(FNewW, FNewH));
}

// Spreads a width in pixels, possibly fractional, to the other boxes; Guard must be held. The box
// named by Guard is skipped so the user's own entry is not rewritten. For a 4000 x 3000 original
// at 300 DPI in inches, Px = 2000 gives 50% and 6.6667, and with the aspect kept a height of 1500,
// 50% and 5.
void TResizeImage::SetNewWidth(double Px) {
  const double K = UnitK(), R = Resolution();
  if (Guard != u"PixelWidth")
    PixelWidth->setValue(RoundEven(Px));
  if (Guard != u"PercentWidth")
    PercentWidth->setValue(Px * 100 / W0);
  if (Guard != u"PrintWidth")
    PrintWidth->setValue(Px * K / R);
  if (ChkAR->isChecked()) {
    // Taken from the original proportions, not from the current height, so repeated edits do not
    // drift. For a 5000 x 10 original, a width of 100 gives 0.2, rounded to 0 and raised to 1 by
    // the box.
    PixelHeight->setValue(RoundEven(Px * H0 / W0));
    PercentHeight->setValue(PercentWidth->value());
    PrintHeight->setValue(H0 * PrintWidth->value() / W0);
  }
  ShowNewSize();
}

// Counterpart of SetNewWidth: here the height leads, and with the aspect kept the width boxes
// follow it.
void TResizeImage::SetNewHeight(double Px) {
  const double K = UnitK(), R = Resolution();
  if (Guard != u"PixelHeight")
    PixelHeight->setValue(RoundEven(Px));
  if (Guard != u"PercentHeight")
    PercentHeight->setValue(Px * 100 / H0);
  if (Guard != u"PrintHeight")
    PrintHeight->setValue(Px * K / R);
  if (ChkAR->isChecked()) {
    PixelWidth->setValue(RoundEven(Px * W0 / H0));
    PercentWidth->setValue(PercentHeight->value());
    PrintWidth->setValue(W0 * PrintHeight->value() / H0);
  }
  ShowNewSize();
}

// Runs Body with Guard holding the edited box's name. Body must not return early, since Guard
// would stay set and block the next edits.
#define TW_SIZE_HANDLER(Handler, Name, Body)                                                                 \
  void TResizeImage::Handler() {                                                                             \
    if (!TakeGuard(QStringLiteral(Name)))                                                                    \
      return;                                                                                                \
    Body;                                                                                                    \
    Guard.clear();                                                                                           \
  }

// Each handler turns its box into pixels. Percent is rounded to whole pixels first: 33.33% of 4000
// is 1333.2, so 1333 is passed on. Print sizes go on unrounded, 10 inches at 300 DPI being 3000,
// and are ignored until the dialog is filled.
TW_SIZE_HANDLER(PixelWidthChange, "PixelWidth", SetNewWidth(PixelWidth->value()))
TW_SIZE_HANDLER(PixelHeightChange, "PixelHeight", SetNewHeight(PixelHeight->value()))
TW_SIZE_HANDLER(PercentWidthChange, "PercentWidth", SetNewWidth(RoundEven(W0 * PercentWidth->value() / 100)))
TW_SIZE_HANDLER(PercentHeightChange, "PercentHeight", SetNewHeight(RoundEven(H0 * PercentHeight->value() / 100)))
TW_SIZE_HANDLER(PrintWidthChange, "PrintWidth", if (Shown) SetNewWidth(Resolution() * PrintWidth->value() / UnitK()))
TW_SIZE_HANDLER(PrintHeightChange, "PrintHeight",
                if (Shown) SetNewHeight(Resolution() * PrintHeight->value() / UnitK()))

#undef TW_SIZE_HANDLER

void TResizeImage::PrintUnitChange() {
  // FormShow selects the unit itself and writes matching print sizes, so there is nothing to
  // convert yet.
  if (!Shown)
    return;
  const QString Unit = PrintUnit->currentText();
  // The :: selects the free function rather than this method. Its factor takes the shown sizes
  // from the old unit to the new one, such as 2.54 from inch to cm.
  const double F = ::PrintUnitChange(RememberedUnit, Unit);
  {
    // With signals live, setting the width would already start the recalculation before the height
    // is converted; the explicit call below does it once.
    const QSignalBlocker B(PrintWidth), H(PrintHeight);
    PrintWidth->setValue(PrintWidth->value() * F);
    // With the aspect kept, the height is rebuilt from the width by PrintWidthChange. Otherwise
    // that call leaves the height alone, so it is converted here.
    if (!ChkAR->isChecked())
      PrintHeight->setValue(PrintHeight->value() * F);
  }
  // The pixel size survives the change: 1000 pixels at 300 DPI is 3.3333 inches, shown as 8.4666
  // cm, and 300 * 8.4666 / 2.54 = 999.99 rounds back to 1000.
  PrintWidthChange();
  RememberedUnit = Unit;
}

// Keeps the pixel size and rescales the print size. The combo is editable, so this runs at each
// keystroke.
void TResizeImage::PrintDPIChange() {
  if (!Shown)
    return;
  bool Valid = false;
  int New = ParseResolution(PrintDPI->currentText(), Valid);
  // Unreadable or zero text counts as 300, which also keeps the division below from having a zero
  // divisor.
  if (!Valid || New == 0)
    New = 300;
  // Going from 300 to 150 DPI gives X = 2: 10 inches become 20, still 3000 pixels.
  const double X = double(RememberedResolution != 0 ? RememberedResolution : 300) / New;
  {
    const QSignalBlocker B(PrintWidth), H(PrintHeight);
    PrintWidth->setValue(PrintWidth->value() * X);
    if (!ChkAR->isChecked())
      PrintHeight->setValue(PrintHeight->value() * X);
  }
  PrintWidthChange();
  // Stores the value really used, including the substituted 300, so the next keystroke scales from
  // the right base.
  RememberedResolution = New;
}

// Writes the chosen standard size into all size boxes directly. SetNewWidth is not used because
// ::StandardSize already returns both sides, with the aspect choice passed to it.
void TResizeImage::StandardSizeClick() {
  if (!Shown)
    return;
  const QScreen *Screen = QGuiApplication::primaryScreen();
  // The application's monitor size comes first, then the primary screen, then 1024 x 768 when
  // there is no screen.
  const QSize ScreenSize = App().MonitorSize().isValid()
                               ? App().MonitorSize()
                               : (Screen ? Screen->geometry().size() : QSize(1024, 768));
  const QSize S = ::StandardSize(StandardSize->currentIndex(), StandardSize->currentText(), W0, H0, ScreenSize,
                                 ChkAR->isChecked());
  // The previous guard is put back at the end instead of being cleared, so a caller that already
  // holds it keeps it.
  const QString Old = Guard;
  Guard = QStringLiteral("StandardSize");
  PixelWidth->setValue(S.width());
  PixelHeight->setValue(S.height());
  // 100.0 keeps the division fractional: 1333 of 4000 gives 33.325, not 33.
  PercentWidth->setValue(S.width() * 100.0 / W0);
  PercentHeight->setValue(S.height() * 100.0 / H0);
  PrintWidth->setValue(S.width() * UnitK() / Resolution());
  PrintHeight->setValue(S.height() * UnitK() / Resolution());
  ShowNewSize();
  Guard = Old;
}

// Runs the width handler of the current mode again. With the aspect switched on, the heights are
// recalculated from the width; switched off, they stay as they are.
void TResizeImage::ChkARClick() {
  if (!Shown)
    return;
  if (ChkPixel->isChecked())
    PixelWidthChange();
  else if (ChkPercent->isChecked())
    PercentWidthChange();
  else
    PrintWidthChange();
}

void TResizeImage::ApplyChain(TImgView &Target, bool Final) {
  Q_UNUSED(Final);
  // The filter comes from the settings, not from FilterList, so BntOKClick has to store the
  // selection before this runs.
  Target.Proc()->Resample(FNewW, FNewH, ResizeFilterOfIndex(App().Settings().LastUsedResizeFilter));
}

void TResizeImage::BntOKClick() {
  TAppServices &F = App();
  TProgramSettings &S = F.Settings();
  if (FilterList->currentIndex() >= 0)
    S.LastUsedResizeFilter = FilterList->currentIndex();
  bool Valid = false;
  const int R = ParseResolution(PrintDPI->currentText(), Valid);
  // Only a number that reads as zero or less is refused. Unreadable text passes, and Resolution
  // below supplies the value.
  if (Valid && R <= 0) {
    F.GetMessager()->MessageDlg(Msg(1), mtInformation, mbOKOnly);
    return;
  }
  const int Dpi = Resolution();
  try {
    // Pending image updates are completed before the image is changed; a failure here does not
    // stop the resize.
    F.Viewer().FlushDelayedImageUpdates(true);
  } catch (...) {
  }
  TImgView &V = Viewer();
  TIOParamsVals *P = V.IO()->IOParams();
  const int W = PixelWidth->value(), H = PixelHeight->value();
  // With the size unchanged nothing is resampled, and the dialog closes even if the resolution is
  // the same too.
  if (W == W0 && H == H0) {
    // Only the resolution.
    if (Dpi != P->DPIX) {
      try {
        const int Type = F.Viewer().GetInfoFileType() != 0 ? F.Viewer().GetInfoFileType() : P->FILETYPE;
        // The file itself is rewritten only if it exists and its type is below 18. An exception is
        // swallowed, and the resolution of the image in memory is still updated.
        if (!F.Viewer().GetCurrentFile().isEmpty() && QFileInfo(F.Viewer().GetCurrentFile()).isFile() &&
            Type < 18)
          F.Viewer().WriteFileDPI(F.Viewer().GetCurrentFile(), Dpi, Dpi, te.get());
      } catch (...) {
      }
      P->SetDpiX(Dpi);
      P->SetDpiY(Dpi);
      V.SetDpi(Dpi, Dpi);
      F.Viewer().UpdateImageCaption();
    }
    accept();
    return;
  }
  BntOK->setEnabled(false);
  BntCancel->setEnabled(false);
  ProcessingLabel->show();
  bool Done = false;
  // Saved before the new resolution is written, so that a resize that does not complete can be
  // undone below.
  const int OldDpiX = P->DPIX, OldDpiY = P->DPIY;
  {
    // These three last for this block only and end in reverse order, the gauge first, before the
    // caption is updated and the dialog closes.
    TBusyScope Busy;
    TPaintLock Lock(V);
    TGaugeScope Gauge(V, PBar);
    if (Dpi != P->DPIX) {
      P->SetDpiX(Dpi);
      P->SetDpiY(Dpi);
    }
    // ApplyChain takes its target size from these members, so they are set to the values compared
    // above.
    FNewW = W;
    FNewH = H;
    Done = OkWithEngine([&] { ApplyChain(V, true); });
    if (Done)
      PBar->setValue(100);
  }
  ProcessingLabel->hide();
  F.Viewer().UpdateImageCaption();
  // The resize did not complete: the old resolution returns and the dialog stays open with its
  // buttons usable again.
  if (!Done) {
    P->SetDpiX(OldDpiX);
    P->SetDpiY(OldDpiY);
    BntOK->setEnabled(true);
    BntCancel->setEnabled(true);
    return;
  }
  // The size is remembered only when it was entered in pixels. This and the aspect choice are
  // stored only after a completed resample, not when just the resolution changes.
  if (ChkPixel->isChecked())
    S.LastUsedFastResizeCaption = AnsiString(SizeText(W, H));
  S.ResizeAspctRationPreserve = ChkAR->isChecked();
  ForegroundIfFullScreen();
  accept();
}

// Both Enter keys act as OK whichever field has the focus; other keys go to the base dialog.
bool TResizeImage::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    BntOKClick();
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}
