/*
 * Runs a crop dialog in which a picture view, two size fields and a paper list edit one selection
 * rectangle and keep each other in step. ShowCropBoard copies the viewer's image into the board,
 * calls FormShow to derive limits and restore settings from that image, then enters the modal
 * loop. A change may start in the fields, the picture, the lists or a timer, and ChangeSource
 * records which side is writing so that the answering signals do not loop back. The selection
 * aspect ratio held by the picture view decides the mode: negative is free, zero is a fixed pixel
 * size, positive is height divided by width. Short timers repair a selection that breaks its
 * constraint, outside the notification that reported it.
 */
#include "CropBoard.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "editing/CropBoardView.h"
#include "editing/CropSelection.h"
#include "editing/PaperRatio.h"
#include "editing/PaperRatioSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/KeyMapping.h"
#include "platform/ModalForm.h"
#include "platform/base/Colors.h"

namespace {

// Callers pass the position as a literal number, so the order matters: 3 identifies the free-hand
// paper entry, 4 to 6 are the print grades and 8 is the plain window title.
const char *const BoardTexts[] = {"Lossless Crop to File",    "Crop to File",
                                  "Free Hand",                "(High Print Quality)",
                                  "(Medium Print Quality)",   "(Low Print Quality)",
                                  "Crop Board  -  <New Image>", "Crop Board"};

// Entry 0 is a prompt that StandardSizeChange ignores and returns to. The two percent entries must
// stay spelled like the literals that handler passes to cropsel::StandardSize.
const char *const StandardSizes[] = {"<Pick Other Size>", "120 x 90",   "160 x 120",   "200 x 150", "320 x 240",
                                     "640 x 480",         "800 x 600",  "1024 x 768",  "1200 x 900", "1280 x 1024",
                                     "1600 x 1200",       "50%",        "100%"};

constexpr int CursorCross = 1780;

// Parent supplies the style for the icon and owns the new button, so it must not be null.
QToolButton *IconButton(QWidget *Parent, const char *Name, QStyle::StandardPixmap Icon, const QString &Hint) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setIcon(Parent->style()->standardIcon(Icon));
  B->setToolTip(Hint);
  B->setAutoRaise(false);
  return B;
}

// Runs the scope with ChangeSource set to Name.
class TChangeSourceHold {
public:
  // Holds a reference, so the string must outlive the scope. The spin box handlers return at once
  // while the string is not empty, which is what makes programmatic setValue calls harmless.
  TChangeSourceHold(QString &Source, const char *Name) : FSource(Source) { FSource = QString::fromLatin1(Name); }
  // Empties the string rather than restoring an earlier mark, so the end of an inner hold also
  // ends the mark of an outer one.
  ~TChangeSourceHold() { FSource.clear(); }
  TChangeSourceHold(const TChangeSourceHold &) = delete;
  TChangeSourceHold &operator=(const TChangeSourceHold &) = delete;

private:
  QString &FSource;
};

} // namespace

// Numbers start at 1, so Msg(3) reads BoardTexts[2], "Free Hand". A number outside 1 to 8 gives an
// empty string.
QString TCropBoard::Msg(int Number) {
  return Number >= 1 && Number <= 8 ? QString::fromLatin1(BoardTexts[Number - 1]) : QString();
}

// BuildControls and BuildMenu come first because the mouse binding, the timers' handlers and the
// settings below use the widgets they create. The image is not loaded yet, so whatever depends on
// its size waits for FormShow.
TCropBoard::TCropBoard(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("CropBoard"));
  setWindowTitle(Msg(8));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  BuildControls();
  BuildMenu();
  boardview::BindMouse(*ImgView1, PopupMenu1, true, [this](TShiftState Shift, Qt::MouseButtons Buttons) {
    // While the paper list is dropped down, moving focus to the picture would take it away from
    // the open list.
    if (!PaperSizeList->view()->isVisible())
      ImgView1->setFocus();
    UpdateHandCursor(Buttons);
    // Scroll mode is meant to last while a button or modifier is held. The first mouse report with
    // neither puts the picture back to selecting, with the matching cursor.
    if (ImgView1->MouseInteract().testFlag(miScroll) && !Buttons && !(Shift & (ssShift | ssCtrl | ssAlt))) {
      ImgView1->SetMouseInteract(miSelect);
      ImgView1->SetCursorNumber(CursorCross);
    }
    UpdateOffsetLabel();
  });
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Single shot with two uses: callers set AdjustSelMode and give the delay at start, 100 ms for a
  // snap-back and 200 ms for a double click. Starting it again replaces the pending run, and the
  // mode set last decides what happens.
  AdjustSelTimer = new QTimer(this);
  AdjustSelTimer->setSingleShot(true);
  connect(AdjustSelTimer, &QTimer::timeout, this, [this] { AdjustSelTimerTimer(); });
  Timer2 = new QTimer(this);
  Timer2->setInterval(500);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  const QSize Monitor = FApp->MonitorSize();
  // setFixedWidth overrides the minimum of 150 that BuildControls gave BntSaveAs, so the button
  // row can fit the narrower client width FormShow uses on these screens.
  if (Monitor.width() <= 800) {
    SmallScreenShift = 27;
    BntSaveAs->setFixedWidth(131);
    BntCopy->setFixedWidth(131);
    BntOK->setFixedWidth(70);
    BntCancel->setFixedWidth(70);
    ChkFlipRatio->setFixedWidth(100);
  }
  if (TMainWin *W = FApp->OwnerWindow())
    W->ApplyLanguage(this);
  BaseCaption.clear();
  PaperSizeList->setMaxVisibleItems(Monitor.height() < 768 ? 20 : 28);
  TProgramSettings &S = FApp->Settings();
  // An out-of-range stored value is corrected in the settings themselves, not just on the slider.
  if (S.CropBoardDarkDegree < 0 || S.CropBoardDarkDegree > 100)
    S.CropBoardDarkDegree = 40;
  DarkDegreeBar->setValue(S.CropBoardDarkDegree);
  // The slider starts at 0 and emits nothing when set to 0 again, so the mask is given the value
  // directly instead of relying on the change handler.
  ImgView1->SelectionMask()->SetOuterDarkness(DarkDegreeBar->value());
  Timer1->start();
  Timer2->start();
}

