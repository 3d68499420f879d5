#pragma once
// TPlayerShow: the slideshow of a slideshow program, full screen: the stored images in stored or
// shuffled order with the stored delay, transitions, background and music. Images that cannot be
// decoded (videos) are skipped. GUI thread.

#include <memory>
#include <vector>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

class QTimer;
class TAudioPlayer;
class TIOParamsVals;
class TSSExeReader;
class TTransitionView;

// Decodes one stored image upright, its parameters and metadata into Params when given; false
// when it cannot be decoded.
bool DecodeSlide(const QByteArray &Data, QImage &Image, TIOParamsVals *Params = nullptr);
// Image fitted into Size (reduced, or enlarged with Stretch) and centred on Background; Placed
// receives where the picture went.
QImage RenderSlide(const QImage &Image, QSize Size, const QColor &Background, bool Stretch, bool Smooth,
                   QRect *Placed = nullptr);

class TPlayerShow : public QWidget {
  Q_OBJECT

public:
  // Plays from the stored image StartIndex on; Reader outlives the show.
  TPlayerShow(TSSExeReader &Reader, int StartIndex, QWidget *Parent = nullptr);
  ~TPlayerShow() override;

  // Shows the next decodable slide at or after list position Pos (forward) or at or before it
  // (backward); false when there is none.
  bool ShowAt(int Pos, bool Forward, bool WithTransition);
  int Position() const { return FPos; }
  bool Paused() const { return FPaused; }
  // The picture on screen now.
  QImage Frame() const;

  void NextSlide();
  void PreviousSlide();
  void TogglePause();

signals:
  void Finished();

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void ScheduleNext(int TransitionMs);
  // The stored text over the picture placed at Placed on Slide, its variables from stored image
  // Index (list position Pos).
  void DrawText(QImage &Slide, QRect Placed, int Pos, int Index, const QByteArray &Data, QSize Picture,
                TIOParamsVals &Params);
  void StartMusic();
  void MusicTick();
  void PlayTrack(int OrderIndex);

  TSSExeReader &FReader;
  TTransitionView *FView;
  QTimer *FStepTimer, *FMusicTimer;
  std::vector<int> FOrder;   // list positions to image indexes
  std::vector<int> FEffects; // list numbers of the chosen effects
  int FEffectPos = 0;
  int FPos = -1;
  int FStart = 0;
  bool FPaused = false;
  bool FStarted = false;
  std::unique_ptr<TAudioPlayer> FAudio;
  std::unique_ptr<QTemporaryDir> FMusicDir;
  std::vector<QString> FTracks; // music files in playing order
  int FTrack = -1;
};
