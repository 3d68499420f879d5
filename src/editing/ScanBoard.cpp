/*
 * Runs a scan dialog: it lists the devices, acquires an image into ImgView1, lets the user select,
 * turn, copy or save it, and hands the selected part to the viewer on OK. The size boxes and the
 * selection mirror each other through ApplySelectionSize; ChangeSource names the side that started
 * a change, so that the echo from the other side is dropped. ScanSaved turns false with a finished
 * scan and true after a save or OK, and while it is false CanClose asks before the scan is lost.
 * ShowScanBoard gives the order: construct, FormShow, then the modal loop, which ends in done.
 */
#include "ScanBoard.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/WaitingMessageWindow.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "editing/CropBoardView.h"
#include "editing/CropSelection.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxTWainParams.h"
#include "platform/KeyMapping.h"
#include "platform/Messager.h"
#include "platform/SaneScanner.h"
#include "platform/base/Colors.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/VirtualKeys.h"
#include "tools/common/PxImageBridge.h"

namespace {

// Msg counts these from 1, so the order is fixed. The %1 of the last text is filled with the
// scanner and its status in BntScanClick.
const char *const BoardTexts[] = {"DPI cannot be less than 10",
                                  "Save As",
                                  "No Source device selected.",
                                  "Rotating image ...",
                                  "This scan has NOT been saved, close without saving?",
                                  "The scan did not finish: %1"};

// The first entry is a prompt that StandardSizeChange ignores. The last two must stay last,
// because they are found by position and not by text.
const char *const StandardSizes[] = {"<Pick a Standard Size>", "120 x 90",   "160 x 120",  "200 x 150",
                                     "320 x 240",              "640 x 480",  "800 x 600",  "1024 x 768",
                                     "1200 x 900",             "1600 x 1200", "Half Size", "Full Size"};

constexpr int CursorCross = 1780;

// The folder of the last scan saved outside the browser's folder, for this run.
QString &ScanSaveFolder() {
  // Empty until a save goes outside the browser's folder; being static, it outlives the single
  // board.
  static QString Folder;
  return Folder;
}

// Runs Work on a thread while the GUI thread keeps painting.
void RunOffGuiThread(const std::function<void()> &Work) {
  // Work runs on another thread and must leave the widgets alone. The call returns only when Work
  // is done, so Work may refer to the caller's locals, as both callers in this class do.
  std::unique_ptr<QThread> T(QThread::create(Work));
  QEventLoop Loop;
  QObject::connect(T.get(), &QThread::finished, &Loop, &QEventLoop::quit);
  T->start();
  // User input is held back while the loop runs, so no click can enter the board again halfway
  // through. A thread that has already ended needs no loop.
  if (!T->isFinished())
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The thread must have ended completely before the unique_ptr deletes it.
  T->wait();
}

} // namespace

QString TScanBoard::Msg(int Number) {
  return Number >= 1 && Number <= 6 ? QString::fromLatin1(BoardTexts[Number - 1]) : QString();
}

TScanBoard::TScanBoard(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("ScanBoard"));
  setWindowTitle(QStringLiteral("Scan Board"));
  // Over the full-screen viewer the board has no maximise button.
  setWindowFlag(Qt::WindowMaximizeButtonHint, !FApp->Viewer().IsFullScreen());
  // The controls must exist before ApplyLanguage goes over the dialog.
  BuildControls();
  if (TMainWin *W = FApp->OwnerWindow())
    W->ApplyLanguage(this);
  // Read after the translation, because OnViewChange builds the title from it, as in "Scan Board
  // -  50%".
  BaseCaption = windowTitle();
  const QSize Monitor = FApp->MonitorSize();
  // Three quarters of the monitor but not below 880 x 575: a 1920 x 1080 monitor gives 1440 x 810.
  const int Width = std::max(880, Monitor.width() * 3 / 4), Height = std::max(575, Monitor.height() * 3 / 4);
  if (TMainWin *W = FApp->OwnerWindow()) {
    W->SetFormClientSize(this, Width, Height);
    W->CenterOnMainMonitor(this);
  }
  TProgramSettings &S = FApp->Settings();
  if (S.CompareImageMaximum)
    setWindowState(windowState() | Qt::WindowMaximized);
  // Nothing is scanned yet, so closing now needs no question.
  ScanSaved = true;
  // The scanners (the device list is slow: off the GUI thread).
  TPxTWainParams &T = ImgView1->IO()->TWainParams();
  RunOffGuiThread([&T] { T.FillSourceList(); });
  // The entries keep the order of SourceList, since BntScanClick passes the list index on as
  // SelectedSource. A blank description is replaced by the source's name.
  for (int I = 0; I < T.SourceList.size(); ++I)
    ScannerList->addItem(T.SourceDescriptions.value(I, T.SourceList[I]).trimmed().isEmpty()
                             ? T.SourceList[I]
                             : T.SourceDescriptions.value(I));
  // A stored scanner may be gone: index 3 with two devices becomes 1, and with no device it
  // becomes -1, which selects nothing.
  if (S.ScannerID > ScannerList->count() - 1)
    S.ScannerID = ScannerList->count() - 1;
  ScannerList->setCurrentIndex(S.ScannerID);
  // A stored -1 from a run without devices moves to the first one as soon as there is one.
  if (ScannerList->currentIndex() < 0 && ScannerList->count() > 0)
    ScannerList->setCurrentIndex(0);
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

