/*
 * Builds and lays out a frameless full-screen dialog that shows up to four pictures side by side,
 * each in a pane with its own control bar. The constructor makes all four panes; SetFiles then
 * says how many are used, and showing the window arranges them. In one-pane mode the views are
 * moved out of their panes and stacked over the whole window, with the chosen one on top and its
 * bar in a floating panel; returning puts each back. Panes count from 1, the arrays from 0. The
 * check boxes start from the program settings and are written back on closing.
 */
#include "CompareImagesWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/HistogramBox.h"
#include "controls/ImgView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/KeyMapping.h"
#include "platform/WindowPlacement.h"
#include "platform/WindowUtils.h"
#include "platform/base/VirtualKeys.h"

namespace compareimages {

// Neighbouring panes overlap by two pixels, so that their frames meet without a gap. For two panes
// on 1920 x 1080 with Top 28, both are 961 wide and start at x 0 and 959. Four panes are 527 high,
// and the lower row starts at y 553. Unused entries stay empty rectangles.
std::array<QRect, 4> PaneRects(int Count, int Width, int Height, int Top) {
  std::array<QRect, 4> R{};
  const int H = Height - Top;
  if (Count <= 2) {
    R[0] = QRect(0, Top, Width / 2 + 1, H);
    R[1] = QRect(Width / 2 - 1, Top, Width / 2 + 1, H);
  } else if (Count == 3) {
    const int W = Width / 3 + 1;
    R[0] = QRect(0, Top, W, H);
    // With a width of 1920 the three panes start at x 0, 639 and 1278, each 641 wide.
    R[1] = QRect(Width / 3 - 1, Top, W, H);
    R[2] = QRect(2 * (Width / 3) - 2, Top, W, H);
  } else {
    const int W = Width / 2 + 1, PH = H / 2 + 1;
    R[0] = QRect(0, Top, W, PH);
    R[1] = QRect(Width / 2 - 1, Top, W, PH);
    R[2] = QRect(0, Top + H / 2 - 1, W, PH);
    R[3] = QRect(Width / 2 - 1, Top + H / 2 - 1, W, PH);
  }
  return R;
}

// Wraps around: before image 1 comes image Count. A Current of 0 gives Count as well.
int PreviousImage(int Current, int Count) {
  return Current <= 1 ? Count : Current - 1;
}

// After the last image comes 1: with three images, 3 gives 1. Current 4 wraps whatever Count is,
// since there is no fifth pane.
int NextImage(int Current, int Count) {
  return Current + 1 > Count || Current >= 4 ? 1 : Current + 1;
}

} // namespace compareimages

namespace {

constexpr int BarHeight = 23;
constexpr int SingleBarWidth = 320;
constexpr const char *ZoomItems[] = {"10%",  "25%",  "50%",  "75%",  "100%", "125%", "150%", "200%",
                                     "300%", "400%", "500%", "600%", "700%", "800%", "900%", "1000%"};

// Cuts an icon from the program's icon strip, or falls back to the theme icon when there is no
// strip. Cells are one pixel wider than their icons and start at x 6: large icon 5 lies at x 111,
// y 9, small icon 8 at x 142, y 38.
QIcon StripIcon(TAppServices *App, bool Small, int Index, const QString &Theme) {
  QIcon Icon = QIcon::fromTheme(Theme);
  if (App && !App->GetIconStrip().isNull()) {
    const int Size = Small ? 16 : 20, Y = Small ? 38 : 9;
    Icon = QIcon(QPixmap::fromImage(App->GetIconStrip().copy((Size + 1) * Index + 6, Y, Size, Size)));
  }
  return Icon;
}

} // namespace

