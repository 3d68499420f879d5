/*
 * Turns stored image records into finished slides and steps through them by timer, keys, mouse and
 * wheel. Each step ends in ShowAt, which maps a list position through FOrder to a stored image,
 * has DecodeSlide and RenderSlide produce the picture, draws the text into it and hands it to the
 * view. A shown slide arms FStepTimer for the following one, so the show keeps itself going until
 * ShowAt finds nothing more. The first showEvent starts both the music and the first slide. Music
 * runs apart from the slides, with its own timer polling the player.
 */
#include "PlayerShow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/ExifTexts.h"
#include "controls/InfoVariablesExpand.h"
#include "controls/SSExeReader.h"
#include "controls/SSExeSettings.h"
#include "controls/SlidePlayRules.h"
#include "controls/SlideText.h"
#include "controls/TransitionEffectsNumbering.h"
#include "controls/TransitionView.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/AudioPlayer.h"
#include "platform/base/Colors.h"
#include "platform/base/RandomGenerator.h"
#include "platform/base/Stream.h"

bool DecodeSlide(const QByteArray &Data, QImage &Image, TIOParamsVals *Params) {
  if (Data.isEmpty())
    return false;
  try {
    TMemoryStream S;
    S.WriteBuffer(Data.constData(), Data.size());
    // Writing leaves the position at the end, so it goes back to the start for the loader to find
    // the data.
    S.SetPosition(0);
    TPxBitmap Bmp;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Bmp);
    // Both orientation switches have to be set before the load, since the picture is turned while
    // it is read.
    IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = true;
    IO.IOParams()->TIFF_AUTOORIENT = true;
    IO.LoadFromStream(&S);
    const bool Ok = !IO.AbortFlag() && !Bmp.IsEmpty();
    if (Ok && Params)
      Params->Assign(IO.IOParams());
    // Image is assigned only after a good load; a failed load leaves the caller's image as it was.
    if (Ok) {
      if (Bmp.GetPixelFormat() != pxRGB24)
        Bmp.SetPixelFormat(pxRGB24);
      const int W = Bmp.GetWidth(), H = Bmp.GetHeight();
      Image = QImage(W, H, QImage::Format_RGB32);
      for (int Y = 0; Y < H; ++Y) {
        auto *Out = reinterpret_cast<QRgb *>(Image.scanLine(Y));
        for (int X = 0; X < W; ++X) {
          const TPxPixelBGR24 P = Bmp.GetPixelRGB24(X, Y);
          Out[X] = qRgb(P.r, P.g, P.b);
        }
      }
    }
    // Bmp and IO are both locals, so the link between them is cut before either is destroyed.
    IO.SetAttachedPxBitmap(nullptr);
    return Ok;
  } catch (...) {
    return false;
  }
}

QImage RenderSlide(const QImage &Image, QSize Size, const QColor &Background, bool Stretch, bool Smooth,
                   QRect *Placed) {
  QImage Out(Size, QImage::Format_RGB32);
  Out.fill(Background);
  // This early return leaves Placed unwritten, so a caller that passes it should start with an
  // empty rectangle.
  if (Image.isNull() || Size.isEmpty())
    return Out;
  QSize Fit = Image.size();
  // A 4000 x 3000 image on 1920 x 1080 becomes 1440 x 1080 and lands at x 240, y 0. An 800 x 600
  // image keeps its size without Stretch and lands at 560, 240.
  if (Fit.width() > Size.width() || Fit.height() > Size.height() || Stretch)
    Fit = Image.size().scaled(Size, Qt::KeepAspectRatio);
  const QRect Target(QPoint((Size.width() - Fit.width()) / 2, (Size.height() - Fit.height()) / 2), Fit);
  QPainter P(&Out);
  P.setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
  P.drawImage(Target, Image);
  if (Placed)
    *Placed = Target;
  return Out;
}