TScanBoard::~TScanBoard() = default;

void TScanBoard::BuildControls() {
  auto Label = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  auto Button = [this](const char *Name, const char *Text) {
    auto *B = new QPushButton(QString::fromLatin1(Text), this);
    B->setObjectName(QString::fromLatin1(Name));
    // QDialog makes push buttons react to Enter by default; without this, Enter in a field could
    // press one of them.
    B->setAutoDefault(false);
    return B;
  };
  Label1 = Label("Label1", "Source:");
  ScannerList = new QComboBox(this);
  ScannerList->setObjectName(QStringLiteral("ScannerList"));
  ScannerList->setMinimumWidth(200);
  BntScan = Button("BntScan", "Scan");
  Label2 = Label("Label2", "DPI:");
  DPIEdit = new QComboBox(this);
  DPIEdit->setObjectName(QStringLiteral("DPIEdit"));
  DPIEdit->setEditable(true);
  DPIEdit->setCompleter(nullptr); // what is typed stays as typed
  DPIEdit->addItems({"72", "100", "150", "200", "300", "400", "600"});
  DPIEdit->setToolTip(QStringLiteral("Set this DPI for scanning quality before selecting Scan button"));
  Label3 = Label("Label3", "Selection:");
  Label4 = Label("Label4", "x");
  auto Spin = [this](const char *Name) {
    auto *S = new QSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    // The boxes accept only 0 until a scan sets their maximum to the image size.
    S->setRange(0, 0);
    S->setMinimumWidth(72);
    return S;
  };
  SWidth = Spin("SWidth");
  SHeight = Spin("SHeight");
  StandardSize = new QComboBox(this);
  StandardSize->setObjectName(QStringLiteral("StandardSize"));
  for (const char *T : StandardSizes)
    StandardSize->addItem(QString::fromLatin1(T));
  auto Turn = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Hint) {
    auto *B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setIcon(style()->standardIcon(Icon));
    B->setToolTip(QString::fromLatin1(Hint));
    return B;
  };
  BntLeft = Turn("BntLeft", QStyle::SP_BrowserReload, "Rotate Left");
  BntRight = Turn("BntRight", QStyle::SP_BrowserReload, "Rotate Right");
  BntLeft->setText(QStringLiteral("⟲"));
  BntRight->setText(QStringLiteral("⟳"));
  BntLeft->setToolButtonStyle(Qt::ToolButtonTextOnly);
  BntRight->setToolButtonStyle(Qt::ToolButtonTextOnly);
  BntOK = Button("BntOK", "OK");
  BntCopy = Button("BntCopy", "Copy to Clipboard");
  BntSaveAs = Button("BntSaveAs", "Save to File");
  BntCancel = Button("BntCancel", "Cancel");
  SetOutputButtons(false);
  ImgView1 = new TImgView(this);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  ImgView1->SetBackground(RGB(200, 200, 200));
  ImgView1->SelectionOptions = pxsoAnimated | pxsoSizeable | pxsoMoveable | pxsoMarkOuter;
  ImgView1->SelectionMask()->SetOuterDarkness(40);
  ImgView1->SetMouseInteract(miSelect);
  ImgView1->SetZoomFilter(rfFastLinear);
  // The board offers no undo command, so the view is told to keep no undo steps for turns and
  // crops.
  ImgView1->Proc()->SetUndoLimit(0);
  ImgView1->Proc()->SetAutoUndo(false);
  // Bars that are always there keep the client area the same size at every zoom.
  ImgView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ImgView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // FormKeyDown and ImgView1KeyDown test this too, so the zoom and scroll keys stay off until the
  // first scan.
  ImgView1->setEnabled(false);
  // These have no use without an image; BntScanClick shows and enables them after a successful
  // scan.
  for (QWidget *W : std::initializer_list<QWidget *>{Label3, SWidth, Label4, SHeight, StandardSize, BntLeft, BntRight}) {
    W->hide();
    W->setEnabled(false);
  }

  auto *Top = new QHBoxLayout;
  Top->setSpacing(6);
  Top->addWidget(Label1);
  Top->addWidget(ScannerList);
  Top->addWidget(BntScan);
  Top->addSpacing(8);
  Top->addWidget(BntLeft);
  Top->addWidget(BntRight);
  Top->addStretch(1);
  Top->addWidget(Label3);
  Top->addWidget(SWidth);
  Top->addWidget(Label4);
  Top->addWidget(SHeight);
  Top->addSpacing(10);
  Top->addWidget(BntSaveAs);
  Top->addWidget(BntOK);
  auto *Bottom = new QHBoxLayout;
  Bottom->setSpacing(6);
  Bottom->addWidget(Label2);
  Bottom->addWidget(DPIEdit);
  Bottom->addStretch(1);
  Bottom->addWidget(StandardSize);
  Bottom->addSpacing(10);
  Bottom->addWidget(BntCopy);
  Bottom->addWidget(BntCancel);
  for (QPushButton *B : {BntSaveAs, BntCopy})
    B->setMinimumWidth(130);
  for (QPushButton *B : {BntOK, BntCancel})
    B->setMinimumWidth(80);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(6, 6, 5, 6);
  Main->addWidget(ImgView1, 1);
  Main->addLayout(Top);
  Main->addLayout(Bottom);

  PopupMenu1 = new QMenu(this);
  auto Item = [this](const char *Name, const char *Text, std::function<void()> Click) {
    QAction *A = PopupMenu1->addAction(QString::fromLatin1(Text));
    A->setObjectName(QString::fromLatin1(Name));
    connect(A, &QAction::triggered, this, std::move(Click));
    return A;
  };
  SaveToFile1 = Item("SaveToFile1", "Save to File", [this] { BntSaveAsClick(); });
  CopyToClipboard1 = Item("CopyToClipboard1", "Copy to Clipboard\tCtrl+C", [this] { BntCopyClick(); });
  N1 = PopupMenu1->addSeparator();
  // The part after the tab is only display text and binds no key; Ctrl+A and Ctrl+D are handled in
  // FormKeyDown.
  SelectAll1 = Item("SelectAll1", "Select All\tCtrl+A", [this] { SelectAll1Click(); });
  SelectNone1 = Item("SelectNone1", "Select None\tCtrl+D", [this] { SelectNone1Click(); });
  boardview::BindMouse(*ImgView1, PopupMenu1, false, [this](TShiftState, Qt::MouseButtons) { ImgView1->setFocus(); });
  // The menu copies the state of the buttons each time it opens, so the rule for saving and
  // copying is kept in one place.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
    SaveToFile1->setEnabled(BntSaveAs->isEnabled());
    CopyToClipboard1->setEnabled(BntCopy->isEnabled());
    SelectNone1->setEnabled(ImgView1->Selected());
  });

  connect(BntScan, &QPushButton::clicked, this, [this] { BntScanClick(); });
  connect(BntLeft, &QToolButton::clicked, this, [this] { RotateScan(90); });
  connect(BntRight, &QToolButton::clicked, this, [this] { RotateScan(-90); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCopy, &QPushButton::clicked, this, [this] { BntCopyClick(); });
  connect(BntSaveAs, &QPushButton::clicked, this, [this] { BntSaveAsClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(SWidth, &QSpinBox::valueChanged, this, [this] { SWidthChange(); });
  connect(SHeight, &QSpinBox::valueChanged, this, [this] { SHeightChange(); });
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeChange(); });
  ImgView1->OnSelectionChanging = [this](QObject *) { ImgView1SelectionChanging(); };
  ImgView1->OnSelectionChange = [this](QObject *) { ImgView1SelectionChange(); };
  ImgView1->OnViewChange = [this](QObject *, int) {
    if (!ScanEmpty())
      setWindowTitle(BaseCaption + QStringLiteral("  -  ") + QString::number(cropsel::RoundEven(ImgView1->Zoom())) +
                     u'%');
  };
  // The board's keys come first and the view's own get what is left, so a key handled by
  // FormKeyDown never reaches the scrolling and digit zoom.
  ImgView1->OnKeyDown = [this](QObject *, int &Key, TShiftState Shift) {
    if (!FormKeyDown(Key, Shift))
      ImgView1KeyDown(Key, Shift);
  };
}

