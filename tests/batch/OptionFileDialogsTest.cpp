// The advanced options window's Save and Load buttons offer the option-file filter of the
// window's own texts, so a language file's filter reaches both dialogs.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "TestUtils.h"
#include "batch/AdvancedOptions.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/SaveFileDialog.h"
#include "platform/Translation.h"
#include "settings/OptionsInfo.h"

// Clicks both buttons on a window with its built-in texts and then on one given the French text,
// and compares the filters that reach each dialog's hook.
TEST(OptionFileDialogs, SaveAndLoadOfferTheWindowsFilterText) {
  const QByteArray French = "AdvancedOptionsWindow.MyStringCollection.S15 = "
                            "Fichier de configuration (*.ccf)|*.ccf|Tous les fichiers|*\n";
  TLanguageFile File;
  int Line = 0;
  QString Reason;
  ASSERT_TRUE(ParseLanguageText(French, File, Line, Reason)) << Reason.toStdString();
  // Each message box is answered with Cancel at once, so none can hold up the test.
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrCancel); });

  for (bool Translated : {false, true}) {
    SCOPED_TRACE(Translated ? "translated" : "English");
    TOptionsInfo Info;
    TAdvancedOptionsWindow W(&Info, nullptr, nullptr);
    if (Translated) {
      ASSERT_EQ(ApplyLanguageFile(File, &W), 1);
    }
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    QStringList Saved, Opened;
    // Both hooks hand back no file name, as a cancelled dialog would; only the offered filters are
    // kept.
    SetSaveDialogHook([&Saved](const TSaveDialogRequest &R) {
      Saved = R.Filters;
      return QString();
    });
    SetOpenDialogHook([&Opened](const TOpenDialogRequest &R) {
      Opened = R.Filters;
      return QStringList();
    });
    QTest::mouseClick(W.SaveToFile, Qt::LeftButton);
    QTest::mouseClick(W.LoadFromFile, Qt::LeftButton);
    // The hooks hold references to Saved and Opened, which end with this pass, so they are cleared
    // first.
    SetSaveDialogHook(nullptr);
    SetOpenDialogHook(nullptr);
    // The first French label already shows its pattern and stays as it is; "Tous les fichiers"
    // with pattern * gains " (*)".
    const QStringList Want = Translated
                                 ? QStringList{"Fichier de configuration (*.ccf)", "Tous les fichiers (*)"}
                                 : QStringList{"Converter Configuration File (*.ccf)"};
    EXPECT_EQ(Saved, Want);
    EXPECT_EQ(Opened, Want);
  }
  TMessager::SetAnswerHook(nullptr);
}
