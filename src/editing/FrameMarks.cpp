/*
 * Shows a strip of mask thumbnails beside a reduced copy of the viewer's image, and turns a pick
 * or a colour change into a fresh composite on that copy. The strip and Masks share one numbering,
 * filled together by LoadMasks, so the strip's selected index leads straight to a file. FormShow
 * prepares the preview once; from then on Reapply goes back to the unmasked copy before it calls
 * ApplyMask, so effects do not pile up. OK runs the inherited chain, for which ApplyChain supplies
 * the masking step. FormShow switches the viewer's automatic undo off, and BntOKClick and
 * StoreSettings switch it on again.
 */
#include "editing/FrameMarks.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/FolderScan.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "editing/FrameMask.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "slideshow/SlideShowEXE.h"

TFrameMarks::TFrameMarks(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("FrameMarks"));
  setWindowTitle(QStringLiteral("Frame Mask"));
  ImgMView1 = new TImgMView(this);
  ImgMView1->setObjectName(QStringLiteral("ImgMView1"));
  ImgMView1->ThumbWidth = ImgMView1->ThumbHeight = 80;
  ImgMView1->HorizBorder = 3;
  ImgMView1->UpperGap = ImgMView1->BottomGap = 4;
  ImgMView1->SelectionWidth = 6;
  ImgMView1->SelectionColor = Qt::red;
  ImgMView1->Background = Qt::white;
  ImgMView1->ThumbnailsBackground = ImgMView1->ThumbnailsBorderColor = QColor(226, 226, 226);
  ImgMView1->ShowFileNames = false;
  ImgMView1->SetGridWidth(3);
  ImgMView1->LayoutChanged();
  // Three cells of 80 pixels with a 3-pixel border on both sides take 258; with the 24 extra
  // pixels the minimum is 282.
  ImgMView1->setMinimumWidth(3 * (80 + 2 * 3) + 24);
  ImgMView1->OnImageDraw = [this](TImgMView *, int Index, QPainter &P, const QRect &Cell) {
    QFont F(QStringLiteral("Verdana"));
    F.setPointSize(10);
    P.setFont(F);
    P.setPen(Qt::black);
    const QPoint At(Cell.left() + ImgMView1->HorizBorder + 32,
                    Cell.top() + ImgMView1->VertBorder + ImgMView1->UpperGap + 32);
    // Padded to two digits: index 7 reads 07, index 12 stays 12.
    P.drawText(QRect(At, QSize(48, 20)), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("%1").arg(Index, 2, 10, QLatin1Char('0')));
  };
  ImgMView1->OnImageSelect = [this](TImgMView *, int Index) { ThumbSelect(Index); };
  ImgView1 = new TImgView(this);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  ImgView1->SetZoomFilter(rfFastLinear);
  ImgView1->SetScrollBars(ivsbNone);
  ImgView1->SetEnableAlphaChannel(true);
  ImgView1->SetMouseInteract({});
  ImgView1->setMinimumSize(360, 300);
  BackgroundColor = new TColorPanel(this);
  BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
  BackgroundColor->setToolTip(QStringLiteral("Background"));
  BackgroundColor->SetColor(clWhite);
  BackgroundColor->setMinimumSize(48, 22);
  BackgroundColor->OnClick = [this] { BackgroundColorClick(); };
  ProcessingLabel = new QLabel(QStringLiteral("Effect being processed, please wait..."), this);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  ProcessingLabel->hide();
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  BntOK->setEnabled(false);
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto *Top = new QHBoxLayout;
  Top->setSpacing(12);
  Top->addWidget(ImgMView1);
  Top->addWidget(ImgView1, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(new QLabel(QStringLiteral("Background"), this));
  Bottom->addWidget(BackgroundColor);
  Bottom->addSpacing(12);
  Bottom->addWidget(ProcessingLabel);
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(10);
  L->addLayout(Top, 1);
  L->addLayout(Bottom);

  if (MainWin)
    MainWin->ApplyLanguage(this);
  // Must come last: it fills the strip and also uses the preview, the colour panel and the OK
  // button.
  LoadMasks(FrameMaskFolder());
}

TFrameMarks::~TFrameMarks() = default;

// Keeps strip index and Masks index equal. A file joins both or neither, so when the second of
// three files does not load, the third becomes entry 2 in both. Calling it again starts over from
// the blank entry 0.
void TFrameMarks::LoadMasks(const QString &Folder) {
  ImgMView1->Clear();
  Masks = QStringList{QString()};
  // The tile for "no mask" is a plain white picture of thumbnail size.
  TPxBitmap None(ImgMView1->ThumbWidth, ImgMView1->ThumbHeight, pxRGB24);
  None.Fill(double(clWhite));
  ImgMView1->SetImage(ImgMView1->AppendImage(), &None);
  const QStringList Files =
      TSlideShowEXE::FolderImageFiles(Folder, ExtensionFilterFor(App().Settings().BrowserContent));
  for (const QString &File : Files) {
    TPxBitmap Mask;
    if (!LoadFrameMask(File, Mask))
      continue; // unreadable files are dropped
    const int I = ImgMView1->AppendImage();
    ImgMView1->SetImage(I, &Mask);
    ImgMView1->SetImageFileName(I, File);
    Masks << File;
  }
  ImgMView1->SetSelectedImage(-1);
  ImgView1->SetBackground(BackgroundColor->Color());
  BntOK->setEnabled(false);
}

// Gives -1 when nothing is picked or the index lies outside Masks. 0 is a valid answer and means
// no mask, so callers test for >= 0 when any pick will do.
int TFrameMarks::Selected() const {
  const int I = ImgMView1->SelectedImage();
  return I >= 0 && I < Masks.size() ? I : -1;
}

