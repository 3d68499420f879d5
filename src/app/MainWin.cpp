#include "MainWin.h"

TMainWin *MainWin = nullptr;

TMainWin::TMainWin(QWidget *Parent) : QMainWindow(Parent) {
  MainWin = this;
  setWindowTitle(QStringLiteral("Tallowick"));
  resize(1130, 760);
}