void TScanBoard::SetOutputButtons(bool Enabled) {
  for (QPushButton *B : {BntOK, BntCopy, BntSaveAs})
    B->setEnabled(Enabled);
}

// Called once before the modal loop. The JPEG quality set here travels with the scan's parameters
// into the file that BntSaveAsClick writes.
void TScanBoard::FormShow() {
  ImgView1->Clear();
  DPIEdit->setEditText(QString::number(FApp->Settings().ScannerDPI));
  ImgView1->IO()->IOParams()->JPEG_QUALITY = FApp->Settings().JPEGQuality;
}

bool TScanBoard::ScanEmpty() const {
  TPxBitmap *B = ImgView1->PxBitmap();
  // A bitmap of 1 x 1 counts as empty, but a strip of 1 x 500 does not, since both sides must be
  // below 2.
  return ImgView1->IsEmpty() || (B->GetWidth() < 2 && B->GetHeight() < 2);
}

bool TScanBoard::DpiValid(int &Dpi) const {
  const QString Text = DPIEdit->currentText().trimmed();
  // toInt would accept "+300", so a leading plus is refused first.
  bool Ok = !Text.isEmpty() && !Text.startsWith(u'+');
  Dpi = Ok ? Text.toInt(&Ok) : 0;
  // Dpi is meant to be used only when this is true: "5" sets it to 5 and still returns false,
  // while "abc" gives 0.
  return Ok && Dpi >= 10;
}

