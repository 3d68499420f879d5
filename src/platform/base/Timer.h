#pragma once
// TTimer over QTimer: calls OnTimer every Interval ms while Enabled and Interval > 0. Setting
// Enabled or Interval restarts the period. Runs on the thread that owns it.

#include <QTimer>

#include "Component.h"
#include "Events.h"

class TTimer : public TComponent {
  Q_OBJECT

public:
  explicit TTimer(QObject *AOwner = nullptr);

  int Interval() const { return FInterval; }
  void SetInterval(int Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TNotifyEvent OnTimer;

private:
  void Update();

  QTimer FTimer;
  int FInterval = 1000;
  bool FEnabled = true;
};
