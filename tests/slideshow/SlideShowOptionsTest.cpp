// The slideshow options dialog: loading and storing the settings, closing, the music box, the
// companions of the check boxes and Reset.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "FakeAudioPlayer.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "settings/UserLists.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideShowOptions.h"

namespace {

// Checks the slideshow options dialog against a settings object and a music list that the fixture
// owns. Open creates a new dialog and runs its load handler, the test then works the widgets, and
// closing copies their values back to the settings. Settings, songs and the sound override must be
// ready before Open, since the dialog reads them while loading. Pointers to the widgets of one
// dialog are invalid after the next Open.
struct TOptionsFixture : ::testing::Test {
  twtest::FakeAudioScope Audio;
  TProgramSettings Settings;
  std::vector<TSlideShowMP3> Music;
  std::unique_ptr<TSlideShowOptions> D;

  void Open() {
    D = std::make_unique<TSlideShowOptions>(Settings, nullptr);
    // Set before FormShow, which fills the music box from this list. The dialog only points to it,
    // so the fixture keeps it alive.
    D->FMusicFiles = &Music;
    D->FormShow();
  }
  // Numbering restarts at 1 on each call, so a test that changes the number of songs clears the
  // list first.
  void AddSongs(int N) {
    for (int I = 0; I < N; ++I)
      Music.push_back({QStringLiteral("Song %1").arg(I + 1), QStringLiteral("/music/%1.mp3").arg(I + 1), -1});
  }
  QStringList MusicItems() const {
    QStringList L;
    for (int I = 0; I < D->MP3List->count(); ++I)
      L << D->MP3List->itemText(I);
    return L;
  }
};

} // namespace

TEST_F(TOptionsFixture, ShowsTheSettingsAndEveryCloseStoresTheChanges) {
  Settings.SS_BColor = clNavy;
  Settings.SS_AutoPlay = false;
  Settings.SS_DelayTime = 42;
  Settings.SS_RandomPlay = true;
  Settings.SS_UseRepeat = true;
  Settings.SS_AutoNextFolder = true;
  Settings.SS_AutoMax = 7;
  Settings.SS_Stretch = false;
  Settings.SS_Smooth = false;
  Settings.SS_Filter = 1;
  Settings.SS_UseText = false;
  Settings.SS_UseEffects = false;
  Settings.SS_UseMP3 = true;
  Settings.SS_Tagging = true;
  Settings.SS_SlideSize = 5;
  AddSongs(2);
  // With several songs the first two entries are the "all" choices, so 3 is the second song.
  Settings.SS_Mp3FileNO = 3;
  // Each way of closing has to store the same values, so each pass starts from the same settings.
  for (const char *How : {"Close", "Escape", "Play"}) {
    SCOPED_TRACE(How);
    Open();
    // Opening the dialog resets this to 0, whatever was stored.
    EXPECT_EQ(Settings.SS_SlideSize, 0);
    EXPECT_EQ(D->ColorSelector->Color(), clNavy);
    EXPECT_FALSE(D->AutoPlay->isChecked());
    EXPECT_EQ(D->AutoSlide->value(), 42);
    EXPECT_EQ(D->AutoSec->value(), 42);
    EXPECT_TRUE(D->RandomPlay->isChecked());
    EXPECT_TRUE(D->UseRepeat->isChecked());
    EXPECT_TRUE(D->AutoNextFolder->isChecked());
    EXPECT_EQ(D->AutoMaxFolder->value(), 7);
    EXPECT_FALSE(D->UseStretch->isChecked());
    EXPECT_FALSE(D->UseSmooth->isChecked());
    EXPECT_EQ(D->FilterList->currentIndex(), 1);
    EXPECT_FALSE(D->ChkShowText->isChecked());
    EXPECT_FALSE(D->UseEffects->isChecked());
    EXPECT_TRUE(D->ChkMP3->isChecked());
    EXPECT_EQ(D->MP3List->currentIndex(), 3);
    EXPECT_TRUE(D->ChkAllowTagging->isChecked());
    // The slider and the spin edit follow each other.
    D->AutoSec->setValue(9);
    EXPECT_EQ(D->AutoSlide->value(), 9);
    // Puts the delay back to 42, the value expected in the settings after closing.
    D->AutoSlide->setValue(42);
    EXPECT_EQ(D->AutoSec->value(), 42);
    D->UseStretch->setChecked(true);
    D->AutoMaxFolder->setValue(8);
    if (QLatin1String(How) == QLatin1String("Close"))
      D->BntClose->click();
    else if (QLatin1String(How) == QLatin1String("Escape"))
      D->reject();
    else
      D->FormKeyDown(VK_RETURN);
    // Return closes the dialog as Play does; the other two ways leave the flag false, though they
    // store as well.
    EXPECT_EQ(D->FPlayPressed, QLatin1String(How) == QLatin1String("Play"));
    EXPECT_TRUE(Settings.SS_Stretch);
    EXPECT_EQ(Settings.SS_AutoMax, 8);
    EXPECT_EQ(Settings.SS_DelayTime, 42);
    EXPECT_EQ(Settings.SS_Mp3FileNO, 3);
    EXPECT_EQ(Settings.SS_BColor, clNavy);
    EXPECT_TRUE(Settings.SS_Tagging);
    // Undoes the two changes so that the next pass finds its starting values.
    Settings.SS_Stretch = false;
    Settings.SS_AutoMax = 7;
  }
}