void TFrameMarks::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  if (!FShown)
    FormShow();
}

// Runs its body once per dialog. FShown is set before anything else, so a show event raised while
// the form is being placed returns at once, and Reapply does nothing until this has begun.
void TFrameMarks::FormShow() {
  if (FShown)
    return;
  FShown = true;
  ProcessingLabel->hide();
  PlaceSharedForm(this, 780, 419);
  // Lays the widgets out now, because the preview's size is measured below.
  layout()->activate();
  TImgView &V = Viewer();
  V.Proc()->SetAutoUndo(false);
  ImgView1->Proc()->SetAutoUndo(false);
  PreviewView = ImgView1;
  if (!V.IsEmpty()) {
    try {
      // The whole image, 30 pixels inside the view.
      TPxBitmap *B = V.PxBitmap();
      // A hidden view's viewport has no size yet: the laid-out widget less its frame then.
      const int F = 2 * ImgView1->frameWidth();
      const int VW = std::max(ImgView1->ClientWidth(), ImgView1->width() - F);
      const int VH = std::max(ImgView1->ClientHeight(), ImgView1->height() - F);
      TNoAutoUndo NoUndo(V.Proc());
      // Compares the two aspect ratios by cross-multiplying, in double so that large sizes cannot
      // overflow. A 1600 x 1200 image in a 630 x 430 view gives 756000 against 688000, so the
      // height decides and becomes 400; fitting by width would need 450 rows and be cut off.
      if (double(B->GetHeight()) * VW < double(B->GetWidth()) * VH)
        V.Proc()->ResampleTo(ImgView1->PxBitmap(), std::max(VW - 30, 1), -1, rfFastLinear);
      else
        V.Proc()->ResampleTo(ImgView1->PxBitmap(), -1, std::max(VH - 30, 1), rfFastLinear);
      ImgView1->Update();
      // Taken after the reduction, so Reapply returns to the small unmasked picture.
      KeepUnprocessed(*ImgView1);
    } catch (...) {
    }
  }
  BntOK->setEnabled(Selected() >= 0);
}

// Index 0 or -1 leaves View as it is, which is how "00" shows the plain image. Exceptions pass to
// the caller, but the label and the paint lock are released on the way.
void TFrameMarks::ApplyMask(int Index, TImgView &View, bool Final) {
  if (Index < 1 || Index >= Masks.size())
    return;
  TPaintLock Lock(View);
  ProcessingLabel->show();
  // Painted directly, since the compositing below keeps the event loop from doing it.
  ProcessingLabel->repaint();
  struct THide {
    QLabel *L;
    ~THide() { L->hide(); }
  } Hide{ProcessingLabel};
  TPxBitmap Mask;
  // The thumbnail stands in for a mask that no longer loads.
  if (!LoadFrameMask(Masks[Index], Mask))
    if (std::unique_ptr<TPxBitmap> Thumb = ImgMView1->ImageCopy(Index))
      Mask.Assign(Thumb.get());
  CompositeFrameMask(*View.PxBitmap(), Mask, BackgroundColor->Color(), Final);
  // The pixels were changed directly in the bitmap, so the processor and the view have to be told.
  View.Proc()->NotifyImageChanged();
  View.Update();
}

void TFrameMarks::ApplyChain(TImgView &Target, bool Final) {
  ApplyMask(Selected(), Target, Final);
}

// Restores first, then masks: picking mask 3 after mask 2 shows mask 3 alone, and picking 0 shows
// the bare image.
void TFrameMarks::Reapply() {
  if (!FShown)
    return;
  try {
    // Held over both steps, so the unmasked picture does not flash up in between.
    TPaintLock Lock(*ImgView1);
    if (ImgView1->Proc()->UndoCount() > 0)
      RestoreUnprocessed(*ImgView1);
    ApplyMask(Selected(), *ImgView1, false);
  } catch (...) {
  }
}

void TFrameMarks::ThumbSelect(int Index) {
  Q_UNUSED(Index);
  Reapply();
  BntOK->setEnabled(Selected() >= 0);
}

void TFrameMarks::BackgroundColorClick() {
  if (!PickColor(BackgroundColor))
    return;
  ImgView1->SetBackground(BackgroundColor->Color());
  if (Selected() >= 0)
    Reapply();
  BntOK->setEnabled(true);
}

void TFrameMarks::FormActivate() {
  update();
  if (Selected() >= 0)
    Reapply();
}

void TFrameMarks::changeEvent(QEvent *Event) {
  // ActivationChange also arrives when the window loses activation, hence the extra test for being
  // active.
  TEditDialog::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow())
    FormActivate();
}

bool TFrameMarks::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Enter && Watched == ImgMView1->viewport())
    ImgMView1->setFocus();
  return TEditDialog::eventFilter(Watched, Event);
}

// Nothing picked: the dialog stays open. Entry 0: accepted without touching the image. A mask: the
// chain has to succeed before the dialog closes.
void TFrameMarks::BntOKClick() {
  const int I = Selected();
  if (I < 0)
    return;
  if (I == 0) {
    accept();
    return;
  }
  // Both buttons stay off while the chain runs, so it cannot be started twice or cancelled
  // halfway; a failure turns them on again for another try.
  BntOK->setEnabled(false);
  BntCancel->setEnabled(false);
  TBusyScope Busy;
  if (!OkWithChain()) {
    BntOK->setEnabled(true);
    BntCancel->setEnabled(true);
    return;
  }
  Viewer().Proc()->SetAutoUndo(true);
  accept();
}

void TFrameMarks::StoreSettings() {
  Viewer().Proc()->SetAutoUndo(true);
  Document().UpdateUndoRedoCommands();
  ImgView1->Clear();
}
