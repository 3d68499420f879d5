/*
 * Shows an image on a small model of the screen in one of four wallpaper styles, then sets it as
 * the desktop wallpaper or clears the present one. LoadPreview must come first: it fixes the model
 * size and loads the source into ImageView, which later steps only read from for the preview.
 * StyleListChange scales that source into WorkView and composes the result in Img1's bitmap, while
 * the task bar strip is painted separately on Img1's back buffer. In the cover style the scroll
 * position and zoom of Img1 are the user's choice, and BntOKClick turns them into the final crop.
 */
#include "WallPaperWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/WaitingMessageWindow.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/ColorSelectPanel.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"

using namespace wallpaper;

namespace {

// A view that works on its bitmap without keeping undo steps.
std::unique_ptr<TImgView> HiddenView() {
  auto V = std::make_unique<TImgView>();
  V->resize(10, 10);
  V->Proc()->SetAutoUndo(false);
  V->Proc()->SetUndoLimit(0);
  return V;
}

} // namespace

TWallPaperWindow::TWallPaperWindow(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("WallPaperWindow"));
  setWindowTitle(QStringLiteral("Wallpaper"));
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *Texts[] = {"Clearing Desktop Wallpaper ...", "The desktop wallpaper could not be changed on this desktop."};
  for (int I = 0; I < 2; ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));
  BuildControls();
  // Comes after the strings and controls have been created, so that they exist when the language
  // is applied.
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // FormCreate.
  TRect Bar{-1, -1, -1, -1};
  // The rectangle is set back to -1 on failure, so nothing a failed query may have written to it
  // reaches FindTaskbar.
  if (!GetTaskbarRect(Bar))
    Bar = {-1, -1, -1, -1};
  const QSize Screen = ScreenSize();
  SetTaskbar({0, 0, Screen.width(), Screen.height()}, Bar);
  WorkView = HiddenView();
  ImageView = HiddenView();
  // The preview bitmap is rebuilt on every style or colour change, so undo is switched off here as
  // for the hidden views.
  Img1->Proc()->SetAutoUndo(false);
  Img1->Proc()->SetUndoLimit(0);
}

TWallPaperWindow::~TWallPaperWindow() = default;

