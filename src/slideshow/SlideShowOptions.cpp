/*
 * Builds the slideshow setup dialog and uses its controls as the working copy of the settings
 * between opening and closing. The constructor creates and connects the widgets, the first show
 * event loads FSettings into them through FormShow, and done writes them back through FormClose.
 * The check box handlers only show or hide the controls that depend on a box, so FormShow and
 * BntResetClick call them by hand after setting the boxes. The delay is held by a slider and a
 * spin box that mirror each other. MainWin and the music list may be null, and the code here tests
 * for that before using them.
 */
#include "SlideShowOptions.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "settings/StringCollection10.h"
#include "settings/UserLists.h"
#include "app/AppServices.h"
#include "platform/AudioPlayer.h"
#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideShowCompanions.h"

namespace {

const int RowSpacing = 6;

QCheckBox *Check(const char *Name, const QString &Text, QWidget *Parent) {
  return Named(new QCheckBox(Text, Parent), Name);
}

QPushButton *Button(const char *Name, const QString &Text, QWidget *Parent) {
  auto *B = Named(new QPushButton(Text, Parent), Name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
  // then take Enter. Switching that off leaves Enter to BntOK, which BuildForm makes the default.
  B->setAutoDefault(false);
  return B;
}

} // namespace

TSlideShowOptions::TSlideShowOptions(TProgramSettings &Settings, TAppServices *App, QWidget *Parent)
    : QDialog(Parent), FSettings(Settings), FApp(App) {
  // Points into the main window's own list, which this dialog does not own. With no main window
  // the pointer stays null.
  if (MainWin)
    FMusicFiles = &MainWin->MusicFiles();
  BuildForm();
  FormCreate();
}

TSlideShowOptions::~TSlideShowOptions() = default;

void TSlideShowOptions::BuildForm() {
  setObjectName(QStringLiteral("SlideShowOptions"));
  setWindowTitle(QStringLiteral("Slide Show"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Label1 = Named(new QLabel(QStringLiteral("Background Color:"), this), "Label1");
  ColorSelector = Named(new TColorPanel(this), "ColorSelector");
  ColorSelector->setFixedSize(48, 22);
  ColorSelector->OnClick = [this] { ColorSelectorClick(); };

  AutoPlay = Check("AutoPlay", QStringLiteral("Auto-Play"), this);
  AutoSlide = Named(new QSlider(Qt::Horizontal, this), "AutoSlide");
  // The slider and AutoSec share the range 1 to 300, so a value copied from one to the other is
  // never clipped.
  AutoSlide->setRange(1, 300);
  AutoSlide->setPageStep(51);
  // eventFilter gives the slider focus on hover and replaces its wheel handling.
  AutoSlide->installEventFilter(this);
  AutoSec = Named(new QSpinBox(this), "AutoSec");
  AutoSec->setRange(1, 300);
  LBLSeconds = Named(new QLabel(QStringLiteral("Seconds"), this), "LBLSeconds");
  RandomPlay = Check("RandomPlay", QStringLiteral("Random Order"), this);
  UseRepeat = Check("UseRepeat", QStringLiteral("Loop"), this);
  AutoNextFolder = Check("AutoNextFolder", QStringLiteral("Auto-Play Folders"), this);
  AutoNextFolder->setToolTip(QStringLiteral("Auto-play N sequential folders starting from the current folder"));
  Label3 = Named(new QLabel(QStringLiteral("Maximum (0 = No Limit):"), this), "Label3");
  AutoMaxFolder = Named(new QSpinBox(this), "AutoMaxFolder");
  AutoMaxFolder->setRange(0, 999);
  Label2 = Named(new QLabel(QStringLiteral("Folders"), this), "Label2");
  UseStretch = Check("UseStretch", QStringLiteral("Stretch Small Images and Videos"), this);
  UseSmooth = Check("UseSmooth", QStringLiteral("Smooth Image Rendering"), this);
  Label34 = Named(new QLabel(QStringLiteral("Filter:"), this), "Label34");
  FilterList = Named(new QComboBox(this), "FilterList");
  // SS_Filter stores the row number, so changing the order of these entries would change the
  // meaning of saved settings.
  FilterList->addItems({QStringLiteral("FastLinear"), QStringLiteral("Lanczos3 (slow)")});
  ChkShowText = Check("ChkShowText", QStringLiteral("Show Text -(filename, datetime and EXIF metadata)"), this);
  BntText = SlideshowMoreButton(this, "BntText", QStringLiteral("Customize Slideshow Text"));
  UseEffects = Check("UseEffects", QStringLiteral("Use Transition Effects   -    (156 effects available)"), this);
  BntEffects = SlideshowMoreButton(this, "BntEffects", QStringLiteral("Select Transition Effects"));
  ChkMP3 = Check("ChkMP3", QStringLiteral("Music"), this);
  MP3List = Named(new QComboBox(this), "MP3List");
  MP3List->setMinimumWidth(220);
  BntMP3 = SlideshowMoreButton(this, "BntMP3", QStringLiteral("Select Slideshow Music"));
  ChkAllowTagging = Check("ChkAllowTagging", QStringLiteral("Allow Tagging in Slide Show (Press \\ to tag and untag)"), this);

  BntOK = Button("BntOK", QStringLiteral("Play"), this);
  BntOK->setDefault(true);
  QFont Bold = BntOK->font();
  Bold.setBold(true);
  BntOK->setFont(Bold);
  BntClose = Button("BntClose", QStringLiteral("Close"), this);
  BntReset = Button("BntReset", QStringLiteral("Reset"), this);
  BntSaveAs = Button("BntSaveAs", QStringLiteral("Save"), this);
  for (QPushButton *B : {BntOK, BntClose, BntReset, BntSaveAs})
    B->setMinimumWidth(84);

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  MyStringCollection->SetS01(AnsiString("All Songs"));
  MyStringCollection->SetS02(AnsiString("All Songs Randomly"));
  MyStringCollection->SetS03(AnsiString("To save the slide show as an executable file, use \"Slide Show Builder\" under "
                                        "\"Create\" menu."));

  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  Grid->setVerticalSpacing(RowSpacing);
  int Row = 0;
  // Puts the widgets in a box layout of their own, with a trailing stretch that keeps them packed
  // to the left. Each call advances Row, so the order of the calls is the order on screen.
  auto Line = [&](std::initializer_list<QWidget *> Widgets, bool Stretch = true) {
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    for (QWidget *W : Widgets)
      H->addWidget(W);
    if (Stretch)
      H->addStretch(1);
    Grid->addLayout(H, Row++, 0);
  };
  Line({Label1, ColorSelector});
  // Built without Line because here the slider takes the spare width, not an empty stretch at the
  // end.
  auto *Delay = new QHBoxLayout;
  Delay->setSpacing(8);
  Delay->addWidget(AutoPlay);
  Delay->addWidget(AutoSlide, 1);
  Delay->addWidget(AutoSec);
  Delay->addWidget(LBLSeconds);
  Grid->addLayout(Delay, Row++, 0);
  Line({RandomPlay, UseRepeat});
  Line({AutoNextFolder, Label3, AutoMaxFolder, Label2});
  Line({UseStretch});
  Line({UseSmooth, Label34, FilterList});
  Line({ChkShowText, BntText});
  Line({UseEffects, BntEffects});
  Line({ChkMP3, MP3List, BntMP3});
  Line({ChkAllowTagging});

  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(8);
  Buttons->addWidget(BntSaveAs);
  Buttons->addWidget(BntReset);
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntClose);

  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(14, 12, 14, 12);
  Main->setSpacing(10);
  Main->addLayout(Grid);
  Main->addStretch(1);
  Main->addLayout(Buttons);

  // The signals are connected last. Setting a range can change a value, as when the slider goes
  // from 0 to 1, and a handler run at that moment would use controls that do not exist yet.
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });
  connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
  connect(BntSaveAs, &QPushButton::clicked, this, [this] { BntSaveAsClick(); });
  // Qt emits clicked when the user clicks a box but not for setChecked, so code that sets a box
  // has to call its handler itself.
  connect(AutoPlay, &QCheckBox::clicked, this, [this] { AutoPlayClick(); });
  connect(AutoSlide, &QSlider::valueChanged, this, [this] { AutoSlideChange(); });
  connect(AutoSec, &QSpinBox::valueChanged, this, [this] { AutoSecChange(); });
  connect(UseEffects, &QCheckBox::clicked, this, [this] { UseEffectsClick(); });
  connect(UseSmooth, &QCheckBox::clicked, this, [this] { UseSmoothClick(); });
  connect(ChkShowText, &QCheckBox::clicked, this, [this] { ChkShowTextClick(); });
  connect(ChkMP3, &QCheckBox::clicked, this, [this] { ChkMP3Click(); });
  connect(AutoNextFolder, &QCheckBox::clicked, this, [this] { AutoNextFolderClick(); });
  connect(BntEffects, &QPushButton::clicked, this, [this] { BntEffectsClick(); });
  connect(BntText, &QPushButton::clicked, this, [this] { BntTextClick(); });
  connect(BntMP3, &QPushButton::clicked, this, [this] { BntMP3Click(); });
}

