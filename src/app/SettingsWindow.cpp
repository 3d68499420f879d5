/*
 * Opens, fills and wires the settings dialog, and keeps dependent controls in step while the user
 * edits. The main window creates the dialog on first use and reuses it, so ShowSettingsWindow
 * calls FormShow before each modal run to reload the controls from the settings, the browser and
 * the thumbnail link. BindHandlers routes signals to small handlers that show, hide or adjust
 * other controls. Qt sends those signals only when a value changes, so the filling code also calls
 * several handlers directly. Closing by any route reaches FormClose, which stops the music.
 */
#include "SettingsWindow.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "platform/base/AppPaths.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow_p.h"
#include "settings/StringCollection30.h"
#include "browser/FolderNav.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "browser/ThumbCacheLink.h"
#include "controls/MyMCThumbnail.h"
#include "platform/AudioPlayer.h"
#include "platform/Graphics.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/ViewerInput.h"

// ---- TColorPanel

TColorPanel::TColorPanel(QWidget *Parent) : TColorSelectPanel(Parent) {
  // The fixed size also holds inside layouts; FormShow later overrides the width of two of these
  // panels.
  setFixedSize(70, 22);
}

// ---- TSettingsWindow

TSettingsWindow::TSettingsWindow(TMainWin *Owner) : QDialog(Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("SettingsWindow"));
  setWindowTitle(QStringLiteral("Settings"));
  // CustomizeWindowHint drops the default title bar buttons, so the close button has to be asked
  // for by name.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setProperty("Tag", 0);
  // The order matters: BindHandlers dereferences the widgets made by BuildForm, down to the item
  // delegate of FavListView, and FormCreate hands the finished form to ApplyLanguage.
  BuildStringCollection();
  BuildForm();
  BindHandlers();
  FormCreate();
}

// An exception that left a destructor would end the program, so one from StopPlayback is swallowed
// here.
TSettingsWindow::~TSettingsWindow() {
  try {
    StopPlayback();
  } catch (...) {
  }
}

// May be null, when there is no owner or the owner has no frame yet; callers test it before use.
TFrameShell *TSettingsWindow::Frame() const {
  return FOwner ? FOwner->FrameShell() : nullptr;
}

// Dereferences without a test, so the owner and its settings must exist. ShowSettingsWindow
// returns early when there are no settings.
TProgramSettings &TSettingsWindow::Settings() const {
  return *FOwner->ProgramSettings();
}

// The key is "S" and the number padded to two digits: Msg(3) reads "S03" and Msg(16) reads "S16".
QString TSettingsWindow::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

// Runs once per window, from the constructor; whatever must be fresh at each opening belongs in
// FormShow.
void TSettingsWindow::FormCreate() {
  try {
    // A virtual folder gives no start folder, so FFavoriteStart then stays empty.
    if (Frame() && !Frame()->Rooms().Nav().VirtualFolder())
      FFavoriteStart = Frame()->Rooms().Nav().CurrentFolder();
    FLayoutChanged = false;
    FShown = false;
    // A made-up thumbnail record for the preview. It is tagged and has a size and dimensions, so
    // that these parts have something to show without a real file.
    FSample = std::make_unique<TMyMCThumbnail>();
    FSample->SetName(QStringLiteral("Sample.jpg"));
    FSample->FileSize = 68800;
    FSample->ImageType = 3;
    FSample->ImageWidth = 800;
    FSample->ImageHeight = 600;
    FSample->IsFolder = false;
    FSample->IsTagged = true;
    FCanPlay = CanPlayAudio();
    // QImage leaves the pixels of a new image uninitialised, so it has to be painted before it is
    // shown.
    FSizeLabel = QImage(120, 12, QImage::Format_RGB32);
    if (Frame())
      Frame()->Rooms().Form().LoadCursors();
    if (FOwner)
      FOwner->ApplyLanguage(this);
  } catch (...) {
  }
}