void TWallPaperWindow::BuildControls() {
  PreviewBox = new QWidget(this);
  Img1 = new TImgView(PreviewBox);
  Img1->setObjectName(QStringLiteral("Img1"));
  Img1->setFrameShape(QFrame::NoFrame);
  Img1->SetScrollBars(ivsbNone);
  Img1->SetZoomFilter(rfFastLinear);
  Img1->SetEnableAlphaChannel(true);
  Img1->SetMouseInteract({});
  Img1->setGeometry(0, 0, PreviewAreaWidth, PreviewAreaHeight);
  Img1->setMouseTracking(true);
  // Both the view and its viewport are watched, since a key press may be delivered to either;
  // eventFilter accepts both.
  Img1->installEventFilter(this);
  Img1->viewport()->installEventFilter(this);
  Img1->OnDrawBackBuffer = [this](QObject *) { Img1DrawBackBuffer(); };
  Img1->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    Img1MouseWheel(true);
    // The wheel is reported as handled in every style, although FormKeyDown zooms only in the
    // cover style.
    Handled = true;
  };
  Img1->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    Img1MouseWheel(false);
    Handled = true;
  };
  Img1->OnMouseMove = [this](QObject *, TShiftState, int, int) {
    // Moving the pointer over the preview gives it the focus, so that the arrow keys move the
    // image instead of changing the style list. An inactive application is left alone so as not to
    // pull the focus to it.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && !Img1->hasFocus())
      SafeSetFocus(Img1);
  };
  Tips = new QLabel(QStringLiteral("Tips: Drag image to move. Scroll mouse wheel or press +/- to zoom in/out."),
                    PreviewBox);
  Tips->setObjectName(QStringLiteral("Tips"));
  Tips->hide();
  // Room for the tip line under a model as high as the area.
  PreviewBox->setFixedSize(PreviewAreaWidth, PreviewAreaHeight + 5 + Tips->sizeHint().height());

  Label4 = new QLabel(QStringLiteral("Style:"), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  StyleList = new QComboBox(this);
  StyleList->setObjectName(QStringLiteral("StyleList"));
  // The order is fixed: the index is the style number in the switches of StyleListChange and
  // BntOKClick, where 2 is cover, and it is also the value saved in the settings.
  StyleList->addItems({QStringLiteral("Center"), QStringLiteral("Fit"), QStringLiteral("Cover"), QStringLiteral("Tile")});
  StyleList->setCurrentIndex(0);
  StyleList->setMinimumWidth(110);
  Label4->setBuddy(StyleList);
  BKLabel = new QLabel(QStringLiteral("Background"), this);
  BKLabel->setObjectName(QStringLiteral("BKLabel"));
  BKColor = new TColorSelectPanel(this);
  BKColor->setObjectName(QStringLiteral("BKColor"));
  BKColor->setToolTip(QStringLiteral("Click to change the color"));
  BKColor->OnClick = [this] { BKColorClick(); };
  BKLabel->setBuddy(BKColor);
  BntOK = new QPushButton(QStringLiteral("Set as Wallpaper"), this);
  BntOK->setObjectName(QStringLiteral("BntOK"));
  BntOK->setDefault(true);
  BntClear = new QPushButton(QStringLiteral("Clear Wallpaper"), this);
  BntClear->setObjectName(QStringLiteral("BntClear"));
  BntClose = new QPushButton(QStringLiteral("Close"), this);
  BntClose->setObjectName(QStringLiteral("BntClose"));
  // A start value until FormShow reads the desktop's own colour.
  SetBackgroundColor(clSilver);

  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(8);
  Buttons->addWidget(Label4);
  Buttons->addWidget(StyleList);
  Buttons->addSpacing(8);
  Buttons->addWidget(BKLabel);
  Buttons->addWidget(BKColor);
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntClear);
  Buttons->addWidget(BntClose);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(17, 14, 17, 14);
  Main->setSpacing(12);
  Main->addWidget(PreviewBox, 0, Qt::AlignHCenter);
  Main->addStretch(1);
  Main->addLayout(Buttons);

  // Connected after the first index has been set, so StyleListChange isn't called while the window
  // is still being built.
  connect(StyleList, &QComboBox::currentIndexChanged, this, [this] { StyleListChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { reject(); });
}

QSize TWallPaperWindow::ScreenSize() const {
  // Without the application services a screen of 1920 x 1080 is assumed.
  return FApp ? FApp->MonitorSize() : QSize(1920, 1080);
}

void TWallPaperWindow::SetTaskbar(const TRect &Screen, const TRect &TaskbarRect) {
  Taskbar = FindTaskbar(Screen, TaskbarRect);
}

// Keeps the colour used for filling and the one on the panel the same. The preview is not redrawn
// here; FormShow does that afterwards through LoadPreview and StyleListChange.
void TWallPaperWindow::SetBackgroundColor(TColor Color) {
  FColor = Color;
  BKColor->SetColor(Color);
}

void TWallPaperWindow::showEvent(QShowEvent *E) {
  QDialog::showEvent(E);
  if (!FShownOnce) {
    FShownOnce = true;
    FormShow();
  }
}

void TWallPaperWindow::FormShow() {
  // Set here too, so that a direct call made before the window is shown isn't repeated by
  // showEvent.
  FShownOnce = true;
  try {
    if (MainWin && MainWin->MainFrame()) {
      MainWin->SetFormClientSize(this, 663, 479);
      MainWin->CenterOnMainMonitor(this);
    }
    // Must precede LoadPreview, which fills the model with this colour.
    SetBackgroundColor(GetDesktopColor());
    if (FApp) {
      // The guard has to live through the whole of LoadPreview, which copies from the viewer's
      // image.
      TNoAutoUndo NoUndo(FApp->Viewer().GetImg().Proc());
      LoadPreview();
    } else {
      LoadPreview();
    }
    const int Style =
        FApp && FApp->OwnerWindow() ? FApp->OwnerWindow()->ProgramSettings()->WallpaperStyle : 2;
    // A stored value outside 0 to 3 is ignored and the list keeps its present entry. Without a
    // main window the style is 2, cover.
    if (Style >= 0 && Style <= 3) {
      // The signal is blocked because StyleListChange is called below in any case; it must run
      // even when the index stays the same, and once is enough.
      const QSignalBlocker Block(StyleList);
      StyleList->setCurrentIndex(Style);
    }
    StyleListChange();
  } catch (...) {
  }
}

