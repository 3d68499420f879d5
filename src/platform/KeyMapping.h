#pragma once
// The one place where Qt's key events become the program's key codes (VirtualKeys.h) and
// modifier set.

#include <qnamespace.h>

#include "platform/base/Events.h"

class QKeyEvent;

// The held Shift, Ctrl and Alt of a modifier set.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);
// The same with the held left, right and middle mouse buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

// The virtual key of the event (0 when the key has none) and, in Shift, the held Shift, Ctrl
// and Alt. Keypad keys give the keypad codes; shifted punctuation gives its key's code by the
// US layout ("*" above "8" gives '8'); letters of other alphabets give 0.
int KeyEventToVirtualKey(const QKeyEvent &Event, TShiftState &Shift);