TCompareImagesWindow::TCompareImagesWindow(TAppServices *App, QWidget *Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FApp(App) {
  setObjectName(QStringLiteral("CompareImagesWindow"));
  setWindowTitle(QStringLiteral("Compare Images"));
  MainPanel = Named(new QWidget(this), "MainPanel");
  BuildTopBar();
  for (int N = 1; N <= PaneCount; ++N)
    BuildPane(N);
  BuildFullScreenPanel();
  // Never shown: MakeHistogram lets it analyse a picture and paint into a bitmap.
  HistogramBox1 = Named(new THistogramBox(this), "HistogramBox1");
  HistogramBox1->resize(171, 81);
  HistogramBox1->Labels = hlHorizontal;
  HistogramBox1->hide();

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  MyStringCollection->SetS01(AnsiString("Compare in Full Screen"));
  MyStringCollection->SetS02(AnsiString("Return"));
  MyStringCollection->SetS03(AnsiString("<Moved>"));
  MyStringCollection->SetS04(AnsiString("<Deleted>"));
  MyStringCollection->SetS05(AnsiString("<No EXIF>"));
  // Has to come last, because it sets check boxes whose handlers reach into the panes and overlays
  // built above.
  FormCreate();
}

TCompareImagesWindow::~TCompareImagesWindow() {
  // The overlay views let go of the images they borrow before the owners go.
  for (TImgView *V : {PB1, PB3})
    V->SetSharedBitmap(nullptr);
}

// Gives the top bar's controls their sizes only; ArrangeViews places them, as their positions
// depend on the window's width.
void TCompareImagesWindow::BuildTopBar() {
  Tips = Named(new QLabel(MainPanel), "Tips");
  Tips->setText(QStringLiteral("Tips: Drag images with LEFT mouse button; Scroll mouse WHEEL to zoom in/out; Press "
                               "Ctrl key or Right mouse button to work with individual images."));
  Tips->setForegroundRole(QPalette::PlaceholderText);
  BntClose = Named(new QPushButton(QStringLiteral("Close"), MainPanel), "BntClose");
  BntClose->setAutoDefault(false);
  BntClose->resize(80, BarHeight);
  ChkExif = Named(new QCheckBox(QStringLiteral("EXIF"), MainPanel), "ChkExif");
  ChkExif->setToolTip(QStringLiteral("Show EXIF Metadata"));
  ChkHist = Named(new QCheckBox(QStringLiteral("Histogram"), MainPanel), "ChkHist");
  ChkHist->setToolTip(QStringLiteral("Show Histogram"));
  chkSmooth = Named(new QCheckBox(QStringLiteral("Smooth"), MainPanel), "chkSmooth");
  chkSmooth->setToolTip(QStringLiteral("Smooth When Zoomed"));
  for (QCheckBox *C : {ChkExif, ChkHist, chkSmooth}) {
    // Without focus of their own the boxes leave the keyboard with the picture views.
    C->setFocusPolicy(Qt::NoFocus);
    C->resize(C->sizeHint().width() + 4, BarHeight);
  }
  connect(BntClose, &QPushButton::clicked, this, [this] { close(); });
  connect(ChkExif, &QCheckBox::toggled, this, [this] { ChkExifClick(); });
  connect(ChkHist, &QCheckBox::toggled, this, [this] { ChkExifClick(); });
  connect(chkSmooth, &QCheckBox::toggled, this, [this] { ChkSmoothClick(); });
}

// Makes one flat button for a pane's bar. The pane number is appended to the object name, so
// BntZoomIn on pane 2 becomes BntZoomIn2. Like the check boxes, it takes no focus.
QToolButton *TCompareImagesWindow::ToolButton(QWidget *Parent, const char *Name, int Pane, const QString &Hint,
                                              const QString &Icon) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name) + QString::number(Pane));
  B->setToolTip(Hint);
  B->setAutoRaise(true);
  B->setFocusPolicy(Qt::NoFocus);
  B->setFixedSize(BarHeight + 2, BarHeight);
  B->setIconSize(QSize(16, 16));
  B->setIcon(QIcon::fromTheme(Icon));
  B->setProperty("Tag", Pane);
  return B;
}

