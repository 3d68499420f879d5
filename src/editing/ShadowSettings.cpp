/*
 * Converts a tool's shadow record to and from text and edits one in a small dialog. Darkness has
 * two controls, a slider and a spin box, which a pair of change handlers keeps equal once the
 * dialog has been shown; before that SetValues fills both itself. The result flag is cleared on
 * each show and set only by OK.
 */
#include "editing/ShadowSettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "platform/OpacitySlider.h"
#include "platform/base/TextFormat.h"

// Values are passed by position: radius, both offsets, darkness. TextToShadowValue unpacks them in
// the same order, so the two must change together.
QString ShadowValueToText(const ToolShadowValue &Value) {
  return ShadowParamsToText({Value.Radius, Value.HOffset, Value.VOffset, Value.Darkness});
}

ToolShadowValue TextToShadowValue(const QString &Text) {
  const TShadowParams P = TextToShadowParams(Text);
  // Fills the members in their declared order; moving a member of ToolShadowValue would silently
  // swap values here and in GetValues.
  return {P.First, P.Second, P.Third, P.Fourth};
}

TShadowSettings::TShadowSettings(TMainWin *Owner) : QDialog(Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("ShadowSettings"));
  setWindowTitle(QStringLiteral("Drop Shadow"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  const auto Spin = [this](const char *Name, int Min, int Max, int Value) {
    auto *S = new QSpinBox(this);
    S->setObjectName(QLatin1String(Name));
    S->setRange(Min, Max);
    S->setValue(Value);
    return S;
  };
  // These ranges also limit what SetValues can load: a horizontal offset of 45 ends up as 30.
  HDValue = Spin("HDValue", -30, 30, 3);
  VDValue = Spin("VDValue", -30, 30, 3);
  BValue = Spin("BValue", 0, 30, 4);
  IntensityEdit = Spin("IntensityEdit", 0, 100, 100);
  IntensitySlider = new TOpacitySlider(this);
  IntensitySlider->setObjectName(QStringLiteral("IntensitySlider"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 80);

  auto *Form = new QFormLayout;
  const auto Label = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QLatin1String(Name));
    return L;
  };
  Form->addRow(Label("Label1", "Horizontal Depth:"), HDValue);
  Form->addRow(Label("Label2", "Vertical Depth:"), VDValue);
  Form->addRow(Label("Label3", "Blur:"), BValue);
  auto *Dark = new QHBoxLayout;
  Dark->addWidget(IntensitySlider, 1);
  Dark->addWidget(IntensityEdit);
  Form->addRow(Label("Label4", "Darkness:"), Dark);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(12, 12, 12, 12);
  Main->addLayout(Form);
  Main->addStretch(1);
  Main->addLayout(Buttons);

  connect(IntensitySlider, &QSlider::valueChanged, this, [this] { IntensitySliderChange(); });
  connect(IntensityEdit, &QSpinBox::valueChanged, this, [this] { IntensityEditChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] {
    // Set before accept, so that code reacting to the closing dialog already sees the right
    // Result.
    FResult = true;
    accept();
  });
  connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
  if (FOwner)
    FOwner->ApplyLanguage(this);
}

void TShadowSettings::SetValues(const ToolShadowValue &Value) {
  HDValue->setValue(Value.HOffset);
  VDValue->setValue(Value.VOffset);
  BValue->setValue(Value.Radius);
  IntensitySlider->setValue(Value.Darkness);
  // The handlers do nothing before the first show, so setting the slider alone would leave the
  // spin box at its old number.
  IntensityEdit->setValue(Value.Darkness);
}

// Darkness is read from the slider; the handlers keep the spin box equal to it.
ToolShadowValue TShadowSettings::GetValues() const {
  return {BValue->value(), HDValue->value(), VDValue->value(), IntensitySlider->value()};
}

void TShadowSettings::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  PlaceSharedForm(this, 254, 200);
  // Without this a dialog shown a second time and cancelled would still report the earlier OK.
  FResult = false;
  FShown = true;
}

// The comparison ends the exchange: moving the slider to 55 sets the spin box to 55, whose handler
// then finds both equal and stops.
void TShadowSettings::IntensitySliderChange() {
  if (FShown && IntensityEdit->value() != IntensitySlider->value())
    IntensityEdit->setValue(IntensitySlider->value());
}

// The spin box signals while digits are typed, so entering 75 moves the slider to 7 and then to
// 75.
void TShadowSettings::IntensityEditChange() {
  if (FShown && IntensitySlider->value() != IntensityEdit->value())
    IntensitySlider->setValue(IntensityEdit->value());
}
