#pragma once
// A main window started from fresh default settings for the editing tests: the browser layout
// with the preview shown and fitted, changed further by Adjust.

#include <functional>
#include <memory>

#include <QDir>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "platform/base/Timer.h"

namespace editingtest {

inline std::unique_ptr<TMainWin> StartEditingWindow(const std::function<void(TProgramSettings &)> &Adjust) {
  QString Config;
  {
    TMainWin W;
    W.ChooseSettingsFolder();
    Config = W.ConfigFolder();
  }
  QDir(Config).removeRecursively();
  {
    TMainWin Loader;
    Loader.ChooseSettingsFolder();
    Loader.LoadSettings();
    TProgramSettings &S = *Loader.ProgramSettings();
    S.LaunchMode = 0;
    S.StartUpFolder = QStringLiteral("0");
    S.PreviewMinimized = false;
    S.BestFitWhenOpen = 1;
    if (Adjust)
      Adjust(S);
    Loader.SaveSettings();
  }
  auto Win = std::make_unique<TMainWin>();
  Win->FormCreate({});
  Win->LoadingTimerTimer(Win->LoadingTimer);
  return Win;
}

} // namespace editingtest
