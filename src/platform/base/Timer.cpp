#include "Timer.h"

TTimer::TTimer(QObject *AOwner) : TComponent(AOwner) {
  FTimer.setTimerType(Qt::PreciseTimer);
  Update();
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
    if (OnTimer)
      OnTimer(this);
  });
}

void TTimer::SetInterval(int Value) {
  // Also an unchanged value restarts the period: callers rely on it to count anew.
  FInterval = Value;
  Update();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  Update();
}

void TTimer::Update() {
  FTimer.stop();
  if (FEnabled && FInterval > 0)
    FTimer.start(FInterval);
}
