#pragma once
// Keeps the screensaver from starting while held: org.freedesktop.ScreenSaver Inhibit and
// UnInhibit on the session bus. Without a bus or service nothing is held and nothing fails.
// GUI thread only.

#include <cstdint>

#include <QString>

class TScreenSaverInhibitor {
public:
  TScreenSaverInhibitor() = default;
  ~TScreenSaverInhibitor();
  TScreenSaverInhibitor(const TScreenSaverInhibitor &) = delete;
  TScreenSaverInhibitor &operator=(const TScreenSaverInhibitor &) = delete;

  // True when the desktop holds the screensaver off for this object (already held: true).
  bool Inhibit(const QString &Reason);
  // Lets the screensaver start again; nothing when not held.
  void UnInhibit();
  bool Held() const { return FHeld; }

private:
  uint32_t FCookie = 0;
  bool FHeld = false;
};
