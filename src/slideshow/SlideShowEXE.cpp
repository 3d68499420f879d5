// The slideshow builder window: its form, the strip, the cover preview and the option controls.

#include "slideshow/SlideShowEXE.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "settings/StringCollection30.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "controls/FolderScan.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "platform/WindowUtils.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/FileDialogs.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "slideshow/SSExeBuilder.h"
#include "slideshow/SlideShowCompanions.h"

namespace {

const char *const StandardSizes[] = {"<Pick a Standard Size>", "640 x 480",   "800 x 600",   "1024 x 768",
                                     "1280 x 800",             "1280 x 1024", "1600 x 1200", "Screen Size"};

constexpr const char *ImageFilter =
    "All Formats|*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;*.tga;*.ppm;*.wmf;"
    "*.psd;*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf|BMP Format (*.bmp)|*.bmp|CUR Format (*.cur)|*.cur|"
    "GIF Format (*.gif)|*.gif|ICO Format (*.ico)|*.ico|JPEG Format (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|"
    "JPEG2000 Format (*.jp2;*.j2k)|*.jp2;*.j2k|PCX Format (*.pcx)|*.pcx|PNG Format (*.png)|*.png|"
    "PPM Format (*.ppm)|*.ppm|PSD Format (*.psd)|*.psd|TGA Format (*.tga)|*.tga|TIFF Format (*.tif;*.tiff)|*.tif;*.tiff|"
    "WMF Format (*.wmf)|*.wmf|Camera RAW (*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;*.raf;*.srf)|"
    "*.crw;*.cr2;*.dng;*.mrw;*.nef;*.orf;*.pef;*.raf;*.srf";

bool CaseLess(const QString &A, const QString &B) {
  return A.compare(B, Qt::CaseInsensitive) < 0;
}

} // namespace

TSlideShowEXE::TSlideShowEXE(TAppServices *App, TProgramSettings &Settings, QWidget *Parent)
    : QDialog(Parent), FApp(App), FSettings(Settings) {
  setObjectName(QStringLiteral("SlideShowEXE"));
  BuildForm();
  FormCreate();
}

TSlideShowEXE::~TSlideShowEXE() {
  try {
    StoreOptions();
  } catch (...) {
  }
}