TCropBoard::~TCropBoard() = default;

// Creates the widgets, lays them out and then connects them. The connections come last, so the
// initial ranges and values set here run no handlers.
void TCropBoard::BuildControls() {
  skSkinPanel1 = new QWidget(this);
  skSkinPanel1->setObjectName(QStringLiteral("skSkinPanel1"));
  ImgView1 = new TImgView(skSkinPanel1);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  ImgView1->SelectionOptions = pxsoSizeable | pxsoMoveable | pxsoMarkOuter | pxsoCanScroll;
  ImgView1->SetMouseInteract(miSelect);
  ImgView1->SetEnableAlphaChannel(true);
  ImgView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ImgView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ImgView1->setMinimumSize(200, 150);
  auto *PanelLayout = new QVBoxLayout(skSkinPanel1);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  PanelLayout->addWidget(ImgView1);

  auto Label = [this](const char *Name, const QString &Text) {
    auto *L = new QLabel(Text, this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  auto Spin = [this](const char *Name, const QString &Hint) {
    auto *S = new QSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    S->setToolTip(Hint);
    // The fields can hold nothing but 0 until FormShow raises their maximum to the image size.
    S->setRange(0, 0);
    S->setMinimumWidth(72);
    // Each typed digit reports a change, so typing 640 resizes the selection through 6 and 64 on
    // the way.
    S->setKeyboardTracking(true);
    return S;
  };
  SWidth = Spin("SWidth", QStringLiteral("Selection Width"));
  SHeight = Spin("SHeight", QStringLiteral("Selection Height"));
  MultiplySign = Label("MultiplySign", QStringLiteral("x"));
  SelLabel = Label("SelLabel", QStringLiteral("(0,0)"));
  SelLabel->setToolTip(QStringLiteral("XY Offset"));
  SelLabel->setMinimumWidth(80);
  StandardSize = new QComboBox(this);
  StandardSize->setObjectName(QStringLiteral("StandardSize"));
  for (const char *T : StandardSizes)
    StandardSize->addItem(QString::fromLatin1(T));
  PaperSizeLabel = Label("PaperSizeLabel", QStringLiteral("Paper Ratio:"));
  PaperSizeList = new QComboBox(this);
  PaperSizeList->setObjectName(QStringLiteral("PaperSizeList"));
  PaperSizeList->setMinimumWidth(130);
  BntPaperSize = new QToolButton(this);
  BntPaperSize->setObjectName(QStringLiteral("BntPaperSize"));
  BntPaperSize->setText(QStringLiteral("..."));
  BntPaperSize->setToolTip(QStringLiteral("Define Paper Ratios"));
  ChkFlipRatio = new QCheckBox(QStringLiteral("Flip Ratio"), this);
  ChkFlipRatio->setObjectName(QStringLiteral("ChkFlipRatio"));
  DPILabel = Label("DPILabel", QStringLiteral("DPI:"));
  DPIValue = Label("DPIValue", QString());
  DPIValue->setMinimumWidth(170);
  // In lossless mode: where the JPEG blocks put the saved area, when not where selected.
  LosslessNote = Label("LosslessNote", QString());
  LosslessNote->setMinimumHeight(LosslessNote->fontMetrics().height());
  LosslessNote->hide();
  BntRuleOfThirds = new QToolButton(this);
  BntRuleOfThirds->setObjectName(QStringLiteral("BntRuleOfThirds"));
  BntRuleOfThirds->setText(QStringLiteral("#"));
  BntRuleOfThirds->setCheckable(true);
  BntRuleOfThirds->setToolTip(QStringLiteral("Display Rule of Thirds"));
  DarknessLabel = Label("DarknessLabel", QStringLiteral("OD:"));
  DarkDegreeBar = new QSlider(Qt::Horizontal, this);
  DarkDegreeBar->setObjectName(QStringLiteral("DarkDegreeBar"));
  DarkDegreeBar->setRange(0, 100);
  DarkDegreeBar->setToolTip(QStringLiteral("Outer Darkness"));
  DarkDegreeBar->setFixedWidth(90);
  BntPrev = IconButton(this, "BntPrev", QStyle::SP_ArrowLeft, QStringLiteral("Previous Image"));
  BntNext = IconButton(this, "BntNext", QStyle::SP_ArrowRight, QStringLiteral("Next Image"));
  auto Button = [this](const char *Name, const QString &Text) {
    auto *B = new QPushButton(Text, this);
    B->setObjectName(QString::fromLatin1(Name));
    // QDialog would otherwise let Enter press whichever push button has focus. SetCropButtons
    // makes BntOK the default explicitly once there is something to crop.
    B->setAutoDefault(false);
    return B;
  };
  BntOK = Button("BntOK", QStringLiteral("Crop"));
  BntCancel = Button("BntCancel", QStringLiteral("Close"));
  BntCopy = Button("BntCopy", QStringLiteral("Crop to Clipboard"));
  BntSaveAs = Button("BntSaveAs", Msg(2));
  BntSaveAs->setMinimumWidth(150);
  ChkJPEGLossless = new QCheckBox(QStringLiteral("JPEG Lossless Operation"), this);
  ChkJPEGLossless->setObjectName(QStringLiteral("ChkJPEGLossless"));
  ChkJPEGLossless->hide();
  for (QPushButton *B : {BntOK, BntCopy, BntSaveAs})
    B->setEnabled(false);

  // The picture above two rows: selection and paper at the left, the darkness, thirds and
  // stepping in the middle, the outputs at the right.
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  Grid->setVerticalSpacing(6);
  auto *SizeRow = new QHBoxLayout;
  SizeRow->addWidget(SelLabel);
  SizeRow->addWidget(SWidth);
  SizeRow->addWidget(MultiplySign);
  SizeRow->addWidget(SHeight);
  auto *PaperRow = new QHBoxLayout;
  PaperRow->addWidget(PaperSizeLabel);
  PaperRow->addWidget(PaperSizeList, 1);
  PaperRow->addWidget(BntPaperSize);
  PaperRow->addWidget(ChkFlipRatio);
  auto *DpiRow = new QHBoxLayout;
  DpiRow->setSpacing(6);
  DpiRow->addWidget(DPILabel);
  DpiRow->addWidget(DPIValue, 1);
  auto *Tools = new QHBoxLayout;
  Tools->addWidget(BntRuleOfThirds);
  Tools->addSpacing(6);
  Tools->addWidget(DarknessLabel);
  Tools->addWidget(DarkDegreeBar);
  Tools->addSpacing(6);
  Tools->addWidget(BntPrev);
  Tools->addWidget(BntNext);
  Grid->addLayout(SizeRow, 0, 0);
  Grid->addWidget(StandardSize, 1, 0);
  Grid->addLayout(PaperRow, 0, 1);
  Grid->addLayout(DpiRow, 1, 1);
  Grid->setColumnStretch(2, 1);
  Grid->addLayout(Tools, 0, 3);
  Grid->addWidget(BntSaveAs, 0, 4);
  Grid->addWidget(BntCopy, 1, 4);
  Grid->addWidget(BntOK, 0, 5);
  Grid->addWidget(BntCancel, 1, 5);
  Grid->addWidget(LosslessNote, 2, 0, 1, 6);
  // The controls that come and go with the paper entry keep their room.
  for (QWidget *W : std::initializer_list<QWidget *>{ChkFlipRatio, StandardSize, DPILabel, DPIValue}) {
    QSizePolicy P = W->sizePolicy();
    P.setRetainSizeWhenHidden(true);
    W->setSizePolicy(P);
  }
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(7, 8, 7, 8);
  Main->setSpacing(8);
  Main->addWidget(skSkinPanel1, 1);
  Main->addLayout(Grid);

  // valueChanged also fires for setValue calls made by code, which is why the handlers test
  // ChangeSource. The activated and clicked signals used for the lists and check boxes come from
  // the user alone, so code that changes those must call the handler itself.
  connect(SWidth, &QSpinBox::valueChanged, this, [this] { SWidthChange(); });
  connect(SHeight, &QSpinBox::valueChanged, this, [this] { SHeightChange(); });
  connect(PaperSizeList, &QComboBox::activated, this, [this] { PaperSizeListClick(); });
  connect(ChkFlipRatio, &QCheckBox::clicked, this, [this] {
    // The flip box is hidden in free-hand mode, where there is no ratio to turn round.
    if (!ChkFlipRatio->isHidden())
      PaperSizeListClick();
  });
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeChange(); });
  connect(BntPaperSize, &QToolButton::clicked, this, [this] { BntPaperSizeClick(); });
  connect(BntRuleOfThirds, &QToolButton::clicked, this, [this] { BntRuleOfThirdsClick(); });
  connect(DarkDegreeBar, &QSlider::valueChanged, this, [this] { DarkDegreeBarChange(); });
  connect(BntPrev, &QToolButton::clicked, this, [this] { BntPrevClick(); });
  connect(BntNext, &QToolButton::clicked, this, [this] { BntNextClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BntCopy, &QPushButton::clicked, this, [this] { BntCopyClick(); });
  connect(BntSaveAs, &QPushButton::clicked, this, [this] { BntSaveAsClick(); });
  connect(ChkJPEGLossless, &QCheckBox::clicked, this, [this] { ChkJPEGLosslessClick(); });

  // The first callback checks the ratio and may schedule a snap-back. The second just refreshes
  // the fields and readouts, so a drag is not corrected while it is still moving.
  ImgView1->OnSelectionChange = [this](QObject *) { ImgView1SelectionChange(); };
  ImgView1->OnSelectionChanging = [this](QObject *) { ImgView1SelectionChanging(); };
  ImgView1->OnViewChange = [this](QObject *, int) { UpdateCaption(); };
  // The form's own keys win; the picture's handler sees a key only when FormKeyDown has not taken
  // it.
  ImgView1->OnKeyDown = [this](QObject *, int &Key, TShiftState Shift) {
    if (!FormKeyDown(Key, Shift))
      ImgView1KeyDown(Key, Shift);
  };
  // The save is started from the timer, so it runs after the double-click event has been handled
  // and not inside it.
  ImgView1->OnDblClick = [this](QObject *) {
    AdjustSelMode = 100;
    AdjustSelTimer->start(200);
  };
  ImgView1->installEventFilter(this);
  DarkDegreeBar->installEventFilter(this);
}

void TCropBoard::BuildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto Item = [this](const char *Name, const QString &Text, const QString &Keys, std::function<void()> Click) {
    QAction *A = PopupMenu1->addAction(Text);
    A->setObjectName(QString::fromLatin1(Name));
    if (!Keys.isEmpty())
      A->setShortcut(QKeySequence(Keys));
    // The menu shows the key text, but a widget shortcut responds only while the menu itself has
    // focus. Ctrl+A, C and D on the board therefore go through FormKeyDown without a competing
    // action.
    A->setShortcutContext(Qt::WidgetShortcut);
    connect(A, &QAction::triggered, this, std::move(Click));
    return A;
  };
  CropToFile1 = Item("CropToFile1", Msg(2), {}, [this] { BntSaveAsClick(); });
  CropToClipboard1 = Item("CropToClipboard1", QStringLiteral("Crop to Clipboard"), QStringLiteral("Ctrl+C"),
                          [this] { BntCopyClick(); });
  N1 = PopupMenu1->addSeparator();
  SelectAll1 = Item("SelectAll1", QStringLiteral("Select All"), QStringLiteral("Ctrl+A"), [this] { SelectAll1Click(); });
  SelectNone1 =
      Item("SelectNone1", QStringLiteral("Select None"), QStringLiteral("Ctrl+D"), [this] { SelectNone1Click(); });
  // Without a selection, Select All is the one entry left, and the separator is hidden with the
  // others.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
    const bool Sel = ImgView1->Selected();
    for (QAction *A : {CropToFile1, CropToClipboard1, N1, SelectNone1})
      A->setVisible(Sel);
  });
}

