#pragma once
// The borderless window that holds the browser's preview on a second monitor. It only places
// itself over the first monitor that is not the main window's and answers Escape and Alt+X (it
// sees every key of its controls first); the full-screen room puts the image panel on it and
// shows or hides it (TFullScreenRoom::SetPreviewOnSecondMonitor). Owned by the main window; GUI
// thread only.

#include <QWidget>

#include "platform/base/Events.h"

class TMainWin;

class TFullPreviewOn2ndMonitor : public QWidget {
  Q_OBJECT

public:
  explicit TFullPreviewOn2ndMonitor(TMainWin *Owner);

  // Covers the whole of the other monitor (panels included); with one monitor the window keeps
  // its design bounds.
  void FormCreate();
  // Escape (unless a name is being edited; after the question when ConfirmOnESCExit is on) and
  // Alt+X close the main window. True when the key was one of them.
  bool FormKeyDown(int Key, TShiftState Shift);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  TMainWin *FOwner;
};
