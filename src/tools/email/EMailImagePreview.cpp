/*
 * Shows the e-mail window's selected item much as it will be sent and lets the user step through
 * that window's list or shorten it. The selection is kept in the e-mail window's strip alone:
 * buttons, keys and wheel change it there, and ShowCurrent reads it back. For a picture to be
 * resized, ShowCurrent has FBuilder make a temporary JPEG in the hidden ImgView2 and loads that
 * file into ImgView1; other files are loaded directly. FShowing is set during this work and makes
 * eventFilter ignore the wheel.
 */
#include "tools/email/EMailImagePreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "editing/BorderEffectsWin.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/email/EmailImagesWindow.h"

namespace {

const char *const PreviewTitle = "Email Images Preview";

} // namespace

// ImgView2 and FEmail are declared before FBuilder and are therefore ready when FBuilder binds to
// the work view; that declaration order has to stay.
TEMailImagePreview::TEMailImagePreview(TEmailImagesWindow &EmailWindow)
    : QDialog(&EmailWindow), ImgView2(new TImgView(this)), FEmail(EmailWindow),
      FBuilder(EmailWindow.App(), *ImgView2) {
  setObjectName(QStringLiteral("EMailImagePreview"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowSystemMenuHint);
  setWindowTitle(QString::fromLatin1(PreviewTitle));
  ImgView2->hide();
  ImgView2->SetEnableAlphaChannel(true);
  ImgView2->Proc()->SetAutoUndo(false);
  // Kept for the life of the dialog and handed to Options, which may otherwise have to make such a
  // window for each image shown.
  BorderOptionsWin = std::make_unique<TBorderEffectsWin>(EmailWindow.App(), nullptr);

  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(0, 0, 0, 0);
  Root->setSpacing(0);
  ImgView1 = Named(new TImgView(this), "ImgView1");
  ImgView1->SetBackground(clWhite);
  // Both objects are filtered because keys go to the view that has the focus, while mouse and
  // wheel events arrive at its viewport.
  ImgView1->installEventFilter(this);
  ImgView1->viewport()->installEventFilter(this);
  Root->addWidget(ImgView1, 1);

  auto *BottomPanel = Named(new QWidget(this), "BottomPanel");
  auto *Bottom = new QHBoxLayout(BottomPanel);
  Bottom->setContentsMargins(10, 8, 10, 8);
  Bottom->setSpacing(6);
  auto *Labels = new QGridLayout;
  Labels->setHorizontalSpacing(6);
  Labels->addWidget(new QLabel(QStringLiteral("File Name:"), BottomPanel), 0, 0);
  FilenameLabel = Named(new QLabel(BottomPanel), "FilenameLabel");
  Labels->addWidget(FilenameLabel, 0, 1);
  Labels->addWidget(new QLabel(QStringLiteral("File Size:"), BottomPanel), 1, 0);
  FilesizeLabel = Named(new QLabel(BottomPanel), "FilesizeLabel");
  Labels->addWidget(FilesizeLabel, 1, 1);
  Labels->setColumnStretch(1, 1);
  Bottom->addLayout(Labels, 1);
  BntPrevious = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("go-previous"), style()->standardIcon(QStyle::SP_ArrowLeft)),
                                      QString(), BottomPanel),
                      "BntPrevious");
  BntPrevious->setToolTip(QStringLiteral("Go to previous image"));
  BntNext = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("go-next"), style()->standardIcon(QStyle::SP_ArrowRight)),
                                  QString(), BottomPanel),
                  "BntNext");
  BntNext->setToolTip(QStringLiteral("Go to next image"));
  BntRemove = Named(new QPushButton(QStringLiteral("Remove"), BottomPanel), "BntRemove");
  BntRemove->setToolTip(QStringLiteral("Remove the image from the email list"));
  BntClose = Named(new QPushButton(QStringLiteral("Close"), BottomPanel), "BntClose");
  BntClose->setToolTip(QStringLiteral("Close this window"));
  // Buttons that take no focus leave the keys with ImgView1; a focused button would turn Space
  // into a click instead of a step to the next image.
  for (QPushButton *B : {BntPrevious, BntNext, BntRemove, BntClose}) {
    B->setFocusPolicy(Qt::NoFocus);
    Bottom->addWidget(B);
  }
  Root->addWidget(BottomPanel);
  connect(BntPrevious, &QPushButton::clicked, this, [this] { BntPreviousClick(); });
  connect(BntNext, &QPushButton::clicked, this, [this] { BntNextClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { close(); });

  if (MainWin)
    MainWin->ApplyLanguage(this);
  const QScreen *Screen = MainWin && MainWin->screen() ? MainWin->screen() : QGuiApplication::primaryScreen();
  // A screen up to 1000 pixels wide gets the 730 x 480 window, a wider one 870 x 570.
  const bool Small = Screen && Screen->geometry().width() <= 1000;
  if (MainWin) {
    MainWin->SetFormClientSize(this, Small ? 730 : 870, Small ? 480 : 570);
    MainWin->CenterOnMainMonitor(this);
  } else {
    resize(Small ? 730 : 870, Small ? 480 : 570);
  }
  // Comes after the sizing, so that leaving the maximized state has a normal size to return to.
  if (FEmail.App().Settings().EmailPreviewMaximum)
    setWindowState(windowState() | Qt::WindowMaximized);
}

TEMailImagePreview::~TEMailImagePreview() = default;

void TEMailImagePreview::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  ShowCurrent();
  ImgView1->setFocus();
}

void TEMailImagePreview::closeEvent(QCloseEvent *Event) {
  FEmail.App().Settings().EmailPreviewMaximum = isMaximized();
  QDialog::closeEvent(Event);
}

