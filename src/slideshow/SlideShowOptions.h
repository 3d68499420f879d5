#pragma once
// TSlideShowOptions: the "Slide Show" dialog shown before every slideshow. It shows the
// slideshow settings, opens the effect list, the text settings and the settings window's music
// page, and ends with Play (FPlayPressed) or Close. Every way of closing stores the values
// (FormClose, once per show). Created, shown modally and freed by TMainFrame::StartSlideshow,
// which reads the controls afterwards. GUI thread.

#include <vector>

#include <QDialog>

#include "platform/base/Colors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TColorPanel;
class TAppServices;
class TMyStringCollection10;
class TProgramSettings;
struct TSlideShowMP3;

class TSlideShowOptions : public QDialog {
  Q_OBJECT

public:
  // App (may be nullptr) gives the effect list its samples and reloads the cursors.
  TSlideShowOptions(TProgramSettings &Settings, TAppServices *App, QWidget *Parent = nullptr);
  ~TSlideShowOptions() override;

  // ---- Components.
  QLabel *Label1;
  TColorPanel *ColorSelector;
  QCheckBox *AutoPlay;
  QSlider *AutoSlide;
  QSpinBox *AutoSec;
  QLabel *LBLSeconds;
  QCheckBox *RandomPlay;
  QCheckBox *UseRepeat;
  QCheckBox *AutoNextFolder;
  QLabel *Label3;
  QSpinBox *AutoMaxFolder;
  QLabel *Label2;
  QCheckBox *UseStretch;
  QCheckBox *UseSmooth;
  QLabel *Label34;
  QComboBox *FilterList;
  QCheckBox *ChkShowText;
  QPushButton *BntText;
  QCheckBox *UseEffects;
  QPushButton *BntEffects;
  QCheckBox *ChkMP3;
  QComboBox *MP3List;
  QPushButton *BntMP3;
  QCheckBox *ChkAllowTagging;
  QPushButton *BntOK;
  QPushButton *BntClose;
  QPushButton *BntReset;
  QPushButton *BntSaveAs;
  TMyStringCollection10 *MyStringCollection;

  // The dialog was closed with Play.
  bool FPlayPressed = false;
  // The program's music list (TMainWin::FMusicFiles unless a test points elsewhere).
  std::vector<TSlideShowMP3> *FMusicFiles = nullptr;

  // ---- Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormKeyDown(int Key);
  void BntOKClick();
  void BntCloseClick();
  void BntResetClick();
  void BntSaveAsClick();
  void ColorSelectorClick();
  void AutoPlayClick();
  void AutoSlideChange();
  void AutoSecChange();
  void AutoSlideMouseWheel(bool Up);
  void UseEffectsClick();
  void UseSmoothClick();
  void ChkShowTextClick();
  void ChkMP3Click();
  void AutoNextFolderClick();
  void BntEffectsClick();
  void BntTextClick();
  void BntMP3Click();

  // ---- Operations.
  static bool HasSoundOutput();
  void FillMusicList();
  void StoreSettings();
  // S01 .. S03.
  QString Msg(int Number) const;

  void done(int Result) override;

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void BuildForm();
  // Client size and place, after the optional rows have been shown or hidden.
  void PlaceForm();

  TProgramSettings &FSettings;
  TAppServices *FApp;
  bool FShown = false;  // FormShow ran for this show
  bool FStored = false; // FormClose ran for this show
};