void TScanBoard::CancelScan() {
  if (!FScanning)
    return;
  // Marks the stop as the user's own, so that BntScanClick does not report it as a failed scan.
  FCancelled = true;
  ImgView1->IO()->SetAbortFlag(true);
}

void TScanBoard::BntScanClick() {
  try {
    if (ScannerList->count() == 0 || ScannerList->currentIndex() < 0) {
      FApp->GetMessager()->MessageDlg(Msg(3), mtInformation, mbOKOnly);
      return;
    }
    int Dpi = 0;
    if (!DpiValid(Dpi)) {
      FApp->GetMessager()->MessageDlg(Msg(1), mtInformation, mbOKOnly);
      DPIEdit->setFocus();
      return;
    }
    BntScan->setEnabled(false);
    TImgIO *IO = ImgView1->IO();
    TPxTWainParams &T = IO->TWainParams();
    T.SelectedSource = ScannerList->currentIndex();
    // The capabilities first: the device's current mode.
    const QString Device = T.SelectedDevice();
    // The capabilities are read once per device and again when another one is picked. A device
    // that cannot be opened leaves them as they were.
    if (T.PixelType.Count() == 0 || T.ProductName != Device)
      RunOffGuiThread([&T, Device] {
        TSaneScanner Scanner;
        QString Error;
        if (Scanner.Open(Device, Error))
          T.ReadCapabilities(Scanner, Device);
      });
    // The device's own black-and-white, grey or colour mode stays; other kinds become colour.
    if (T.PixelType.CurrentValue() > pxtColor)
      T.PixelType.SetCurrentValue(pxtColor);
    T.XResolution.SetCurrentValue(Dpi);
    T.YResolution.SetCurrentValue(Dpi);
    // Shows the value the capability holds now, rounded, in place of the typed text.
    DPIEdit->setEditText(QString::number(cropsel::RoundEven(T.XResolution.CurrentValue())));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // The progress of the scan, with a Cancel that stops it.
    QDialog Progress(this);
    Progress.setObjectName(QStringLiteral("ScanProgress"));
    Progress.setWindowTitle(ScannerList->currentText());
    auto *Bar = new QProgressBar(&Progress);
    Bar->setRange(0, 100);
    auto *Stop = new QPushButton(QStringLiteral("Cancel"), &Progress);
    auto *L = new QVBoxLayout(&Progress);
    L->addWidget(Bar);
    L->addWidget(Stop, 0, Qt::AlignRight);
    connect(Stop, &QPushButton::clicked, this, [this] { CancelScan(); });
    // The dialog lives on the stack and the member only points to it, so the pointer is cleared
    // once Acquire has returned.
    FProgress = &Progress;
    FCancelled = false;
    FScanning = true;
    // The window appears with the first progress report, and only when a modal dialog may be shown
    // at that moment; until then the bar just takes the values.
    IO->OnProgress = [this, Bar](QObject *, int Percent) {
      Bar->setValue(Percent);
      if (FProgress && !FProgress->isVisible() && CanShowModalDialogs())
        FProgress->show();
    };
    const bool Ok = IO->Acquire(0);
    // The callback holds a pointer to Bar, which is gone when this block ends, so it must not stay
    // on the engine.
    IO->OnProgress = nullptr;
    FScanning = false;
    FProgress = nullptr;
    Progress.hide();
    QGuiApplication::restoreOverrideCursor();
    if (Ok) {
      TIOParamsVals *P = IO->IOParams();
      // The device may report a resolution of its own; the requested one counts when it reports
      // none. Asked for 300, a reported 200 gives 200 and a reported 0 gives 300. The box is set
      // to the result because BntOKClick reads the resolution from there.
      const int Took = P->DPIX > 0 ? P->DPIX : Dpi;
      DPIEdit->setEditText(QString::number(Took));
      for (QWidget *W :
           std::initializer_list<QWidget *>{Label3, SWidth, Label4, SHeight, StandardSize, BntLeft, BntRight, ImgView1}) {
        W->show();
        W->setEnabled(true);
      }
      P->SetDpiX(Took);
      P->SetDpiY(Took);
      P->SetDpi(Took);
      ImgView1->SetDpi(Took, Took);
      TPxBitmap *B = ImgView1->PxBitmap();
      if (B->HasAlphaChannel())
        B->RemoveAlphaChannel();
      ImgView1->Update();
      Fit();
      // A lower maximum can cut a box's value and raise its change event: after a smaller scan,
      // 800 may drop to 500. With the source set, SWidthChange and SHeightChange ignore that
      // instead of resizing a selection.
      ChangeSource = QStringLiteral("ImgView1");
      SWidth->setMaximum(B->GetWidth());
      SHeight->setMaximum(B->GetHeight());
      ChangeSource.clear();
      ImgView1->SelectAll();
      ChangeSource.clear();
      // Fills the boxes from the new full selection. The source has to be empty here, or the
      // handler would return at once.
      ImgView1SelectionChanging();
      ImgView1->SetCursorNumber(CursorCross);
      ScanSaved = false;
    } else if (!FCancelled) {
      const QString Status = T.LastStatusText.isEmpty() ? QStringLiteral("?") : T.LastStatusText;
      FApp->GetMessager()->MessageDlg(Msg(6).arg(ScannerList->currentText() + QStringLiteral(": ") + Status),
                                      mtError, mbOKOnly);
    }
  } catch (...) {
    FScanning = false;
  }
  // The normal way through has already put the cursor back; this is for an exception that left the
  // wait cursor set.
  if (QGuiApplication::overrideCursor())
    QGuiApplication::restoreOverrideCursor();
  // Reached after success, failure and cancel alike, so the button that was disabled for the scan
  // comes back.
  BntScan->setEnabled(true);
  raise();
  activateWindow();
}

