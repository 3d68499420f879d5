/*
 * Exercises how the main window takes its texts from a language file, at start and from the
 * language menu. A test writes its texts to a temporary folder, points the window at that folder
 * and then compares captions, recorded messages, visibility and the language number. The switch
 * for German short-cut names lives outside the window, so the tests that start in language 7 turn
 * it off again before the next window is built.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>

#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/MainFrame.h"
#include "platform/Translation.h"
#include "platform/base/Timer.h"

using namespace twtest;

namespace {

const QByteArray German = "# marked texts, so that a translated text is known to come from the file\n"
                          "MainWin.FileMenu.Caption = [de] Datei\n"
                          "MainWin.d1.Caption = [de] Beenden\n"
                          "MainWin.Language1.Caption = [de] Sprache\n"
                          "MainFrame.RetrieveingInfoMessage.Caption = [de] Informationen werden abgerufen...\n"
                          "MainWin.CompanyLink.Caption = [de] Bildbetrachter\n"
                          "MainWin.MyStringCollection.S09 = [de] Bitte neu starten.\n"
                          "MainWin.NoSuchItem.Caption = skipped\n";

// The window gets only the path, so the folder has to outlive it: declare it before the window.
// Path() ends in a slash because file names are appended directly, giving ".../Language_7.lng" for
// No 7.
struct TLanguageFolder {
  TempDir Dir;
  QString Path() const { return Dir.path() + '/'; }
  void Put(int No, const QByteArray &Text) const { WriteFile(Path() + QStringLiteral("Language_%1.lng").arg(No), Text); }
};

std::unique_ptr<TMainWin> StartIn(const TLanguageFolder &Folder, int LanguageNo) {
  return StartMainWin(
      {},
      [LanguageNo](TProgramSettings &S) {
        S.LanguageNo = LanguageNo;
        S.LaunchMode = 0;
        S.StartUpFolder = "0";
      },
      [&Folder](TMainWin &W) { W.FLanguageFolder = Folder.Path(); });
}

// Reads the number back through a second window, so the result comes from the saved settings and
// not from the memory of the window under test. The settings folder has to be chosen before
// loading.
int StoredLanguageNo() {
  TMainWin Loader;
  Loader.ChooseSettingsFolder();
  Loader.LoadSettings();
  return Loader.ProgramSettings()->LanguageNo;
}

} // namespace

TEST(MainWinLanguage, StartTranslatesTheWindowByName) {
  TLanguageFolder F;
  F.Put(7, German);
  TMessageRecorder Messages;
  auto Win = StartIn(F, 7);
  EXPECT_EQ(Win->MenuItem("FileMenu")->text(), "[de] Datei");
  // The file gives only "[de] Beenden"; the tab and key name must survive the translation.
  EXPECT_EQ(Win->d1->text(), "[de] Beenden\tEsc");
  // The frame's texts come under its own name.
  EXPECT_EQ(Win->MainFrame()->RetrieveingInfoMessage->text(), "[de] Informationen werden abgerufen...");
  EXPECT_EQ(Win->CompanyLink->text(), "[de] Bildbetrachter");
  EXPECT_EQ(QString(Win->MyStringCollection->S09()), "[de] Bitte neu starten.");
  // A translated caption keeps the English word in brackets, while the untranslated one is plain
  // "Language".
  EXPECT_EQ(Win->Language1->text(), "[de] Sprache (Language)");
  EXPECT_TRUE(Win->MenuItem("Lang7")->isChecked());
  // German short-cut names, only because the German file was applied.
  EXPECT_TRUE(UseGermanShortCutNames());
  EXPECT_EQ(Win->MenuItem("Print1")->shortcut().toString(QKeySequence::NativeText), "Strg+P");
  EXPECT_TRUE(Messages.Texts.isEmpty());
  SetGermanShortCutNames(false);
}

TEST(MainWinLanguage, ChoosingALanguageShowsTheRestartTextInItAndCloses) {
  TLanguageFolder F;
  F.Put(7, German);
  const struct {
    int From, To;
    const char *Shown;
  } Cases[] = {
      {1, 7, "[de] Bitte neu starten."},
      // English shows the built-in text even while another language runs.
      {7, 1, "Restart the application to use the selected language."},
      // The language in use is chosen again: still the message and the close.
      {7, 7, "[de] Bitte neu starten."},
  };
  for (const auto &C : Cases) {
    // Names the failing case as one number: from 1 to 7 gives 107, from 7 to 1 gives 701.
    SCOPED_TRACE(C.From * 100 + C.To);
    auto Win = StartIn(F, C.From);
    // Without this the check for a closed window below would prove nothing.
    Win->show();
    TMessageRecorder Messages;
    Win->MenuItem(QStringLiteral("Lang%1").arg(C.To))->trigger();
    // Stops here on a wrong count, because the lines below index entry 0.
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_EQ(Messages.Texts[0], C.Shown);
    EXPECT_EQ(Messages.Types[0], mtInformation);
    EXPECT_EQ(Messages.ButtonSets[0], mbOKOnly);
    EXPECT_FALSE(Win->isVisible());
    EXPECT_EQ(StoredLanguageNo(), C.To);
    SetGermanShortCutNames(false);
  }
}

TEST(MainWinLanguage, MissingFileLeavesEnglishSilentlyAndKeepsTheChoice) {
  TLanguageFolder F;
  // At start: English texts, no message, the chosen language kept and ticked.
  {
    TMessageRecorder Messages;
    auto Win = CreateMainWin(
        {},
        [](TProgramSettings &S) {
          S.LanguageNo = 7;
          S.StartUpFolder = "0";
        },
        [&F](TMainWin &W) { W.FLanguageFolder = F.Path(); });
    EXPECT_EQ(Win->ProgramSettings()->LanguageNo, 7);
    EXPECT_EQ(Win->MenuItem("FileMenu")->text(), "File");
    EXPECT_EQ(Win->Language1->text(), "Language");
    EXPECT_TRUE(Win->MenuItem("Lang7")->isChecked());
    EXPECT_FALSE(Win->MenuItem("Lang1")->isChecked());
    // The short-cut names follow the language number, file or not.
    EXPECT_TRUE(UseGermanShortCutNames());
    // Runs the loading step by hand and then translates a second widget; neither may bring up a
    // message about the absent file.
    Win->LoadingTimerTimer(Win->LoadingTimer);
    QWidget Other;
    Win->ApplyLanguage(&Other);
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.value(0).toStdString();
    SetGermanShortCutNames(false);
  }
  // From the menu: nothing at all, and the program stays open in its language.
  auto Win = StartIn(F, 1);
  Win->show();
  TMessageRecorder Messages;
  // The folder is empty, so 12 cannot be loaded and the stored choice must stay 1.
  Win->MenuItem("Lang12")->trigger();
  EXPECT_TRUE(Messages.Texts.isEmpty());
  EXPECT_TRUE(Win->isVisible());
  EXPECT_TRUE(Win->FReady);
  EXPECT_EQ(Win->ProgramSettings()->LanguageNo, 1);
}

TEST(MainWinLanguage, DamagedFileLeavesEnglishWithOneError) {
  TLanguageFolder F;
  // The second line lacks its "=", while the first is valid and would show up if lines were
  // applied one by one.
  F.Put(7, "MainWin.FileMenu.Caption = [de] Datei\nMainWin.d1.Caption [de] Beenden\n");
  TMessageRecorder Messages;
  auto Win = StartIn(F, 7);
  EXPECT_EQ(Win->MenuItem("FileMenu")->text(), "File"); // refused whole, not half applied
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_EQ(Messages.Types[0], mtError);
  EXPECT_TRUE(Messages.Texts[0].contains(F.Path() + "Language_7.lng")) << Messages.Texts[0].toStdString();
  EXPECT_TRUE(Messages.Texts[0].contains("line 2"));
  QWidget Other;
  Win->ApplyLanguage(&Other);
  // Still one: translating a further widget must not repeat the error.
  EXPECT_EQ(Messages.Texts.size(), 1);
  // Choosing it from the menu reports it and keeps the program open.
  Win->show();
  Messages.Clear();
  Win->SelectLanguage(7);
  EXPECT_EQ(Messages.Texts.size(), 1);
  EXPECT_TRUE(Win->isVisible());
  SetGermanShortCutNames(false);
}

// The file for 7 is present and valid, so the refusal can only come from the window not having
// been fully started. No settings are given, hence the comparison with the number read beforehand.
TEST(MainWinLanguage, ChoosingALanguageNeedsTheFrame) {
  TLanguageFolder F;
  F.Put(7, German);
  TMessageRecorder Messages;
  auto Win = CreateMainWin({}, {}, [&F](TMainWin &W) { W.FLanguageFolder = F.Path(); });
  const int Before = Win->ProgramSettings()->LanguageNo;
  Win->SelectLanguage(7);
  EXPECT_TRUE(Messages.Texts.isEmpty());
  EXPECT_EQ(Win->ProgramSettings()->LanguageNo, Before);
}