// Prepares the model and the source image. The viewer's image comes first; if there is none, the
// first selected row of the active list is loaded, unless it is a folder. With an empty model size
// it returns early, and StyleListChange then does nothing either.
void TWallPaperWindow::LoadPreview() {
  const QSize Screen = ScreenSize();
  FModel = wallpaper::ModelSize(Screen, {PreviewAreaWidth, PreviewAreaHeight});
  if (FModel.isEmpty())
    return;
  Img1->LockUpdate();
  Img1->PxBitmap()->Allocate(FModel.width(), FModel.height(), pxRGB24);
  Img1->PxBitmap()->Fill(FColor);
  Img1->UnlockUpdateQuiet();
  // The model keeps its size and is centred in the area: one that is 20 pixels lower than the area
  // starts 10 pixels down.
  Img1->setGeometry((PreviewAreaWidth - FModel.width()) / 2, (PreviewAreaHeight - FModel.height()) / 2,
                    FModel.width(), FModel.height());
  Img1->Update();
  Tips->adjustSize();
  // QRect::bottom() is the last row inside the view, so + 1 gives the first row below it and 4 is
  // the gap.
  Tips->move(Img1->x(), Img1->geometry().bottom() + 1 + 4);
  ImageView->Clear();
  if (FApp) {
    if (FApp->Viewer().GetImg().IsEmpty()) {
      const TFileListView *List = FApp->Browser().GetActiveListView();
      const QList<int> Rows = List ? List->SelectedRows() : QList<int>();
      const TMyMCThumbnail *R = Rows.isEmpty() ? nullptr : List->Model()->Record(Rows.first());
      if (R && !R->IsFolder) {
        if (MainWin)
          MainWin->ShowBusyCursor();
        // Caught here rather than in FormShow, so that the busy cursor is hidden again and the
        // window opens with an empty image.
        try {
          FApp->Viewer().LoadFileIntoView(R->FullPath(), ImageView.get(), 0);
        } catch (...) {
          ImageView->Clear();
        }
        if (MainWin)
          MainWin->HideBusyCursor();
      }
    } else {
      CopyViewerImageTo(FApp->Viewer(), *ImageView);
    }
  }
  // Without an image there is nothing to set or to style, but clearing the wallpaper stays
  // possible.
  const bool Has = !ImageView->IsEmpty();
  BntOK->setEnabled(Has);
  StyleList->setEnabled(Has);
}

// Writes the scaled copy to WorkView and leaves ImageView as it was, so each style starts from the
// source and not from an image that was already scaled.
void TWallPaperWindow::ResampleIntoWork(const TResample &R) {
  TPxBitmap *Work = WorkView->PxBitmap();
  if (R.Unchanged)
    Work->Assign(ImageView->PxBitmap());
  else
    ImageView->Proc()->ResampleTo(Work, R.Width, R.Height, rfFastLinear);
  // The model is pxRGB24 without alpha, and the copy is brought to the same format before it is
  // put there.
  if (Work->HasAlphaChannel())
    Work->RemoveAlphaChannel();
  if (Work->GetPixelFormat() != pxRGB24)
    Work->ConvertTo(pxRGB24);
}