TEST_F(TOptionsFixture, ADelayOutsideTheRangeShowsAndStoresThree) {
  // A value out of range becomes the default of 3, not the nearest limit: 301 does not turn into
  // the maximum.
  for (int Stored : {0, 301, -5}) {
    Settings.SS_DelayTime = Stored;
    Open();
    EXPECT_EQ(D->AutoSlide->value(), 3) << Stored;
    EXPECT_EQ(D->AutoSec->value(), 3) << Stored;
    D->BntCloseClick();
    EXPECT_EQ(Settings.SS_DelayTime, 3) << Stored;
  }
}

TEST_F(TOptionsFixture, TheMusicBoxListsTheChoices) {
  struct TCase {
    int Songs, Stored;
    QStringList Items;
    int Selected;
  };
  // A single song gets no "all" entries, so its index is 0 and a stored 3 falls back to it. With
  // two songs, 3 selects Song 2, and 9, past the last entry, falls back to all songs. An empty
  // list has no selection, -1.
  const TCase Cases[] = {
      {0, -1, {}, -1},
      {1, 0, {"Song 1"}, 0},
      {1, 3, {"Song 1"}, 0},
      {2, 1, {"( All Songs )", "( All Songs Randomly )", "Song 1", "Song 2"}, 1},
      {2, 3, {"( All Songs )", "( All Songs Randomly )", "Song 1", "Song 2"}, 3},
      {2, 9, {"( All Songs )", "( All Songs Randomly )", "Song 1", "Song 2"}, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Songs << " songs, stored " << C.Stored);
    Music.clear();
    AddSongs(C.Songs);
    Settings.SS_UseMP3 = true;
    Settings.SS_Mp3FileNO = C.Stored;
    Open();
    EXPECT_EQ(MusicItems(), C.Items);
    EXPECT_EQ(D->MP3List->currentIndex(), C.Selected);
    D->BntCloseClick();
    // Closing stores the index shown, so a stored value that did not fit is replaced: 9 becomes 0.
    EXPECT_EQ(Settings.SS_Mp3FileNO, C.Selected);
  }
}

TEST_F(TOptionsFixture, WithoutSoundOutputTheMusicIsOffAndHidden) {
  SetCanPlayAudioOverride(false);
  AddSongs(2);
  Settings.SS_UseMP3 = true;
  Open();
  EXPECT_FALSE(D->ChkMP3->isChecked());
  EXPECT_FALSE(D->ChkMP3->isEnabled());
  EXPECT_TRUE(D->ChkMP3->isHidden());
  EXPECT_TRUE(D->MP3List->isHidden());
  D->BntCloseClick();
  // Opening and closing without sound output is enough to turn the stored music option off.
  EXPECT_FALSE(Settings.SS_UseMP3);
}

TEST_F(TOptionsFixture, WithoutSoundOutputTheDialogShrinksByTheMusicRow) {
  // The dialog's height and the space between the last row and the buttons.
  const auto Measure = [this](bool Sound) {
    SetCanPlayAudioOverride(Sound);
    Open();
    D->show();
    // Makes the layout settle now, so that the positions read below are final.
    D->layout()->activate();
    // The music row is the last one with sound; without it, the effects row takes that place.
    const QWidget *Last = Sound ? static_cast<QWidget *>(D->ChkMP3) : D->UseEffects;
    return std::pair(D->height(), D->BntOK->y() - Last->geometry().bottom());
  };
  const auto [Height, Gap] = Measure(true);
  const auto [SilentHeight, SilentGap] = Measure(false);
  EXPECT_LT(SilentHeight, Height);
  // A smaller dialog is not enough: the hidden row must not leave an empty strip above the
  // buttons. One pixel of difference is allowed.
  EXPECT_LE(SilentGap, Gap + 1) << Height << " " << SilentHeight;
}

