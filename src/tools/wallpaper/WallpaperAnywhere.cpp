/*
 * Lets the user lay pictures over a monitor-sized coloured canvas, mask and fade them, then save
 * the result or set it as desktop wallpaper. Added files go through the shared scratch view
 * tmpImgx into ImgV objects, and each object carries what is needed to rebuild it: file path as
 * name, mask cell as line spacing, last rendered size as user values 1 and 2. Resizing, choosing a
 * mask or changing the background leads to updateImageObject, which starts again from the source
 * picture. Timer1 finds the resized objects, and the slider and mask list act on a single selected
 * object. Save and Set both draw through RenderComposition, independent of the zoom on screen.
 */
#include "WallpaperAnywhere.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/WaitingMessageWindow.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "browser/WallpaperFile.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "controls/ImgView.h"
#include "editing/FrameMask.h"
#include "editing/ViewerImageCopy.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/ColorSelectPanel.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/VirtualKeys.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/wallpaper/WallpaperCompose.h"

using namespace wallpaper;

namespace {

QPushButton *Button(QWidget *Parent, const char *Name, const char *Text) {
  auto *B = new QPushButton(QString::fromUtf8(Text), Parent);
  B->setObjectName(QString::fromLatin1(Name));
  return B;
}

} // namespace

TWallpaperAnywhere::TWallpaperAnywhere(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("WallpaperAnywhere"));
  setWindowTitle(QStringLiteral("Set Wallpaper Anywhere on Desktop"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *Texts[] = {"Inserting Images...", "Setting Desktop Wallpaper ...", "Clearing Desktop Wallpaper ...",
                         "The desktop wallpaper could not be changed on this desktop."};
  // The texts become properties S01 to S04 (I = 0 gives "S01"), so their order in Texts must match
  // the S01() to S04() calls further down.
  for (int I = 0; I < 4; ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));
  // The controls must exist before ApplyLanguage and SetBackground, which both work on them.
  BuildControls();
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // FormCreate.
  SetBackground(ComposerStartColor(GetDesktopColor()));
  const bool DarkSkin =
      FApp && FApp->OwnerWindow() && FApp->OwnerWindow()->ProgramSettings()->SkinNewNo == 10;
  ImgV->SetBackground(DarkSkin ? RGB(128, 128, 128) : RGB(192, 192, 192));
  const QSize Canvas = CanvasSize();
  // The canvas bitmap has the size of the final picture, so object positions and sizes are already
  // in wallpaper pixels and need no conversion when rendered.
  ImgV->PxBitmap()->Allocate(Canvas.width(), Canvas.height(), pxRGB24);
  ImgV->PxBitmap()->Fill(FColor);
  ImgV->Update();
  if (const QScreen *S = Owner && Owner->screen() ? Owner->screen() : QGuiApplication::primaryScreen()) {
    const QRect M = S->availableGeometry();
    // This is the size the window has when it is no longer maximized: an available area of 1920 x
    // 1040 gives 1536 x 780, centred by the move below.
    resize(int(std::lround(M.width() * 0.8)), int(std::lround(M.height() * 0.75)));
    move(M.center() - rect().center());
  }
  setWindowState(windowState() | Qt::WindowMaximized);
  FillMaskList();
  ImgV->ShareBitmaps = false;
  ImgV->SetViewXY(1000000 / 2, 1000000 / 2);
}

TWallpaperAnywhere::~TWallpaperAnywhere() {
  Timer1->stop();
  // The canvas goes back before the preview window that holds it is freed.
  if (FPreview)
    ImgV->setParent(FCanvasHolder);
}