void TSettingsWindow::BindHandlers() {
  auto Click = [this](QPushButton *B, void (TSettingsWindow::*Handler)()) {
    connect(B, &QPushButton::clicked, this, [this, Handler] { (this->*Handler)(); });
  };
  // Unlike clicked, toggled also fires when code changes the box, so filling the form runs these
  // handlers too, though only for boxes whose state really changes.
  auto Toggle = [this](QCheckBox *C, void (TSettingsWindow::*Handler)()) {
    connect(C, &QCheckBox::toggled, this, [this, Handler] { (this->*Handler)(); });
  };
  Click(BntOK, &TSettingsWindow::BntOKClick);
  Click(BntCancel, &TSettingsWindow::BntCancelClick);
  Click(BntReset, &TSettingsWindow::BntResetClick);
  connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
  connect(startFolderList, &QComboBox::currentIndexChanged, this, [this] { startFolderListChange(); });
  Click(BntFolderSelect, &TSettingsWindow::BntFolderSelectClick);
  // These panels only pick a colour, whereas the group below goes through BrowserBKColorClick. P
  // is captured by value, so each panel keeps its own pointer after the loop.
  for (TColorPanel *P : {FullScreenBKColor, NormalScreenBKColor, FilenameFontColor, FilenameBKColor,
                         MagnifierBackground})
    P->OnClick = [this, P] { PickPanelColor(P); };
  for (TColorPanel *P : {BorderColor, SelectedBorderColor, SizeLabelColor, BrowserBKColor, BrowserTextColor,
                         TagColor, DragIndicatorColor, FolderTreeBKColor, FolderTreeTextColor})
    P->OnClick = [this, P] { BrowserBKColorClick(P); };
  Toggle(ChkDisplayFilename, &TSettingsWindow::ChkDisplayFilenameClick);
  Toggle(ChkUseCMS, &TSettingsWindow::ChkDisplayFilenameClick);
  Toggle(ChkFilenameInFullTransparent, &TSettingsWindow::ChkFilenameInFullTransparentClick);
  Toggle(ChkSmoothMode, &TSettingsWindow::ChkSmoothModeClick);
  Toggle(ChkLeftRight, &TSettingsWindow::ChkLeftRightClick);
  // The slider and the number field drive each other; the comparison in both handlers ends the
  // exchange.
  connect(BrightSlide, &QSlider::valueChanged, this, [this] { BrightSlideChange(); });
  connect(BrightEdit, &QSpinBox::valueChanged, this, [this] { BrightEditChange(); });
  // The filter gives the slider focus on hover and its own wheel step, see eventFilter.
  BrightSlide->installEventFilter(this);
  Toggle(ChkUseThumbnailDatabase, &TSettingsWindow::ChkUseThumbnailDatabaseClick);
  Toggle(ChkEnableImageTagging, &TSettingsWindow::ChkEnableImageTaggingClick);
  Click(BntDBPathSelect, &TSettingsWindow::BntDBPathSelectClick);
  Click(BntAllExt, &TSettingsWindow::BntAllExtClick);
  Click(BntNoneExt, &TSettingsWindow::BntNoneExtClick);
  // The Thumbnail page's layout controls repaint the preview.
  for (QComboBox *C : {ThumbNailBorder, VideoThumbnail, ThumbnailSizeListBox})
    connect(C, &QComboBox::currentIndexChanged, this, [this] { PreviewChanged(); });
  for (QCheckBox *C : {ChkShowThumbFilename, ChkShowFloatingHintBox, HotTrack})
    connect(C, &QCheckBox::toggled, this, [this] { PreviewChanged(); });
  connect(EasyTag, &QCheckBox::toggled, this, [this] { ThumbnailBox->update(); });
  connect(LayoutColorScheme, &QComboBox::currentIndexChanged, this, [this] { LayoutColorSchemeChange(); });
  // List pages.
  Click(BntFavAdd, &TSettingsWindow::BntFavAddClick);
  Click(BntFavDel, &TSettingsWindow::BntFavDelClick);
  Click(BntFavClear, &TSettingsWindow::BntFavClearClick);
  Click(BntFavUp, &TSettingsWindow::BntFavUpClick);
  Click(BntFavDn, &TSettingsWindow::BntFavDnClick);
  connect(FavListView, &QTreeWidget::itemSelectionChanged, this, [this] { FavListViewSelectItem(); });
  // The delegate sends commitData when an edit is confirmed. Escape closes the editor without it,
  // so an abandoned caption does not reach FavListViewEdited.
  connect(FavListView->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget *Editor) {
    if (auto *Edit = qobject_cast<QLineEdit *>(Editor))
      FavListViewEdited(FavListView->currentItem(), Edit->text());
  });
  Click(BntExAdd, &TSettingsWindow::BntExAddClick);
  Click(BntExEdit, &TSettingsWindow::BntExEditClick);
  Click(BntExDel, &TSettingsWindow::BntExDelClick);
  Click(BntExClear, &TSettingsWindow::BntExClearClick);
  Click(BntExUp, &TSettingsWindow::BntExUpClick);
  Click(BntExDn, &TSettingsWindow::BntExDnClick);
  connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });
  // Captions of programs are not edited in place: an attempt opens the editor instead.
  connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { BntExEditClick(); });
  connect(EPEditTimer, &QTimer::timeout, this, [this] { EPEditTimerTimer(); });
  Click(BntMp3Add, &TSettingsWindow::BntMp3AddClick);
  Click(BntMp3Remove, &TSettingsWindow::BntMp3RemoveClick);
  Click(BntMp3Clear, &TSettingsWindow::BntMp3ClearClick);
  Click(BntMp3Up, &TSettingsWindow::BntMp3UpClick);
  Click(BntMp3Down, &TSettingsWindow::BntMp3DownClick);
  Click(BntMp3Play, &TSettingsWindow::BntMp3PlayClick);
  connect(ListViewMp3, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewMp3SelectItem(); });
  connect(ListViewMp3, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewMp3DblClick(); });
  connect(TrackBarTimer, &QTimer::timeout, this, [this] { TrackBarChange(); });
  // Lets the three lists react to Insert and Delete, and the first two to F2 as well.
  for (QTreeWidget *T : {FavListView, ListView, ListViewMp3})
    T->installEventFilter(this);
}