// Rebuilds the name, title, picture and size from the strip's selection. An index outside the list
// returns before the cursor and FShowing are set, so both are only undone where they were set.
void TEMailImagePreview::ShowCurrent() {
  const int Index = FEmail.ImgMView1->SelectedImage();
  if (Index < 0 || Index >= FEmail.ImgMView1->ImageCount())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FShowing = true;
  const QString S = FEmail.ImgMView1->ImageFileName(Index);
  const TAttachmentOptions O = FEmail.Options(BorderOptionsWin.get());
  // With renaming on, the name comes from the mask but keeps the source's extension: mask
  // "trip_###", first item, start number 1 and source "a.png" show as "trip_001.png". Otherwise
  // the plain file name is shown.
  const QString Name =
      O.Rename && O.Mask.contains(u'#') ? AttachmentName(O, Index, S, true) : QFileInfo(S).fileName();
  FilenameLabel->setText(QStringLiteral("%1 ( %2 / %3 )").arg(Name).arg(Index + 1).arg(FEmail.ImgMView1->ImageCount()));
  setWindowTitle(QString::fromLatin1(PreviewTitle) + QStringLiteral(" - ") + FilenameLabel->text());
  int64_t Size = -1;
  try {
    if (O.Resize && !IsVideoFile(S) && QFileInfo(S).isFile()) {
      // The same JPEG file the send run writes, so the size shown is the attachment's.
      QTemporaryFile Jpeg(GetTempFolder() + QStringLiteral("twpreview-XXXXXX.jpg"));
      // Opening creates the file and fixes its unique name; it is closed again so that the builder
      // can write to it by name. The file is deleted when Jpeg goes out of scope, so measuring and
      // loading have to happen inside this block.
      if (Jpeg.open()) {
        Jpeg.close();
        // The order matters: BuildImage leaves the finished picture in ImgView2, and SaveJpeg
        // writes it out and empties that view for the next item.
        if (FBuilder.BuildImage(S, O) && FBuilder.SaveJpeg(S, Jpeg.fileName(), O, false)) {
          Size = GetFileSize64(Jpeg.fileName());
          FEmail.App().Viewer().LoadFileIntoView(Jpeg.fileName(), ImgView1, 1);
        }
      }
    } else if (QFileInfo(S).isFile()) {
      Size = GetFileSize64(S);
      FEmail.App().Viewer().LoadFileIntoView(S, ImgView1, 1);
    } else {
      Size = 0;
    }
  } catch (...) {
    Size = -1;
  }
  if (Size >= 0) {
    ShownSize = Size;
    // Read from the view after loading, so for a resized picture these are the pixels of the
    // finished JPEG, with its border.
    TPxBitmap *B = ImgView1->PxBitmap();
    FilesizeLabel->setText(FormatFileSizeKB(Size, QString()).chopped(2) + QStringLiteral("KB ( %1 x %2 )")
                                                                             .arg(B->GetWidth())
                                                                             .arg(B->GetHeight()));
  }
  ImgView1->Update();
  FShowing = false;
  QApplication::restoreOverrideCursor();
}

// Select is one of the e-mail window's selection methods. It returns an empty name when the
// selection did not move, as at either end of the list, and the picture is then not built again.
void TEMailImagePreview::Step(QString (TEmailImagesWindow::*Select)()) {
  if (!(FEmail.*Select)().isEmpty())
    ShowCurrent();
  ImgView1->setFocus();
}

void TEMailImagePreview::BntNextClick() {
  Step(&TEmailImagesWindow::SelectNext);
}

void TEMailImagePreview::BntPreviousClick() {
  Step(&TEmailImagesWindow::SelectPrevious);
}

void TEMailImagePreview::BntRemoveClick() {
  FEmail.RemoveSelected();
  // RemoveSelected has already chosen the neighbouring item, so a name means there is something to
  // show. An empty name means the list ran out, and the window stays open with its fields cleared.
  if (!FEmail.CurrentFileName().isEmpty()) {
    ShowCurrent();
    return;
  }
  ImgView1->Clear();
  ImgView1->Update();
  FilenameLabel->clear();
  FilesizeLabel->clear();
  setWindowTitle(QString::fromLatin1(PreviewTitle));
}

void TEMailImagePreview::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Goes through close() so that closeEvent stores the maximized state.
    close();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Returning true ends the event here, so ImgView1 does not act on it as well. Keys not listed in
// the switch, Escape among them, are passed on.
bool TEMailImagePreview::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent *>(Event)->key()) {
    case Qt::Key_Home: Step(&TEmailImagesWindow::SelectFirst); return true;
    case Qt::Key_End: Step(&TEmailImagesWindow::SelectLast); return true;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Backspace: BntPreviousClick(); return true;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Space: BntNextClick(); return true;
    case Qt::Key_Delete: BntRemoveClick(); return true;
    default: break;
    }
  } else if (Event->type() == QEvent::Wheel) {
    // Wheel steps arriving while an image is built are dropped.
    if (!FShowing) {
      // Turning the wheel towards the user gives a negative delta and moves forward in the list.
      if (static_cast<QWheelEvent *>(Event)->angleDelta().y() < 0)
        BntNextClick();
      else
        BntPreviousClick();
    }
    return true;
  } else if (Event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent *>(Event)->button() == Qt::MiddleButton) {
    close();
    return true;
  } else if (Event->type() == QEvent::MouseMove) {
    // Brings the focus back to the picture, because the keys above are seen only while the view or
    // its viewport receives them. The event itself is passed on.
    ImgView1->setFocus();
  }
  return QDialog::eventFilter(Watched, Event);
}
