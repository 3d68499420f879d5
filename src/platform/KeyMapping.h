#pragma once
// The one place where Qt's key events become the program's key codes (VirtualKeys.h) and
// modifier set.

#include "platform/base/Events.h"

class QKeyEvent;

// The virtual key of the event (0 when the key has none) and, in Shift, the held Shift, Ctrl
// and Alt. Keypad keys give the keypad codes; shifted punctuation gives its key's code by the
// US layout ("*" above "8" gives '8'); letters of other alphabets give 0.
int KeyEventToVirtualKey(const QKeyEvent &Event, TShiftState &Shift);