void TSlideShowEXE::BuildForm() {
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->setObjectName(QStringLiteral("MyStringCollection"));
  TMyStringCollection30 &M = *MyStringCollection;
  M.SetS01("All Songs");
  M.SetS02("All Songs Randomly");
  M.SetS03("Failed to create the slide show file. Make sure it is not running.");
  M.SetS04("Building slide show file ...");
  M.SetS05("Slide show file has been created successfully.");
  M.SetS06("%1% image(s)");
  M.SetS07("vadi.db not found !");
  M.SetS08("SlideShow");
  M.SetS09("(None)");
  M.SetS10("Style %1%");
  M.SetS11("%1% file(s) could not be read and were left out.");

  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(12, 12, 12, 12);
  Root->setSpacing(10);

  // The strip with its buttons.
  ImgMView1 = Named(new TImgMView(this), "ImgMView1");
  ImgMView1->SetGridWidth(0);
  ImgMView1->setFixedHeight(ImgMView1->ThumbHeight + 2 * ImgMView1->VertBorder + ImgMView1->UpperGap +
                            ImgMView1->BottomGap + 24);
  ImgMView1->SelectionColor = palette().color(QPalette::Highlight);
  ImgMView1->WheelStep = 200;
  ImgMView1->LayoutChanged();
  // The strip takes the focus when the mouse moves over it, so its keys work at once.
  ImgMView1->viewport()->setMouseTracking(true);
  ImgMView1->viewport()->installEventFilter(this);
  Root->addWidget(ImgMView1);
  auto *StripButtons = new QHBoxLayout;
  BntAddFile = Named(new QPushButton(QStringLiteral("Add Files"), this), "BntAddFile");
  BntAddFolder = Named(new QPushButton(QStringLiteral("Add Folder"), this), "BntAddFolder");
  BntRemove = Named(new QPushButton(QStringLiteral("Remove"), this), "BntRemove");
  BntClear = Named(new QPushButton(QStringLiteral("Clear"), this), "BntClear");
  TxtFiles = Named(new QLabel(this), "TxtFiles");
  for (QPushButton *B : {BntAddFile, BntAddFolder, BntRemove, BntClear})
    StripButtons->addWidget(B);
  StripButtons->addStretch(1);
  StripButtons->addWidget(TxtFiles);
  Root->addLayout(StripButtons);

  auto *Columns = new QHBoxLayout;
  Columns->setSpacing(12);
  auto *Left = new QVBoxLayout;
  Left->setSpacing(10);

  // How it plays.
  auto *Play = new QGroupBox(QStringLiteral("Slide Show"), this);
  auto *PG = new QGridLayout(Play);
  PG->setHorizontalSpacing(8);
  PG->setVerticalSpacing(6);
  PG->addWidget(new QLabel(QStringLiteral("Background:"), Play), 0, 0);
  ColorSelector = Named(new TColorPanel(Play), "ColorSelector");
  ColorSelector->setFixedSize(48, 22);
  PG->addWidget(ColorSelector, 0, 1);
  PG->addWidget(new QLabel(QStringLiteral("Auto-Play Timer:"), Play), 1, 0);
  AutoSec = Named(new QSpinBox(Play), "AutoSec");
  AutoSec->setRange(0, 300);
  PG->addWidget(AutoSec, 1, 1);
  LBLSeconds = Named(new QLabel(QStringLiteral("Seconds (0 = Play  manually)"), Play), "LBLSeconds");
  PG->addWidget(LBLSeconds, 1, 2, 1, 2);
  RandomPlay = Named(new QCheckBox(QStringLiteral("Random"), Play), "RandomPlay");
  UseRepeat = Named(new QCheckBox(QStringLiteral("Loop"), Play), "UseRepeat");
  UseStretch = Named(new QCheckBox(QStringLiteral("Stretch Small Images"), Play), "UseStretch");
  auto *Flags = new QHBoxLayout;
  Flags->addWidget(RandomPlay);
  Flags->addWidget(UseRepeat);
  Flags->addWidget(UseStretch);
  Flags->addStretch(1);
  PG->addLayout(Flags, 2, 0, 1, 4);
  ChkShowText = Named(new QCheckBox(QStringLiteral("Show Text -(filename, datetime and EXIF metadata)"), Play), "ChkShowText");
  BntText = SlideshowMoreButton(Play, "BntText", QStringLiteral("Customize Slideshow Text"));
  PG->addWidget(ChkShowText, 3, 0, 1, 3);
  PG->addWidget(BntText, 3, 3);
  UseEffects = Named(new QCheckBox(QStringLiteral("Use Transition Effects   -    (156 effects available)"), Play), "UseEffects");
  BntEffects = SlideshowMoreButton(Play, "BntEffects", QStringLiteral("Select Transition Effects"));
  PG->addWidget(UseEffects, 4, 0, 1, 3);
  PG->addWidget(BntEffects, 4, 3);
  ChkMP3 = Named(new QCheckBox(QStringLiteral("Music"), Play), "ChkMP3");
  MP3List = Named(new QComboBox(Play), "MP3List");
  BntMP3 = SlideshowMoreButton(Play, "BntMP3", QStringLiteral("Select Slideshow Music"));
  PG->addWidget(ChkMP3, 5, 0);
  PG->addWidget(MP3List, 5, 1, 1, 2);
  PG->addWidget(BntMP3, 5, 3);
  PG->setColumnStretch(2, 1);
  Left->addWidget(Play);

  // How the images are stored.
  auto *Store = new QGroupBox(QStringLiteral("Images"), this);
  auto *SG = new QGridLayout(Store);
  SG->setHorizontalSpacing(8);
  SG->setVerticalSpacing(6);
  ChkResize = Named(new QCheckBox(QStringLiteral("Resize using JPEG format (recommended for smaller file size)"), Store), "ChkResize");
  SG->addWidget(ChkResize, 0, 0, 1, 6);
  Label2 = Named(new QLabel(QStringLiteral("New Size:"), Store), "Label2");
  SWidth = Named(new QSpinBox(Store), "SWidth");
  Label3 = Named(new QLabel(QStringLiteral("X"), Store), "Label3");
  SHeight = Named(new QSpinBox(Store), "SHeight");
  for (QSpinBox *S : {SWidth, SHeight})
    S->setRange(0, 100000);
  StandardSize = Named(new QComboBox(Store), "StandardSize");
  for (const char *S : StandardSizes)
    StandardSize->addItem(QString::fromLatin1(S));
  SG->addWidget(Label2, 1, 0);
  SG->addWidget(SWidth, 1, 1);
  SG->addWidget(Label3, 1, 2);
  SG->addWidget(SHeight, 1, 3);
  SG->addWidget(StandardSize, 1, 4, 1, 2);
  Label4 = Named(new QLabel(QStringLiteral("Quality:"), Store), "Label4");
  SQuality = Named(new QSpinBox(Store), "SQuality");
  SQuality->setRange(0, 100);
  Label5 = Named(new QLabel(QStringLiteral("(10 - 100)"), Store), "Label5");
  ChkKeepEXIF = Named(new QCheckBox(QStringLiteral("Keep EXIF / IPTC Data"), Store), "ChkKeepEXIF");
  SG->addWidget(Label4, 2, 0);
  SG->addWidget(SQuality, 2, 1);
  SG->addWidget(Label5, 2, 2, 1, 2);
  SG->addWidget(ChkKeepEXIF, 2, 4, 1, 2);
  SG->setColumnStretch(5, 1);
  Left->addWidget(Store);
  Left->addStretch(1);
  Columns->addLayout(Left, 3);

  // The initial window.
  auto *Start = new QGroupBox(this);
  auto *TG = new QGridLayout(Start);
  TG->setHorizontalSpacing(8);
  TG->setVerticalSpacing(6);
  ChkUseStartupPage = Named(new QCheckBox(QStringLiteral("Create Initial Window"), Start), "ChkUseStartupPage");
  TG->addWidget(ChkUseStartupPage, 0, 0, 1, 3);
  Label6 = Named(new QLabel(QStringLiteral("Title:"), Start), "Label6");
  PageCaption = Named(new QLineEdit(Start), "PageCaption");
  TG->addWidget(Label6, 1, 0);
  TG->addWidget(PageCaption, 1, 1, 1, 2);
  Label7 = Named(new QLabel(QStringLiteral("Description:"), Start), "Label7");
  PageDescription = Named(new QPlainTextEdit(Start), "PageDescription");
  PageDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PageDescription->setFixedHeight(64);
  TG->addWidget(Label7, 2, 0, Qt::AlignTop);
  TG->addWidget(PageDescription, 2, 1, 1, 2);
  Label11 = Named(new QLabel(QStringLiteral("Cover Image:"), Start), "Label11");
  StyleList = Named(new QComboBox(Start), "StyleList");
  TG->addWidget(Label11, 3, 0);
  TG->addWidget(StyleList, 3, 1);
  ImgView1 = Named(new QLabel(Start), "ImgView1");
  ImgView1->setFixedSize(160, 121);
  ImgView1->setAlignment(Qt::AlignCenter);
  ImgView1->setAutoFillBackground(true);
  QPalette White = ImgView1->palette();
  White.setColor(QPalette::Window, Qt::white);
  ImgView1->setPalette(White);
  ImgView1->setFrameShape(QFrame::StyledPanel);
  TG->addWidget(ImgView1, 4, 1, 3, 1);
  ChkView = Named(new QCheckBox(QStringLiteral("Add \"Browse\" button"), Start), "ChkView");
  ChkExport = Named(new QCheckBox(QStringLiteral("Add \"Export\" button"), Start), "ChkExport");
  TG->addWidget(ChkView, 4, 2);
  TG->addWidget(ChkExport, 5, 2);
  TG->setRowStretch(6, 1);
  TG->setColumnStretch(2, 1);
  Columns->addWidget(Start, 2);
  Root->addLayout(Columns, 1);

  auto *Bottom = new QHBoxLayout;
  ChkRun = Named(new QCheckBox(QStringLiteral("Launch slide show after it is created"), this), "ChkRun");
  BntOK = Named(new QPushButton(QStringLiteral("Create"), this), "BntOK");
  BntCancel = Named(new QPushButton(QStringLiteral("Close"), this), "BntCancel");
  BntOK->setDefault(true);
  Bottom->addWidget(ChkRun);
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  Root->addLayout(Bottom);

  ProgressDialog = new QProgressDialog(this);
  ProgressDialog->setObjectName(QStringLiteral("ProgressDialog"));
  ProgressDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
  ProgressDialog->setAutoReset(false);
  ProgressDialog->setAutoClose(false);
  ProgressDialog->setMinimumDuration(0);
  ProgressDialog->setWindowModality(Qt::WindowModal);
  ProgressDialog->reset();
  ProgressDialog->hide();
  connect(ProgressDialog, &QProgressDialog::canceled, this, [this] { ProgressDialog->setProperty("Tag", 1); });

  connect(BntAddFile, &QPushButton::clicked, this, [this] { BntAddFileClick(); });
  connect(BntAddFolder, &QPushButton::clicked, this, [this] { BntAddFolderClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BntMP3, &QPushButton::clicked, this, [this] { BntMP3Click(); });
  connect(BntText, &QPushButton::clicked, this, [this] { BntTextClick(); });
  connect(BntEffects, &QPushButton::clicked, this, [this] { BntEffectsClick(); });
  connect(StandardSize, &QComboBox::activated, this, [this](int I) { StandardSizeChange(I); });
  connect(StyleList, &QComboBox::currentIndexChanged, this, [this] { StyleListChange(); });
  for (QCheckBox *C : {ChkUseStartupPage, ChkResize, ChkShowText, UseEffects, ChkMP3})
    connect(C, &QCheckBox::toggled, this, [this] { ApplyVisibility(); });
  ColorSelector->OnClick = [this] {
    QColor C = QColor::fromRgb(ColorToRGB(ColorSelector->Color()) & 0xFF, (ColorToRGB(ColorSelector->Color()) >> 8) & 0xFF,
                               (ColorToRGB(ColorSelector->Color()) >> 16) & 0xFF);
    if (ExecuteColorDialog(C, QString(), this))
      ColorSelector->SetColor(TColor(C.red() | (C.green() << 8) | (C.blue() << 16)));
  };
  ImgMView1->OnImageSelect = [this](TImgMView *, int) { ImgMView1ImageSelect(); };
  // The names go below the thumbnails, cut to 110 pixels.
  ImgMView1->OnImageDraw = [this](TImgMView *View, int Index, QPainter &P, const QRect &Cell) {
    if (Index < 0 || Index >= FNamed.size() || !FNamed[Index])
      return;
    QFont F(QStringLiteral("Verdana"));
    F.setPointSize(9);
    P.setFont(F);
    P.setPen(Qt::black);
    const QString Text = StripName(QFileInfo(FFiles[Index]).fileName(), P.fontMetrics());
    const int Top = Cell.top() + View->VertBorder * 2 + View->UpperGap + View->ThumbHeight + 1;
    const int Left = Cell.left() + (Cell.width() - 110) / 2;
    P.save();
    P.setClipRect(QRect(Left, Top, 110, 20));
    P.drawText(Left + (110 - P.fontMetrics().horizontalAdvance(Text)) / 2, Top + P.fontMetrics().ascent(), Text);
    P.restore();
  };
}

void TSlideShowEXE::FormCreate() {
  FReady = false;
  if (MainWin)
    MainWin->ApplyLanguage(this);
  ProgressDialog->setCancelButtonText(QStringLiteral("Cancel"));
  ProgressDialog->setWindowTitle(QStringLiteral("Processing"));
  setWindowTitle(QStringLiteral("Slide Show Builder"));
  FStubFile = QCoreApplication::applicationDirPath() + QStringLiteral("/vadi.db");
  FMaskFolder = DataFolder() + QStringLiteral("/Mask");
  const TProgramSettings &S = FSettings;
  ColorSelector->SetColor(S.SS_BColor);
  AutoSec->setValue(S.SS_DelayTime);
  RandomPlay->setChecked(S.SS_RandomPlay);
  UseRepeat->setChecked(S.SS_UseRepeat);
  UseStretch->setChecked(S.SS_Stretch);
  ChkShowText->setChecked(S.SS_UseText);
  UseEffects->setChecked(S.SS_UseEffects);
  ChkMP3->setChecked(S.SS_UseMP3);
  ChkResize->setChecked(S.SSB_Resize);
  SWidth->setValue(S.SSB_Width);
  SHeight->setValue(S.SSB_Height);
  SQuality->setValue(std::clamp<int>(S.SSB_Quality, 10, 100));
  ChkKeepEXIF->setChecked(S.SSB_Exif);
  ChkUseStartupPage->setChecked(S.SSB_StartupPage);
  ChkView->setChecked(S.SSB_ViewButton);
  ChkExport->setChecked(S.SSB_ExportButton);
  ChkRun->setChecked(S.SSB_RunAfterCreat);
  FillMusicList();
  if (S.SS_Mp3FileNO >= 0 && S.SS_Mp3FileNO < MP3List->count())
    MP3List->setCurrentIndex(S.SS_Mp3FileNO);
  StyleList->blockSignals(true);
  StyleList->addItem(MyStringCollection->S09());
  for (int I = 1; I <= 10; ++I)
    StyleList->addItem(FillMessageArgs(MyStringCollection->S10(), QString::number(I)));
  FSettings.SSB_Style = std::max<int>(FSettings.SSB_Style, FSettings.SSB_Style < 0 ? 1 : 0);
  StyleList->setCurrentIndex(std::clamp<int>(FSettings.SSB_Style, 0, 10));
  StyleList->blockSignals(false);
  ImgView1->clear();
  FReady = true;
  StandardSize->setCurrentIndex(0);
  ApplyVisibility();
  UpdateFileCount();
}

void TSlideShowEXE::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (FShown)
    return;
  FShown = true;
  if (MainWin) {
    MainWin->SetFormClientSize(this, 835, 548);
    MainWin->CenterOnMainMonitor(this);
  } else {
    resize(835, 548);
  }
}

