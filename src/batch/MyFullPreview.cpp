/*
 * Shows two bitmaps side by side over a whole monitor, with an overlay view that can cover the
 * left one. The owner fills in the sizes, captions, bitmaps, centre point and start zoom before
 * showing the dialog. The first show lays out the panels, then puts both views at the start
 * position and only after that sets Ready. From then on a move in one view is passed to the other
 * through Sync. Closing runs through done(), which first copies the position back to the owner's
 * views.
 */
#include "MyFullPreview.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "batch/BatchPageWidgets_p.h"
#include "batch/fIOPreviews.h"
#include "controls/ImgView.h"
#include "imagecore/PxDefs.h"
#include "platform/WindowPlacement.h"

using namespace batchpage;

namespace {

TImgView *FullView(QWidget *Parent, const char *Name) {
  auto *V = new TImgView(Parent);
  V->setObjectName(QString::fromLatin1(Name));
  V->SetBackground(TColor(0xC8C8C8));
  V->SetEnableAlphaChannel(true);
  V->SetScrollBars(ivsbNone);
  // Mouse scrolling starts switched off; MouseInteractTimer turns it on shortly after activation.
  V->SetMouseInteract({});
  return V;
}

// Origin that puts image point P in the middle of a client extent at Zoom.
int OriginFor(int P, double Zoom, int Client) {
  // Example: P = 500 at 200 % lies at 1000 zoomed pixels; in a client 800 wide the origin becomes
  // 1000 - 400 = 600. A point near the edge gives a negative origin.
  return int(std::lround(P * Zoom / 100)) - Client / 2;
}

} // namespace

TMyFullPreview::TMyFullPreview(QWidget *Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("MyFullPreview"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(40);
  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Label3 = Label(Panel1, "Label3", "Original file size:");
  oldFileSizeText = iopreviews::SizeLabel(Panel1, "oldFileSizeText");
  Label24 = Label(Panel1, "Label24", "New file size:");
  NewFileSizeText = iopreviews::SizeLabel(Panel1, "NewFileSizeText");
  BntClose = Button(Panel1, "BntClose", "Close");
  ControlPanel = new QWidget(Panel1);
  ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
  // Sets the five button pointers, so it must come before the loop and the connections that use
  // them.
  iopreviews::ZoomButtons(ControlPanel, BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview);
  int X = 0;
  for (QToolButton *B : {BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview}) {
    B->setGeometry(X, 4, 30, 30);
    X += 34;
  }
  // Five steps of 34 leave X at 170, the width the centring in Panel1Resize works with.
  ControlPanel->setFixedSize(X, 38);
  LabelLeft = Label(Panel3, "LabelLeft", "Before");
  LabelRight = Label(Panel3, "LabelRight", "After");
  ZoomLabel = Label(Panel3, "ZoomLabel", "100%");
  for (QLabel *L : {LabelLeft, LabelRight, ZoomLabel})
    L->setAlignment(Qt::AlignCenter);
  Img1 = FullView(Panel3, "Img1");
  Img2 = FullView(Panel3, "Img2");
  Img3 = FullView(Panel3, "Img3");
  Img3->hide();
  MouseInteractTimer = new QTimer(this);
  MouseInteractTimer->setSingleShot(true);
  // The panels have no layouts; their Resize events, caught in eventFilter, place the children by
  // hand.
  Panel1->installEventFilter(this);
  Panel3->installEventFilter(this);

  if (UseSavePreviewTexts) {
    if (!SavePreviewMessages[13].isEmpty())
      Label3->setText(SavePreviewMessages[13]);
    if (!SavePreviewMessages[14].isEmpty())
      Label24->setText(SavePreviewMessages[14]);
    if (!SavePreviewMessages[20].isEmpty())
      BntClose->setText(SavePreviewMessages[20]);
  }
  // The whole monitor of the main window.
  QScreen *Screen = MainFormScreen();
  setGeometry(Screen ? Screen->geometry() : QRect(0, 0, 1024, 768));

  connect(BntClose, &QPushButton::clicked, this, [this] { reject(); });
  iopreviews::ConnectZoomButtons(BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, *Img1, *Img2);
  // Pressed and released are used instead of clicked because the overlay lasts only while the
  // button is held.
  connect(BntOverPreview, &QToolButton::pressed, this, [this] { BntOverPreviewMouseDown(); });
  connect(BntOverPreview, &QToolButton::released, this, [this] { BntOverPreviewMouseUp(); });
  connect(MouseInteractTimer, &QTimer::timeout, this, [this] {
    for (TImgView *V : {Img1, Img2, Img3})
      V->SetMouseInteract(miScroll);
  });
  iopreviews::WireViews(*Img1, *Img2, [this] { reject(); });
}

TMyFullPreview::~TMyFullPreview() {
  // Lets go of the shared bitmaps while the views still exist; the base class deletes the child
  // views only after this body.
  for (TImgView *V : {Img1, Img2, Img3})
    V->SetSharedBitmap(nullptr);
}

void TMyFullPreview::SetBitmaps(TPxBitmap *Left, TPxBitmap *Right) {
  Img1->SetSharedBitmap(Left);
  Img2->SetSharedBitmap(Right);
  // The overlay holds the right image too, so it can cover the left half with the result.
  Img3->SetSharedBitmap(Right);
}

void TMyFullPreview::SetTexts(const QStringList &Hints, const QString &Left, const QString &Right) {
  QToolButton *Buttons[] = {BntOriginalSize, BestFit, BntZoomIn, BntZoomOut, BntOverPreview};
  // Hints follow the button order above; a shorter list leaves the remaining tool tips alone and
  // extra entries are ignored.
  for (int I = 0; I < 5 && I < Hints.size(); ++I)
    Buttons[I]->setToolTip(Hints[I]);
  LabelLeft->setText(Left);
  LabelRight->setText(Right);
}

bool TMyFullPreview::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Resize) {
    if (Watched == Panel1)
      Panel1Resize();
    else if (Watched == Panel3)
      Panel3Resize();
  }
  return QDialog::eventFilter(Watched, Event);
}

