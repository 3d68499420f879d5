// Skins: numbered style sheets of the whole application, and the browser colours that follow
// the dark skin.

#include "MainWin.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "platform/Messager.h"
#include "viewer/ImagePropertiesWindow.h"
#include "platform/Skins.h"
#include "viewer/InfoPanel.h"

namespace {

constexpr int DarkSkin = 10;

} // namespace

int TMainWin::MenuPanelHeight(int SkinNo) {
  static const int Heights[] = {22, 21, 21, 20, 20, 22, 22, 22, 20, 21};
  return SkinNo >= 1 && SkinNo <= 10 ? Heights[SkinNo - 1] : 22;
}

QString TMainWin::SkinFileName(int SkinNo) const {
  return FSkinFolder + QStringLiteral("%1.qss").arg(SkinNo);
}

void TMainWin::SetSkinColors(TProgramSettings &S, bool Dark) {
  if (Dark) {
    S.BorderColor = RGB(192, 192, 192);
    S.SelectedBorderColor = RGB(238, 88, 38);
    S.SizeLabelColor = RGB(220, 220, 220);
    S.DragIndicatorColor = RGB(0, 230, 0);
    S.BrowserBKColor = RGB(53, 53, 53);
    S.BrowserTextColor = RGB(230, 230, 230);
    S.FolderTreeBKColor = RGB(53, 53, 53);
    S.FolderTreeTextColor = RGB(230, 230, 230);
    S.NormalBKColor = clBlack;
    S.HotTrack = false;
  } else {
    S.BorderColor = RGB(160, 160, 160);
    S.SelectedBorderColor = RGB(49, 106, 197);
    S.SizeLabelColor = RGB(80, 80, 80);
    S.DragIndicatorColor = RGB(236, 76, 19);
    S.TagColor = RGB(255, 0, 128);
    S.BrowserBKColor = RGB(244, 243, 234);
    S.BrowserTextColor = clBlack;
    S.FolderTreeBKColor = RGB(244, 243, 234);
    S.FolderTreeTextColor = clBlack;
    S.NormalBKColor = RGB(200, 200, 200);
    S.HotTrack = true;
  }
}

void TMainWin::ApplySkin(int SkinNo) {
  try {
    if (!FProgramSettings)
      return;
    const int Height = MenuPanelHeight(SkinNo);
    if (MenuPanel->height() != Height || MenuPanel->minimumHeight() != Height)
      MenuPanel->setFixedHeight(Height);
    QString Sheet, Error;
    const bool Present = QFileInfo::exists(SkinFileName(SkinNo));
    if (LoadSkinSheet(SkinFileName(SkinNo), Sheet, Error)) {
      ApplyApplicationStyleSheet(Sheet);
    } else {
      SkinNo = 5; // the look in use stays
      // Only a sheet that is there but unusable is worth a word.
      if (Present)
        ShowShellMessage(Error, mtError);
    }
    if (QMenu *M = SubMenu(QStringLiteral("Options1")))
      for (QAction *A : M->actions())
        if (A->objectName().startsWith(QLatin1String("SkinMenu")))
          A->setChecked(A->property("Tag").toInt() == SkinNo);
    SkinWinBorder->setChecked(FProgramSettings->SkinWinBorder);
    FProgramSettings->SkinNewNo = SkinNo;
    FProgramSettings->SkinNo = SkinNo;
  } catch (...) {
  }
}

void TMainWin::SkinMenuClick(QObject *Sender) {
  try {
    if (!Sender || !FProgramSettings)
      return;
    TProgramSettings &S = *FProgramSettings;
    const int N = Sender->property("Tag").toInt();
    if (N == S.SkinNewNo)
      return;
    if (N == DarkSkin || S.SkinNewNo == DarkSkin) {
      SetSkinColors(S, N == DarkSkin);
      if (FMainFrame) {
        FMainFrame->ApplyBrowserColors();
        FMainFrame->ApplyViewerBackground();
      }
    }
    ApplySkin(N);
    if (FMainFrame) {
      FMainFrame->LoadToolbarIcons(true);
      FMainFrame->SetInfoGridValueWidth(185);
      if (auto *Properties = qobject_cast<TImagePropertiesWindow *>(FMainFrame->Rooms().Info().PropertiesWindow()))
        Properties->ApplySkinSettings();
    }
  } catch (...) {
  }
}

void TMainWin::SkinWinBorderClick(QObject *) {
  // The frame sets the tag while it ticks the item itself.
  if (SkinWinBorder->property("Tag").toInt() == 1)
    return;
  if (FMainFrame)
    FMainFrame->ToggleSkinnedBorder();
}