void TWallpaperAnywhere::BuildControls() {
  FCanvasHolder = new QWidget(this);
  FCanvasLayout = new QVBoxLayout(FCanvasHolder);
  FCanvasLayout->setContentsMargins(0, 0, 0, 0);
  ImgV = new TImgVect(FCanvasHolder);
  ImgV->setObjectName(QStringLiteral("ImgV"));
  ImgV->SetObjectMouseMode(vmSelect);
  ImgV->OnSelectObject = [this](QObject *) { ImgVSelectObject(); };
  // While the left button is down Timer1Timer does nothing, so an object being stretched is not
  // rebuilt at every size in between.
  ImgV->OnMouseDown = [this](QObject *, TMouseButton B, TShiftState, int, int) {
    if (B == mbLeft)
      MouseDownOnCanvas = true;
  };
  ImgV->OnMouseUp = [this](QObject *, TMouseButton B, TShiftState, int, int) {
    if (B == mbLeft)
      MouseDownOnCanvas = false;
  };
  // Delete on the canvas acts like the Remove button; setting Key to 0 marks the key as used.
  ImgV->OnKeyDown = [this](QObject *, int &Key, TShiftState) {
    if (Key == VK_DELETE) {
      Bnt_RemoveClick();
      Key = 0;
    }
  };
  FCanvasLayout->addWidget(ImgV);
  // The label lies over the canvas and belongs to no layout, so PlaceProcessingLabel has to
  // position it by hand.
  ProcessingLabel = new QLabel(QStringLiteral("Updating the image, please wait..."), FCanvasHolder);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  ProcessingLabel->setAlignment(Qt::AlignCenter);
  ProcessingLabel->setAutoFillBackground(true);
  ProcessingLabel->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border: 1px solid gray; padding: 12px 24px; }"));
  ProcessingLabel->hide();

  MView2 = new TImgMView(this);
  MView2->setObjectName(QStringLiteral("MView2"));
  MView2->ThumbWidth = MView2->ThumbHeight = 80;
  MView2->StoreType = ityThumbnail;
  MView2->Background = Qt::white;
  MView2->SelectionColor = Qt::red;
  MView2->SelectionWidth = 6;
  MView2->ShowFileNames = false;
  MView2->BottomGap = 6;
  MView2->SetGridWidth(3);
  // Wide enough for the three columns set above plus 24 pixels: with a HorizBorder of 2 that is 3
  // * (80 + 4) + 24 = 276. Change it together with the grid width.
  MView2->setFixedWidth(3 * (MView2->ThumbWidth + 2 * MView2->HorizBorder) + 24);
  MView2->OnImageSelect = [this](TImgMView *, int I) { MView2ImageSelect(I); };
  // Writes the two-digit cell number over each thumbnail, "00" for the blank cell and "03" for the
  // third mask file.
  MView2->OnImageDraw = [](TImgMView *, int I, QPainter &P, const QRect &Cell) {
    P.save();
    P.setPen(Qt::black);
    P.setFont(QFont(QStringLiteral("Verdana"), 10));
    P.drawText(Cell.left() + 32, Cell.top() + 32 + P.fontMetrics().ascent(), QStringLiteral("%1").arg(I, 2, 10, QLatin1Char('0')));
    P.restore();
  };
  // Without tracking, Qt sends mouse moves only while a button is held, and eventFilter could not
  // give the list the focus on hover.
  MView2->viewport()->setMouseTracking(true);
  MView2->viewport()->installEventFilter(this);

  Bnt_Add = Button(this, "Bnt_Add", "Add");
  Bnt_Remove = Button(this, "Bnt_Remove", "Remove");
  Bnt_Remove->setEnabled(false);
  BackgroundLabel = new QLabel(QStringLiteral("Background"), this);
  BackgroundLabel->setObjectName(QStringLiteral("BackgroundLabel"));
  BackgroundColor = new TColorSelectPanel(this);
  BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
  BackgroundColor->setToolTip(QStringLiteral("Background Color"));
  BackgroundColor->OnClick = [this] { BackgroundColorClick(); };
  BackgroundLabel->setBuddy(BackgroundColor);
  TransLabel = new QLabel(QStringLiteral("Opacity:"), this);
  TransLabel->setObjectName(QStringLiteral("TransLabel"));
  TransSlider = new QSlider(Qt::Horizontal, this);
  TransSlider->setObjectName(QStringLiteral("TransSlider"));
  TransSlider->setRange(0, 100);
  TransSlider->setValue(100);
  TransSlider->setToolTip(QStringLiteral("100"));
  TransSlider->setMinimumWidth(140);
  TransSlider->installEventFilter(this);
  TransLabel->setBuddy(TransSlider);
  BntPreView = Button(this, "BntPreView", "Hold Down to Preview");
  BntClearWallpaper = Button(this, "BntClearWallpaper", "Clear Wallpaper");
  BntSave = Button(this, "BntSave", "Save as File");
  BntSetWallPaper = Button(this, "BntSetWallPaper", "Set as Wallpaper");
  BntSetWallPaper->setDefault(true);
  BntClose = Button(this, "BntClose", "Close");

  // One scratch view serves each load and rebuild. Its content is replaced every time, so undo is
  // switched off.
  tmpImgx = std::make_unique<TImgView>();
  tmpImgx->SetZoomFilter(rfFastLinear);
  tmpImgx->Proc()->SetAutoUndo(false);
  tmpImgx->Proc()->SetUndoLimit(0);
  // The timer already runs before the dialog is visible; Timer1Timer ignores its ticks until
  // FormShow sets Shown.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();

  auto *MaskButtons = new QHBoxLayout;
  MaskButtons->setSpacing(6);
  MaskButtons->addWidget(Bnt_Add);
  MaskButtons->addWidget(Bnt_Remove);
  MaskButtons->addStretch(1);
  auto *Left = new QVBoxLayout;
  Left->setSpacing(8);
  auto *MaskTitle = new QLabel(QStringLiteral("Masks:"), this);
  MaskTitle->setObjectName(QStringLiteral("MaskLabel"));
  Left->addWidget(MaskTitle);
  Left->addWidget(MView2, 1);
  Left->addLayout(MaskButtons);
  auto *Top = new QHBoxLayout;
  Top->setSpacing(12);
  Top->addLayout(Left);
  Top->addWidget(FCanvasHolder, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->setSpacing(8);
  Bottom->addWidget(BackgroundLabel);
  Bottom->addWidget(BackgroundColor);
  Bottom->addSpacing(12);
  Bottom->addWidget(TransLabel);
  Bottom->addWidget(TransSlider);
  Bottom->addStretch(1);
  Bottom->addWidget(BntPreView);
  Bottom->addWidget(BntClearWallpaper);
  Bottom->addWidget(BntSave);
  Bottom->addWidget(BntSetWallPaper);
  Bottom->addSpacing(12);
  Bottom->addWidget(BntClose);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(12, 12, 12, 12);
  Main->setSpacing(10);
  Main->addLayout(Top, 1);
  Main->addLayout(Bottom);

  connect(Bnt_Add, &QPushButton::clicked, this, [this] { Bnt_AddClick(); });
  connect(Bnt_Remove, &QPushButton::clicked, this, [this] { Bnt_RemoveClick(); });
  // Connected after the start value of 100 was set, so building the dialog does not call
  // TransSliderChange.
  connect(TransSlider, &QSlider::valueChanged, this, [this](int V) { TransSliderChange(V); });
  // Uses pressed and released instead of clicked, because the preview lasts as long as the button
  // is held.
  connect(BntPreView, &QPushButton::pressed, this, [this] { BntPreViewMouseDown(); });
  connect(BntPreView, &QPushButton::released, this, [this] { BntPreViewMouseUp(); });
  connect(BntSetWallPaper, &QPushButton::clicked, this, [this] { BntSetWallPaperClick(); });
  connect(BntClearWallpaper, &QPushButton::clicked, this, [this] { BntClearWallpaperClick(); });
  connect(BntSave, &QPushButton::clicked, this, [this] { BntSaveClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { reject(); });
}

// The one source of the canvas size for the canvas bitmap, the preview, the placing of new
// pictures and the final rendering. Falls back to 1920 x 1080 without FApp.
QSize TWallpaperAnywhere::CanvasSize() const {
  return FApp ? FApp->MonitorSize() : QSize(1920, 1080);
}

void TWallpaperAnywhere::SetBackground(TColor Color) {
  FColor = Color;
  BackgroundColor->SetColor(Color);
}

// Fills the list so that cell 0 is a blank white square meaning "no mask" and cell N stands for
// MaskFiles[N - 1]. ApplyMask relies on this offset of one.
void TWallpaperAnywhere::FillMaskList() {
  MView2->Clear();
  MaskFiles.clear();
  TPxBitmap Empty(80, 80, pxRGB24);
  Empty.Fill(clWhite);
  MView2->SetImage(MView2->AppendImage(), &Empty);
  const QStringList Extensions =
      FApp ? FApp->Browser().GetExtensionFilter()
           : QStringList{QStringLiteral(".JPG"), QStringLiteral(".PNG"), QStringLiteral(".BMP")};
  MaskFiles = MaskFileList(DataFolder() + QStringLiteral("Mask/"), Extensions);
  for (const QString &F : MaskFiles) {
    TImgView Temp;
    try {
      Temp.IO()->LoadFromFile(F);
    } catch (...) {
    }
    // A mask that cannot be loaded still gets a cell, a white one. Skipping it would shift the
    // later cells against MaskFiles and apply the wrong masks.
    MView2->SetImage(MView2->AppendImage(), Temp.IsEmpty() ? &Empty : Temp.PxBitmap());
  }
}

// Show events can come more than once, for instance through the show() after a preview; Shown
// limits FormShow to the first.
void TWallpaperAnywhere::showEvent(QShowEvent *E) {
  QDialog::showEvent(E);
  if (!Shown)
    FormShow();
}

void TWallpaperAnywhere::FormShow() {
  const QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen();
  if (S && S->geometry().width() <= 800)
    BntPreView->hide();
  ZoomCanvasToFit();
  // Set last, since it opens the way for Timer1Timer and MView2ImageSelect, which return at once
  // while it is false.
  Shown = true;
}

void TWallpaperAnywhere::resizeEvent(QResizeEvent *E) {
  QDialog::resizeEvent(E);
  // A narrow window keeps the mask list's room: its buttons shrink to "+" and "-".
  const bool Narrow = width() <= 1024;
  Bnt_Add->setText(Narrow ? QStringLiteral("+") : QStringLiteral("Add"));
  Bnt_Remove->setText(Narrow ? QStringLiteral("-") : QStringLiteral("Remove"));
  for (QPushButton *B : {Bnt_Add, Bnt_Remove}) {
    B->setMinimumWidth(Narrow ? 20 : 0);
    B->setMaximumWidth(Narrow ? 20 : QWIDGETSIZE_MAX);
  }
  PlaceProcessingLabel();
  // During a preview ImgV sits in the preview window at 100 percent, and fitting it here would
  // spoil that zoom.
  if (!FPreview)
    ZoomCanvasToFit();
}

void TWallpaperAnywhere::PlaceProcessingLabel() {
  // The label must take its text's size first, as the centring uses it: a holder 1000 wide and a
  // label 300 wide give a left edge of 500 - 150 = 350.
  ProcessingLabel->adjustSize();
  ProcessingLabel->move(FCanvasHolder->width() / 2 - ProcessingLabel->width() / 2,
                        FCanvasHolder->height() / 2 - ProcessingLabel->height() / 2);
}

void TWallpaperAnywhere::ZoomCanvasToFit() {
  const QSize Picture(ImgV->PxBitmap()->GetWidth(), ImgV->PxBitmap()->GetHeight());
  ImgV->SetZoom(CanvasFitZoom(Picture, {ImgV->ClientWidth(), ImgV->ClientHeight()}));
}

void TWallpaperAnywhere::keyPressEvent(QKeyEvent *E) {
  if (E->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(E);
}

// Gives the slider or the mask list the focus when the mouse passes over it, and replaces the
// slider's own wheel handling.
bool TWallpaperAnywhere::eventFilter(QObject *Watched, QEvent *E) {
  if (E->type() == QEvent::Enter || E->type() == QEvent::MouseMove) {
    if (Watched == TransSlider && E->type() == QEvent::Enter)
      SafeSetFocus(TransSlider);
    else if (Watched == MView2->viewport() && !MView2->hasFocus())
      SafeSetFocus(MView2);
  } else if (Watched == TransSlider && E->type() == QEvent::Wheel) {
    // Wheel down raises the opacity, wheel up lowers it.
    const int Delta = static_cast<QWheelEvent *>(E)->angleDelta().y();
    // QSlider keeps the value within 0 to 100, so a step up from 95 ends at 100. The change
    // reaches the object through valueChanged and TransSliderChange.
    TransSlider->setValue(TransSlider->value() + (Delta < 0 ? 10 : -10));
    // Stops the event here; otherwise the slider would also move by its own wheel step.
    return true;
  }
  return QDialog::eventFilter(Watched, E);
}

// Fills tmpImgx with the picture of a file. If the viewer is showing that same file, its image is
// copied in place of a new read from disk. Loading may throw, and both callers catch that.
void TWallpaperAnywhere::LoadImageToTemp(const QString &FileName) {
  // Cleared first, so that a load which brings nothing cannot leave the previous picture to be
  // taken for this one.
  tmpImgx->Clear();
  if (FApp && !FApp->Viewer().GetImg().IsEmpty() &&
      FileName.compare(FApp->Viewer().GetCurrentFile(), Qt::CaseInsensitive) == 0) {
    CopyViewerImageTo(FApp->Viewer(), *tmpImgx);
    return;
  }
  if (FApp)
    FApp->Viewer().LoadFileIntoView(FileName, tmpImgx.get(), 0);
  else
    tmpImgx->IO()->LoadFromFile(FileName);
}

// Adds one picture as a new object and leaves it as the only selected one. Handle -1 addresses the
// settings from which AddNewObject makes the object, so they must all be set before that call.
// Errors end here, which lets Bnt_AddClick go on with the next file.
void TWallpaperAnywhere::addAFile(const QString &FileName) {
  try {
    if (!FileExistsNotDir(FileName))
      return;
    LoadImageToTemp(FileName);
    TPxBitmap *B = tmpImgx->PxBitmap();
    if (!tmpImgx->IsEmpty()) {
      const TResample R = AddedResample({B->GetWidth(), B->GetHeight()});
      tmpImgx->Proc()->Resample(R.Width, R.Height, rfLanczos3);
    }
    // Each side is judged alone, after the resampling: an empty picture becomes a 50 x 50 object,
    // and a bitmap of 2 x 40 gets 50 x 40.
    const int C = tmpImgx->IsEmpty() || B->GetWidth() < 3 ? 50 : B->GetWidth();
    const int E = tmpImgx->IsEmpty() || B->GetHeight() < 3 ? 50 : B->GetHeight();
    ImgV->SetObjectKind(-1, okBitmap);
    ImgV->SetObjectBitmap(-1, tmpImgx->IsEmpty() ? nullptr : B);
    tmpImgx->Clear();
    ImgV->SetObjectName(-1, FileName);
    if (TPxVSoftShadow *S = ImgV->GetObjectSoftShadow(-1))
      *S = TPxVSoftShadow{false, 0, 0, 0, 0};
    // 255 is fully opaque and corresponds to 100 on the slider.
    ImgV->SetObjectTransparency(-1, 255);
    ImgV->SetObjectWidth(-1, C);
    ImgV->SetObjectHeight(-1, E);
    // Records the size the bitmap was made for. As it equals the object's size, Timer1Timer leaves
    // the new object alone until the user resizes it.
    ImgV->SetObjectUserValue1(-1, C);
    ImgV->SetObjectUserValue2(-1, E);
    // Line spacing holds the mask cell of a picture object; 0 means no mask.
    ImgV->SetObjectLineSpacing(-1, 0);
    ImgV->SetObjectStyleOption(-1, false);
    ImgV->SetObjectBrushStyle(-1, bsSolid);
    const QPoint P = AddedPosition(CanvasSize(), {C, E}, ImgV->ObjectsCount());
    ImgV->SetObjectLeft(-1, P.x());
    ImgV->SetObjectTop(-1, P.y());
    const int H = ImgV->AddNewObject();
    // Takes the bitmap out of the settings for new objects, so the next one does not start with
    // this picture.
    ImgV->SetObjectBitmap(-1, nullptr);
    ImgV->SetObjectMouseMode(vmSelect);
    // Other objects are deselected first because SingleSelected accepts exactly one; the slider
    // and masks then act on the new picture.
    ImgV->UnselectObjects();
    ImgV->SelectObject(H);
  } catch (...) {
  }
}

// Applies the mask of cell N to tmpImgx, counting from 1: cell 3 uses MaskFiles[2]. Cell 0 and
// numbers past the list change nothing.
void TWallpaperAnywhere::ApplyMask(int N, bool HighQuality) {
  if (N < 1 || N > MaskFiles.size())
    return;
  TPxBitmap *Image = tmpImgx->PxBitmap();
  // The alpha channel goes before the mask is applied, so ApplyFrameMask gets a plain bitmap.
  if (Image->HasAlphaChannel())
    Image->RemoveAlphaChannel();
  ApplyFrameMask(*Image, MaskFiles[N - 1], FColor, HighQuality);
}

// Rebuilds an object's bitmap from its source picture at the object's present size. Starting from
// the source avoids adding up losses when an object is shrunk and then enlarged again. The
// processing label stays visible afterwards, so that it does not flicker between objects; the
// caller must hide it.
void TWallpaperAnywhere::updateImageObject(int H) {
  ProcessingLabel->show();
  ProcessingLabel->raise();
  // Painted at once, since the work below keeps the event loop from delivering a normal paint.
  ProcessingLabel->repaint();
  try {
    const QString File = ImgV->GetObjectName(H);
    if (H < 0 || !ImgV->Object(H) || !FileExistsNotDir(File))
      return;
    const int W = ImgV->GetObjectWidth(H), Ht = ImgV->GetObjectHeight(H);
    // The size is stored before loading. If the load then fails or gives nothing, the sizes
    // already match and Timer1Timer does not try again every second.
    ImgV->SetObjectUserValue1(H, W);
    ImgV->SetObjectUserValue2(H, Ht);
    LoadImageToTemp(File);
    if (tmpImgx->IsEmpty() || W < 1 || Ht < 1)
      return;
    tmpImgx->Proc()->Resample(W, Ht, rfLanczos3);
    const int Mask = ImgV->GetObjectLineSpacing(H);
    TPxBitmap *B = tmpImgx->PxBitmap();
    // The mask comes after the resampling, so it is fitted to the final size and not stretched
    // along with the picture.
    if (Mask > 0) {
      ApplyMask(Mask, true);
      MakeCornerColorTransparent(B);
    }
    ImgV->SetObjectBitmap(H, B);
    tmpImgx->Clear();
    ImgV->Update();
  } catch (...) {
  }
}

// Returns the handle of the selected object, or -1 when none or several are selected; callers take
// -1 as nothing to do.
int TWallpaperAnywhere::SingleSelected() const {
  return ImgV->SelectedObjectsCount() == 1 ? ImgV->GetSelectedObject(0) : -1;
}

// Once a second, rebuilds the objects whose size differs from the recorded one. An object made at
// 640 x 400 and dragged to 320 x 200 is rebuilt at the first tick after the mouse button is
// released.
void TWallpaperAnywhere::Timer1Timer() {
  if (!Shown || MouseDownOnCanvas || FTickRunning)
    return;
  // Keeps a second tick from starting inside a running one. The exception handler below makes sure
  // that the flag is cleared again.
  FTickRunning = true;
  try {
    Bnt_Remove->setEnabled(ImgV->SelectedObjectsCount() > 0);
    for (int I = 0; I < ImgV->ObjectsCount(); ++I) {
      const int H = ImgV->GetObjectByIndex(I);
      if (H >= 0 && (ImgV->GetObjectWidth(H) != ImgV->GetObjectUserValue1(H) ||
                     ImgV->GetObjectHeight(H) != ImgV->GetObjectUserValue2(H)))
        updateImageObject(H);
    }
  } catch (...) {
  }
  ProcessingLabel->hide();
  FTickRunning = false;
}

// Brings the mask list and the slider in line with the object just selected. The two syncing flags
// stop their handlers from treating this as user input.
void TWallpaperAnywhere::ImgVSelectObject() {
  Bnt_Remove->setEnabled(ImgV->SelectedObjectsCount() > 0);
  const int H = SingleSelected();
  if (H < 0)
    return;
  ImgV->MoveObjectInZOrder(H, -1);
  const int Mask = ImgV->GetObjectLineSpacing(H);
  if (Mask >= 0 && Mask < MView2->ImageCount()) {
    // Without the flag, showing the object's mask could pass for a new choice and rebuild the
    // bitmap for nothing.
    FSyncingMask = true;
    MView2->SetSelectedImage(Mask);
    FSyncingMask = false;
  }
  // Slider steps are coarser than the stored opacity: 127 shows as 50, and writing 50 back would
  // store 128. The flag prevents that change by mere selection.
  SyncingSlider = true;
  TransSlider->setValue(int(std::lround(ImgV->GetObjectTransparency(H) / 255.0 * 100)));
  TransSlider->setToolTip(QString::number(TransSlider->value()));
  SyncingSlider = false;
}

// Stores the chosen cell in the selected object and rebuilds it. Cell 0 removes the mask, because
// the rebuild starts from the unmasked picture.
void TWallpaperAnywhere::MView2ImageSelect(int Index) {
  if (!Shown || FSyncingMask || Index < 0 || Index >= MView2->ImageCount())
    return;
  const int H = SingleSelected();
  if (H < 0)
    return;
  ImgV->SetObjectLineSpacing(H, Index);
  updateImageObject(H);
  ProcessingLabel->hide();
}

void TWallpaperAnywhere::TransSliderChange(int Value) {
  TransSlider->setToolTip(QString::number(Value));
  if (SyncingSlider)
    return;
  const int H = SingleSelected();
  if (H < 0)
    return;
  if (TransSlider->isVisible())
    QToolTip::showText(QCursor::pos(), QString::number(Value), TransSlider);
  // Turns percent into 0 to 255: 50 gives 127.5, rounded to 128, which ImgVSelectObject turns back
  // into 50.
  ImgV->SetObjectTransparency(H, int(std::lround(Value / 100.0 * 255)));
}

void TWallpaperAnywhere::Bnt_RemoveClick() {
  const int H = SingleSelected();
  if (H < 0)
    return;
  ImgV->RemoveObject(H);
  Bnt_Remove->setEnabled(ImgV->SelectedObjectsCount() > 0);
  ImgV->Invalidate();
}

void TWallpaperAnywhere::BackgroundColorClick() {
  if (!BackgroundColor->Pick())
    return;
  FColor = BackgroundColor->Color();
  ImgV->PxBitmap()->Fill(FColor);
  ImgV->Update();
  // Masks are applied with FColor, so the objects have to be rebuilt after FColor has its new
  // value.
  for (int I = 0; I < ImgV->ObjectsCount(); ++I)
    updateImageObject(ImgV->GetObjectByIndex(I));
  ProcessingLabel->hide();
}

void TWallpaperAnywhere::Bnt_AddClick() {
  try {
    if (!FApp)
      return;
    std::unique_ptr<TOpenImgDialog> Dialog = FApp->CreateOpenDialog(this, true);
    if (!Dialog)
      return;
    if (FolderExistsQuiet(FApp->Browser().GetCurrentFolder()))
      Dialog->InitialDir = FApp->Browser().GetCurrentFolder();
    if (!Dialog->Execute())
      return;
    // Files is empty when the dialog reports its choice in FileName only.
    QStringList Files = Dialog->Files.isEmpty() ? QStringList{Dialog->FileName} : Dialog->Files;
    Dialog.reset();
    // Sorted by name, so pictures are added in a predictable order, which AddedPosition also
    // depends on through the object count.
    std::sort(Files.begin(), Files.end());
    QProgressDialog Progress(MyStringCollection->S01(), QStringLiteral("Cancel"), 0, 100, this);
    Progress.setWindowTitle(QStringLiteral("Processing"));
    Progress.setWindowFlags(Progress.windowFlags() | Qt::WindowStaysOnTopHint);
    Progress.setMinimumDuration(0);
    Progress.setValue(0);
    Progress.show();
    for (int I = 0; I < Files.size(); ++I) {
      addAFile(Files[I]);
      // Three files give 33, 66 and 100.
      Progress.setValue(int((I + 1) * 100 / Files.size()));
      // Lets the progress window react to Cancel. Pictures added before cancelling stay on the
      // canvas.
      QCoreApplication::processEvents();
      if (Progress.wasCanceled())
        break;
    }
    Progress.setValue(100);
  } catch (...) {
  }
}

// Shows the composition in full size by moving the canvas control itself into a frameless window
// on top. Zoom, view position and selection are saved first for BntPreViewMouseUp to restore.
void TWallpaperAnywhere::BntPreViewMouseDown() {
  if (FPreview)
    return;
  const QSize Canvas = CanvasSize();
  FSavedZoom = ImgV->Zoom();
  FSavedX = ImgV->ViewX();
  FSavedY = ImgV->ViewY();
  // Must be read before UnselectObjects below, which clears the selection so that the preview
  // shows none.
  FSavedObject = SingleSelected();
  FPreview = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  FPreview->setObjectName(QStringLiteral("WallpaperPreview"));
  FPreview->setGeometry(0, 0, Canvas.width(), Canvas.height());
  ImgV->setParent(FPreview.get());
  ImgV->UnselectObjects();
  ImgV->setFrameShape(QFrame::NoFrame);
  ImgV->setGeometry(0, 0, Canvas.width(), Canvas.height());
  ImgV->SetZoomDirect(100);
  // setParent hides a widget, so the canvas has to be shown again, here and on its way back.
  ImgV->show();
  FPreview->show();
  FPreview->setCursor(Qt::BlankCursor);
}

void TWallpaperAnywhere::BntPreViewMouseUp() {
  if (!FPreview)
    return;
  // The canvas has to leave FPreview before the reset below, because a QWidget deletes its
  // children with itself.
  ImgV->setParent(FCanvasHolder);
  ImgV->setFrameShape(QFrame::StyledPanel);
  // Changing the parent took the canvas out of its layout, so it is put back to follow the
  // dialog's size again.
  FCanvasLayout->insertWidget(0, ImgV);
  ImgV->show();
  ImgV->SetZoomDirect(FSavedZoom);
  ImgV->SetViewXY(FSavedX, FSavedY);
  // The handle is checked again in case the object no longer exists.
  if (FSavedObject >= 0 && ImgV->Object(FSavedObject))
    ImgV->SelectObject(FSavedObject);
  FPreview.reset();
  show();
  activateWindow();
  unsetCursor();
}

// Draws the wallpaper into Target at full canvas size: background colour, then the objects, as
// 24-bit without alpha. Returns false only when the canvas size is empty.
bool TWallpaperAnywhere::RenderComposition(TImgView &Target) {
  const QSize Canvas = CanvasSize();
  if (Canvas.isEmpty())
    return false;
  TPxBitmap *B = Target.PxBitmap();
  B->Allocate(Canvas.width(), Canvas.height(), pxRGB24);
  B->Fill(FColor);
  ImgV->DrawObjectsToBitmap(B, false);
  if (B->HasAlphaChannel())
    B->RemoveAlphaChannel();
  Target.Update();
  return true;
}

// Runs Work behind a waiting window and returns its result. An exception counts as failure, and a
// failure is reported with S04 if a messager exists.
bool TWallpaperAnywhere::WithWaitingMessage(const QString &Text, const std::function<bool()> &Work) {
  bool Done = false;
  auto Waiting = std::make_unique<TWaitingMessageWindow>(this);
  try {
    Waiting->MessageLabel->setText(Text);
    Waiting->show();
    Waiting->repaint();
    // Lets the waiting window appear while clicks and keys are held back, so the user cannot start
    // a second action before Work runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Done = Work();
  } catch (...) {
    Done = false;
  }
  // The waiting window is closed before the warning opens, so the two are not on screen together.
  Waiting.reset();
  if (!Done && FApp && FApp->GetMessager())
    FApp->GetMessager()->MessageDlg(MyStringCollection->S04(), mtWarning, mbOKOnly);
  return Done;
}

void TWallpaperAnywhere::BntSetWallPaperClick() {
  WithWaitingMessage(MyStringCollection->S02(), [this] {
    SetDesktopColor(FColor);
    TImgView Scratch;
    if (!FApp || !RenderComposition(Scratch))
      return false;
    return SaveAndSetWallpaper(&Scratch, FApp->WallpaperFileName(), false);
  });
}

void TWallpaperAnywhere::BntClearWallpaperClick() {
  WithWaitingMessage(MyStringCollection->S03(), [] { return SetDesktopWallpaper(QString(), false, false); });
}

void TWallpaperAnywhere::BntSaveClick() {
  if (!FApp)
    return;
  try {
    TImgView Scratch(this);
    Scratch.hide();
    if (MainWin)
      MainWin->ShowBusyCursor();
    RenderComposition(Scratch);
    const QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen();
    // The file carries the screen's logical resolution, or 96 if no screen is known.
    const int Dpi = S ? int(std::lround(S->logicalDotsPerInch())) : 96;
    Scratch.SetDpi(Dpi, Dpi);
    // The busy cursor covers the rendering only and is gone before the save step; the handler
    // below removes it when something throws.
    if (MainWin)
      MainWin->HideBusyCursor();
    screencapture::SaveNewImage(*FApp, FApp->OwnerWindow(), Scratch, QStringLiteral("Save As"));
  } catch (...) {
    if (MainWin)
      MainWin->HideBusyCursor();
  }
}
