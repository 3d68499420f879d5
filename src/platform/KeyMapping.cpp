/*
 * Turns a Qt key event into a virtual key code and a set of held modifiers. The modifiers are
 * worked out first; then a keypad event tries the keypad table, and whatever that table does not
 * know goes on to the main table. Both tables use 0 for a key without a code, which is what lets
 * the first hand over to the second. Nothing is stored between calls.
 */
#include "KeyMapping.h"

#include <QKeyEvent>

#include "platform/base/VirtualKeys.h"

namespace {

// Covers the keys whose code differs on the keypad: 5 becomes VK_NUMPAD0 + 5. The 0 for others is
// a signal to go on to MainKey, not a final answer.
int KeypadKey(int Key) {
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
    return VK_NUMPAD0 + (Key - Qt::Key_0);
  switch (Key) {
  case Qt::Key_Asterisk: return VK_MULTIPLY;
  case Qt::Key_Plus: return VK_ADD;
  case Qt::Key_Minus: return VK_SUBTRACT;
  case Qt::Key_Slash: return VK_DIVIDE;
  case Qt::Key_Period:
  // The decimal key types a period or a comma depending on the layout, but it is one key with one
  // code.
  case Qt::Key_Comma: return VK_DECIMAL;
  default: return 0;
  }
}

int MainKey(int Key) {
  // Qt numbers these keys by their ASCII capitals and digits, as the virtual keys do: A is 0x41 in
  // both. Other alphabets lie outside the ranges and fall to the switch.
  if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
    return Key; // the same codes
  // Both sets number the function keys without gaps, so the offset carries over: F5 gives VK_F1 +
  // 4.
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
    return VK_F1 + (Key - Qt::Key_F1);
  switch (Key) {
  case Qt::Key_Backspace: return VK_BACK;
  case Qt::Key_Tab:
  // Qt reports Shift+Tab as Backtab; it is the same key, and the shift state tells the two apart.
  case Qt::Key_Backtab: return VK_TAB;
  case Qt::Key_Clear: return VK_CLEAR;
  case Qt::Key_Return:
  case Qt::Key_Enter: return VK_RETURN;
  case Qt::Key_Shift: return VK_SHIFT;
  case Qt::Key_Control: return VK_CONTROL;
  case Qt::Key_Alt:
  case Qt::Key_AltGr: return VK_MENU;
  case Qt::Key_Pause: return VK_PAUSE;
  case Qt::Key_CapsLock: return VK_CAPITAL;
  case Qt::Key_Escape: return VK_ESCAPE;
  case Qt::Key_Space: return VK_SPACE;
  case Qt::Key_PageUp: return VK_PRIOR;
  case Qt::Key_PageDown: return VK_NEXT;
  case Qt::Key_End: return VK_END;
  case Qt::Key_Home: return VK_HOME;
  case Qt::Key_Left: return VK_LEFT;
  case Qt::Key_Up: return VK_UP;
  case Qt::Key_Right: return VK_RIGHT;
  case Qt::Key_Down: return VK_DOWN;
  case Qt::Key_Select: return VK_SELECT;
  case Qt::Key_Printer: return VK_PRINT;
  case Qt::Key_Execute: return VK_EXECUTE;
  case Qt::Key_Print: return VK_SNAPSHOT;
  case Qt::Key_Insert: return VK_INSERT;
  case Qt::Key_Delete: return VK_DELETE;
  case Qt::Key_Help: return VK_HELP;
  case Qt::Key_Meta:
  case Qt::Key_Super_L: return VK_LWIN;
  case Qt::Key_Super_R: return VK_RWIN;
  case Qt::Key_Menu: return VK_APPS;
  case Qt::Key_Sleep: return VK_SLEEP;
  case Qt::Key_NumLock: return VK_NUMLOCK;
  case Qt::Key_ScrollLock: return VK_SCROLL;
  case Qt::Key_Back: return VK_BROWSER_BACK;
  case Qt::Key_Forward: return VK_BROWSER_FORWARD;
  case Qt::Key_Refresh: return VK_BROWSER_REFRESH;
  case Qt::Key_Stop: return VK_BROWSER_STOP;
  case Qt::Key_Search: return VK_BROWSER_SEARCH;
  case Qt::Key_Favorites: return VK_BROWSER_FAVORITES;
  case Qt::Key_HomePage: return VK_BROWSER_HOME;
  case Qt::Key_VolumeMute: return VK_VOLUME_MUTE;
  case Qt::Key_VolumeDown: return VK_VOLUME_DOWN;
  case Qt::Key_VolumeUp: return VK_VOLUME_UP;
  case Qt::Key_MediaNext: return VK_MEDIA_NEXT_TRACK;
  case Qt::Key_MediaPrevious: return VK_MEDIA_PREV_TRACK;
  case Qt::Key_MediaStop: return VK_MEDIA_STOP;
  case Qt::Key_MediaPlay:
  case Qt::Key_MediaTogglePlayPause: return VK_MEDIA_PLAY_PAUSE;
  // Shifted digits of the US layout.
  case Qt::Key_Exclam: return '1';
  case Qt::Key_At: return '2';
  case Qt::Key_NumberSign: return '3';
  case Qt::Key_Dollar: return '4';
  case Qt::Key_Percent: return '5';
  case Qt::Key_AsciiCircum: return '6';
  case Qt::Key_Ampersand: return '7';
  // Only the main keyboard's asterisk should get here: KeypadKey has already answered the keypad's
  // with VK_MULTIPLY. The same holds for plus, minus, slash, period and comma below.
  case Qt::Key_Asterisk: return '8';
  case Qt::Key_ParenLeft: return '9';
  case Qt::Key_ParenRight: return '0';
  // Punctuation keys, plain and shifted.
  case Qt::Key_Semicolon:
  case Qt::Key_Colon: return VK_OEM_1;
  case Qt::Key_Equal:
  case Qt::Key_Plus: return VK_OEM_PLUS;
  case Qt::Key_Comma:
  case Qt::Key_Less: return VK_OEM_COMMA;
  case Qt::Key_Minus:
  case Qt::Key_Underscore: return VK_OEM_MINUS;
  case Qt::Key_Period:
  case Qt::Key_Greater: return VK_OEM_PERIOD;
  case Qt::Key_Slash:
  case Qt::Key_Question: return VK_OEM_2;
  case Qt::Key_QuoteLeft:
  case Qt::Key_AsciiTilde: return VK_OEM_3;
  case Qt::Key_BracketLeft:
  case Qt::Key_BraceLeft: return VK_OEM_4;
  case Qt::Key_Backslash:
  case Qt::Key_Bar: return VK_OEM_5;
  case Qt::Key_BracketRight:
  case Qt::Key_BraceRight: return VK_OEM_6;
  case Qt::Key_Apostrophe:
  case Qt::Key_QuoteDbl: return VK_OEM_7;
  default: return 0;
  }
}

} // namespace

// Meta and keypad flags are dropped, since the result has no place for them here.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers) {
  TShiftState S;
  if (Modifiers & Qt::ShiftModifier)
    S |= ssShift;
  if (Modifiers & Qt::ControlModifier)
    S |= ssCtrl;
  if (Modifiers & Qt::AltModifier)
    S |= ssAlt;
  return S;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState S = ShiftStateOf(Modifiers);
  if (Buttons & Qt::LeftButton)
    S |= ssLeft;
  if (Buttons & Qt::RightButton)
    S |= ssRight;
  if (Buttons & Qt::MiddleButton)
    S |= ssMiddle;
  return S;
}

int KeyEventToVirtualKey(const QKeyEvent &Event, TShiftState &Shift) {
  // Set before the key is looked up, so the caller gets the modifiers even when the result is 0.
  Shift = ShiftStateOf(Event.modifiers());
  const int Key = Event.key();
  // Qt also puts the keypad flag on keys such as Enter and, with Num Lock off, the arrows.
  // KeypadKey gives 0 for them, and MainKey then returns their usual codes.
  if (Event.modifiers() & Qt::KeypadModifier)
    if (const int K = KeypadKey(Key))
      return K;
  return MainKey(Key);
}
