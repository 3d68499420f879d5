#pragma once
// TWaitingMessageWindow: a small window (caption "Message") that stays on top while the caller
// works. The caller sets MessageLabel's text and Tag, shows it without waiting and frees it when
// the work is done. GUI thread.

#include <QWidget>

class QLabel;

class TWaitingMessageWindow : public QWidget {
  Q_OBJECT

public:
  explicit TWaitingMessageWindow(QWidget *Owner);

  QLabel *MessageLabel = nullptr;
  // 1: placed over the browser's file list; otherwise centred on the main window's monitor.
  int Tag = 0;

  // Shows the window and paints its text before the caller's work holds the event loop: the
  // window system maps a new window only later, and a window not yet mapped paints nothing.
  // Waits for the mapping at most about a second; user input and timers stay queued.
  void ShowPainted();

protected:
  void showEvent(QShowEvent *Event) override;
};