void TMyFullPreview::Panel1Resize() {
  const int W = Panel1->width(), H = Panel1->height();
  BntClose->adjustSize();
  BntClose->move(W - 6 - BntClose->width(), (H - BntClose->height()) / 2);
  ControlPanel->move((W - ControlPanel->width()) / 2, (H - ControlPanel->height()) / 2);
  for (QLabel *L : {Label3, oldFileSizeText, Label24, NewFileSizeText})
    L->adjustSize();
  // The left pair is placed from right to left, outward from the buttons. With W = 1920 the 170
  // wide ControlPanel sits at 875, so the old size ends at 855 and the new size's caption starts
  // at 1065.
  const int Left = ControlPanel->x() - 20;
  oldFileSizeText->move(Left - oldFileSizeText->width(), (H - oldFileSizeText->height()) / 2);
  Label3->move(oldFileSizeText->x() - 6 - Label3->width(), (H - Label3->height()) / 2);
  const int Right = ControlPanel->x() + ControlPanel->width() + 20;
  Label24->move(Right, (H - Label24->height()) / 2);
  NewFileSizeText->move(Right + Label24->width() + 6, (H - NewFileSizeText->height()) / 2);
}

void TMyFullPreview::Panel3Resize() {
  const int W = Panel3->width(), H = Panel3->height();
  ZoomLabel->setGeometry((W - 80) / 2, 0, 80, 18);
  // One pixel stays free at each side: W = 1920 gives Half = 959, Img1 covers 1 to 959 and Img2
  // 960 to 1918.
  const int Half = (W - 2) / 2;
  Img1->setGeometry(1, 18, Half, H - 18);
  Img3->setGeometry(Img1->geometry());
  Img2->setGeometry(1 + Half, 18, Half, H - 18);
  LabelLeft->setGeometry(1, 0, Half, 18);
  LabelRight->setGeometry(1 + Half, 0, Half, 18);
  // The zoom label overlaps the inner ends of both captions, so it has to lie on top.
  ZoomLabel->raise();
}

void TMyFullPreview::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // The panels need their final size before FormActivate, which centres the views by their client
  // extents.
  Panel1->setGeometry(0, 0, width(), 40);
  Panel3->setGeometry(0, 40, width(), height() - 40);
  Sync.Syncing = 0;
  if (!FActivated) {
    FActivated = true;
    FormActivate();
  }
}