bool TSlideShowEXE::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == ImgMView1->viewport() && Event->type() == QEvent::MouseMove)
    SafeSetFocus(ImgMView1);
  return QDialog::eventFilter(Watched, Event);
}

void TSlideShowEXE::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  if (Event->key() == Qt::Key_A && Event->modifiers() == Qt::ControlModifier && PageDescription->hasFocus()) {
    PageDescription->selectAll();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TSlideShowEXE::ApplyVisibility() {
  const bool Start = ChkUseStartupPage->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{Label6, PageCaption, Label7, PageDescription, Label11, StyleList,
                                                     ImgView1, ChkView, ChkExport})
    W->setVisible(Start);
  const bool Resize = ChkResize->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{Label2, SWidth, Label3, SHeight, StandardSize, Label4, SQuality,
                                                     Label5, ChkKeepEXIF})
    W->setVisible(Resize);
  BntText->setVisible(ChkShowText->isChecked());
  BntEffects->setVisible(UseEffects->isChecked());
  MP3List->setVisible(ChkMP3->isChecked());
  BntMP3->setVisible(ChkMP3->isChecked());
}

void TSlideShowEXE::StoreOptions() {
  TProgramSettings &S = FSettings;
  S.SS_BColor = ColorSelector->Color();
  S.SS_DelayTime = AutoSec->value();
  S.SS_RandomPlay = RandomPlay->isChecked();
  S.SS_UseRepeat = UseRepeat->isChecked();
  S.SS_Stretch = UseStretch->isChecked();
  S.SS_UseText = ChkShowText->isChecked();
  S.SS_UseEffects = UseEffects->isChecked();
  S.SS_UseMP3 = ChkMP3->isChecked();
  S.SS_Mp3FileNO = MP3List->currentIndex();
  S.SSB_Resize = ChkResize->isChecked();
  S.SSB_Width = SWidth->value();
  S.SSB_Height = SHeight->value();
  S.SSB_Quality = std::clamp(SQuality->value(), 10, 100);
  S.SSB_Exif = ChkKeepEXIF->isChecked();
  S.SSB_StartupPage = ChkUseStartupPage->isChecked();
  S.SSB_ViewButton = ChkView->isChecked();
  S.SSB_ExportButton = ChkExport->isChecked();
  S.SSB_Style = StyleList->currentIndex();
  S.SSB_RunAfterCreat = ChkRun->isChecked();
}

