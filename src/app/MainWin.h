#pragma once
// The program's main window.

#include <QMainWindow>

class TMainWin : public QMainWindow {
  Q_OBJECT

public:
  explicit TMainWin(QWidget *Parent = nullptr);
};

// The one main window, alive from its creation to the end of the program.
extern TMainWin *MainWin;