void TMyFullPreview::AttachViews(bool On) {
  if (!On) {
    Img1->OnViewChange = nullptr;
    Img2->OnViewChange = nullptr;
    return;
  }
  Img1->OnViewChange = [this](QObject *, int) {
    if (!Ready)
      return;
    Sync.Follow(*Img1, *Img2, 1);
    ZoomLabel->setText(QString::number(std::lround(Img1->Zoom())) + u'%');
  };
  Img2->OnViewChange = [this](QObject *, int) {
    if (Ready)
      Sync.Follow(*Img2, *Img1, 2);
  };
}

void TMyFullPreview::FormActivate() {
  oldFileSizeText->setText(iopreviews::FormatSizeText(SourceSize, true));
  NewFileSizeText->setText(iopreviews::FormatSizeText(NewSize, true));
  Panel1Resize();
  // With the handlers detached, placing one view cannot move the other halfway through.
  AttachViews(false);
  for (TImgView *V : {Img1, Img2}) {
    V->LockUpdate();
    // An exception is swallowed here so that UnlockUpdate still runs and the dialog opens anyway.
    try {
      V->SetZoom(StartZoom);
      // Img1's extent serves both views, since Panel3Resize gives them equal sizes; both therefore
      // get the same origin.
      V->SetViewXY(OriginFor(ViewCenterX, StartZoom, Img1->ClientWidth()),
                   OriginFor(ViewCenterY, StartZoom, Img1->ClientHeight()));
    } catch (...) {
    }
    V->UnlockUpdate();
  }
  AttachViews(true);
  // Set by hand, because the handler that normally updates the label was detached during the
  // placement.
  ZoomLabel->setText(QString::number(std::lround(Img1->Zoom())) + u'%');
  Ready = true;
  MouseInteractTimer->start(200);
}

void TMyFullPreview::ZoomIn(TImgView *View) {
  iopreviews::ZoomStep(*View, true);
}

void TMyFullPreview::ZoomOut(TImgView *View) {
  iopreviews::ZoomStep(*View, false);
}

void TMyFullPreview::BestFitClick() {
  iopreviews::FitLeft(*Img1);
}

void TMyFullPreview::BntOriginalSizeClick() {
  iopreviews::ActualSize(*Img1, *Img2);
}

void TMyFullPreview::ViewKey(int Key, bool Modifiers) {
  iopreviews::ZoomKey(*Img1, *Img2, Key, Modifiers);
}

void TMyFullPreview::BntOverPreviewMouseDown() {
  iopreviews::ShowOverlay(*Img3, *Img2);
  LabelLeft->setText(LabelRight->text());
}

void TMyFullPreview::BntOverPreviewMouseUp() {
  Img3->hide();
  // The text comes from LeftCaption, which SetTexts does not fill; the owner has to set it as
  // well.
  LabelLeft->setText(LeftCaption);
}

void TMyFullPreview::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TMyFullPreview::FormCloseQuery() {
  if (!SourceViewLeft || !SourceViewRight)
    return;
  int X = 0, Y = 0;
  ViewCentrePoint(*Img1, X, Y);
  // A view shrunk to 50 % goes back at 100 %, while 250 % stays 250 %; the centre point is the
  // same in either case.
  const double Zoom = std::max(Img1->Zoom(), 100.0);
  // The owner's handlers are set aside so that they do not react to the two views being moved one
  // after the other, and are put back at the end.
  const auto LeftChange = SourceViewLeft->OnViewChange, RightChange = SourceViewRight->OnViewChange;
  SourceViewLeft->OnViewChange = nullptr;
  SourceViewRight->OnViewChange = nullptr;
  for (TImgView *V : {SourceViewLeft, SourceViewRight}) {
    V->LockUpdate();
    V->SetZoom(Zoom);
    V->SetViewXY(OriginFor(X, Zoom, V->ClientWidth()), OriginFor(Y, Zoom, V->ClientHeight()));
    V->UnlockUpdate();
  }
  SourceViewLeft->OnViewChange = LeftChange;
  SourceViewRight->OnViewChange = RightChange;
}

void TMyFullPreview::done(int Result) {
  // Accept, reject and a window close all end here, and Img1 still has its last position at this
  // point.
  FormCloseQuery();
  QDialog::done(Result);
}