void TSlideShowEXE::FillMusicList() {
  static const std::vector<TSlideShowMP3> NoMusic;
  FillSlideshowMusicBox(MP3List, SlideshowMusicChoices(MainWin ? MainWin->MusicFiles() : NoMusic,
                                                       MyStringCollection->S01(), MyStringCollection->S02()));
}

void TSlideShowEXE::BntMP3Click() {
  if (MainWin)
    ChooseSlideshowMusic(MP3List, MainWin->MusicFiles(), MyStringCollection->S01(), MyStringCollection->S02());
}

void TSlideShowEXE::BntTextClick() {
  ShowSlideshowTextSettings(FSettings, FApp, this);
}

void TSlideShowEXE::BntEffectsClick() {
  ShowSlideshowEffectList(FSettings, FApp, this);
}

void TSlideShowEXE::CollectMusicFiles() {
  if (!FReady)
    return;
  // The built program gets the files in list order; SS_Music tells it to shuffle.
  FBuildMusic = MainWin ? SlideshowMusicFiles(ChkMP3->isChecked(), FSettings.SS_Mp3FileNO,
                                              int(MainWin->MusicFiles().size()), {},
                                              [](int I) { return MainWin->GetMusicFileName(I); })
                        : QStringList();
}

void TSlideShowEXE::StandardSizeChange(int Index) {
  if (Index <= 0 || Index >= StandardSize->count())
    return;
  if (Index == StandardSize->count() - 1) {
    const QScreen *Screen = window()->screen();
    if (MainWin && MainWin->screen())
      Screen = MainWin->screen();
    if (Screen) {
      SWidth->setValue(Screen->size().width());
      SHeight->setValue(Screen->size().height());
    }
  } else {
    const QString Text = StandardSize->itemText(Index);
    const qsizetype X = Text.indexOf(u'x');
    if (X >= 0) {
      bool Ok = false;
      const int W = Text.left(X).trimmed().toInt(&Ok);
      SWidth->setValue(Ok ? W : 800);
      const int H = Text.mid(X + 1, 10).trimmed().toInt(&Ok);
      SHeight->setValue(Ok ? H : 600);
    }
  }
  StandardSize->setCurrentIndex(0);
}