// A positive angle is the left turn and a negative one the right, as the two buttons pass them.
// The selection turns with the image instead of being lost.
void TScanBoard::RotateScan(int Angle) {
  if (ScanEmpty())
    return;
  TWaitingMessageWindow Waiting(this);
  Waiting.MessageLabel->setText(Msg(4));
  Waiting.show();
  ImgView1->LockUpdate();
  try {
    TPxBitmap *B = ImgView1->PxBitmap();
    const bool Had = ImgView1->Selected();
    TRect Turned;
    // Must be worked out before Rotate, because it needs the old width and height, which a quarter
    // turn swaps.
    if (Had)
      Turned = cropsel::RotatedSelection(ImgView1->SelectionRect(), B->GetWidth(), B->GetHeight(), Angle > 0);
    ImgView1->DeSelect();
    ImgView1->Proc()->Rotate(Angle, true, 1, clWhite);
    // The maxima swap with the sides, so the box events this can cause are held off just as after
    // a scan.
    ChangeSource = QStringLiteral("ImgView1");
    SWidth->setMaximum(B->GetWidth());
    SHeight->setMaximum(B->GetHeight());
    ChangeSource.clear();
    Fit();
    ImgView1->Update();
    // SelectionRect counts its right and bottom edges in, while Select takes the edges just past
    // them. A turned rectangle from 0 to 99 is 100 pixels wide and is passed as 0 to 100.
    if (Had)
      ImgView1->Select(Turned.Left, Turned.Top, Turned.Right + 1, Turned.Bottom + 1);
    ChangeSource.clear();
    ImgView1SelectionChanging();
  } catch (...) {
  }
  // Stands after the catch, so the view is unlocked even when the turn fails.
  ImgView1->UnlockUpdate();
}