void TWallPaperWindow::StyleListChange() {
  if (FModel.isEmpty())
    return;
  try {
    const int Style = StyleList->currentIndex();
    Img1->LockUpdate();
    TPxBitmap *Model = Img1->PxBitmap();
    // Allocated anew each time because the cover style replaces the model's bitmap with one that
    // may have another size.
    Model->Allocate(FModel.width(), FModel.height(), pxRGB24);
    Model->Fill(FColor);
    if (Style == 2) {
      Tips->show();
      Img1->SetMouseInteract(miScroll);
      Img1->SetCursorNumber(1225);
    } else {
      Tips->hide();
      Img1->SetMouseInteract({});
      Img1->SetCursorNumber(0);
    }
    Img1->SetZoomDirect(100);
    TPxBitmap *Image = ImageView->PxBitmap();
    if (!ImageView->IsEmpty()) {
      const QSize I(Image->GetWidth(), Image->GetHeight());
      const QSize Screen = ScreenSize();
      // Model pixels per screen pixel: a model 480 wide for a screen 1920 wide gives 0.25.
      const double X = double(FModel.width()) / Screen.width();
      TPxBitmap *Work = WorkView->PxBitmap();
      // Uses the size WorkView has when called, so it must follow ResampleIntoWork. A 300 x 200
      // copy on a 480 x 270 model lands at 90, 35.
      auto CopyCentred = [&] {
        Work->CopyRectTo(Model, 0, 0, (FModel.width() - Work->GetWidth()) / 2, (FModel.height() - Work->GetHeight()) / 2,
                         Work->GetWidth(), Work->GetHeight());
      };
      switch (Style) {
      case 0:
        ResampleIntoWork(CenterResample(I, Screen, X));
        CopyCentred();
        break;
      case 1:
        ResampleIntoWork(FitResample(I, FModel));
        CopyCentred();
        break;
      case 2:
        ResampleIntoWork(CoverResample(I, FModel));
        // The whole scaled image becomes the bitmap, including what lies outside the model, so
        // that the user can scroll to it.
        Model->Assign(Work);
        break;
      default:
        ResampleIntoWork(TileResample(I, FModel));
        // Tiles start at the top left and the last ones may run over the edge: tiles 200 wide on a
        // 480 wide model start at 0, 200 and 400. The minimum step of 1 keeps the loops from
        // running forever on an empty copy.
        for (int Y = 0; Y < FModel.height(); Y += std::max(1, Work->GetHeight()))
          for (int X0 = 0; X0 < FModel.width(); X0 += std::max(1, Work->GetWidth()))
            Work->CopyRectTo(Model, 0, 0, X0, Y, Work->GetWidth(), Work->GetHeight());
        break;
      }
    }
    Img1->UnlockUpdateQuiet();
    Img1->Update();
    // Done after the update, when the zoomed size belongs to the new bitmap. An image 480 x 360 in
    // a 480 x 270 view starts at 0, 45.
    if (Style == 2)
      Img1->SetViewXY((Img1->ZoomedWidth() - Img1->ClientWidth()) / 2, (Img1->ZoomedHeight() - Img1->ClientHeight()) / 2);
    // The zoom at this point is the base for the steps in FormKeyDown and the value that Space
    // returns to.
    InitialZoom = Img1->Zoom();
    Img1->Invalidate();
  } catch (...) {
    // An exception can leave the view locked, and a locked preview would no longer follow changes,
    // so all locks are released.
    while (Img1->LockUpdateCount() > 0)
      Img1->UnlockUpdateQuiet();
  }
}

void TWallPaperWindow::BKColorClick() {
  if (!BKColor->Pick())
    return;
  FColor = BKColor->Color();
  StyleListChange();
}

// Only a failure is reported; success shows no message.
void TWallPaperWindow::Report(bool Done) {
  if (!Done && FApp && FApp->GetMessager())
    FApp->GetMessager()->MessageDlg(MyStringCollection->S02(), mtWarning, mbOKOnly);
}