// ---- Showing

void TSettingsWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

// Reloads the whole form before each opening. FShown is false while the controls are being filled
// and turns true near the end; an exception on the way leaves it false.
void TSettingsWindow::FormShow() {
  FShown = false;
  try {
    TProgramSettings &S = Settings();
    // 1. Layout by language.
    const int PanelWidth = S.LanguageNo == 10 || S.LanguageNo == 4 ? 55 : 70;
    FilenameFontColor->setFixedWidth(PanelWidth);
    FilenameBKColor->setFixedWidth(PanelWidth);
    // 2.
    FPreviewSelected = false;
    setProperty("Tag", 0);
    // Called directly because currentChanged stays silent when the window reopens on the page it
    // was left on.
    PagesChange();
    if (FOwner) {
      FOwner->SetFormClientSize(this, 756, 519);
      FOwner->CenterOnMainMonitor(this);
    }
    // 3.
    CorrectSettingsForDialog(S);
    FillFromSettings();
    // 4.
    FFolderCommandWas = HasBrowseFolderCommand();
    ChkFolderResisted->setChecked(FFolderCommandWas);
    ReadAssociations();
    // 5.
    FillLists();
    // 6.
    if (TFrameShell *F = Frame()) {
      // The factor is a floating-point number, so it is matched with a small tolerance: 2.5
      // selects item 3. A factor outside the table leaves the list where it was.
      static const double Zooms[] = {1.0, 1.5, 2.0, 2.5, 3.0};
      for (int I = 0; I < 5; ++I)
        if (std::abs(F->Rooms().ViewInput().MagnifierFactor() - Zooms[I]) < 1e-6)
          MagnifierCombox->setCurrentIndex(I);
      static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
      // Item 9 stands for every size outside the table: 300 selects item 3, while 350 matches
      // nothing and selects item 9.
      int SizeItem = 9;
      for (int I = 0; I < 9; ++I)
        if (F->Rooms().ViewInput().MagnifierSizePx() == Sizes[I])
          SizeItem = I;
      MagnifierSizeCombox->setCurrentIndex(SizeItem);
    }
    QString Folder = CacheFolder();
    if (Frame() && !Frame()->Rooms().ThumbLink().DBPathLines().isEmpty()) {
      QString Line = Frame()->Rooms().ThumbLink().DBPathLines().first();
      if (Line.startsWith(u'*'))
        Line.remove(0, 1);
      if (!Line.isEmpty() && FolderExistsQuiet(Line))
        Folder = AddTrailingBackslash(Line);
    }
    DBPath->setText(Folder);
    ChkUseThumbnailDatabase->setChecked(Frame() ? Frame()->Rooms().ThumbLink().ThumbDBEnabled() : true);
    // Has to come after FillFromSettings, which ticks the tagging box from the settings: with the
    // database off, this call clears and disables it. The direct call is needed because toggled
    // does not fire for an unchanged state.
    ChkUseThumbnailDatabaseClick();
    const int SizeIndex = Frame() ? Frame()->Rooms().List().GetThumbnailSizeIndex() : S.ThumbnailSize;
    // An index outside 0 to 4 falls back to item 2.
    ThumbnailSizeListBox->setCurrentIndex(SizeIndex >= 0 && SizeIndex <= 4 ? SizeIndex : 2);
    // 7.
    CanonViewSizeList->setCurrentIndex(S.CanonRawViewSize);
    // Copies the items of the list above, so both offer the same texts. The window is reused, so
    // without clear the items would pile up at each opening; the index is set last because clear
    // resets it.
    ProcessRawList->clear();
    for (int I = 0; I < CanonViewSizeList->count(); ++I)
      ProcessRawList->addItem(CanonViewSizeList->itemText(I));
    ProcessRawList->setCurrentIndex(S.ProcessRaw);
    // The box has the opposite sense of the setting: RawQuick true shows it unticked.
    ChkRawHightQuality->setChecked(!S.RawQuick);
    ChkRawAutoWhite->setChecked(S.RawAutoWhite);
    ChkRawCameraWhite->setChecked(S.RawCameraWhite);
    // The setting holds thousandths as a whole number: 1250 is shown as 1.25.
    RawBrightness->setValue(S.RawBrightness / 1000.0);
    // Counted at each opening, since a monitor may have been plugged in or removed. The boxes and
    // the two labels take turns: one pair shows with several screens, the other with a single one.
    const bool TwoMonitors = QGuiApplication::screens().size() > 1;
    ChkPreviewOn2ndScreen->setChecked(S.PreviewOn2ndScreen);
    ChkSlideshowOn2ndScreen->setChecked(S.SlideshowOn2ndScreen);
    ChkPreviewOn2ndScreen->setVisible(TwoMonitors);
    ChkSlideshowOn2ndScreen->setVisible(TwoMonitors);
    PreviewOn2ndLabel1->setVisible(!TwoMonitors);
    PreviewOn2ndLabel2->setVisible(!TwoMonitors);
    ChkUseCMS->setChecked(S.UseCMS);
    // 8.
    QPalette Pal = DBPath->palette();
    Pal.setColor(QPalette::Base, S.SkinNo == 10 ? QColor(230, 230, 230) : QColor(Qt::white));
    DBPath->setPalette(Pal);
    // 9.
    FShown = true;
    FSampleThumbWidth = 0;
    ThumbnailBox->update();
  } catch (...) {
  }
}