// Builds pane N, from 1 to PaneCount: a frame with the control bar above a holder for the picture
// view. The frame stays hidden until ArrangeViews finds a file for it.
void TCompareImagesWindow::BuildPane(int N) {
  const size_t I = size_t(N - 1);
  TAppServices *F = FApp;
  QFrame *W = new QFrame(MainPanel);
  W->setObjectName(QStringLiteral("Win%1").arg(N));
  W->setFrameStyle(QFrame::Panel | QFrame::Raised);
  W->setProperty("Tag", N);
  W->hide();
  Win[I] = W;

  QWidget *Bar = new QWidget(W);
  Bar->setObjectName(QStringLiteral("CP%1").arg(N));
  Bar->setFixedHeight(BarHeight);
  Bar->setAutoFillBackground(true);
  CP[I] = Bar;
  auto *Combo = new QComboBox(Bar);
  Combo->setObjectName(QStringLiteral("ZoomCombobox%1").arg(N));
  Combo->setEditable(true);
  Combo->setCompleter(nullptr); // what is typed stays as typed
  Combo->setToolTip(QStringLiteral("Zoom Ratio"));
  Combo->setMaxVisibleItems(20);
  // A typed zoom such as 130% must not become a new entry in the list.
  Combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char *Z : ZoomItems)
    Combo->addItem(QString::fromLatin1(Z));
  Combo->setCurrentText(QStringLiteral("100%"));
  Combo->setFixedSize(72, BarHeight - 2);
  ZoomCombobox[I] = Combo;

  BntZoomIn[I] = ToolButton(Bar, "BntZoomIn", N, QStringLiteral("Zoom In"), QStringLiteral("zoom-in"));
  BntZoomOut[I] = ToolButton(Bar, "BntZoomOut", N, QStringLiteral("Zoom Out"), QStringLiteral("zoom-out"));
  BntBestFit[I] = ToolButton(Bar, "BntBestFit", N, QStringLiteral("Best Fit"), QStringLiteral("zoom-fit-best"));
  BntOriginalSize[I] =
      ToolButton(Bar, "BntOriginalSize", N, QStringLiteral("Actual Size"), QStringLiteral("zoom-original"));
  BntFullScreen[I] = ToolButton(Bar, "BntFullScreen", N, QStringLiteral("Compare in Full Screen"),
                                QStringLiteral("view-fullscreen"));
  BntCopyTo[I] = ToolButton(Bar, "BntCopyTo", N, QStringLiteral("Copy to Folder..."), QStringLiteral("edit-copy"));
  BntMoveTo[I] = ToolButton(Bar, "BntMoveTo", N, QStringLiteral("Move to Folder..."), QStringLiteral("go-jump"));
  BntDelete[I] = ToolButton(Bar, "BntDelete", N, QStringLiteral("Delete File"), QStringLiteral("edit-delete"));
  const std::tuple<QToolButton *, bool, int> Glyphs[] = {{BntZoomIn[I], false, 5},    {BntZoomOut[I], false, 6},
                                                         {BntFullScreen[I], false, 19}, {BntCopyTo[I], true, 8},
                                                         {BntMoveTo[I], true, 9},       {BntDelete[I], true, 10}};
  // Replaces the theme icons with those of the program's strip where there is one. Best Fit and
  // Actual Size are not in this table and keep the theme's icon, or a short text when the theme
  // has none.
  for (const auto &[B, Small, Index] : Glyphs)
    B->setIcon(StripIcon(F, Small, Index, B->icon().name()));
  if (BntBestFit[I]->icon().isNull())
    BntBestFit[I]->setText(QStringLiteral("Fit"));
  if (BntOriginalSize[I]->icon().isNull())
    BntOriginalSize[I]->setText(QStringLiteral("1:1"));

  auto *BarLayout = new QHBoxLayout(Bar);
  BarLayout->setContentsMargins(4, 1, 4, 0);
  BarLayout->setSpacing(1);
  BarLayout->addWidget(Combo);
  BarLayout->addSpacing(6);
  for (QToolButton *B : {BntZoomIn[I], BntZoomOut[I], BntBestFit[I], BntOriginalSize[I], BntFullScreen[I]})
    BarLayout->addWidget(B);
  BarLayout->addSpacing(8);
  for (QToolButton *B : {BntCopyTo[I], BntMoveTo[I], BntDelete[I]})
    BarLayout->addWidget(B);
  BarLayout->addStretch(1);
  // Only panes 1 and 3 can have a right neighbour in their row, so only they get an overlay button
  // and an overlay view.
  if (N == 1 || N == 3) {
    QToolButton *Overlay =
        ToolButton(Bar, "BntCompare", N, QStringLiteral("Overlay (Right on Left)"), QStringLiteral("view-dual"));
    if (Overlay->icon().isNull())
      Overlay->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    // Placed by the layout at the bar's right end.
    Overlay->setParent(Bar);
    (N == 1 ? BntCompare1 : BntCompare3) = Overlay;
    // Pressed and released instead of clicked: the overlay stays just as long as the button is
    // held.
    connect(Overlay, &QToolButton::pressed, this, [this, N] { BntCompareMouseDown(N); });
    connect(Overlay, &QToolButton::released, this, [this, N] { BntCompareMouseUp(N); });
  }

  QWidget *Holder = new QWidget(W);
  Holder->setObjectName(QStringLiteral("ImgPanel%1").arg(N));
  ImgPanel[I] = Holder;
  // A grid, because one cell can hold two widgets: the view and its overlay share cell (0, 0) and
  // so cover the same area.
  auto *Cell = new QGridLayout(Holder);
  Cell->setContentsMargins(0, 0, 0, 0);
  // Shared by views and overlays, so that both draw the same way. Tag is the file's number, which
  // the draw handler uses to find text, histogram and tag.
  auto MakeView = [this, Holder, Cell](const QString &Name, int Tag) {
    auto *V = new TImgView(Holder);
    V->setObjectName(Name);
    V->Tag = Tag;
    V->SetScrollBars(ivsbNone);
    V->SetEnableAlphaChannel(true);
    V->SetMouseInteract({});
    V->SetCursorNumber(1225);
    V->setFocusPolicy(Qt::StrongFocus);
    Cell->addWidget(V, 0, 0);
    V->OnDrawBackBuffer = [this, V](QObject *) { Img1DrawBackBuffer(V); };
    return V;
  };
  TImgView *V = MakeView(QStringLiteral("Img%1").arg(N), N);
  Img[I] = V;
  V->OnKeyDown = [this, V](QObject *, int &Key, TShiftState Shift) { ImgKeyDown(V, Key, Shift); };
  V->OnMouseDown = [this, V](QObject *, TMouseButton B, TShiftState S, int X, int Y) {
    ImgMouseDown(V, B, S, X, Y);
  };
  V->OnMouseMove = [this, V](QObject *, TShiftState S, int X, int Y) { ImgMouseMove(V, S, X, Y); };
  V->OnMouseUp = [this, V](QObject *, TMouseButton, TShiftState, int, int) { ImgMouseUp(V); };
  V->OnMouseWheelUp = [this, V](QObject *, TShiftState S, TPoint, bool &Handled) {
    ImgMouseWheel(V, S, true, Handled);
  };
  V->OnMouseWheelDown = [this, V](QObject *, TShiftState S, TPoint, bool &Handled) {
    ImgMouseWheel(V, S, false, Handled);
  };
  // Keeps the zoom box in step with the view, rounded to whole percent: 66.7 shows as 67%. Setting
  // the text does not emit the signals connected below, so the zoom is not applied a second time.
  V->OnViewChange = [this, V, I](QObject *, int) {
    if (!V->IsEmpty())
      ZoomCombobox[I]->setEditText(QString::number(std::lrint(V->Zoom())) + u'%');
  };
  V->OnDblClick = [this, N](QObject *) { BntFullScreenClick(N); };
  if (N == 1 || N == 3) {
    // N + 1, because the overlay shows the right neighbour's picture and must carry that file's
    // text and tag.
    TImgView *Overlay = MakeView(N == 1 ? QStringLiteral("PB1") : QStringLiteral("PB3"), N + 1);
    Overlay->hide();
    (N == 1 ? PB1 : PB3) = Overlay;
  }

  auto *Column = new QVBoxLayout(W);
  Column->setContentsMargins(2, 2, 2, 2);
  Column->setSpacing(0);
  Column->addWidget(Bar);
  Column->addWidget(Holder, 1);

  // Asks for the keys held at the moment of the click, since a button's clicked signal does not
  // carry them.
  auto Mods = [] { return ShiftStateOf(QGuiApplication::queryKeyboardModifiers()); };
  // Enter applies a typed value, activated a chosen entry; both read the box through the same
  // method.
  connect(Combo->lineEdit(), &QLineEdit::returnPressed, this, [this, N, Mods] { ZoomComboboxApply(N, Mods()); });
  connect(Combo, &QComboBox::activated, this, [this, N, Mods] { ZoomComboboxApply(N, Mods()); });
  connect(BntZoomIn[I], &QToolButton::clicked, this, [this, N, Mods] { BntZoomInClick(N, Mods()); });
  connect(BntZoomOut[I], &QToolButton::clicked, this, [this, N, Mods] { BntZoomOutClick(N, Mods()); });
  connect(BntBestFit[I], &QToolButton::clicked, this, [this, N, Mods] { BntBestFitClick(N, Mods()); });
  connect(BntOriginalSize[I], &QToolButton::clicked, this, [this, N, Mods] { BntOriginalSizeClick(N, Mods()); });
  connect(BntFullScreen[I], &QToolButton::clicked, this, [this, N] { BntFullScreenClick(N); });
  connect(BntCopyTo[I], &QToolButton::clicked, this, [this, N] { BntCopyTo1Click(N); });
  connect(BntMoveTo[I], &QToolButton::clicked, this, [this, N] { BntMoveTo1Click(N); });
  connect(BntDelete[I], &QToolButton::clicked, this, [this, N] { BntDelete1Click(N); });
}