void TWallPaperWindow::BntOKClick() {
  bool Done = false;
  try {
    SetDesktopColor(FColor);
    if (MainWin)
      MainWin->ShowBusyCursor();
    if (FApp && !ImageView->IsEmpty()) {
      switch (StyleList->currentIndex()) {
      case 0: Done = FApp->MakeWallpaperCentered(ImageView.get(), WorkView.get()); break;
      case 1: Done = FApp->MakeWallpaperFitted(ImageView.get(), WorkView.get()); break;
      case 3: Done = FApp->MakeWallpaperTiled(ImageView.get(), WorkView.get()); break;
      // The cover style needs what the user sees, so scroll position, zoom and bitmap size are
      // converted from the model's scale into a scale and two fractions for the real screen.
      default: {
        const TCoverView V = CoverView(Img1->ViewX(), Img1->ViewY(), Img1->Zoom(),
                                       {Img1->PxBitmap()->GetWidth(), Img1->PxBitmap()->GetHeight()},
                                       ImageView->PxBitmap()->GetWidth(), ScreenSize().width(), FModel.width());
        Done = FApp->MakeWallpaperAsSeen(ImageView.get(), WorkView.get(), V.Scale, V.VertFraction,
                                         V.HorzFraction);
        break;
      }
      }
    }
  } catch (...) {
    Done = false;
  }
  // Placed after the catch so that the cursor is also put back when setting the wallpaper throws.
  if (MainWin)
    MainWin->HideBusyCursor();
  Report(Done);
  // The window closes with accept even after a failure, so its result doesn't tell whether the
  // wallpaper was changed.
  accept();
}

void TWallPaperWindow::BntClearClick() {
  bool Done = false;
  try {
    SetDesktopColor(FColor);
    QWidget *Owner = MainWin;
    // With the viewer in full screen the message belongs to the active window, if there is one,
    // and otherwise to the main window.
    if (FApp && FApp->Viewer().IsFullScreen())
      Owner = QApplication::activeWindow() ? QApplication::activeWindow() : Owner;
    auto Waiting = std::make_unique<TWaitingMessageWindow>(Owner);
    Waiting->MessageLabel->setText(MyStringCollection->S01());
    Waiting->show();
    // Painted at once because the call below keeps the thread busy. User input is held back so
    // that a second click can't enter this handler again. The message window goes away at the end
    // of the try block, before Report.
    Waiting->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Done = SetDesktopWallpaper(QString(), false, false);
  } catch (...) {
    Done = false;
  }
  Report(Done);
  accept();
}

// QDialog's accept and reject both end here, so the style is remembered after Close and Escape as
// well as after setting the wallpaper.
void TWallPaperWindow::done(int R) {
  if (StyleList->currentIndex() >= 0 && FApp && FApp->OwnerWindow())
    FApp->OwnerWindow()->ProgramSettings()->WallpaperStyle = StyleList->currentIndex();
  QDialog::done(R);
}

bool TWallPaperWindow::eventFilter(QObject *Watched, QEvent *E) {
  if (E->type() == QEvent::KeyPress && (Watched == Img1 || Watched == Img1->viewport())) {
    // A handled key stops here and doesn't reach the view's own key handling.
    if (FormKeyDown(static_cast<QKeyEvent *>(E)->key()))
      return true;
  }
  return QDialog::eventFilter(Watched, E);
}