QString TSlideShowOptions::Msg(int Number) const {
  // Builds the property name from the number, padded to two digits: Msg(3) looks up "S03". A
  // number without such a property gives a default AnsiString.
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

void TSlideShowOptions::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// An exception from the audio check counts as no sound output, so FormShow then hides the music
// row and the rest of the dialog still works.
bool TSlideShowOptions::HasSoundOutput() {
  try {
    return CanPlayAudio();
  } catch (...) {
    return false;
  }
}

void TSlideShowOptions::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // A window can get further show events, for example when it is restored after being minimized.
  // Loading again then would discard changes the user has not stored yet.
  if (!FShown)
    FormShow();
}

// Loads the settings into the controls, then derives visibility, size and the music list from
// them. The handlers and the sound check must come before PlaceForm, which measures the rows as
// they are then shown or hidden.
void TSlideShowOptions::FormShow() {
  FShown = true;
  FStored = false;
  try {
    TProgramSettings &S = FSettings;
    FPlayPressed = false;
    ChkAllowTagging->setVisible(S.EnableImageTagging);
    ChkAllowTagging->setChecked(S.SS_Tagging);
    S.SS_SlideSize = 0;
    ColorSelector->SetColor(S.SS_BColor);
    AutoPlay->setChecked(S.SS_AutoPlay);
    // A delay outside 1 to 300 becomes 3, not the nearest limit: 0 gives 3, and so does 500.
    const int Delay = S.SS_DelayTime >= 1 && S.SS_DelayTime <= 300 ? S.SS_DelayTime : 3;
    AutoSlide->setValue(Delay);
    AutoSec->setValue(Delay);
    RandomPlay->setChecked(S.SS_RandomPlay);
    UseRepeat->setChecked(S.SS_UseRepeat);
    AutoNextFolder->setChecked(S.SS_AutoNextFolder);
    AutoMaxFolder->setValue(S.SS_AutoMax);
    UseStretch->setChecked(S.SS_Stretch);
    UseSmooth->setChecked(S.SS_Smooth);
    // An index outside the list selects the first filter. With two entries, a stored 2 gives 0.
    FilterList->setCurrentIndex(S.SS_Filter >= 0 && S.SS_Filter < FilterList->count() ? S.SS_Filter : 0);
    ChkShowText->setChecked(S.SS_UseText);
    UseEffects->setChecked(S.SS_UseEffects);
    ChkMP3->setChecked(S.SS_UseMP3);
    AutoPlayClick();
    UseSmoothClick();
    AutoNextFolderClick();
    ChkShowTextClick();
    UseEffectsClick();
    // Without sound output the box is cleared as well as hidden, so that ChkMP3Click below hides
    // the list and its button too.
    if (!HasSoundOutput()) {
      ChkMP3->setChecked(false);
      ChkMP3->setEnabled(false);
      ChkMP3->setVisible(false);
    }
    ChkMP3Click();
    PlaceForm();
    FillMusicList();
    // The rows must exist before one can be selected, so this follows FillMusicList. The lower
    // bound also skips the -1 that StoreSettings saves when the box has no selection.
    if (S.SS_Mp3FileNO >= 0 && S.SS_Mp3FileNO < MP3List->count())
      MP3List->setCurrentIndex(S.SS_Mp3FileNO);
    // The keyboard starts on the first setting; the colour panel opens a dialog on Space.
    AutoPlay->setFocus();
  } catch (...) {
  }
}

