#pragma once
// Helpers shared by the viewer's key, mouse and magnifier handlers.

#include "editing/Editing.h"
#include "platform/base/Events.h"

// The held Shift, Ctrl and Alt of a shift state (buttons and the double-click flag dropped):
// key bindings compare it as an exact set.
TShiftState ModifiersOf(TShiftState Shift);

// Sets the "a modal tool is open" flag for a scope and puts its previous value back on every path.
class TModalToolGuard {
public:
  explicit TModalToolGuard(TEditing &Editing) : FEditing(Editing), FOld(Editing.ModalToolOpen()) {
    FEditing.SetModalToolOpen(true);
  }
  ~TModalToolGuard() { FEditing.SetModalToolOpen(FOld); }
  TModalToolGuard(const TModalToolGuard &) = delete;
  TModalToolGuard &operator=(const TModalToolGuard &) = delete;

private:
  TEditing &FEditing;
  bool FOld;
};
