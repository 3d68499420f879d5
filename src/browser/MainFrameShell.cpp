// What the main window's skin routines ask of the frame.

#include "MainFrame.h"

#include <QAction>

#include "app/MainWin.h"
#include "app/ProgramSettings.h"

void TMainFrame::ToggleSkinnedBorder() {
  try {
    TProgramSettings &S = Settings();
    S.SkinWinBorder = !S.SkinWinBorder;
    // The tag keeps the item's handler from running while the tick changes here.
    QAction *Item = FOwner->SkinWinBorder;
    Item->setProperty("Tag", 1);
    Item->setChecked(S.SkinWinBorder);
    Item->setProperty("Tag", 0);
  } catch (...) {
  }
}

void TMainFrame::ApplyViewerBackground() {
  if (!FOwner->ProgramSettings())
    return;
  const TProgramSettings &S = Settings();
  Img.SetBackground(IsFullScreen() ? S.FullBKColor : S.NormalBKColor);
  NavImg.SetBackground(S.NormalBKColor);
}