void TSlideShowOptions::PlaceForm() {
  // 326 pixels hold the rows down to the music, the tagging row takes 25 more; a hidden music
  // row gives its height back rather than leaving a gap above the buttons.
  int Height = ChkAllowTagging->isVisibleTo(this) ? 351 : 326;
  // The row is as high as its tallest widget plus the spacing to the next row. If the tallest hint
  // is 24, the row counts 24 + 6, and 351 becomes 321.
  if (ChkMP3->isHidden())
    Height -= std::max({ChkMP3->sizeHint().height(), MP3List->sizeHint().height(), BntMP3->sizeHint().height()}) +
              RowSpacing;
  // Rows have just been shown or hidden, so the layout is recalculated before sizeHint is read.
  // The larger of the fixed figure and the hint wins, which leaves room for longer translated
  // texts: a hint of 520 beats 488.
  layout()->activate();
  const QSize Hint = sizeHint();
  if (MainWin) {
    MainWin->SetFormClientSize(this, std::max(488, Hint.width()), std::max(Height, Hint.height()));
    MainWin->CenterOnMainMonitor(this);
  } else {
    resize(std::max(488, Hint.width()), std::max(Height, Hint.height()));
  }
}

void TSlideShowOptions::FillMusicList() {
  // Takes the place of the music list when FMusicFiles is null. Being static, it outlives the call
  // that receives it by reference.
  static const std::vector<TSlideShowMP3> NoMusic;
  FillSlideshowMusicBox(MP3List, SlideshowMusicChoices(FMusicFiles ? *FMusicFiles : NoMusic, Msg(1), Msg(2)));
}