TPlayerShow::TPlayerShow(TSSExeReader &Reader, int StartIndex, QWidget *Parent)
    : QWidget(Parent), FReader(Reader), FView(new TTransitionView(this)), FStepTimer(new QTimer(this)),
      FMusicTimer(new QTimer(this)), FStart(StartIndex) {
  const TSSExeSettings &S = Reader.Settings();
  setWindowTitle(S.SS_Caption.isEmpty() ? QStringLiteral("Slide Show") : S.SS_Caption.str());
  setFocusPolicy(Qt::StrongFocus);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(FView);
  FView->SetBackground(S.SS_BColor);
  // Mouse events pass through the view to this widget, whose handlers do the stepping and closing.
  FView->setAttribute(Qt::WA_TransparentForMouseEvents);
  const int N = static_cast<int>(Reader.Images().size());
  if (S.SS_RandomPlay) {
    FOrder = DrawShuffledOrder(N, RandomGenerator());
    // The chosen image plays first.
    const auto It = std::find(FOrder.begin(), FOrder.end(), StartIndex);
    // Rotating keeps the shuffled sequence but moves its beginning: order 2, 0, 3, 1 with
    // StartIndex 3 becomes 3, 1, 2, 0. FStart is a list position, not an image index, hence 0
    // afterwards.
    if (It != FOrder.end())
      std::rotate(FOrder.begin(), It, FOrder.end());
    FStart = 0;
  } else {
    for (int I = 0; I < N; ++I)
      FOrder.push_back(I);
  }
  if (S.SS_UseEffects)
    FEffects = ParseEffectList(S.SS_EffectList);
  // Single shot, because ScheduleNext sets a new time for each slide, depending on its transition.
  FStepTimer->setSingleShot(true);
  connect(FStepTimer, &QTimer::timeout, this, [this] { NextSlide(); });
  FMusicTimer->setInterval(1000);
  connect(FMusicTimer, &QTimer::timeout, this, [this] { MusicTick(); });
}

// Members are destroyed in reverse order, so FMusicDir removes its folder before FAudio goes;
// playback from that folder has to end first.
TPlayerShow::~TPlayerShow() {
  if (FAudio)
    FAudio->Stop();
}

void TPlayerShow::showEvent(QShowEvent *Event) {
  QWidget::showEvent(Event);
  // A window can be shown more than once, for example after being hidden; music and first slide
  // start only the first time.
  if (FStarted)
    return;
  FStarted = true;
  StartMusic();
  // Waiting for the event loop lets the layout size the view before the slide is rendered to that
  // size, and lets close() run outside the show event.
  QTimer::singleShot(0, this, [this] {
    if (!ShowAt(FStart, true, false))
      close();
  });
}

QImage TPlayerShow::Frame() const {
  return FView->Picture();
}

// Tries each list position at most once, so a repeating list without a decodable image ends with
// false instead of looping forever. On false, FPos, the picture and a running step timer stay
// untouched.
bool TPlayerShow::ShowAt(int Pos, bool Forward, bool WithTransition) {
  const int N = static_cast<int>(FOrder.size());
  const TSSExeSettings &S = FReader.Settings();
  for (int Tried = 0; Tried < N; ++Tried) {
    if (Pos < 0 || Pos >= N) {
      if (!S.SS_UseRepeat)
        return false;
      // Adding N first keeps the remainder from going negative: with N = 5, position -1 becomes 4
      // and 5 becomes 0.
      Pos = (Pos + N) % N;
    }
    QImage Image;
    QByteArray Data;
    TIOParamsVals Params(nullptr);
    bool Ok = false;
    // An exception while reading the record counts as an undecodable image, and the search moves
    // on.
    try {
      Data = FReader.ImageData(FOrder[size_t(Pos)]);
      Ok = DecodeSlide(Data, Image, &Params);
    } catch (...) {
    }
    if (Ok) {
      QRect Placed;
      QImage Slide = RenderSlide(Image, FView->size().isEmpty() ? size() : FView->size(), ToQColor(S.SS_BColor),
                                 S.SS_Stretch, S.SS_Smooth, &Placed);
      // The text becomes part of the slide's pixels before the view gets it, so it moves with the
      // picture in a transition.
      if (S.SS_UseText)
        DrawText(Slide, Placed, Pos, FOrder[size_t(Pos)], Data, Image.size(), Params);
      int Duration = 0;
      // A transition needs a picture to start from, so the first slide appears directly.
      if (WithTransition && !FEffects.empty() && !FView->Picture().isNull()) {
        // Effects are taken in turn, with three of them as 0, 1, 2, 0; the counter advances only
        // when a transition is run.
        const int Number = FEffects[size_t(FEffectPos++ % int(FEffects.size()))];
        Duration = SlideTransitionDuration(Number, S.SS_TransitionalTime);
        // Called while the view still holds the outgoing picture; SetPicture then replaces it.
        FView->PrepareTransition();
        FView->SetPicture(Slide);
        FView->RunTransition(ListNumberToTransition(Number), Duration);
      } else {
        FView->SetPicture(Slide);
      }
      FPos = Pos;
      ScheduleNext(Duration);
      return true;
    }
    Pos += Forward ? 1 : -1;
  }
  return false;
}