// ---- Showing and closing

void TCropBoard::FormShow() {
  // Must run after the image has been assigned to ImgView1, since the title, field limits and
  // ratio tolerance are read from its bitmap. BoardReady stays false meanwhile, so the resizing
  // below does not queue extra Fit calls from resizeEvent.
  BoardReady = false;
  TProgramSettings &S = FApp->Settings();
  BuildTitle();
  // Set before RefillPaperList, whose handler reads this box to decide which way round the paper
  // lies.
  ChkFlipRatio->setChecked(S.LastCropFlipRatio);
  LastGoodSelection = TRect(-1, 0, 0, 0);
  PaperWidthInches = PaperHeightInches = -1;
  const QSize Monitor = FApp->MonitorSize();
  TMainWin *Owner = FApp->OwnerWindow();
  const int ClientWidth = Monitor.width() <= 800 ? 755 : 920;
  // A 600 pixel high monitor gives 510, and a 480 pixel one gives 400 because the lower bound
  // applies.
  const int ClientHeight = Monitor.height() > 600 ? 575 : std::max(400, Monitor.height() - 90);
  if (Monitor.width() <= 800)
    PaperSizeLabel->setText(PaperSizeLabel->toolTip().isEmpty() ? PaperSizeLabel->text()
                                                                 : PaperSizeLabel->toolTip());
  if (Owner) {
    Owner->SetFormClientSize(this, ClientWidth, ClientHeight);
    Owner->CenterOnMainMonitor(this);
  } else {
    resize(ClientWidth, ClientHeight);
  }
  if (S.CropBoardMaximum || Monitor.height() <= 600)
    setWindowState(windowState() | Qt::WindowMaximized);
  TPxBitmap *B = ImgView1->PxBitmap();
  {
    // Changing a maximum can clamp the current value and emit valueChanged. The mark stops that
    // from being taken for user input and resizing the selection.
    const TChangeSourceHold Hold(ChangeSource, "ImgView1");
    SWidth->setMaximum(B->GetWidth());
    SHeight->setMaximum(B->GetHeight());
  }
  // Replaces the default tolerance with one derived from the image size. ImgView1SelectionChange
  // uses it to judge whether a selection still matches the ratio.
  RatioTolerance = cropsel::RatioTolerance(B->GetWidth(), B->GetHeight());
  ChangeSource.clear();
  ImgView1->SetCursorNumber(CursorCross);
  Fit();
  DecideLosslessMode();
  RefillPaperList(S.LastCropPaperSize);
  ChkFlipRatio->setChecked(S.LastCropFlipRatio);
  FApp->Viewer().ShowProcessingPanel(false);
  RestoreBackground();
  if (S.CropBoardThumbOfThird) {
    BntRuleOfThirds->setChecked(true);
    ImgView1->Tag = 168;
  }
  BoardReady = true;
  // Called by hand so that the buttons, snap-back target and readouts match whatever selection the
  // restored paper entry produced.
  ImgView1SelectionChange();
  if (FApp->Viewer().HasUnsavedChanges()) {
    BntPrev->hide();
    BntNext->hide();
  }
  UpdateCaption();
}