// Hidden controls are read too, so a delay or filter choice is kept while its check box is off.
// AutoSlide alone supplies the delay because AutoSec holds the same value.
void TSlideShowOptions::StoreSettings() {
  TProgramSettings &S = FSettings;
  S.SS_SlideSize = 0;
  S.SS_BColor = ColorSelector->Color();
  S.SS_AutoPlay = AutoPlay->isChecked();
  S.SS_DelayTime = AutoSlide->value();
  S.SS_RandomPlay = RandomPlay->isChecked();
  S.SS_UseEffects = UseEffects->isChecked();
  S.SS_Stretch = UseStretch->isChecked();
  S.SS_Smooth = UseSmooth->isChecked();
  S.SS_Filter = FilterList->currentIndex();
  S.SS_UseRepeat = UseRepeat->isChecked();
  S.SS_AutoNextFolder = AutoNextFolder->isChecked();
  S.SS_AutoMax = AutoMaxFolder->value();
  S.SS_UseMP3 = ChkMP3->isChecked();
  S.SS_Mp3FileNO = MP3List->currentIndex();
  S.SS_UseText = ChkShowText->isChecked();
  S.SS_Tagging = ChkAllowTagging->isChecked();
}

void TSlideShowOptions::FormClose() {
  // Lets only the first close of a show store the settings. The flag is set before storing, so a
  // store that throws is not tried again.
  if (FStored)
    return;
  FStored = true;
  try {
    StoreSettings();
  } catch (...) {
  }
}

// QDialog sends accept, reject, Escape and the title bar's close button through done, so this one
// override covers them as well as the buttons. Storing comes first because QDialog::done ends a
// modal exec, after which the caller may read the settings.
void TSlideShowOptions::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TSlideShowOptions::BntOKClick() {
  // Has to be set before done, so that it is in place when the caller regains control. FormShow
  // clears it and Close leaves it alone.
  FPlayPressed = true;
  done(QDialog::Accepted);
}

void TSlideShowOptions::BntCloseClick() {
  done(QDialog::Rejected);
}

void TSlideShowOptions::FormKeyDown(int Key) {
  if (Key == VK_RETURN)
    BntOKClick();
  else if (Key == VK_ESCAPE)
    BntCloseClick();
}

