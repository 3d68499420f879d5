/*
 * Converts between pixels and a physical size at a given resolution, in both directions, through
 * one dialog. SetValues turns pixels into unrounded sizes in FWidth and FHeight, and ShowSizes
 * puts them in the boxes. Typing replaces a size, a unit change rescales both, and BntOKClick
 * turns the sizes back into pixels. FFilling tells the program's own changes to the boxes from the
 * user's, so the two-decimal text does not overwrite the stored sizes during a fill.
 */
#include "tools/print/InchToPixel.h"

#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "platform/WindowUtils.h"

namespace {

// Nearest integer, halves to the even neighbour.
int RoundEven(double Value) {
  // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
  // gives 4.
  return int(std::nearbyint(Value));
}

} // namespace

TInchToPixel::TInchToPixel(QWidget *Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("InchToPixel"));
  setWindowTitle(QStringLiteral("Print Size to Pixels"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(12, 12, 12, 12);
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  auto Spin = [this](const char *Name) {
    auto *S = Named(new QDoubleSpinBox(this), Name);
    S->setRange(0, 100);
    S->setSingleStep(0.01);
    S->setDecimals(2);
    return S;
  };
  SheetWidth = Spin("SheetWidth");
  SheetHeight = Spin("SheetHeight");
  UnitList = Named(new QComboBox(this), "UnitList");
  UnitList->addItems({QStringLiteral("inch"), QStringLiteral("cm")});
  DPI = Named(new QSpinBox(this), "DPI");
  DPI->setRange(1, 1000);
  DPI->setValue(90);
  Grid->addWidget(Named(new QLabel(QStringLiteral(" Width"), this), "Label1"), 0, 0);
  Grid->addWidget(SheetWidth, 0, 1);
  Grid->addWidget(Named(new QLabel(QStringLiteral("Height"), this), "Label2"), 1, 0);
  Grid->addWidget(SheetHeight, 1, 1);
  Grid->addWidget(UnitList, 0, 2, 2, 1, Qt::AlignVCenter);
  Grid->addWidget(Named(new QLabel(QStringLiteral("DPI"), this), "Label3"), 2, 0);
  Grid->addWidget(DPI, 2, 1);
  Grid->setColumnStretch(1, 1);
  Root->addLayout(Grid);
  Root->addStretch(1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  BntOK = Named(new QPushButton(QStringLiteral("OK"), this), "BntOK");
  BntCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "BntCancel");
  BntOK->setDefault(true);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  Root->addLayout(Buttons);

  // A typed value counts as shown.
  connect(SheetWidth, &QDoubleSpinBox::valueChanged, this, [this](double V) {
    // setValue rounds to two decimals and signals the rounded number. Taken over during a fill,
    // 1000 pixels at 300 DPI would be kept as 3.33 instead of 3.3333 and come back as 999.
    if (!FFilling)
      FWidth = V;
  });
  connect(SheetHeight, &QDoubleSpinBox::valueChanged, this, [this](double V) {
    if (!FFilling)
      FHeight = V;
  });
  connect(UnitList, &QComboBox::currentIndexChanged, this, [this] { UnitListChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  // FormCreate.
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

void TInchToPixel::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (MainWin) {
    MainWin->SetFormClientSize(this, 326, 136);
    MainWin->CenterOnMainMonitor(this);
  } else {
    resize(326, 136);
  }
}

void TInchToPixel::ShowSizes(double Width, double Height) {
  FWidth = Width;
  FHeight = Height;
  // The old flag is restored, not cleared, because SetValues calls this in the middle of its own
  // fill.
  const bool Was = FFilling;
  FFilling = true;
  SheetWidth->setValue(Width);
  SheetHeight->setValue(Height);
  FFilling = Was;
}

void TInchToPixel::SetValues(int Width, int Height, int ADPI, bool IsInch) {
  FFilling = true;
  DPI->setValue(ADPI);
  // FFilling makes UnitListChange return at once here, so FUnit is set by hand below.
  UnitList->setCurrentIndex(IsInch ? 0 : 1);
  FUnit = UnitList->currentIndex();
  // A resolution below 1 would divide by zero: the box's limited value is used.
  const double D = DPI->value();
  const double F = IsInch ? 1 : 2.54;
  ShowSizes(Width / D * F, Height / D * F);
  FFilling = false;
}

void TInchToPixel::UnitListChange() {
  const int Unit = UnitList->currentIndex();
  if (FFilling || Unit == FUnit)
    return;
  FUnit = Unit;
  // The factor is applied to the unrounded sizes, so switching to cm and back adds no two-decimal
  // error: 10 inch becomes 25.4 and then 10 again.
  const double F = Unit == 1 ? 2.54 : 1 / 2.54;
  ShowSizes(FWidth * F, FHeight * F);
}

void TInchToPixel::BntOKClick() {
  const double D = DPI->value();
  // At 90 DPI a width of 25.4 cm gives 25.4 * 90 / 2.54 = 900 pixels.
  const double PerUnit = UnitList->currentIndex() == 1 ? D / 2.54 : D;
  FPixelWidth = RoundEven(FWidth * PerUnit);
  FPixelHeight = RoundEven(FHeight * PerUnit);
  accept();
}

void TInchToPixel::BntCancelClick() {
  reject();
}