void TCropBoard::RestoreBackground() {
  ImgView1->SetBackground(FApp->Settings().SkinNewNo == 10 ? TColor(RGB(85, 85, 85))
                                                           : TColor(RGB(200, 200, 200)));
}

// Fills the paper combo (S03, then the list) and selects Index when valid, else item 0; the
// paper-ratio handler runs.
void TCropBoard::RefillPaperList(int Index) {
  // Free hand is inserted ahead of the user's lines, so a stored index of 1 means the first line
  // of the paper list, and an index past the end of a shortened list falls back to free hand.
  PaperSizeList->clear();
  PaperSizeList->addItem(Msg(3));
  PaperSizeList->addItems(PaperListLines(QString(FApp->Settings().PaperSizeList)));
  PaperSizeList->setCurrentIndex(Index >= 0 && Index < PaperSizeList->count() ? Index : 0);
  // setCurrentIndex does not emit activated, so the new entry would have no effect without this
  // call.
  PaperSizeListClick();
}

void TCropBoard::FormClose() {
  TProgramSettings &S = FApp->Settings();
  // The position is stored, not the text, so reordering the paper list changes which entry the
  // next board opens with.
  S.LastCropPaperSize = PaperSizeList->currentIndex();
  S.LastCropFlipRatio = ChkFlipRatio->isChecked();
  S.CropBoardMaximum = isMaximized();
  S.CropBoardDarkDegree = DarkDegreeBar->value();
}

