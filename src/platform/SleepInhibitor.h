#pragma once
// Keeps the machine from sleeping while held: a logind "sleep:idle" inhibitor in "block" mode
// (org.freedesktop.login1.Manager.Inhibit), held as the descriptor logind hands out and let go
// by closing it. Without a bus or logind nothing is held and nothing fails. The descriptor is
// closed at the latest when the object goes, so a run that holds one on its stack lets go on
// every way out (end, cancel, exception). One thread at a time.

#include <QDBusConnection>
#include <QString>

class TSleepInhibitor {
public:
  // Bus: where logind is asked (the system bus by default; tests give a private one).
  explicit TSleepInhibitor(const QDBusConnection &Bus = QDBusConnection::systemBus());
  ~TSleepInhibitor();
  TSleepInhibitor(const TSleepInhibitor &) = delete;
  TSleepInhibitor &operator=(const TSleepInhibitor &) = delete;

  // True when logind holds sleep off for this object (already held: true, nothing asked).
  bool Acquire(const QString &Why);
  // Lets the machine sleep again; nothing when not held.
  void Release();
  bool Held() const { return FFd >= 0; }

private:
  QDBusConnection FBus;
  int FFd = -1;
};
