// What the main window's skin routines ask of the frame.

#include "MainFrame.h"

#include <QAction>
#include <QTableWidget>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "viewer/InfoPanel.h"

void TMainFrame::ToggleSkinnedBorder() {
  try {
    TProgramSettings &S = Settings();
    S.SkinWinBorder = !S.SkinWinBorder;
    // The tag keeps the item's handler from running while the tick changes here.
    QAction *Item = FOwner->SkinWinBorder;
    Item->setProperty("Tag", 1);
    Item->setChecked(S.SkinWinBorder);
    Item->setProperty("Tag", 0);
    FOwner->SetSkinnableForm(S.SkinWinBorder);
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

void TMainFrame::SetInfoGridValueWidth(int Width) {
  if (!FRooms.Info().Grid() || !FOwner->ProgramSettings())
    return;
  // The skins' own margins of the value column.
  int Margin = 0;
  switch (Settings().SkinNewNo) {
  case 1: Margin = 4; break;
  case 2:
  case 3:
  case 4:
  case 6:
  case 8:
  case 9: Margin = 3; break;
  case 7: Margin = 5; break;
  default: break;
  }
  FRooms.Info().Grid()->setColumnWidth(1, Width + Margin);
}