// Accepting and rejecting both end here, so the settings are stored whatever the result. The
// timers stop before the dialog closes, so a pending snap-back or save cannot fire on a closed
// board.
void TCropBoard::done(int Result) {
  FormClose();
  Timer1->stop();
  Timer2->stop();
  AdjustSelTimer->stop();
  QDialog::done(Result);
}

// ---- Selection and constraints

void TCropBoard::SelectRect(const TRect &R) {
  // Takes a rectangle whose right and bottom edges lie outside it, unlike SelectionRect, whose
  // edges are included. Passing (0, 0, 100, 50) selects 100 by 50 pixels and reads back with Right
  // 99 and Bottom 49. An empty rectangle clears the selection.
  if (IsRectEmpty(R))
    ImgView1->DeSelect();
  else
    ImgView1->Select(R.Left, R.Top, R.Right, R.Bottom);
}

// The mark makes ApplySelectionSize copy from the picture to the fields. The two zeros are
// placeholders that this direction does not read.
void TCropBoard::FillFieldsFromSelection() {
  const TChangeSourceHold Hold(ChangeSource, "ImgView1");
  ApplySelectionSize(0, 0);
}

// ChangeSource sets the direction: "ImgView1" copies the selection into the fields, a field name
// resizes the selection to Width by Height, and anything else, the empty string included, does
// nothing.
void TCropBoard::ApplySelectionSize(int Width, int Height) {
  TPxBitmap *B = ImgView1->PxBitmap();
  if (ChangeSource == QLatin1String("ImgView1")) {
    if (ImgView1->Selected()) {
      const TRect S = ImgView1->SelectionRect();
      // Both edges belong to the selection, hence the 1: Left 10 and Right 109 give a width of
      // 100.
      SWidth->setValue(S.Right - S.Left + 1);
      SHeight->setValue(S.Bottom - S.Top + 1);
    }
    // Paints at once instead of waiting for the event queue, so the numbers keep up with a drag.
    SWidth->repaint();
    SHeight->repaint();
    return;
  }
  if (ChangeSource != QLatin1String("SWidth") && ChangeSource != QLatin1String("SHeight"))
    return;
  const bool Had = ImgView1->Selected();
  SelectRect(cropsel::ResizeSelection(B->GetWidth(), B->GetHeight(), Had,
                                      Had ? ImgView1->SelectionRect() : TRect(), Width, Height));
}