// Copies the settings into the controls and changes no setting. Items go by index, so the order of
// entries in each list has to agree with the stored numbers.
void TSettingsWindow::FillFromSettings() {
  TProgramSettings &S = Settings();
  // Viewer.
  const QString Start = S.StartUpFolder;
  if (Start == QLatin1String("1")) {
    startFolderList->setCurrentIndex(1);
  } else if (Start != QLatin1String("0") && !Start.trimmed().isEmpty() && FolderExistsQuiet(Start.trimmed())) {
    startFolderList->setCurrentIndex(2);
    startupFolderName->setText(Start.trimmed());
  } else {
    startFolderList->setCurrentIndex(0);
  }
  // Setting an index that is already current sends no signal, so the path field's visibility is
  // brought up to date here.
  startFolderListChange();
  FullScreenBKColor->SetColor(S.FullBKColor);
  NormalScreenBKColor->SetColor(S.NormalBKColor);
  OpenImagesIn->setCurrentIndex(S.BestFitWhenOpen);
  ChkRepeatMode->setChecked(S.RepeatMode);
  ChkDisplayFilename->setChecked(S.DisplayFilenameInFull);
  FilenameFontColor->SetColor(S.FilenameInFullColor);
  ChkFilenameBold->setChecked(S.FilenameInFullBold);
  FilenamePos->setCurrentIndex(S.FilenameInFullTop ? 0 : 1);
  // The box means the reverse of the setting: ticked, the file name has a background, and its
  // colour and opacity controls are shown.
  ChkFilenameInFullTransparent->setChecked(!S.FilenameInFullTransparent);
  FilenameBKColor->SetColor(S.FilenameInFullBKColor);
  // Values outside the percentage range are pulled to its ends: 140 becomes 100 and -5 becomes 0.
  FilenameInFullOpacity->setValue(std::clamp<int>(S.FilenameInFullOpacity, 0, 100));
  ChkSmoothMode->setChecked(S.SmoothView2);
  ZoomFilterList->setCurrentIndex(S.ViewerZoomFilter);
  ChkLeftRight->setChecked(S.LeftRightForNextPrev);
  ChkClickForNext->setCurrentIndex(S.LeftForNext ? 0 : 1);
  ChkShowWinTaskBar->setChecked(S.ShowWindowTaskBar);
  DefaultBrowserStyleList->setCurrentIndex(S.BrowserType);
  ChkConfirmOnESCExit->setChecked(S.ConfirmOnESCExit);
  ChkOverwriteConfirm->setChecked(S.ShowOverwriteConfirmation);
  ChkAutoOrientation->setChecked(S.AutoOrientation);
  LaunchMode->setCurrentIndex(S.LaunchMode);
  DefaultUnit->setCurrentIndex(S.DefaultUnit);
  ChkAutoHideCursor->setChecked(S.AutoHideMouseCursorInFullScreen);
  ArrowKeysList->setCurrentIndex(S.ArrowKeysForScroll ? 0 : 1);
  ChkNoHourglassCursorInFullScreen->setChecked(S.NoHourglassCursorInFullScreen);
  ChkShowHiddenFiles->setChecked(S.ShowHiddenFiles);
  ChkAutoLoadInCropBoard->setChecked(S.CropBoardAutoLoad);
  MouseWheelList->setCurrentIndex(S.MouseWheelFunction);
  SingleFileDeletionList->setCurrentIndex(S.SingleFileDeletion);
  ChkResetImagePosition->setChecked(S.ResetImagePosition);
  ChkRemindChanges->setChecked(S.RemindChanges);
  DragBehavior->setCurrentIndex(S.DragBehavior);
  // The four handlers run even if no box changed. On a first opening with a box unticked and its
  // setting false, toggled never fires, and the dependent controls would stay visible.
  ChkDisplayFilenameClick();
  ChkFilenameInFullTransparentClick();
  ChkSmoothModeClick();
  ChkLeftRightClick();
  // Thumbnail.
  ThumbNailBorder->setCurrentIndex(S.ThumbnailBorder);
  ChkShowThumbFilename->setChecked(S.ShowFileName);
  BorderColor->SetColor(S.BorderColor);
  SelectedBorderColor->SetColor(S.SelectedBorderColor);
  SizeLabelColor->SetColor(S.SizeLabelColor);
  BrowserBKColor->SetColor(S.BrowserBKColor);
  BrowserTextColor->SetColor(S.BrowserTextColor);
  TagColor->SetColor(S.TagColor);
  DragIndicatorColor->SetColor(S.DragIndicatorColor);
  FolderTreeBKColor->SetColor(S.FolderTreeBKColor);
  FolderTreeTextColor->SetColor(S.FolderTreeTextColor);
  VideoThumbnail->setCurrentIndex(S.VideoThumbnail ? 1 : 0);
  ChkShowFloatingHintBox->setChecked(S.ShowFloatingHintBox);
  ChkEnableImageTagging->setChecked(S.EnableImageTagging);
  EasyTag->setChecked(S.EasyTag);
  // A stored value outside 0 to 2 selects the first item.
  FoldersInBrowser->setCurrentIndex(S.ShowFolders >= 0 && S.ShowFolders <= 2 ? S.ShowFolders : 0);
  HotTrack->setChecked(S.HotTrack);
  ChkEnableImageTaggingClick();
  // Magnifier.
  MagnifierShapeComboBox->setCurrentIndex(S.MagnifierShape);
  MagnifierBackground->SetColor(S.MagnifierBKColor);
  ChkMagnifierSmooth->setChecked(S.MagnifierSmooth);
  // JPEG: the slider keeps its place for a quality it cannot show.
  if (S.JPEGQuality >= 10 && S.JPEGQuality <= 100)
    BrightSlide->setValue(S.JPEGQuality);
  ChkUseOriginalJPEGQuality->setChecked(S.UseOriginalJPEGQuality);
  JPEGSubSampling->setCurrentIndex(S.JPEGSubsampling);
  ChkJPEGHuffman->setChecked(S.JPEGHuffman);
}