void TScanBoard::ApplySelectionSize(int Width, int Height) {
  // Works in two directions. When the change came from the view, Width and Height are ignored and
  // the boxes take the size of the selection; otherwise the selection is resized to the boxes.
  if (ChangeSource == QLatin1String("ImgView1")) {
    if (ImgView1->Selected()) {
      const TRect S = ImgView1->SelectionRect();
      // Both edges belong to the selection, hence the 1: from 10 to 19 is 10 pixels.
      SWidth->setValue(S.Right - S.Left + 1);
      SHeight->setValue(S.Bottom - S.Top + 1);
    }
    return;
  }
  TPxBitmap *B = ImgView1->PxBitmap();
  const bool Had = ImgView1->Selected();
  const TRect R = cropsel::ResizeSelection(B->GetWidth(), B->GetHeight(), Had,
                                           Had ? ImgView1->SelectionRect() : TRect(), Width, Height);
  // An empty result, such as a size that leaves no area, removes the selection. The edges go to
  // Select unchanged, as this rectangle already ends just past its last pixel.
  if (IsRectEmpty(R))
    ImgView1->DeSelect();
  else
    ImgView1->Select(R.Left, R.Top, R.Right, R.Bottom);
}

void TScanBoard::SWidthChange() {
  // A change already under way set this box itself, so there is nothing to pass on.
  if (!ChangeSource.isEmpty())
    return;
  // While the name is set, ImgView1SelectionChanging drops what the new selection sends back, so
  // the boxes are not rewritten while the user is typing in them.
  ChangeSource = QStringLiteral("SWidth");
  ApplySelectionSize(SWidth->value(), SHeight->value());
  ChangeSource.clear();
}

void TScanBoard::SHeightChange() {
  if (!ChangeSource.isEmpty())
    return;
  ChangeSource = QStringLiteral("SHeight");
  ApplySelectionSize(SWidth->value(), SHeight->value());
  ChangeSource.clear();
}

void TScanBoard::ImgView1SelectionChanging() {
  if (!ChangeSource.isEmpty())
    return;
  ChangeSource = QStringLiteral("ImgView1");
  // The zeros are never read: with the source set to the view, the sizes flow from the selection
  // into the boxes.
  ApplySelectionSize(0, 0);
  ChangeSource.clear();
}

void TScanBoard::ImgView1SelectionChange() {
  const bool Sel = ImgView1->Selected();
  SetOutputButtons(Sel);
  // Without a selection the boxes go to 0. The source is set so that a 0 is not taken as a request
  // to resize the selection.
  if (!Sel && SWidth->value() > 0 && SHeight->value() > 0) {
    ChangeSource = QStringLiteral("ImgView1");
    SWidth->setValue(0);
    SHeight->setValue(0);
    ChangeSource.clear();
  }
}

void TScanBoard::Timer1Timer() {
  // Runs twice a second and brings the buttons in line with the boxes whichever event changed them
  // last. Both sides must be above 0, so 0 x 300 keeps the buttons off.
  SetOutputButtons(SWidth->value() > 0 && SHeight->value() > 0);
}

void TScanBoard::StandardSizeChange() {
  const int Index = StandardSize->currentIndex();
  const int Count = StandardSize->count();
  TPxBitmap *B = ImgView1->PxBitmap();
  int W = 0, H = 0;
  // The half and full entries are found by their place, so they may be translated.
  if (Index > 0 && cropsel::StandardSize(StandardSize->currentText(), StandardSize->itemText(Count - 2),
                                         StandardSize->itemText(Count - 1), B->GetWidth(), B->GetHeight(), W, H)) {
    // Each box resizes the selection through its own handler and cuts the value at its maximum: a
    // width of 1600 in a scan 800 pixels wide becomes 800.
    SWidth->setValue(W);
    SHeight->setValue(H);
  }
  // Back to the prompt. This does not call the method again, because activated is sent for the
  // user's choices only.
  StandardSize->setCurrentIndex(0);
  SWidth->setFocus();
}

void TScanBoard::SelectAll1Click() {
  ImgView1->SelectAll();
  // Calling the handler directly with an empty source fills the boxes whether or not SelectAll
  // raised an event of its own.
  ChangeSource.clear();
  ImgView1SelectionChanging();
}

void TScanBoard::SelectNone1Click() {
  ImgView1->DeSelect();
  ChangeSource.clear();
  // With nothing selected this leaves the boxes alone; it is ImgView1SelectionChange that sets
  // them to 0.
  ImgView1SelectionChanging();
}

double TScanBoard::FitZoom() {
  return boardview::FitZoom(*ImgView1, false);
}

void TScanBoard::Fit() {
  boardview::Fit(*ImgView1, false);
}

void TScanBoard::ZoomAboutCentre(double Value) {
  boardview::ZoomAboutCentre(*ImgView1, Value);
}

void TScanBoard::ZoomIn() {
  boardview::ZoomStep(*ImgView1, false, true);
}

void TScanBoard::ZoomOut() {
  boardview::ZoomStep(*ImgView1, false, false);
}