void TPlayerShow::DrawText(QImage &Slide, QRect Placed, int Pos, int Index, const QByteArray &Data, QSize Picture,
                           TIOParamsVals &Params) {
  // Text is optional: an error here ends the drawing, and ShowAt still shows the slide.
  try {
    const TSSExeSettings &S = FReader.Settings();
    const TSSExeImageEntry &Entry = FReader.Images()[size_t(Index)];
    // The stored record stands in for the file: its dates, and the EXIF read from its bytes.
    TInfoVariableFile File;
    File.Exists = true;
    File.FileDate = Entry.FileDateTime;
    // The callbacks in File hold references to Entry, Data and Params, so File must not be kept
    // beyond this call.
    File.JpegPictureDate = [&Entry] { return TDateTime(Entry.ExifDateTime); };
    File.ExifTags = [&Data, &Params]() -> std::optional<exiftexts::TExifFileValues> {
      TMemoryStream Stream;
      Stream.WriteBuffer(Data.constData(), Data.size());
      Stream.SetPosition(0);
      TimgData Exif;
      exiftexts::TExifFileValues Values;
      // FILETYPE comes from the decoding just done; whatever is not TIFF is searched for JPEG
      // sections.
      const bool Read = Params.FILETYPE == ioTIFF ? Exif.ReadTiff(&Stream) : Exif.ReadJpegSections(&Stream);
      if (Read && exiftexts::ExifFileValuesOf(Exif, Values))
        return Values;
      return std::nullopt;
    };
    // "($T)" counts the order being played.
    const QStringList Lines = ExpandSlideText(S.SS_Text, Pos + 1, int(FOrder.size()), [&](const QString &T) {
      // Width and height are those of the decoded image, not of the scaled picture on screen.
      return ExpandInfoVariables(T, Picture.width(), Picture.height(), Params, File, Entry.FileName);
    });
    const TSlideTextStyle Style = SlideTextStyleFromSettings(S);
    // The text is laid out within the picture's own rectangle and then shifted by its corner,
    // which relates it to the picture rather than the background bars.
    const QImage Block = RenderSlideTextBlock(Lines, Style, Placed.width());
    DrawSlideTextLayer(Slide, PlaceSlideTextLayer(Block, Lines, Style, Placed.width(), Placed.height()),
                       Placed.topLeft());
  } catch (...) {
  }
}

// The delay is in seconds and counts from the end of the transition: 5 seconds after an 800 ms
// transition gives 5800 ms. Stopping first gives a slide reached by hand its full delay. With no
// delay, or while paused, the show waits for the user.
void TPlayerShow::ScheduleNext(int TransitionMs) {
  FStepTimer->stop();
  const int Delay = FReader.Settings().SS_DelayTime;
  if (Delay > 0 && !FPaused)
    FStepTimer->start(TransitionMs + Delay * 1000);
}

// Used by the timer and by the user alike, so stepping past the last slide without repeat ends the
// show too.
void TPlayerShow::NextSlide() {
  if (!ShowAt(FPos + 1, true, true)) {
    emit Finished();
    close();
  }
}

void TPlayerShow::PreviousSlide() {
  // At the first slide without repeat this does nothing, and a failed search backwards does not
  // close the show.
  if (FPos > 0 || FReader.Settings().SS_UseRepeat)
    ShowAt(FPos - 1, false, true);
}