// Runs at every show and puts the focus on OK, so a reopened window does not start on the control
// used last time.
void TSettingsWindow::FormActivate() {
  try {
    activateWindow();
    raise();
    update();
    BntOK->setFocus();
  } catch (...) {
  }
}

// Escape ends here and is not passed on to QDialog, which would reject the dialog a second time.
void TSettingsWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    FormKeyDown(Event->key());
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TSettingsWindow::FormKeyDown(int Key) {
  if (Key == Qt::Key_Escape)
    BntCancelClick();
}

void TSettingsWindow::BntCancelClick() {
  reject();
}

// The title bar's close button can run FormClose twice: here, and again through done when
// QDialog's own handler rejects. StopPlayback therefore has to bear repeated calls.
void TSettingsWindow::closeEvent(QCloseEvent *Event) {
  FormClose();
  QDialog::closeEvent(Event);
}

// OK and Cancel reach the cleanup through this override, because accept and reject hide the dialog
// without a close event.
void TSettingsWindow::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TSettingsWindow::FormClose() {
  try {
    StopPlayback();
  } catch (...) {
  }
}

void TSettingsWindow::PagesChange() {
  const int I = Pages->currentIndex();
  // Reset shows on pages 0 to 4 and on page 6. The range test relies on TPageIndex following the
  // order of the tabs, so a new page inserted among them shifts it.
  BntReset->setVisible((I >= pgViewer && I <= pgRAW) || I == pgCMS);
  if (I == pgPrograms)
    Page10Show();
}

