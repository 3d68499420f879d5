#pragma once
// What the slideshow options dialog and the slideshow builder share: their music box (the
// choices of the program's music list and the choice after the settings window's music page)
// and the text settings and effect list their "..." buttons open. GUI thread.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;
class TAppServices;
class TProgramSettings;
struct TSlideShowMP3;

// The music choices: with two or more entries "( AllSongs )" and "( AllSongsRandomly )" first,
// then every entry's display name in list order.
QStringList SlideshowMusicChoices(const std::vector<TSlideShowMP3> &Music, const QString &AllSongs,
                                  const QString &AllSongsRandomly);
// Refills Box with Choices; selects the first when it had no items before or nothing is selected.
void FillSlideshowMusicBox(QComboBox *Box, const QStringList &Choices);

// The music files of a show: none when Use is off; with fewer than two entries or a choice below
// 2, every entry (choice 1: in Order, else in list order), else entry Choice - 2 alone. FileOf
// answers an entry's file, empty when it is missing (then left out).
QStringList SlideshowMusicFiles(bool Use, int Choice, int Count, const std::vector<int> &Order,
                                const std::function<QString(int)> &FileOf);

// The music page's outcome as the box's choice needs it.
struct TMusicPageOutcome {
  int CountBefore = 0, IndexBefore = -1; // the box before the page opened
  bool ListChanged = false;              // the music list's text changed
  bool Ok = false;                       // the page was closed with OK
  int PageSelected = -1;                 // the page's selected entry, -1 for none
};
// The box's index after the page: BoxCount and Current are the box's state after any refill.
int MusicChoiceAfterPage(const TMusicPageOutcome &Page, int BoxCount, int Current);

// Opens the settings window on its music page for Box (filled from Music by Choices), then
// refills and chooses as MusicChoiceAfterPage says. Nothing without a main window.
void ChooseSlideshowMusic(QComboBox *Box, std::vector<TSlideShowMP3> &Music, const QString &AllSongs,
                          const QString &AllSongsRandomly);

// A small "..." button with its hint, beside the check box whose companion dialog it opens.
QPushButton *SlideshowMoreButton(QWidget *Parent, const char *Name, const QString &Hint);

// The text settings dialog and the effect list, modal; App (may be null) gives the effect
// list its sample pictures and reloads the cursors afterwards.
void ShowSlideshowTextSettings(TProgramSettings &Settings, TAppServices *App, QWidget *Parent);
void ShowSlideshowEffectList(TProgramSettings &Settings, TAppServices *App, QWidget *Parent);