// Shared by the event filter, keyPressEvent and the mouse wheel; true means the key was used.
// Escape works in every style, the rest only in cover and once StyleListChange has set
// InitialZoom.
bool TWallPaperWindow::FormKeyDown(int Key) {
  if (Key == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (StyleList->currentIndex() != 2 || !(InitialZoom > 0))
    return false;
  // Zooming keeps to the middle of the view, for the wheel too, whatever the pointer's position.
  const int CX = Img1->ClientWidth() / 2, CY = Img1->ClientHeight() / 2;
  switch (Key) {
  case Qt::Key_Plus: Img1->ZoomAt(CX, CY, CoverZoomStep(Img1->Zoom(), InitialZoom, true)); return true;
  case Qt::Key_Minus: Img1->ZoomAt(CX, CY, CoverZoomStep(Img1->Zoom(), InitialZoom, false)); return true;
  case Qt::Key_Space:
    if (Img1->Zoom() != InitialZoom)
      Img1->ZoomAt(CX, CY, InitialZoom);
    return true;
  // The arrows move the visible part, so the image itself shifts the other way, by 5 pixels a
  // press.
  case Qt::Key_Left: Img1->SetViewX(Img1->ViewX() - 5); return true;
  case Qt::Key_Right: Img1->SetViewX(Img1->ViewX() + 5); return true;
  case Qt::Key_Up: Img1->SetViewY(Img1->ViewY() - 5); return true;
  case Qt::Key_Down: Img1->SetViewY(Img1->ViewY() + 5); return true;
  default: return false;
  }
}

void TWallPaperWindow::keyPressEvent(QKeyEvent *E) {
  if (!FormKeyDown(E->key()))
    QDialog::keyPressEvent(E);
}

void TWallPaperWindow::Img1MouseWheel(bool Up) {
  FormKeyDown(Up ? Qt::Key_Plus : Qt::Key_Minus);
}

void TWallPaperWindow::Img1DrawBackBuffer() {
  if (Taskbar.Size < 1 || FModel.isEmpty())
    return;
  TBitmap *Back = Img1->BackBuffer();
  const int S = StripThickness(FModel.width(), Taskbar.Size, ScreenSize().width());
  const QSize Client(Img1->ClientWidth(), Img1->ClientHeight());
  // Cut to the back buffer, so the copy below holds only pixels that exist there.
  const QRect R = StripRect(Taskbar, S, Client).intersected(QRect(0, 0, Back->Width(), Back->Height()));
  if (R.isEmpty())
    return;
  // Lightened through gamma 2.5.
  static const std::array<uint8_t, 256> Lighter = [] {
    std::array<uint8_t, 256> T{};
    // The ends stay as they are and dark values gain the most: 0 gives 0, 64 gives 147, 255 gives
    // 255.
    for (int I = 0; I < 256; ++I)
      T[size_t(I)] = uint8_t(std::lround(std::pow(I / 255.0, 1 / 2.5) * 255));
    return T;
  }();
  const TBitmap &Shown = *Back;
  // A separate copy in 32 bits per pixel, which the loop needs to treat each row as QRgb values.
  QImage Strip = Shown.Image().copy(R).convertToFormat(QImage::Format_RGB32);
  for (int Y = 0; Y < Strip.height(); ++Y) {
    auto *Row = reinterpret_cast<QRgb *>(Strip.scanLine(Y));
    for (int X = 0; X < Strip.width(); ++X)
      Row[X] = qRgb(Lighter[size_t(qRed(Row[X]))], Lighter[size_t(qGreen(Row[X]))], Lighter[size_t(qBlue(Row[X]))]);
  }
  QPainter *P = Back->Canvas()->Painter();
  if (!P)
    return;
  P->save();
  // The strip replaces the pixels under it instead of being blended with them.
  P->setCompositionMode(QPainter::CompositionMode_Source);
  P->drawImage(R.topLeft(), Strip);
  P->setPen(QPen(Qt::white, 1));
  const int W = Client.width(), H = Client.height();
  // Edges are 0 bottom, 1 right, 2 top and otherwise left. One line marks the inner side of the
  // bar and one the screen edge: at the bottom, H = 270 and S = 12 give rows 258 and 269.
  switch (Taskbar.Edge) {
  case 0:
    P->drawLine(0, H - S, W - 1, H - S);
    P->drawLine(0, H - 1, W - 1, H - 1);
    break;
  case 1:
    P->drawLine(W - S, 0, W - S, H - 1);
    P->drawLine(W - 1, 0, W - 1, H - 1);
    break;
  case 2:
    P->drawLine(0, S, W - 1, S);
    P->drawLine(0, 0, W - 1, 0);
    break;
  default:
    P->drawLine(S, 0, S, H - 1);
    P->drawLine(0, 0, 0, H - 1);
    break;
  }
  // The painter belongs to the back buffer's canvas, so its pen and composition mode are put back
  // for whoever draws next.
  P->restore();
}