void TPlayerShow::TogglePause() {
  // Without a delay there is nothing to pause, so Space and the left button step forward instead.
  if (FReader.Settings().SS_DelayTime <= 0) {
    NextSlide();
    return;
  }
  // Resuming moves on after 100 ms rather than waiting out the rest of the delay. The music is not
  // affected by a pause.
  FPaused = !FPaused;
  if (FPaused)
    FStepTimer->stop();
  else
    FStepTimer->start(100);
}

void TPlayerShow::keyPressEvent(QKeyEvent *Event) {
  switch (Event->key()) {
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    close();
    break;
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_PageUp:
    PreviousSlide();
    break;
  case Qt::Key_Right:
  case Qt::Key_Down:
  case Qt::Key_PageDown:
    NextSlide();
    break;
  case Qt::Key_Space:
    TogglePause();
    break;
  default:
    QWidget::keyPressEvent(Event);
    // Returns before accept(), leaving it to QWidget whether the key goes on to a parent.
    return;
  }
  Event->accept();
}

void TPlayerShow::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() == Qt::LeftButton)
    TogglePause();
  else if (Event->button() == Qt::MiddleButton || Event->button() == Qt::RightButton)
    close();
}

void TPlayerShow::wheelEvent(QWheelEvent *Event) {
  if (Event->angleDelta().y() > 0)
    PreviousSlide();
  else if (Event->angleDelta().y() < 0)
    NextSlide();
  Event->accept();
}

void TPlayerShow::closeEvent(QCloseEvent *Event) {
  // A step or track change still pending must not fire once the window is closed.
  FStepTimer->stop();
  FMusicTimer->stop();
  if (FAudio)
    FAudio->Stop();
  QWidget::closeEvent(Event);
}

// Music: the stored files written to a private folder, played by SS_Music (1 repeat one file,
// 2 shuffled, 3 in order); a finished track is noticed within a second.
void TPlayerShow::StartMusic() {
  const int Mode = FReader.Settings().SS_Music;
  const int N = static_cast<int>(FReader.Musics().size());
  if (Mode <= 0 || N == 0 || !CanPlayAudio())
    return;
  // Tracks are played by path, so the folder is a member and lives as long as the show.
  FMusicDir = std::make_unique<QTemporaryDir>();
  if (!FMusicDir->isValid())
    return;
  for (int I = 0; I < N; ++I) {
    try {
      const QByteArray Data = FReader.MusicData(I);
      // Numbered names: stored names may repeat and must not leave the folder.
      const QString Suffix = FReader.Musics()[size_t(I)].FileName.section(u'.', -1);
      // The index makes the name unique: "song.mp3" stored first becomes "0.mp3". A name without a
      // dot is used whole as the suffix.
      const QString File = FMusicDir->filePath(QStringLiteral("%1.%2").arg(I).arg(Suffix));
      QFile F(File);
      // Only a completely written file becomes a track; flushing brings out a late write error
      // before the name is added.
      if (F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size() && F.flush())
        FTracks.push_back(File);
    } catch (...) {
    }
  }
  if (FTracks.empty())
    return;
  // Shuffled once; later rounds repeat the same order.
  if (Mode == 2) {
    const std::vector<int> Order = DrawShuffledOrder(int(FTracks.size()), RandomGenerator());
    std::vector<QString> Shuffled;
    for (int I : Order)
      Shuffled.push_back(FTracks[size_t(I)]);
    FTracks = Shuffled;
  }
  FAudio = CreateAudioPlayer();
  if (!FAudio)
    return;
  PlayTrack(0);
  FMusicTimer->start();
}

// Needs an existing FAudio and an index within FTracks; neither is checked here.
void TPlayerShow::PlayTrack(int OrderIndex) {
  FTrack = OrderIndex;
  FAudio->Play(FTracks[size_t(OrderIndex)]);
}

void TPlayerShow::MusicTick() {
  if (!FAudio || FAudio->Playing())
    return;
  const int Mode = FReader.Settings().SS_Music;
  const int Count = static_cast<int>(FTracks.size());
  // Mode 1 and a single track replay the current one; otherwise three tracks run 0, 1, 2, 0.
  PlayTrack(Mode == 1 || Count == 1 ? FTrack : (FTrack + 1) % Count);
}
