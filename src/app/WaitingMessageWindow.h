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

protected:
  void showEvent(QShowEvent *Event) override;
};