void TCropBoard::SWidthChange() {
  if (!ChangeSource.isEmpty())
    return;
  const TChangeSourceHold Hold(ChangeSource, "SWidth");
  const double Aspect = ImgView1->SelectionAspectRatio();
  if (Aspect > 0)
    SHeight->setValue(cropsel::RoundEven(Aspect * SWidth->value()));
  ApplySelectionSize(SWidth->value(), SHeight->value());
  UpdatePrintQuality();
}

// The mirror of SWidthChange. The ratio is height divided by width, so here it divides: 480 at
// 0.75 gives 640.
void TCropBoard::SHeightChange() {
  if (!ChangeSource.isEmpty())
    return;
  const TChangeSourceHold Hold(ChangeSource, "SHeight");
  const double Aspect = ImgView1->SelectionAspectRatio();
  if (Aspect > 0)
    SWidth->setValue(cropsel::RoundEven(SHeight->value() / Aspect));
  ApplySelectionSize(SWidth->value(), SHeight->value());
  UpdatePrintQuality();
}

void TCropBoard::SelectLargestWithRatio(double Aspect) {
  TPxBitmap *B = ImgView1->PxBitmap();
  // The selection is placed first and the fields are then read back from it, so they show what the
  // picture accepted rather than what was asked for.
  SelectRect(cropsel::SelectLargestWithRatio(B->GetWidth(), B->GetHeight(), Aspect));
  FillFieldsFromSelection();
}

void TCropBoard::SelectCentered(int Width, int Height) {
  TPxBitmap *B = ImgView1->PxBitmap();
  SelectRect(cropsel::SelectCentered(B->GetWidth(), B->GetHeight(), Width, Height));
  FillFieldsFromSelection();
}

// Turns the chosen entry into a constraint on the picture view, an initial selection and the paper
// size in inches for the print readout. Both inch values are -1 for entries that do not describe a
// print.
void TCropBoard::PaperSizeListClick() {
  try {
    Fit();
    const QString Item = PaperSizeList->currentText();
    auto RatioControls = [this](bool Dpi) {
      ChkFlipRatio->show();
      StandardSize->hide();
      DPILabel->setVisible(Dpi);
      DPIValue->setVisible(Dpi);
    };
    const bool Flip = ChkFlipRatio->isChecked();
    if (PaperSizeList->currentIndex() <= 0 || Item == Msg(3)) {
      LastGoodSelection = TRect(-1, 0, 0, 0);
      PaperWidthInches = PaperHeightInches = -1;
      ImgView1->SetSelectionAspectRatio(-1);
      ChkFlipRatio->hide();
      StandardSize->show();
      DPILabel->hide();
      DPIValue->hide();
    } else {
      const TPaperEntry E = ParsePaperEntry(Item);
      // Zero, negative or unparsed numbers still switch the visible controls for their unit, but
      // the earlier ratio and selection stay, which also avoids dividing by zero below.
      const bool Positive = E.Valid && E.First > 0 && E.Second > 0;
      switch (E.Unit) {
      case TPaperUnit::Inch:
      case TPaperUnit::Cm: {
        RatioControls(true);
        if (Positive) {
          // Centimetres become inches, so 10 x 15 cm is about 3.94 by 5.91 inches. The ratio is
          // then 1.5, or about 0.67 when flipped, and the stored inches swap in the same way so
          // that the width stays the one matching the selection's width.
          const double Scale = E.Unit == TPaperUnit::Cm ? 2.54 : 1;
          const double W = E.First / Scale, H = E.Second / Scale;
          ImgView1->SetSelectionAspectRatio(Flip ? W / H : H / W);
          PaperWidthInches = Flip ? H : W;
          PaperHeightInches = Flip ? W : H;
          SelectLargestWithRatio(ImgView1->SelectionAspectRatio());
        }
        break;
      }
      case TPaperUnit::Pixel:
        RatioControls(false);
        PaperWidthInches = PaperHeightInches = -1;
        if (Positive) {
          // Fractions are cut off, since the size is in whole pixels. Timer2Timer keeps comparing
          // the selection with these two values.
          FixedWidth = int(Flip ? E.Second : E.First);
          FixedHeight = int(Flip ? E.First : E.Second);
          // Zero marks the fixed-size mode. It keeps the ratio branches of the size handlers out
          // of play and lets Timer2Timer act.
          ImgView1->SetSelectionAspectRatio(0);
          SelectCentered(FixedWidth, FixedHeight);
        }
        break;
      case TPaperUnit::Ratio:
        RatioControls(false);
        PaperWidthInches = PaperHeightInches = -1;
        if (Positive) {
          // A 3:2 entry gives 2 / 3, a landscape selection, and 3 / 2 when flipped.
          ImgView1->SetSelectionAspectRatio(Flip ? E.First / E.Second : E.Second / E.First);
          SelectLargestWithRatio(ImgView1->SelectionAspectRatio());
        }
        break;
      case TPaperUnit::None:
        break;
      }
    }
    UpdatePrintQuality();
  } catch (...) {
  }
}