bool TScanBoard::FormKeyDown(int Key, TShiftState Shift) {
  // The state can also carry mouse buttons, so it is cut down to the three modifiers before being
  // compared for equality.
  const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
  // Tested before the check for an empty scan, so Escape closes the board at any time. True means
  // the key is used up.
  if (Key == VK_ESCAPE) {
    reject();
    return true;
  }
  if (ScanEmpty() || !ImgView1->isEnabled())
    return false;
  if (Mods == ssCtrl && Key == 'A')
    SelectAll1Click();
  else if (Mods == ssCtrl && Key == 'D')
    SelectNone1Click();
  else if (Mods == TShiftState() && Key == 'A')
    ZoomAboutCentre(100);
  else if (Mods == TShiftState() && (Key == 'B' || Key == VK_SPACE))
    Fit();
  else if (Key == VK_OEM_PLUS || Key == VK_ADD)
    ZoomIn();
  else if (Key == VK_OEM_MINUS || Key == VK_SUBTRACT)
    ZoomOut();
  else
    return false;
  return true;
}

void TScanBoard::ImgView1KeyDown(int &Key, TShiftState) {
  if (ScanEmpty() || !ImgView1->isEnabled())
    return;
  const int Digit = DigitOfKey(Key);
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
    const int DX = Key == VK_LEFT ? -100 : Key == VK_RIGHT ? 100 : 0;
    const int DY = Key == VK_UP ? -100 : Key == VK_DOWN ? 100 : 0;
    // The arrows move the view by 100 at a time.
    ImgView1->SetViewXY(ImgView1->ViewX() + DX, ImgView1->ViewY() + DY);
  } else if (Digit >= 1) {
    // The digits 1 to 9 stand for hundreds of percent, so 3 zooms to 300, and 0 fits the scan to
    // the view.
    ZoomAboutCentre(Digit * 100.0);
  } else if (Digit == 0) {
    Fit();
  }
}

void TScanBoard::keyPressEvent(QKeyEvent *E) {
  TShiftState Shift;
  const int Key = KeyEventToVirtualKey(*E, Shift);
  // Catches keys that arrive at the dialog instead of the view. They get the board's shortcuts but
  // not the arrows and digits.
  if (FormKeyDown(Key, Shift)) {
    E->accept();
    return;
  }
  QDialog::keyPressEvent(E);
}

// ---- Results

void TScanBoard::BntOKClick() {
  try {
    // Checked before anything is touched, because the resolution is written into the viewer's
    // image further down. With a bad value the board stays open.
    int Dpi = 0;
    if (!DpiValid(Dpi)) {
      FApp->GetMessager()->MessageDlg(Msg(1), mtInformation, mbOKOnly);
      DPIEdit->setFocus();
      return;
    }
    // Without a scan OK just closes the board and leaves the viewer's image as it is.
    if (!ScanEmpty()) {
      // The viewer's changes are offered for saving first: a Cancel there keeps the whole scan.
      if (!FApp->Viewer().PrepareNewImage(0, 0, clWhite))
        return;
      if (ImgView1->Selected())
        ImgView1->Proc()->CropSel();
      TImgView &Img = FApp->Viewer().GetImg();
      Img.LockUpdate();
      try {
        Img.PxBitmap()->Assign(ImgView1->PxBitmap());
        // The resolution goes both into the file parameters and into the view.
        TIOParamsVals *P = Img.IO()->IOParams();
        P->SetDpiX(Dpi);
        P->SetDpiY(Dpi);
        P->SetDpi(Dpi);
        Img.SetDpi(Dpi, Dpi);
        P->FILETYPE = ioBMP;
        Img.Update();
        FApp->Viewer().UpdateUndoRedoCommands();
        FApp->Viewer().UpdateImageSizeInfo();
        FApp->Viewer().UpdateMagnifierSource(true);
        FApp->Viewer().ZoomBestFit();
        if (FApp->Viewer().PreviewIsMinimized())
          FApp->Viewer().RollUpPreview();
      } catch (...) {
      }
      // Outside the inner try, so the viewer is unlocked even when taking over the image fails.
      Img.UnlockUpdate();
    }
    ScanSaved = true;
    accept();
  } catch (...) {
  }
}

void TScanBoard::BntCopyClick() {
  // Leaves ScanSaved as it is: a copy on the clipboard does not count as saved, so closing still
  // asks.
  boardview::CopySelection(*ImgView1);
}