TEST_F(TOptionsFixture, CheckBoxesShowTheirCompanionsAndTaggingNeedsTheSetting) {
  Open();
  struct TCase {
    QCheckBox *Box;
    std::vector<QWidget *> Companions;
  };
  const TCase Cases[] = {
      {D->AutoPlay, {D->AutoSlide, D->AutoSec, D->LBLSeconds}},
      {D->AutoNextFolder, {D->Label3, D->AutoMaxFolder, D->Label2}},
      {D->UseSmooth, {D->FilterList, D->Label34}},
      {D->ChkShowText, {D->BntText}},
      {D->UseEffects, {D->BntEffects}},
      {D->ChkMP3, {D->MP3List, D->BntMP3}},
  };
  for (const TCase &C : Cases)
    for (bool On : {true, false}) {
      // Clicking only when the state differs makes the box end up as On. If the box was already
      // checked after loading, the first pass tests the visibility set by loading.
      if (C.Box->isChecked() != On)
        C.Box->click();
      for (QWidget *W : C.Companions)
        EXPECT_EQ(W->isHidden(), !On) << C.Box->objectName().toStdString() << " " << W->objectName().toStdString();
    }
  EXPECT_TRUE(D->ChkAllowTagging->isHidden());
  Settings.EnableImageTagging = true;
  // Tagging is read while loading, so a new dialog is needed. The pointers in Cases belong to the
  // old one and must not be used from here on.
  Open();
  EXPECT_FALSE(D->ChkAllowTagging->isHidden());
}

TEST_F(TOptionsFixture, ResetRestoresTheDefaultsButNotTaggingOrTheSong) {
  AddSongs(2);
  Settings.EnableImageTagging = true;
  Settings.SS_Tagging = true;
  Settings.SS_Mp3FileNO = 2;
  Settings.SS_UseMP3 = true;
  Settings.SS_BColor = clRed;
  Settings.SS_AutoPlay = false;
  Settings.SS_DelayTime = 50;
  Settings.SS_RandomPlay = true;
  Settings.SS_UseEffects = false;
  Settings.SS_Filter = 1;
  Settings.SS_AutoNextFolder = true;
  Settings.SS_AutoMax = 4;
  Settings.SS_UseText = false;
  Open();
  // The settings above differ from the defaults, so each value checked below must come from the
  // reset and not from loading.
  D->BntResetClick();
  // Nothing is stored before the dialog closes.
  EXPECT_EQ(Settings.SS_DelayTime, 50);
  EXPECT_EQ(D->ColorSelector->Color(), clBlack);
  EXPECT_TRUE(D->AutoPlay->isChecked());
  EXPECT_EQ(D->AutoSlide->value(), 3);
  EXPECT_FALSE(D->RandomPlay->isChecked());
  EXPECT_TRUE(D->UseEffects->isChecked());
  EXPECT_EQ(D->FilterList->currentIndex(), 0);
  EXPECT_FALSE(D->AutoNextFolder->isChecked());
  EXPECT_EQ(D->AutoMaxFolder->value(), 0);
  EXPECT_TRUE(D->ChkShowText->isChecked());
  EXPECT_FALSE(D->ChkMP3->isChecked());
  EXPECT_TRUE(D->ChkAllowTagging->isChecked());
  // Reset turns the music off but keeps the song: index 2 is still Song 1.
  EXPECT_EQ(D->MP3List->currentIndex(), 2);
  // The companions follow too: automatic play was off when loaded, and turning it on shows its
  // slider again.
  EXPECT_FALSE(D->AutoSlide->isHidden());

  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &M, TMsgDlgType, TMsgDlgButtons) {
    Shown << M;
    return int(mrOk);
  });
  D->BntSaveAsClick();
  // Cleared before the ASSERT, which may leave the test early while the hook still refers to the
  // local list.
  TMessager::SetAnswerHook(nullptr);
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown[0].contains("Slide Show Builder"));
  EXPECT_FALSE(Shown[0].contains(".exe"));
}