void TCropBoard::StandardSizeChange() {
  try {
    TPxBitmap *B = ImgView1->PxBitmap();
    int W = 0, H = 0;
    if (StandardSize->currentIndex() > 0 &&
        cropsel::StandardSize(StandardSize->currentText(), QStringLiteral("50%"), QStringLiteral("100%"),
                              B->GetWidth(), B->GetHeight(), W, H)) {
      // ChangeSource is empty here, so both assignments run the normal field handlers, which
      // resize the selection. This box is shown in free-hand mode, where no ratio makes the second
      // assignment disturb the first.
      SWidth->setValue(W);
      SHeight->setValue(H);
    }
    // Back to the prompt, so the box acts as a list of commands and does not go on naming a size
    // that a later drag has changed.
    StandardSize->setCurrentIndex(0);
    SWidth->setFocus();
  } catch (...) {
  }
}

void TCropBoard::SetCropButtons(bool Enabled) {
  for (QPushButton *B : {BntOK, BntCopy, BntSaveAs})
    B->setEnabled(Enabled);
  // Enter crops only while there is a selection to crop.
  BntOK->setDefault(Enabled);
}

void TCropBoard::ImgView1SelectionChange() {
  try {
    const bool Sel = ImgView1->Selected();
    SetCropButtons(Sel);
    // A cleared selection must also zero the fields, because Timer1Timer judges by them. The mark
    // keeps these zeros from being treated as a requested size.
    if (!Sel && SWidth->value() > 0 && SHeight->value() > 0) {
      const TChangeSourceHold Hold(ChangeSource, "ImgView1");
      SWidth->setValue(0);
      SHeight->setValue(0);
    }
    const double Aspect = ImgView1->SelectionAspectRatio();
    if (Sel && Aspect > 0) {
      const TRect S = ImgView1->SelectionRect();
      // A selection within the tolerance becomes the one to return to. One outside it is left for
      // the moment and corrected 100 ms later, so the picture is not reselected from within its
      // own notification.
      if (cropsel::NeedsSnapBack(S.Right - S.Left + 1, S.Bottom - S.Top + 1, Aspect, RatioTolerance)) {
        AdjustSelMode = 0;
        AdjustSelTimer->start(100);
      } else {
        LastGoodSelection = S;
      }
    }
    UpdatePrintQuality();
    UpdateOffsetLabel();
  } catch (...) {
  }
}

void TCropBoard::ImgView1SelectionChanging() {
  try {
    // When a field started the change, writing the fields back would overwrite the number being
    // typed.
    if (ChangeSource.isEmpty())
      FillFieldsFromSelection();
    UpdatePrintQuality();
    UpdateOffsetLabel();
  } catch (...) {
  }
}

void TCropBoard::AdjustSelTimerTimer() {
  AdjustSelTimer->stop();
  try {
    // The mode is reset before saving, so it does not linger and turn a later timer run into
    // another save.
    if (AdjustSelMode == 100) {
      AdjustSelMode = 0;
      DoubleClickSave();
      return;
    }
    const double Aspect = ImgView1->SelectionAspectRatio();
    // With no matching selection recorded since the last reset, the largest one of the right ratio
    // is used. In free-hand mode the ratio is negative and nothing is selected.
    if (LastGoodSelection.Left < 0) {
      if (Aspect > 0)
        SelectLargestWithRatio(Aspect);
    } else {
      const TRect &G = LastGoodSelection;
      // LastGoodSelection includes its edges while Select excludes them. Without the 1 the
      // selection would lose a pixel in each direction on every snap-back.
      ImgView1->Select(G.Left, G.Top, G.Right + 1, G.Bottom + 1);
      FillFieldsFromSelection();
    }
  } catch (...) {
  }
}

// Twice a second brings the buttons into line with the fields, whichever path changed them.
void TCropBoard::Timer1Timer() {
  SetCropButtons(SWidth->value() > 0 && SHeight->value() > 0);
}

// Acts in fixed-size mode, pulling a selection that was dragged to another size back to FixedWidth
// by FixedHeight. It writes through the fields, whose handlers do the resizing.
void TCropBoard::Timer2Timer() {
  if (ImgView1->SelectionAspectRatio() != 0 || !ImgView1->Selected())
    return;
  TPxBitmap *B = ImgView1->PxBitmap();
  const TRect S = ImgView1->SelectionRect();
  // A dimension larger than the image is left alone: a fixed width of 800 is not enforced on a 640
  // pixel wide image, while the height may still be.
  if (S.Right - S.Left + 1 != FixedWidth && B->GetWidth() >= FixedWidth)
    SWidth->setValue(FixedWidth);
  if (S.Bottom - S.Top + 1 != FixedHeight && B->GetHeight() >= FixedHeight)
    SHeight->setValue(FixedHeight);
}