// Changes the controls only; FSettings follows when the dialog closes. ChkAllowTagging keeps its
// state. The handlers at the end bring the dependent controls into line with the new check marks.
void TSlideShowOptions::BntResetClick() {
  ColorSelector->SetColor(clBlack);
  AutoPlay->setChecked(true);
  UseStretch->setChecked(true);
  AutoSlide->setValue(3);
  AutoSec->setValue(3);
  RandomPlay->setChecked(false);
  UseEffects->setChecked(true);
  UseSmooth->setChecked(true);
  FilterList->setCurrentIndex(0);
  UseRepeat->setChecked(false);
  AutoNextFolder->setChecked(false);
  AutoMaxFolder->setValue(0);
  ChkShowText->setChecked(true);
  ChkMP3->setChecked(false);
  AutoPlayClick();
  UseSmoothClick();
  AutoNextFolderClick();
  ChkShowTextClick();
  UseEffectsClick();
  ChkMP3Click();
}

void TSlideShowOptions::BntSaveAsClick() {
  MessageDlg(Msg(3), mtInformation, MsgButtons({mbOK}));
}

void TSlideShowOptions::ColorSelectorClick() {
  QColor Color = ToQColor(ColorSelector->Color());
  // If the colour dialog is cancelled, the panel keeps its colour.
  if (ExecuteColorDialog(Color, QString(), this))
    ColorSelector->SetColor(RGB(uint8_t(Color.red()), uint8_t(Color.green()), uint8_t(Color.blue())));
}

void TSlideShowOptions::AutoPlayClick() {
  const bool On = AutoPlay->isChecked();
  AutoSlide->setVisible(On);
  AutoSec->setVisible(On);
  LBLSeconds->setVisible(On);
}

// Setting the spin box calls AutoSecChange in turn, and the comparison there ends the exchange.
// Moving the slider from 3 to 10 sets AutoSec to 10; AutoSecChange then finds both equal and
// stops.
void TSlideShowOptions::AutoSlideChange() {
  if (AutoSec->value() != AutoSlide->value())
    AutoSec->setValue(AutoSlide->value());
}

void TSlideShowOptions::AutoSecChange() {
  if (AutoSlide->value() != AutoSec->value())
    AutoSlide->setValue(AutoSec->value());
}

// Wheel up shortens the delay and wheel down lengthens it. Without FApp the step is one second, so
// wheel up turns 10 into 9, and setValue holds the result within 1 to 300.
void TSlideShowOptions::AutoSlideMouseWheel(bool Up) {
  bool Handled = false;
  if (FApp)
    FApp->StepSlider(AutoSlide, Up ? -1 : 1, Handled);
  else
    AutoSlide->setValue(AutoSlide->value() + (Up ? -1 : 1));
}

bool TSlideShowOptions::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == AutoSlide) {
    if (Event->type() == QEvent::Enter) {
      SafeSetFocus(AutoSlide);
    } else if (Event->type() == QEvent::Wheel) {
      // A purely sideways scroll has a y of 0 and is swallowed without a step. Returning true
      // keeps the slider from adding its own wheel step to this one.
      const int Delta = static_cast<QWheelEvent *>(Event)->angleDelta().y();
      if (Delta != 0)
        AutoSlideMouseWheel(Delta > 0);
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TSlideShowOptions::UseEffectsClick() {
  BntEffects->setVisible(UseEffects->isChecked());
}

void TSlideShowOptions::UseSmoothClick() {
  Label34->setVisible(UseSmooth->isChecked());
  FilterList->setVisible(UseSmooth->isChecked());
}

void TSlideShowOptions::ChkShowTextClick() {
  BntText->setVisible(ChkShowText->isChecked());
}

void TSlideShowOptions::ChkMP3Click() {
  const bool On = ChkMP3->isChecked();
  MP3List->setVisible(On);
  BntMP3->setVisible(On);
}

void TSlideShowOptions::AutoNextFolderClick() {
  const bool On = AutoNextFolder->isChecked();
  Label3->setVisible(On);
  AutoMaxFolder->setVisible(On);
  Label2->setVisible(On);
}

void TSlideShowOptions::BntEffectsClick() {
  ShowSlideshowEffectList(FSettings, FApp, this);
}

void TSlideShowOptions::BntTextClick() {
  ShowSlideshowTextSettings(FSettings, FApp, this);
}

void TSlideShowOptions::BntMP3Click() {
  // Unlike FillMusicList, this needs a real list, so without one the click does nothing. Both pass
  // the same two texts, which keeps the wording of the entries alike.
  if (FMusicFiles)
    ChooseSlideshowMusic(MP3List, *FMusicFiles, Msg(1), Msg(2));
}