// ---- Small handlers

void TSettingsWindow::startFolderListChange() {
  // Item 2 is the entry with a folder of its own, the one FillFromSettings selects for a path.
  const bool Specified = startFolderList->currentIndex() == 2;
  startupFolderName->setVisible(Specified);
  BntFolderSelect->setVisible(Specified);
}

void TSettingsWindow::BntFolderSelectClick() {
  try {
    const QString Folder = BrowseForFolder(Msg(10), startupFolderName->text().trimmed(), Settings().ShowHiddenFiles);
    // An empty result means no folder was chosen, and the text already there stays.
    if (!Folder.isEmpty())
      startupFolderName->setText(AddTrailingBackslash(Folder));
  } catch (...) {
  }
}

void TSettingsWindow::ChkDisplayFilenameClick() {
  const bool On = ChkDisplayFilename->isChecked();
  // The element type is spelled out because a braced list of different widget pointer types gives
  // the loop no common type to deduce.
  for (QWidget *W : std::initializer_list<QWidget *>{ChkFilenameBold, FilenameFontColorLabel, FilenameFontColor,
                                                    FilenamePos, FilenamePosLabel})
    W->setVisible(On);
}

void TSettingsWindow::ChkFilenameInFullTransparentClick() {
  const bool On = ChkFilenameInFullTransparent->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{FilenameBKColorLabel, FilenameBKColor, FilenameInFullOpacity,
                                                    FilenameOpacityLabel})
    W->setVisible(On);
}

void TSettingsWindow::ChkSmoothModeClick() {
  ZoomFilterLabel->setVisible(ChkSmoothMode->isChecked());
  ZoomFilterList->setVisible(ChkSmoothMode->isChecked());
}

void TSettingsWindow::ChkLeftRightClick() {
  ChkClickForNext->setVisible(ChkLeftRight->isChecked());
}

// Setting the number field calls BrightEditChange in turn. With the slider moved from 75 to 80,
// the field becomes 80, the second handler finds both equal, and the exchange stops.
void TSettingsWindow::BrightSlideChange() {
  if (BrightEdit->value() != BrightSlide->value())
    BrightEdit->setValue(BrightSlide->value());
}

void TSettingsWindow::BrightEditChange() {
  if (BrightSlide->value() != BrightEdit->value())
    BrightSlide->setValue(BrightEdit->value());
}