void TScanBoard::BntSaveAsClick() {
  if (!ImgView1->Selected())
    return;
  TAppServices &F = *FApp;
  TProgramSettings &S = F.Settings();
  // The selection is saved from a temporary view, so the scan on the board stays whole and can be
  // cut and saved again.
  auto Work = std::make_unique<TImgView>();
  std::unique_ptr<TSaveImgDialog> Dialog;
  try {
    CopySelectionTo(*ImgView1, *Work);
    if (Work->PxBitmap()->HasAlphaChannel())
      Work->PxBitmap()->RemoveAlphaChannel();
    Dialog = F.CreateSaveDialog(this);
    if (!Dialog)
      return;
    Work->IO()->AssignParams(ImgView1->IO());
    Dialog->AttachedImgIO = Work->IO();
    TIOParamsVals *P = Work->IO()->IOParams();
    // Kept over PrepareSaveDialog and put back, so the scan's own quality holds whatever the
    // preparation sets.
    const int Quality = P->JPEG_QUALITY;
    F.PrepareSaveDialog(Dialog.get(), Msg(2), Work.get());
    P->JPEG_QUALITY = Quality;
    // The remembered folder is used only while it still exists; otherwise the browser's folder is
    // offered.
    const QString Folder = !ScanSaveFolder().isEmpty() && QFileInfo(ScanSaveFolder()).isDir()
                               ? ScanSaveFolder()
                               : F.Browser().GetCurrentFolder();
    const QString Ext = F.NewImageExtension(S.NewImageSaveFormat);
    S.NewImageSaveFormat = Ext;
    const QString Name = Now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + Ext;
    Dialog->InitialDir = Folder;
    Dialog->FileName = AddTrailingBackslash(Folder) + Name;
    Dialog->SelectFilterOf(Name);
    if (Dialog->Execute()) {
      const QString Target = Dialog->FileName;
      // The options chosen in the dialog go back to the scan, so the next save from this board
      // starts with them.
      ImgView1->IO()->AssignParams(Work->IO());
      const QString TargetFolder = AddTrailingBackslash(QFileInfo(Target).path());
      // Only a folder other than the browser's is remembered. A later save into the browser's
      // folder does not clear the earlier one.
      if (!IsSameFolder(TargetFolder, F.Browser().GetCurrentFolder()))
        ScanSaveFolder() = TargetFolder;
      Work->SetDpi(ImgView1->DpiX(), ImgView1->DpiY());
      // A target that cannot be created raises; it fails like any other save.
      bool Failed = true;
      // Failed starts as true, so an exception leaves it set, and an aborted write counts as a
      // failure as well.
      try {
        Work->IO()->SaveToFile(Target);
        Failed = Work->IO()->AbortFlag();
      } catch (...) {
      }
      if (Failed) {
        if (TMainWin *W = F.OwnerWindow())
          F.GetMessager()->MessageDlg(SaveFailText(W->MyStringCollection->S01(), Work->IO()), mtError, mbOKOnly);
      } else {
        // Remembers the type really written as the format for new images. suffix returns no dot,
        // so it is added: "scan.png" gives ".png".
        S.NewImageSaveFormat = F.NewImageExtension(u'.' + QFileInfo(Target).suffix());
        ScanSaved = true;
      }
    }
  } catch (...) {
  }
  // The dialog points to the engine of Work, so it has to go first.
  Dialog.reset();
  Work.reset();
  // Also runs after a cancelled or failed save, though not when there was no selection or no
  // dialog.
  F.AfterImageSaved();
  F.LoadCursors();
}

bool TScanBoard::CanClose() {
  if (ScanSaved)
    return true;
  return FApp->GetMessager()->MessageDlg(Msg(5), mtConfirmation, mbYesNo) == mrYes;
}

void TScanBoard::FormClose() {
  TProgramSettings &S = FApp->Settings();
  int Dpi = 0;
  // An unusable text leaves the stored resolution as it was.
  if (DpiValid(Dpi))
    S.ScannerDPI = Dpi;
  S.ScannerID = ScannerList->currentIndex();
  S.CompareImageMaximum = isMaximized();
}

void TScanBoard::done(int Result) {
  // Closing by Escape, Cancel or the window's button comes through here, so the question is asked
  // in one place. Returning without QDialog::done keeps the board open; an accepted board is not
  // asked.
  if (Result != Accepted && !CanClose())
    return;
  FormClose();
  Timer1->stop();
  QDialog::done(Result);
}

// ---- The acquire command's window

int ShowScanBoard(TAppServices &App) {
  // The board lives on the stack, so the scan and its view are gone when the modal loop has ended.
  TScanBoard Board(&App, App.OwnerWindow());
  App.LoadCursors();
  Board.FormShow();
  return App.ShowModalForm(&Board);
}
