#pragma once
// TTransitionalEffectsList: the modal dialog in which the user checks the transition effects the
// slideshow uses (SS_EffectList) and picks the duration step (SS_TransitionalTime), previewing the
// highlighted effect between two sample pictures. Created, shown modally and freed by its caller;
// the settings change only through OK (the button or Enter).

#include <QDialog>
#include <QImage>

#include "controls/TransitionEffects.h"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TProgramSettings;
class TTimer;
class TTransitionView;

class TTransitionalEffectsList : public QDialog {
  Q_OBJECT

public:
  // Sample1 and Sample2: the frame's two 160 x 120 sample pictures (SampleJPEGImage1 and 2).
  TTransitionalEffectsList(TProgramSettings &Settings, const QImage &Sample1, const QImage &Sample2,
                           QWidget *Parent = nullptr);
  ~TTransitionalEffectsList() override;

  QLabel *Label1;
  QListWidget *EList;
  QPushButton *BntAll;
  QPushButton *BntNone;
  QPushButton *BntDefault;
  QLabel *Label12;
  QFrame *Panel1;
  TTransitionView *PicShow;
  TTransitionView *ImgView1;
  QLabel *Label4;
  QComboBox *TransitionalTime;
  QLabel *TextTips;
  QPushButton *BntOK;
  QPushButton *BntCancel;
  TTimer *Timer;

  void FormCreate();
  void FormShow();
  void LoadCheckedEffects();
  void TimerTimer();
  void BntOKClick();
  void BntCancelClick();
  void BntAllClick();
  void BntNoneClick();
  void BntDefaultClick();

  // The effect of the highlighted item (none when nothing is highlighted).
  TPxTransitionType HighlightedEffect() const;
  // The preview's duration of Effect at duration index Index.
  static int PreviewDuration(TPxTransitionType Effect, int Index);
  // Shows sample 1 or 2 in the preview, through the highlighted effect.
  void PreviewSample(int Sample);
  // The sample the last preview step showed (1 or 2).
  int SampleShown() const { return FSampleNo; }

  void done(int Result) override;

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void CheckAll(bool Checked);

  TProgramSettings &FSettings;
  QImage FSamples[2];
  int FSampleNo = 1;
};

// Suspends (Suspend true) or resumes and repaints the redrawing of a list; errors are ignored.
void SetListRedraw(QWidget *List, bool Suspend);