void TSlideShowEXE::UpdateFileCount() {
  TxtFiles->setText(FillMessageArgs(MyStringCollection->S06(), QString::number(ImgMView1->ImageCount())));
  BntOK->setEnabled(ImgMView1->ImageCount() > 0);
}

QString TSlideShowEXE::StripName(const QString &Name, const QFontMetrics &Metrics) {
  if (Metrics.horizontalAdvance(Name) <= 110)
    return Name;
  const QString Dots = QStringLiteral("...");
  qsizetype Keep = 0;
  while (Keep < Name.size() && Metrics.horizontalAdvance(Name.left(Keep + 1) + Dots) <= 104)
    ++Keep;
  return Name.left(Keep) + Dots;
}

QString TSlideShowEXE::StartFolder() const {
  if (!FLastFolder.isEmpty() && QFileInfo(FLastFolder).isDir())
    return FLastFolder;
  if (FApp && QFileInfo(FApp->Browser().GetCurrentFolder()).isDir())
    return FApp->Browser().GetCurrentFolder();
  return QString();
}

bool TSlideShowEXE::Cancelled() const {
  return ProgressDialog->property("Tag").toInt() == 1;
}

QStringList TSlideShowEXE::FolderImageFiles(const QString &Folder, const QStringList &Extensions) {
  TScanOptions O;
  O.ShowHidden = true;
  O.ShowFolders = 2;
  for (const QString &E : Extensions)
    O.Extensions.insert(E);
  const TScanResult R = EnumerateFolder(Folder, O);
  QStringList Files;
  for (const auto &F : R.Files)
    Files << F->FullPath();
  std::sort(Files.begin(), Files.end(), [](const QString &A, const QString &B) {
    return CaseLess(QFileInfo(A).fileName(), QFileInfo(B).fileName());
  });
  return Files;
}