// Returning true consumes the event, so the watched widget does not also act on it; everything
// else goes on to QDialog.
bool TSettingsWindow::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == BrightSlide) {
    // Hovering is enough to focus the slider, so the arrow keys work without a click that could
    // move it.
    if (Event->type() == QEvent::Enter)
      BrightSlide->setFocus();
    if (Event->type() == QEvent::Wheel) {
      const int Delta = static_cast<QWheelEvent *>(Event)->angleDelta().y();
      // One wheel event moves the quality by one, however large its delta; turning down raises it.
      // setValue keeps the result within the slider's range.
      BrightSlide->setValue(BrightSlide->value() + (Delta < 0 ? 1 : -1));
      return true;
    }
  }
  if (Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    if (Key == Qt::Key_F2 && Watched == ListView) {
      BntExEditClick();
      return true;
    }
    if (Key == Qt::Key_F2 && Watched == FavListView) {
      // Favorites are renamed in place, while F2 on a program opens its editor. With no current
      // item the key is still consumed.
      if (QTreeWidgetItem *Item = FavListView->currentItem())
        FavListView->editItem(Item, 0);
      return true;
    }
    // The keys call the same handlers as the Add and Delete buttons of the list that has the
    // focus, so both routes behave alike.
    if (Key == Qt::Key_Insert || Key == Qt::Key_Delete) {
      const bool Insert = Key == Qt::Key_Insert;
      if (Watched == FavListView) {
        Insert ? BntFavAddClick() : BntFavDelClick();
        return true;
      }
      if (Watched == ListView) {
        Insert ? BntExAddClick() : BntExDelClick();
        return true;
      }
      if (Watched == ListViewMp3) {
        Insert ? BntMp3AddClick() : BntMp3RemoveClick();
        return true;
      }
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

// Tagging depends on the database, so switching that off also clears the tagging box, which hides
// the tag controls through its own toggled signal. Switching it back on enables the box but does
// not restore the tick.
void TSettingsWindow::ChkUseThumbnailDatabaseClick() {
  const bool On = ChkUseThumbnailDatabase->isChecked();
  DBPathLabel->setVisible(On);
  DBPath->setVisible(On);
  BntDBPathSelect->setVisible(On);
  if (!On)
    ChkEnableImageTagging->setChecked(false);
  ChkEnableImageTagging->setEnabled(On);
}

// The preview is refreshed as well, since the sample record is a tagged one.
void TSettingsWindow::ChkEnableImageTaggingClick() {
  const bool On = ChkEnableImageTagging->isChecked();
  TagColor->setVisible(On);
  TagColorLabel->setVisible(On);
  EasyTag->setVisible(On);
  PreviewChanged();
}

void TSettingsWindow::BntDBPathSelectClick() {
  try {
    const QString Current = ExpandHomePath(DBPath->text().trimmed());
    // A path that does not exist, for instance one typed by hand, makes the browser start in the
    // cache folder.
    const QString Start = FolderExistsQuiet(Current) ? Current : CacheFolder();
    // The last argument is fixed to true here, whereas BntFolderSelectClick passes the
    // ShowHiddenFiles setting.
    const QString Folder = BrowseForFolder(Msg(16), Start, true);
    if (!Folder.isEmpty())
      DBPath->setText(AddTrailingBackslash(Folder));
  } catch (...) {
  }
}

// Moves the ticks and registers nothing; ApplyAssociations later compares the boxes with
// FAssocWas.
void TSettingsWindow::BntAllExtClick() {
  for (QCheckBox *C : AssocBoxes)
    C->setChecked(true);
}

void TSettingsWindow::BntNoneExtClick() {
  for (QCheckBox *C : AssocBoxes)
    C->setChecked(false);
}

// ---- Opening from the main window and the browser

void TMainWin::ShowSettingsWindow(int Page) {
  // Settings() and FormShow rely on this test, because a null dereference would not be caught by
  // the try block below.
  if (!FFrameShell || !FProgramSettings)
    return;
  try {
    // The cast gives null on the first call, so the window is made once and then reused; as its
    // parent, the main window deletes it.
    auto *Window = qobject_cast<TSettingsWindow *>(FConfigWindow);
    if (!Window) {
      Window = new TSettingsWindow(this);
      FConfigWindow = Window;
    }
    // A negative page keeps the one used last. The page is chosen before FormShow, whose call of
    // PagesChange then sees the right one.
    if (Page >= 0)
      Window->Pages->setCurrentIndex(Page);
    // The window outlives each use, so a request left from an earlier run has to be cleared before
    // the flag is read below.
    Window->FShutdownRequested = false;
    Window->FormShow();
    FFrameShell->Rooms().Form().ShowModalForm(Window);
    // Read after the modal call, as the flag is raised while the dialog is in use.
    if (Window->FShutdownRequested)
      close();
  } catch (...) {
  }
}

void TMainWin::Settings1Click(QObject *) {
  ShowSettingsWindow();
}

void TMainWin::OrganizeFavorites1Click(QObject *) {
  ShowSettingsWindow(TSettingsWindow::pgFavorites);
}