void TCropBoard::UpdatePrintQuality() {
  const TRect S = ImgView1->SelectionRect();
  // Grades the selection's pixel width against the paper width in inches. Without a selection the
  // default readout is used.
  const cropsel::TPrintReadout R =
      ImgView1->Selected() ? cropsel::PrintQuality(S.Right - S.Left + 1, PaperWidthInches) : cropsel::TPrintReadout{};
  if (R.Quality == cropsel::TPrintQuality::None) {
    DPIValue->clear();
    return;
  }
  // High, medium and low map to texts 4, 5 and 6, and the text number then picks the colour.
  const int Text = R.Quality == cropsel::TPrintQuality::High ? 4 : R.Quality == cropsel::TPrintQuality::Medium ? 5 : 6;
  const char *Colour = Text == 4 ? "blue" : Text == 5 ? "black" : "red";
  DPIValue->setText(QString::number(R.Dpi) + u' ' + Msg(Text));
  DPIValue->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(Colour)));
}

// Shows the selection's top left corner or, without a selection, the picture position under the
// mouse pointer.
void TCropBoard::UpdateOffsetLabel() {
  TPxBitmap *B = ImgView1->PxBitmap();
  int X = 0, Y = 0;
  if (ImgView1->Selected()) {
    const TRect S = ImgView1->SelectionRect();
    X = S.Left;
    Y = S.Top;
  } else {
    const QPoint P = ImgView1->viewport()->mapFromGlobal(QCursor::pos());
    X = ImgView1->ScrToBmpX(P.x());
    Y = ImgView1->ScrToBmpY(P.y());
  }
  // A pointer left of or above the picture reads as 0. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires.
  X = std::clamp(X, 0, std::max(0, B->GetWidth()));
  Y = std::clamp(Y, 0, std::max(0, B->GetHeight()));
  SelLabel->setText(QStringLiteral("(%1,%2)").arg(X).arg(Y));
  // Called from here so that the note follows selection changes, mouse moves and zooming alike.
  UpdateLosslessNote();
}

void TCropBoard::BuildTitle() {
  TPxBitmap *B = ImgView1->PxBitmap();
  const QString File = FApp->Viewer().GetCurrentFile();
  // Builds the part of the title that does not depend on zoom. UpdateCaption appends the
  // percentage, so this must run before it.
  BaseCaption = cropsel::BoardTitle(Msg(8), Msg(7), File.isEmpty() ? QString() : QFileInfo(File).fileName(),
                                    B->GetWidth(), B->GetHeight(), FApp->Viewer().GetCurrentIndex(),
                                    FApp->Browser().GetFolderCount(), FApp->Browser().GetFileCount());
}

void TCropBoard::UpdateCaption() {
  setWindowTitle(BaseCaption + QStringLiteral("   ") + QString::number(cropsel::RoundEven(ImgView1->Zoom())) +
                 u'%');
  // A view change moves the picture under a still pointer, so the offset is read again.
  UpdateOffsetLabel();
}

void TCropBoard::resizeEvent(QResizeEvent *E) {
  QDialog::resizeEvent(E);
  // Fit waits for the next turn of the event loop, when the layout has given the picture its new
  // size. Passing this as context drops the call if the board is destroyed first.
  if (BoardReady)
    QTimer::singleShot(0, this, [this] { Fit(); });
}

bool TCropBoard::eventFilter(QObject *Watched, QEvent *E) {
  if (Watched == DarkDegreeBar) {
    if (E->type() == QEvent::Wheel) {
      // Turning the wheel towards the user darkens by 10 and turning it away lightens by 10. The
      // slider's range limits the result, so 95 goes to 100. Returning true keeps the slider from
      // adding its own wheel step.
      const int Delta = static_cast<QWheelEvent *>(E)->angleDelta().y();
      DarkDegreeBar->setValue(DarkDegreeBar->value() + (Delta < 0 ? 10 : -10));
      return true;
    }
    // Focus follows the pointer onto the slider, so its keys work without a click; the event still
    // goes on to the base class.
    if (E->type() == QEvent::Enter)
      DarkDegreeBar->setFocus();
  }
  return QDialog::eventFilter(Watched, E);
}

void TCropBoard::keyPressEvent(QKeyEvent *E) {
  TShiftState Shift;
  const int Key = KeyEventToVirtualKey(*E, Shift);
  // The form's keys are tried before QDialog's own handling, which would otherwise reject on
  // Escape or press the default button on Enter.
  if (FormKeyDown(Key, Shift)) {
    E->accept();
    return;
  }
  QDialog::keyPressEvent(E);
}

// ---- The opening command's window

int ShowCropBoard(TAppServices &App) {
  // Pending updates are flushed first so that the copy taken below includes them.
  App.Viewer().FlushDelayedImageUpdates(true);
  TCropBoard Board(&App, App.OwnerWindow());
  // The board works on its own copy, so this must precede FormShow, which reads the bitmap's size.
  Board.ImgView1->PxBitmap()->Assign(App.Viewer().GetImg().PxBitmap());
  Board.ImgView1->IO()->AssignParams(App.Viewer().GetImg().IO());
  Board.ImgView1->Update();
  Board.FormShow();
  return App.ShowModalForm(&Board);
}