void TSlideShowEXE::BntAddFileClick() {
  try {
    TOpenImgDialog D(this);
    D.SetFilter(QString::fromLatin1(ImageFilter));
    D.SetMultiSelect(true);
    D.InitialDir = StartFolder();
    if (!D.Execute() || D.Files.isEmpty())
      return;
    FLastFolder = QFileInfo(D.Files.first()).path() + u'/';
    QStringList Files = D.Files;
    std::sort(Files.begin(), Files.end(), CaseLess);
    addFiles(Files);
  } catch (...) {
  }
}

void TSlideShowEXE::BntAddFolderClick() {
  try {
    const QString Folder = BrowseForFolder(windowTitle(), StartFolder(), FSettings.ShowHiddenFiles);
    if (Folder.isEmpty())
      return;
    FLastFolder = AddTrailingBackslash(Folder);
    const QStringList Files = FolderImageFiles(Folder, ExtensionFilterFor(FSettings.BrowserContent == 1 ? 0 : FSettings.BrowserContent));
    if (!Files.isEmpty())
      addFiles(Files);
  } catch (...) {
  }
}

void TSlideShowEXE::addFiles(const QStringList &Files, const std::vector<const TPxBitmap *> &Pictures) {
  FStripMuted = true;
  ProgressDialog->setLabelText(FApp ? FApp->Msg(36) : QStringLiteral("Collecting images..."));
  ProgressDialog->setRange(0, 100);
  ProgressDialog->setValue(0);
  ProgressDialog->setProperty("Tag", 0);
  if (isVisible())
    ProgressDialog->show();
  QCoreApplication::processEvents();
  const int Selected = ImgMView1->SelectedImage();
  const int N = static_cast<int>(Files.size());
  try {
    for (int I = 0; I < N; ++I) {
      const int Index = ImgMView1->AppendImage();
      FFiles.insert(Index, Files[I]);
      FNamed.insert(Index, false);
      UpdateFileCount();
      TPxBitmap Picture;
      const TPxBitmap *Given = size_t(I) < Pictures.size() ? Pictures[size_t(I)] : nullptr;
      if (Given && !const_cast<TPxBitmap *>(Given)->IsEmpty())
        Picture.Assign(const_cast<TPxBitmap *>(Given));
      if (!Picture.IsEmpty() || LoadFittedPicture(Files[I], 120, 120, Picture)) {
        ImgMView1->SetImage(Index, &Picture);
        FNamed[Index] = true;
      }
      ProgressDialog->setValue((I + 1) * 100 / N);
      QCoreApplication::processEvents();
      if (Cancelled())
        break;
    }
    ImgMView1->SetSelectedImage(Selected >= 0 ? Selected : 0);
  } catch (...) {
  }
  FStripMuted = false;
  UpdateFileCount();
  ProgressDialog->hide();
  if (FApp)
    FApp->LoadCursors();
  ImgMView1ImageSelect();
}

