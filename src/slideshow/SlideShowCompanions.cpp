/*
 * Keeps a music combo box in step with the program's music list and opens the dialogs behind the
 * "..." buttons. The box's row numbers tie the functions together: with two or more entries, rows
 * 0 and 1 stand for the whole list and entry N sits at row N + 2. Choosing music records the box,
 * runs the settings window, refills the box if the list changed, and only then works out the new
 * row.
 */
#include "SlideShowCompanions.h"

#include <algorithm>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "settings/UserLists.h"
#include "app/AppServices.h"
#include "platform/ModalForm.h"
#include "slideshow/SlideShowTextSettings.h"
#include "slideshow/TransitionalEffectsList.h"

QStringList SlideshowMusicChoices(const std::vector<TSlideShowMP3> &Music, const QString &AllSongs,
                                  const QString &AllSongsRandomly) {
  QStringList R;
  // Three entries give five rows, while a single entry stands alone at row 0.
  if (Music.size() > 1)
    R << QStringLiteral("( ") + AllSongs + QStringLiteral(" )") << QStringLiteral("( ") + AllSongsRandomly + QStringLiteral(" )");
  for (const TSlideShowMP3 &M : Music)
    R << M.DisplayName;
  return R;
}

void FillSlideshowMusicBox(QComboBox *Box, const QStringList &Choices) {
  // Must be read before clear(), which empties the box.
  const bool HadItems = Box->count() > 0;
  Box->clear();
  Box->addItems(Choices);
  if (Box->count() > 0 && (!HadItems || Box->currentIndex() < 0))
    Box->setCurrentIndex(0);
}

QStringList SlideshowMusicFiles(bool Use, int Choice, int Count, const std::vector<int> &Order,
                                const std::function<QString(int)> &FileOf) {
  QStringList R;
  if (!Use || !FileOf)
    return R;
  const auto Add = [&](int Index) {
    const QString F = FileOf(Index);
    if (!F.isEmpty())
      R << F;
  };
  if (Count < 2 || Choice < 2) {
    // Entries beyond the end of a shorter Order fall back to their own index.
    for (int I = 0; I < Count; ++I)
      Add(Choice == 1 && I < int(Order.size()) ? Order[size_t(I)] : I);
  } else {
    // Undoes the two leading rows: choice 4 is entry 2. Choice must be a row of the box.
    Add(Choice - 2);
  }
  return R;
}

int MusicChoiceAfterPage(const TMusicPageOutcome &Page, int BoxCount, int Current) {
  // A refill may have moved the selection, so the earlier row is restored if it still exists, else
  // row 0.
  if (Page.ListChanged)
    Current = Page.CountBefore > 0 && Page.IndexBefore >= 0 && Page.IndexBefore < BoxCount ? Page.IndexBefore : 0;
  if (!Page.Ok)
    return BoxCount > 0 ? Current : -1;
  if (Page.CountBefore == 0 && BoxCount > 0)
    return 0;
  // Page entry 1 becomes row 3 in a box of five rows. A box with fewer than two rows has no
  // leading rows, so row 0 is taken.
  if (Page.PageSelected >= 0)
    return BoxCount < 2 ? 0 : Page.PageSelected + 2 < BoxCount ? Page.PageSelected + 2 : Current;
  if (Page.ListChanged && BoxCount > 0)
    return 0;
  return BoxCount > 0 ? Current : -1;
}

void ChooseSlideshowMusic(QComboBox *Box, std::vector<TSlideShowMP3> &Music, const QString &AllSongs,
                          const QString &AllSongsRandomly) {
  if (!MainWin)
    return;
  try {
    const auto ListText = [&Music] {
      QStringList L;
      for (const TSlideShowMP3 &M : Music)
        L << M.DisplayName + QLatin1Char('\t') + M.Location;
      return L;
    };
    TMusicPageOutcome Page;
    Page.CountBefore = Box->count();
    Page.IndexBefore = Box->currentIndex();
    // A copy of names and locations, compared after the page closes to detect edits to Music,
    // which is held by reference.
    const QStringList Before = ListText();
    MainWin->ShowSettingsWindow(TSettingsWindow::pgMusic);
    auto *Window = qobject_cast<TSettingsWindow *>(MainWin->FConfigWindow);
    Page.ListChanged = ListText() != Before;
    if (Page.ListChanged)
      FillSlideshowMusicBox(Box, SlideshowMusicChoices(Music, AllSongs, AllSongsRandomly));
    Page.Ok = Window && Window->property("Tag").toInt() == 1;
    if (Page.Ok && Window->ListViewMp3) {
      QTreeWidgetItem *Item = Window->ListViewMp3->currentItem();
      // A tree can keep a current item that is not selected, so both are checked.
      Page.PageSelected = Item && Item->isSelected() ? Window->ListViewMp3->indexOfTopLevelItem(Item) : -1;
    }
    // Must come after the refill, because the row is worked out from the box's new count and
    // index.
    Box->setCurrentIndex(MusicChoiceAfterPage(Page, Box->count(), Box->currentIndex()));
  } catch (...) {
  }
}

QPushButton *SlideshowMoreButton(QWidget *Parent, const char *Name, const QString &Hint) {
  auto *B = new QPushButton(QStringLiteral("..."), Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  // Otherwise Enter in a dialog could press this button.
  B->setAutoDefault(false);
  // Wide enough for the dots and the style's margins.
  B->setFixedWidth(std::max(40, B->fontMetrics().horizontalAdvance(B->text()) + 24));
  return B;
}

void ShowSlideshowTextSettings(TProgramSettings &Settings, TAppServices *App, QWidget *Parent) {
  try {
    TSlideShowTextSettings Dialog(Settings, Parent);
    Dialog.FormShow();
    ShowModal(&Dialog);
  } catch (...) {
  }
  // Outside the try block, so the cursors are reloaded even if the dialog threw.
  if (App)
    App->LoadCursors();
}

void ShowSlideshowEffectList(TProgramSettings &Settings, TAppServices *App, QWidget *Parent) {
  try {
    // Without App the list gets null images as samples.
    TTransitionalEffectsList Dialog(Settings, App ? App->GetSampleJPEGImage1() : QImage(),
                                    App ? App->GetSampleJPEGImage2() : QImage(), Parent);
    ShowModal(&Dialog);
  } catch (...) {
  }
  if (App)
    App->LoadCursors();
}
