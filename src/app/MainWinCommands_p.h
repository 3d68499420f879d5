/*
 * Two macros write out whole TMainWin handlers that forward to FFrameShell, so a file that uses
 * them needs the full types of the window, the frame and whatever the call reaches.
 */
#pragma once
// Menu commands that hand their work to the main frame do nothing before it exists.

#define TW_FRAME_COMMAND(Handler, Call)                                                                      \
  void TMainWin::Handler(QObject *) {                                                                        \
    if (FFrameShell)                                                                                          \
      FFrameShell->Call;                                                                                      \
  }

// Routine is written without parentheses, because the macro adds the call and passes Sender on:
// Rooms().View().Zoom_MenuClick becomes FFrameShell->Rooms().View().Zoom_MenuClick(Sender).
#define TW_FRAME_ITEM_COMMAND(Handler, Routine)                                                              \
  void TMainWin::Handler(QObject *Sender) {                                                                  \
    if (FFrameShell)                                                                                          \
      FFrameShell->Routine(Sender);                                                                           \
  }