void TSlideShowEXE::BntRemoveClick() {
  const int I = ImgMView1->SelectedImage();
  if (I < 0 || I >= ImgMView1->ImageCount())
    return;
  ImgMView1->DeleteImage(I);
  FFiles.removeAt(I);
  FNamed.removeAt(I);
  ImgMView1ImageSelect();
  UpdateFileCount();
}

void TSlideShowEXE::BntClearClick() {
  ImgMView1->Clear();
  FFiles.clear();
  FNamed.clear();
  ImgView1->clear();
  FCoverSource.clear();
  UpdateFileCount();
}

void TSlideShowEXE::StyleListChange() {
  if (FReady && StyleList->currentIndex() >= 0)
    ImgMView1ImageSelect();
}

void TSlideShowEXE::ImgMView1ImageSelect() {
  if (FStripMuted || !FReady)
    return;
  const int I = ImgMView1->SelectedImage();
  if (I < 0 || I >= FFiles.size()) {
    ImgView1->clear();
    FCoverSource.clear();
    return;
  }
  const int Style = StyleList->currentIndex();
  if (FFiles[I] == FCoverSource && Style == FCoverStyle)
    return;
  TPxBitmap Cover;
  if (!MakeCoverPicture(FFiles[I], 156, 117, Style, FMaskFolder, true, Cover)) {
    ImgView1->clear();
    return;
  }
  FCoverSource = FFiles[I];
  FCoverStyle = Style;
  ImgView1->setPixmap(QPixmap::fromImage(ThumbnailImage(Cover).copy()));
}

QString TSlideShowEXE::StripCaption(int Index) const {
  return Index >= 0 && Index < FNamed.size() && FNamed[Index] ? QFileInfo(FFiles[Index]).fileName() : QString();
}
