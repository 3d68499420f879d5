// What the slideshow options dialog and the builder share: the music box's choice after the
// settings window's music page, and the "..." buttons of the builder opening their dialogs.

#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "settings/ProgramSettings.h"
#include "platform/ModalForm.h"
#include "slideshow/SlideShowCompanions.h"
#include "slideshow/SlideShowEXE.h"
#include "slideshow/SlideShowTextSettings.h"
#include "slideshow/TransitionalEffectsList.h"

TEST(SlideShowCompanions, MusicChoiceAfterTheMusicPage) {
  struct TCase {
    const char *Name;
    TMusicPageOutcome Page;
    int BoxCount, Current, Expected;
  };
  // Box indexes: 0 all songs, 1 all songs randomly, n >= 2 song n - 2.
  const TCase Cases[] = {
      {"cancelled, nothing changed", {4, 3, false, false, -1}, 4, 3, 3},
      {"cancelled, list changed keeps the index", {4, 3, true, false, -1}, 5, 0, 3},
      {"cancelled, list changed below the index", {4, 3, true, false, -1}, 3, 0, 0},
      {"OK with an empty box before takes the first", {0, -1, true, true, 1}, 4, 0, 0},
      {"OK with song 2 selected on the page", {4, 0, false, true, 1}, 4, 0, 3},
      {"OK with the page's last song past the box", {4, 2, false, true, 5}, 4, 2, 2},
      {"OK with one song", {1, 0, false, true, 0}, 1, 0, 0},
      {"OK, list changed, nothing selected", {4, 3, true, true, -1}, 5, 3, 0},
      {"OK, nothing changed, nothing selected", {4, 3, false, true, -1}, 4, 3, 3},
      {"OK, the list emptied", {4, 3, true, true, -1}, 0, -1, -1},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(MusicChoiceAfterPage(C.Page, C.BoxCount, C.Current), C.Expected) << C.Name;
}

// The builder's text and effects buttons open the dialogs that edit what a build copies.
TEST(SlideShowCompanions, BuilderButtonsOpenTheTextSettingsAndTheEffectList) {
  TProgramSettings S;
  S.SS_Text = QStringLiteral("($H1)");
  TSlideShowEXE W(nullptr, S);
  QStringList Opened;
  SetModalFormHook([&](QDialog *Form) {
    Opened << QString::fromLatin1(Form->metaObject()->className());
    if (auto *Text = qobject_cast<TSlideShowTextSettings *>(Form)) {
      Text->MemoText->setPlainText(QStringLiteral("($C1)"));
      Text->BntOK->click();
      return 1;
    }
    return 2;
  });
  W.BntText->click();
  W.BntEffects->click();
  SetModalFormHook(nullptr);
  EXPECT_EQ(Opened, QStringList({"TSlideShowTextSettings", "TTransitionalEffectsList"}));
  EXPECT_EQ(S.SS_Text, "($C1)");
}