// Builds the panel of the one-pane mode. Its first 320 pixels stay free for the control bar of the
// shown pane, which ShowSingleFullScreen moves in; the number buttons and the two commands follow
// to the right.
void TCompareImagesWindow::BuildFullScreenPanel() {
  FullScreenControlPanel = Named(new QFrame(MainPanel), "FullScreenControlPanel");
  static_cast<QFrame *>(FullScreenControlPanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  FullScreenControlPanel->setAutoFillBackground(true);
  FullScreenControlPanel->resize(514, BarHeight);
  for (int N = 1; N <= PaneCount; ++N) {
    auto *B = new QToolButton(FullScreenControlPanel);
    B->setObjectName(QStringLiteral("BntSelect%1").arg(N));
    B->setText(QString::number(N));
    B->setToolTip(QStringLiteral("Image %1 (Alt+%1)").arg(N));
    B->setCheckable(true);
    // Exclusive among the checkable buttons of this panel, so checking one number releases the
    // other. Return and Exit are not checkable and stay out of it.
    B->setAutoExclusive(true);
    B->setAutoRaise(true);
    B->setFocusPolicy(Qt::NoFocus);
    // The buttons start at x 324, 357, 390 and 423.
    B->setGeometry(SingleBarWidth + 4 + (N - 1) * 33, 0, 30, BarHeight);
    connect(B, &QToolButton::clicked, this, [this, N] {
      // Ignores the buttons that FormShow hides when there are fewer than three or four files.
      if (BntSelect[size_t(N - 1)]->isVisible())
        ShowSingleFullScreen(N);
    });
    BntSelect[size_t(N - 1)] = B;
  }
  BntReturn = Named(new QToolButton(FullScreenControlPanel), "BntReturn");
  BntReturn->setIcon(QIcon::fromTheme(QStringLiteral("view-restore"), style()->standardIcon(QStyle::SP_TitleBarNormalButton)));
  BntExit = Named(new QToolButton(FullScreenControlPanel), "BntExit");
  BntExit->setToolTip(QStringLiteral("Exit"));
  BntExit->setIcon(QIcon::fromTheme(QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
  for (QToolButton *B : {BntReturn, BntExit}) {
    B->setAutoRaise(true);
    B->setFocusPolicy(Qt::NoFocus);
    B->resize(27, BarHeight);
  }
  connect(BntReturn, &QToolButton::clicked, this, [this] { ReturnFromFullScreen(); });
  connect(BntExit, &QToolButton::clicked, this, [this] { close(); });
  FullScreenControlPanel->hide();
}

void TCompareImagesWindow::FormCreate() {
  if (QScreen *Screen = MainFormScreen())
    setGeometry(Screen->geometry());
  else
    resize(1024, 768);
  if (MainWin)
    MainWin->ApplyLanguage(this);
  FFiles.clear();
  FListIndexes.clear();
  // One empty text per pane, so that FormShow can assign by index.
  FExifTexts = QStringList(PaneCount);
  for (TImgView *V : Img)
    V->Clear();
  const TProgramSettings *S = MainWin ? MainWin->ProgramSettings() : nullptr;
  // A change here already fires the toggled handlers. With FFiles empty and the overlays not
  // visible, they find nothing to repaint.
  ChkExif->setChecked(S && S->CompareExif);
  ChkHist->setChecked(S && S->CompareHist);
  chkSmooth->setChecked(S && S->CompareSmooth);
  // Called directly as well, because an unticked box that stays unticked emits no signal and the
  // views would not be told.
  ChkSmoothClick();
  const bool Dark = S && S->SkinNo == 10;
  const TColor Back = Dark ? RGB(80, 80, 80) : RGB(128, 128, 128);
  for (TImgView *V : Img)
    V->SetBackground(Back);
  for (TImgView *V : {PB1, PB3})
    V->SetBackground(Back);
  if (Dark)
    for (QFrame *W : Win)
      W->setFrameShadow(QFrame::Sunken);
  // Hints are read from the string collection after ApplyLanguage has run, so that any text it
  // replaced is the one shown.
  for (size_t I = 0; I < PaneCount; ++I)
    BntFullScreen[I]->setToolTip(MyStringCollection->S01());
  BntReturn->setToolTip(MyStringCollection->S02());
}

// Takes the first four files and their rows in the browser's list. A missing row becomes -1, so
// FListIndexes is never shorter than FFiles. Call it before the window is shown, as FormShow sets
// up buttons and EXIF texts from the number of files.
void TCompareImagesWindow::SetFiles(const QStringList &Files, const QList<int> &ListIndexes) {
  FFiles = Files.mid(0, PaneCount);
  FListIndexes = ListIndexes.mid(0, PaneCount);
  while (FListIndexes.size() < FFiles.size())
    FListIndexes << -1;
}

void TCompareImagesWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Spontaneous events come from the window system, for instance when a minimized window is
  // restored. They must not run FormShow again, which would clear FFilesChanged.
  if (!Event->spontaneous())
    FormShow();
}

void TCompareImagesWindow::FormShow() {
  try {
    // The starting point for RefreshListIndexes, which searches the list again once the count
    // differs from this one.
    if (TAppServices *F = FApp; F && F->Browser().GetActiveListView())
      FItemCount = F->Browser().GetActiveListView()->Model()->Count();
    for (int N = 1; N <= PaneCount; ++N) {
      QString Text;
      // Read from the view's own image data, so the pictures must be loaded before the window is
      // shown; an empty pane gets an empty text.
      if (TAppServices *F = FApp; F && HasImage(N))
        Text = F->Viewer().GetExifSummaryText(*ViewOf(N)->IO()->IOParams(), false);
      FExifTexts[N - 1] = Text;
    }
    FFilesChanged = false;
    const int Count = int(FFiles.size());
    BntSelect[2]->setVisible(Count >= 3);
    BntSelect[3]->setVisible(Count >= 4);
    // Return moves up to the last visible number button. With two files it takes the place of
    // button 3 at x 390; with four it stands at 458, after button 4, which ends at 453.
    const int ReturnX = Count <= 2 ? 390 : Count == 3 ? 424 : 458;
    BntReturn->move(ReturnX, 0);
    BntExit->move(ReturnX + (Count == 3 ? 30 : 29), 0);
    FullScreenControlPanel->resize(Count <= 2 ? 446 : Count == 3 ? 481 : 514, BarHeight);
    BntCompare1->setVisible(Count == 2 || Count == 4);
    BntCompare3->setVisible(Count == 4);
    FShown = true;
    // Resizes that arrive before the first show do not arrange anything, so the first layout is
    // done here unless one has already been made.
    if (!FLaidOut)
      ArrangeViews();
  } catch (...) {
  }
}

void TCompareImagesWindow::resizeEvent(QResizeEvent *Event) {
  QDialog::resizeEvent(Event);
  MainPanel->setGeometry(rect());
  if (FShown)
    ArrangeViews();
}

// Puts a pane's bar back into its own frame, above or below the picture, also when the full-screen
// panel holds it at the moment.
void TCompareImagesWindow::PlaceControlBar(int Pane, bool Bottom) {
  const size_t I = size_t(Pane - 1);
  auto *Column = static_cast<QVBoxLayout *>(Win[I]->layout());
  if (CP[I]->parentWidget() != Win[I])
    CP[I]->setParent(Win[I]);
  Column->removeWidget(CP[I]);
  // With the bar taken out, the column holds just the picture holder, so index 0 is above it and 1
  // below.
  Column->insertWidget(Bottom ? 1 : 0, CP[I]);
  // Changing a widget's parent hides it, so it has to be shown again.
  CP[I]->show();
}

// Lays out panes, pictures and top bar for the current window size. It runs on the first show, on
// each later resize and on the return from one-pane mode, and it centres every used picture again.
void TCompareImagesWindow::ArrangeViews() {
  try {
    FLaidOut = true;
    const int Count = int(FFiles.size());
    const int SkinNo = MainWin && MainWin->ProgramSettings() ? MainWin->ProgramSettings()->SkinNo : 0;
    const int Top = SkinNo == 2 || SkinNo == 3 ? 30 : 28;
    const int CW = MainPanel->width(), CH = MainPanel->height();
    const std::array<QRect, 4> Rects = compareimages::PaneRects(Count, CW, CH, Top);
    // Skipped in one-pane mode, because it would pull the shown pane's bar out of the full-screen
    // panel.
    if (!FOnePaneView) {
      // Four panes put the bars of the lower row at the bottom, so the pictures of both rows meet
      // in the middle.
      for (int N = 1; N <= PaneCount; ++N)
        if (N <= Count)
          PlaceControlBar(N, Count == 4 && N >= 3);
    }
    for (int N = 1; N <= PaneCount; ++N) {
      QFrame *W = PaneOf(N);
      if (N > Count) {
        W->hide();
        continue;
      }
      W->setGeometry(Rects[size_t(N - 1)]);
      W->show();
      // Applies the layout at once instead of at the next event, since the centring below needs
      // the views' new sizes.
      W->layout()->activate();
    }
    if (FOnePaneView)
      for (TImgView *V : Img)
        V->setGeometry(MainPanel->rect());
    for (int N = 1; N <= Count; ++N)
      CentreView(ViewOf(N));
    // These two buttons are not part of the bar's layout and have to be moved to its right end by
    // hand.
    for (QToolButton *B : {BntCompare1, BntCompare3})
      B->move(B->parentWidget()->width() - 27, 0);
    BntClose->move(CW - 83, 3);
    ChkExif->move(CW - 335, 3);
    ChkHist->move(CW - 260, 3);
    chkSmooth->move(CW - 170, 3);
    // Ends short of the EXIF box: at a width of 1920 the text reaches x 1578 and the box starts at
    // 1585.
    Tips->setGeometry(3, 7, std::max(10, CW - 345), 16);
    if (FOnePaneView)
      FullScreenControlPanel->move((CW - FullScreenControlPanel->width()) / 2, 2);
  } catch (...) {
  }
}

// A number outside 1 to 4 gives the fourth view instead of reading past the array, so callers that
// need a real pane check the number first.
TImgView *TCompareImagesWindow::ViewOf(int Pane) const {
  return Img[size_t(Pane >= 1 && Pane <= 4 ? Pane - 1 : 3)];
}

QFrame *TCompareImagesWindow::PaneOf(int Pane) const {
  return Win[size_t(Pane >= 1 && Pane <= 4 ? Pane - 1 : 3)];
}

// The range is tested before ViewOf, which would answer for pane 4 otherwise. Panes beyond the
// number of files count as empty.
bool TCompareImagesWindow::HasImage(int Pane) const {
  return Pane >= 1 && Pane <= int(FFiles.size()) && !ViewOf(Pane)->IsEmpty();
}

// Scrolls to half of what does not fit: a picture 4000 pixels wide at its zoom in a view of 1000
// starts at x 1500.
void TCompareImagesWindow::CentreView(TImgView *View) {
  View->SetViewXY((View->ZoomedWidth() - View->ClientWidth()) / 2, (View->ZoomedHeight() - View->ClientHeight()) / 2);
}

// Enters one-pane mode or, when already in it, switches to another picture. All four views lie on
// top of each other at full size, so switching is a matter of raising one. The redraw calls
// bracket the moves, with true first and false last, and the handler at the end closes the bracket
// after a failure too.
void TCompareImagesWindow::ShowSingleFullScreen(int Pane) {
  try {
    if (Pane < 1 || Pane > int(FFiles.size()))
      return;
    SetWindowRedraw(MainPanel, true);
    const bool Entering = !FOnePaneView;
    for (TImgView *V : Img) {
      // Leaving the pane's layout is what lets the view cover the window; the new parent hides it,
      // hence the show below.
      if (V->parentWidget() != MainPanel)
        V->setParent(MainPanel);
      V->setGeometry(MainPanel->rect());
      V->show();
    }
    // Zoom and position are reset only on entering. Switching from one picture to the next keeps
    // them, so the same spot can be compared.
    if (Entering) {
      for (TImgView *V : Img) {
        V->SetZoom(100);
        CentreView(V);
      }
      for (QToolButton *B : BntFullScreen)
        B->setToolTip(MyStringCollection->S02());
      BntReturn->setToolTip(MyStringCollection->S02());
    }
    TImgView *Shown = ViewOf(Pane);
    Shown->raise();
    // Checks the button without emitting clicked, so this method is not called again.
    BntSelect[size_t(Pane - 1)]->setChecked(true);
    FullScreenControlPanel->move((MainPanel->width() - FullScreenControlPanel->width()) / 2, 2);
    // Comes after the picture was raised, or the picture would cover the panel.
    FullScreenControlPanel->raise();
    FullScreenControlPanel->show();
    // Sends all bars home first, so that the bar of the picture shown before does not stay in the
    // panel beneath the new one.
    for (int N = 1; N <= int(FFiles.size()); ++N)
      PlaceControlBar(N, FFiles.size() == 4 && N >= 3);
    QWidget *Bar = CP[size_t(Pane - 1)];
    Bar->setParent(FullScreenControlPanel);
    Bar->setGeometry(0, 0, SingleBarWidth, BarHeight);
    Bar->show();
    FOnePaneView = true;
    FSinglePane = Pane;
    SetWindowRedraw(MainPanel, false);
    Shown->setFocus();
  } catch (...) {
    SetWindowRedraw(MainPanel, false);
  }
}

// Undoes ShowSingleFullScreen: views back into their holders, bars into their frames, panel
// hidden. Zoom goes back to 100, and the picture last shown gets the focus.
void TCompareImagesWindow::ReturnFromFullScreen() {
  try {
    SetWindowRedraw(MainPanel, true);
    for (int N = 1; N <= PaneCount; ++N) {
      TImgView *V = ViewOf(N);
      auto *Cell = static_cast<QGridLayout *>(ImgPanel[size_t(N - 1)]->layout());
      V->setParent(ImgPanel[size_t(N - 1)]);
      Cell->addWidget(V, 0, 0);
      V->show();
      // Keeps the view below the overlay that shares its cell in panes 1 and 3.
      V->lower();
    }
    const int Count = int(FFiles.size());
    for (int N = 1; N <= PaneCount; ++N)
      PlaceControlBar(N, Count == 4 && N >= 3);
    FullScreenControlPanel->hide();
    // Cleared before ArrangeViews, which would otherwise stretch the views over the whole window
    // again.
    FOnePaneView = false;
    const int Was = FSinglePane;
    FSinglePane = 0;
    ArrangeViews();
    // Runs after the layout, because centring depends on the size the view has in its pane.
    for (TImgView *V : Img) {
      V->SetZoom(100);
      CentreView(V);
    }
    for (QToolButton *B : BntFullScreen)
      B->setToolTip(MyStringCollection->S01());
    SetWindowRedraw(MainPanel, false);
    if (Was >= 1)
      ViewOf(Was)->setFocus();
  } catch (...) {
    SetWindowRedraw(MainPanel, false);
  }
}

void TCompareImagesWindow::SelectPreviousImage() {
  if (FOnePaneView)
    ShowSingleFullScreen(compareimages::PreviousImage(FSinglePane, int(FFiles.size())));
}

void TCompareImagesWindow::SelectNextImage() {
  if (FOnePaneView)
    ShowSingleFullScreen(compareimages::NextImage(FSinglePane, int(FFiles.size())));
}

void TCompareImagesWindow::BntFullScreenClick(int Pane) {
  if (FOnePaneView)
    ReturnFromFullScreen();
  else
    ShowSingleFullScreen(Pane);
}

// Escape leaves one-pane mode first and closes the window only from the normal layout. It is
// handled before QDialog, which would close the dialog in both cases.
void TCompareImagesWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    if (FOnePaneView)
      ReturnFromFullScreen();
    else
      close();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TCompareImagesWindow::closeEvent(QCloseEvent *Event) {
  FormClose();
  QDialog::closeEvent(Event);
}

// Covers endings that send no close event, such as accept or reject. Closing may pass through here
// as well as closeEvent; saving twice does no harm, as FormClose just copies three check marks.
void TCompareImagesWindow::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

// Stores the check boxes for the next time the window is opened; without a main window or settings
// there is nowhere to put them.
void TCompareImagesWindow::FormClose() {
  if (!MainWin || !MainWin->ProgramSettings())
    return;
  TProgramSettings &S = *MainWin->ProgramSettings();
  S.CompareSmooth = chkSmooth->isChecked();
  S.CompareHist = ChkHist->isChecked();
  S.CompareExif = ChkExif->isChecked();
}
