/*
 * Builds main windows in a known state and plays the user for modal forms and check boxes.
 * Settings reach a window only through the settings file, so CreateMainWin has a short-lived
 * window write that file before the tested one reads it. StartMainWin then runs the timer handler
 * directly.
 */
#include "MainWinTestUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>

#include <gtest/gtest.h>

#include "settings/ProgramSettings.h"
#include "platform/ModalForm.h"
#include "platform/base/Timer.h"
#include "platform/base/AppPaths.h"

namespace twtest {

QString ConfigFolder() {
  TMainWin W;
  W.ChooseSettingsFolder();
  return W.ConfigFolder();
}

std::unique_ptr<TMainWin> CreateMainWin(const QStringList &Args,
                                        const std::function<void(TProgramSettings &)> &Adjust,
                                        const std::function<void(TMainWin &)> &Prepare) {
  // FormCreate reads the settings file: start from defaults, changed by Adjust.
  QDir(ConfigFolder()).removeRecursively();
  QDir(CacheFolder()).removeRecursively(); // the thumbnail database's default place
  if (Adjust) {
    // Saves the adjusted defaults and is destroyed before the tested window exists. Without Adjust
    // no file is written, and FormCreate finds an emptied folder.
    TMainWin Loader;
    Loader.ChooseSettingsFolder();
    Loader.LoadSettings();
    Adjust(*Loader.ProgramSettings());
    Loader.SaveSettings();
  }
  auto Win = std::make_unique<TMainWin>();
  if (Prepare)
    Prepare(*Win);
  Win->FormCreate(Args);
  return Win;
}

std::unique_ptr<TMainWin> StartMainWin(const QStringList &Args,
                                       const std::function<void(TProgramSettings &)> &Adjust,
                                       const std::function<void(TMainWin &)> &Prepare) {
  auto Win = CreateMainWin(Args, Adjust, Prepare);
  Win->LoadingTimerTimer(Win->LoadingTimer);
  return Win;
}

QString Keys(const QAction *A) {
  QStringList L;
  for (const QKeySequence &K : A->shortcuts())
    L << K.toString(QKeySequence::PortableText);
  return L.join(", ");
}

} // namespace twtest

namespace twtest {

TModalForms::TModalForms(int Result, std::function<void(QDialog *)> OnShow)
    : FResult(Result), FOnShow(std::move(OnShow)) {
  // The hook captures this, so the object must outlive its use. The name is recorded before OnShow
  // runs.
  SetModalFormHook([this](QDialog *Form) {
    Shown << Form->objectName();
    if (FOnShow)
      FOnShow(Form);
    return FResult;
  });
}

TModalForms::~TModalForms() {
  // Clears the hook instead of restoring an earlier one, so these objects must not be nested.
  SetModalFormHook(nullptr);
}

void ClickToCheck(QAbstractButton *Box, bool Checked) {
  // A click runs the handlers a user would trigger; the check below catches one that had no
  // effect.
  if (Box->isChecked() != Checked)
    Box->click();
  EXPECT_EQ(Box->isChecked(), Checked) << Box->objectName().toStdString();
}

} // namespace twtest
