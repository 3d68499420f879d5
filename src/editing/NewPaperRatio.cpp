/*
 * Lets the user enter two numbers and a unit and turns them into one paper-ratio line. The caller
 * sets RatioText, calls FormShow to fill the fields from it and then runs the dialog; an accepted
 * OK writes the new line back to RatioText. The unit box's index is a position in Units
 * throughout, and the chosen unit decides how many decimals the number boxes keep.
 */
#include "NewPaperRatio.h"

#include <algorithm>
#include <iterator>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "editing/PaperRatio.h"
#include "platform/Messager.h"

namespace {

// The order of the unit box's items, 0 for inch up to 3 for ratio. Code that maps an index back to
// a unit clamps it to 3, so a longer array needs those clamps raised too.
const TPaperUnit Units[] = {TPaperUnit::Inch, TPaperUnit::Cm, TPaperUnit::Pixel, TPaperUnit::Ratio};

} // namespace

QString TNewPaperRatio::Msg(int Number) {
  return Number == 1 ? QStringLiteral("Width/Height must be greater than zero.") : QString();
}

TNewPaperRatio::TNewPaperRatio(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("NewPaperRatio"));
  setWindowTitle(QStringLiteral("New Paper Ratio"));
  auto Spin = [this](const char *Name) {
    auto *S = new QDoubleSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    S->setDecimals(3);
    S->setRange(0, 10000);
    S->setSingleStep(1);
    // The C locale makes the boxes show and read "." as the decimal point, as the stored lines do.
    S->setLocale(QLocale::c());
    return S;
  };
  SWidth = Spin("SWidth");
  SHeight = Spin("SHeight");
  PUnit = new QComboBox(this);
  PUnit->setObjectName(QStringLiteral("PUnit"));
  for (TPaperUnit U : Units)
    PUnit->addItem(PaperUnitWord(U));
  PUnit->setCurrentIndex(0);
  BntOK = new QPushButton(QStringLiteral("OK"), this);
  BntOK->setObjectName(QStringLiteral("BntOK"));
  BntOK->setDefault(true);
  BntCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  BntCancel->setAutoDefault(false);

  auto *Grid = new QGridLayout;
  auto *L1 = new QLabel(QStringLiteral(" Width:"), this);
  L1->setObjectName(QStringLiteral("Label1"));
  auto *L2 = new QLabel(QStringLiteral("Height:"), this);
  L2->setObjectName(QStringLiteral("Label2"));
  Grid->addWidget(L1, 0, 0);
  Grid->addWidget(SWidth, 0, 1);
  Grid->addWidget(L2, 1, 0);
  Grid->addWidget(SHeight, 1, 1);
  Grid->addWidget(PUnit, 0, 2);
  Grid->setColumnStretch(1, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  auto *Main = new QVBoxLayout(this);
  Main->addLayout(Grid);
  Main->addStretch(1);
  Main->addLayout(Bottom);

  connect(PUnit, &QComboBox::currentIndexChanged, this, [this] { PUnitChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  if (TMainWin *W = FApp->OwnerWindow())
    W->ApplyLanguage(this);
}

void TNewPaperRatio::FormShow() {
  if (TMainWin *W = FApp->OwnerWindow()) {
    W->SetFormClientSize(this, 370, 133);
    W->CenterOnMainMonitor(this);
  }
  // The saved default offers inch or cm only; the unit of an existing entry replaces it below.
  PUnit->setCurrentIndex(FApp->Settings().DefaultUnit == 1 ? 1 : 0);
  if (!RatioText.isEmpty()) {
    const TPaperEntry E = ParsePaperEntry(RatioText);
    for (int I = 0; I < int(std::size(Units)); ++I)
      if (Units[I] == E.Unit)
        PUnit->setCurrentIndex(I);
    // The unit is already selected here, so its decimals are in force when the values go in.
    if (E.Valid) {
      SWidth->setValue(E.First);
      SHeight->setValue(E.Second);
    }
  }
  // Selecting the index that is already current emits no signal, so the decimals are set here in
  // any case.
  PUnitChange();
  SWidth->setFocus();
}

void TNewPaperRatio::PUnitChange() {
  const TPaperUnit U = Units[std::clamp(PUnit->currentIndex(), 0, 3)];
  // Fewer decimals round the values already entered: 8.27 inch becomes 8 on a change to pixel, and
  // changing back does not restore the fraction.
  const int Decimals = U == TPaperUnit::Pixel || U == TPaperUnit::Ratio ? 0 : 3;
  SWidth->setDecimals(Decimals);
  SHeight->setDecimals(Decimals);
}

void TNewPaperRatio::BntOKClick() {
  try {
    // The boxes' range starts at 0, so zero can be entered; it is refused here and the dialog
    // stays open.
    if (!(SWidth->value() > 0) || !(SHeight->value() > 0)) {
      FApp->GetMessager()->MessageDlg(u' ' + Msg(1), mtInformation, mbOKOnly);
      return;
    }
    RatioText = FormatPaperEntry(Units[std::clamp(PUnit->currentIndex(), 0, 3)], SWidth->value(), SHeight->value());
    accept();
  } catch (...) {
  }
}
