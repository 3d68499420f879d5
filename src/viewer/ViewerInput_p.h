#pragma once
// Helpers shared by the viewer's key, mouse and magnifier handlers.

#include "platform/base/Events.h"

// The held Shift, Ctrl and Alt of a shift state (buttons and the double-click flag dropped):
// key bindings compare it as an exact set.
TShiftState ModifiersOf(TShiftState Shift);

// Sets a flag for a scope and puts its previous value back on every path.
class TModalToolGuard {
public:
  explicit TModalToolGuard(bool &Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
  ~TModalToolGuard() { FFlag = FOld; }
  TModalToolGuard(const TModalToolGuard &) = delete;
  TModalToolGuard &operator=(const TModalToolGuard &) = delete;

private:
  bool &FFlag;
  bool FOld;
};
