/*
 * Shows the viewer's current image with its file facts and lets the user edit its comment while
 * stepping through the folder. The constructor builds the controls and FormCreate finishes the
 * captions; each showing then runs FormShow, which fills the window through
 * showCurrentImageDescription. FShownComment joins loading and saving: the fill stores the loaded
 * comment there, and checkAndUpdateComment writes the memo only when it differs. Previous, Next
 * and Close save first, since a save has to come before the viewer changes its image. Key presses
 * of the controls and of the dialog itself meet in FormKeyDown.
 */
#include "EditJPEGComment.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "controls/ExifTexts.h"
#include "viewer/MainFrameViewer_p.h"

namespace {

constexpr int ClientWidth = 540, ClientHeight = 420;
constexpr int PreviewWidth = 200, PreviewHeight = 150;

QLabel *SecondaryLabel(QWidget *Parent, const char *Name, const QString &Text = {}) {
  auto *L = Named(new QLabel(Text, Parent), Name);
  L->setForegroundRole(QPalette::PlaceholderText);
  return L;
}

} // namespace

TEditJPEGComment::TEditJPEGComment(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("EditJPEGComment"));
  setWindowTitle(QStringLiteral("JPEG Comment"));

  Img1 = Named(new TImgView(this), "Img1");
  Img1->setFixedSize(PreviewWidth, PreviewHeight);
  Img1->SetScrollBars(ivsbNone);
  // darker(112) divides the brightness by 1.12, so the area around the preview stands out slightly
  // from the window.
  const QColor Back = palette().color(QPalette::Window).darker(112);
  Img1->SetBackground(RGB(uint8_t(Back.red()), uint8_t(Back.green()), uint8_t(Back.blue())));
  // Reports a wheel step as handled and does nothing else with it; both directions share this
  // handler.
  auto Swallow = [](QObject *, TShiftState, TPoint, bool &Handled) { Handled = true; };
  Img1->OnMouseWheelUp = Swallow;
  Img1->OnMouseWheelDown = Swallow;

  StrFilename = Named(new QLabel(this), "StrFilename");
  QFont Heading = StrFilename->font();
  Heading.setBold(true);
  Heading.setPointSizeF(Heading.pointSizeF() * 1.15);
  StrFilename->setFont(Heading);
  StrFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StrAttributes = Named(new QLabel(this), "StrAttributes");
  StrFileSize = Named(new QLabel(this), "StrFileSize");
  StrFileDate = Named(new QLabel(this), "StrFileDate");
  LabelOriginalDate = SecondaryLabel(this, "LabelOriginalDate", QStringLiteral("Original Date:"));
  StrOriginalDate = Named(new QLabel(this), "StrOriginalDate");
  LabelModel = SecondaryLabel(this, "LabelModel", QStringLiteral("Camera Model:"));
  StrModel = Named(new QLabel(this), "StrModel");

  Info_Description = Named(new QPlainTextEdit(this), "Info_Description");
  // Tab moves on to the next control instead of putting a tab character into the comment.
  Info_Description->setTabChangesFocus(true);

  BntPrev = Named(new QPushButton(QStringLiteral("Previous"), this), "BntPrev");
  BntPrev->setToolTip(QStringLiteral("Previous Image"));
  BntPrev->setIcon(QIcon::fromTheme(QStringLiteral("go-previous"), style()->standardIcon(QStyle::SP_ArrowBack)));
  BntNext = Named(new QPushButton(QStringLiteral("Next"), this), "BntNext");
  BntNext->setToolTip(QStringLiteral("Next Image"));
  BntNext->setIcon(QIcon::fromTheme(QStringLiteral("go-next"), style()->standardIcon(QStyle::SP_ArrowForward)));
  BntCancel = Named(new QPushButton(QStringLiteral("Close"), this), "BntCancel");
  BntCancel->setMinimumWidth(85);
  // Push buttons in a QDialog are auto-default, so a plain Enter could press one of them. Switched
  // off, Enter triggers no button by that route.
  for (QPushButton *B : {BntPrev, BntNext, BntCancel})
    B->setAutoDefault(false);
  LabelPrevHint = SecondaryLabel(this, "LabelPrevHint", QStringLiteral("Ctrl+PgUp :  Previous Image"));
  LabelNextHint = SecondaryLabel(this, "LabelNextHint", QStringLiteral("Ctrl+Enter or Ctrl+PgDn :  Next Image"));

  // The file's data beside the preview.
  auto *Facts = new QFormLayout;
  Facts->setContentsMargins(0, 4, 0, 0);
  Facts->setHorizontalSpacing(10);
  Facts->setVerticalSpacing(4);
  Facts->setLabelAlignment(Qt::AlignLeft);
  Facts->addRow(LabelOriginalDate, StrOriginalDate);
  Facts->addRow(LabelModel, StrModel);
  auto *SizeAndDate = new QHBoxLayout;
  SizeAndDate->setSpacing(16);
  SizeAndDate->addWidget(StrFileSize);
  SizeAndDate->addWidget(StrFileDate);
  SizeAndDate->addStretch(1);
  auto *Info = new QVBoxLayout;
  Info->setSpacing(4);
  Info->addWidget(StrFilename);
  Info->addWidget(StrAttributes);
  Info->addLayout(SizeAndDate);
  Info->addLayout(Facts);
  Info->addStretch(1);
  auto *Top = new QHBoxLayout;
  Top->setSpacing(16);
  Top->addWidget(Img1, 0, Qt::AlignTop);
  Top->addLayout(Info, 1);

  auto *Hints = new QVBoxLayout;
  Hints->setSpacing(0);
  Hints->addWidget(LabelPrevHint);
  Hints->addWidget(LabelNextHint);
  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(6);
  Buttons->addWidget(BntPrev);
  Buttons->addWidget(BntNext);
  Buttons->addSpacing(12);
  Buttons->addLayout(Hints);
  Buttons->addStretch(1);
  Buttons->addWidget(BntCancel);

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(16, 16, 16, 14);
  Layout->setSpacing(12);
  Layout->addLayout(Top);
  // The stretch of 1 gives the memo the extra height when the window grows.
  Layout->addWidget(Info_Description, 1);
  Layout->addLayout(Buttons);

  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  // Set before FormCreate hands the window to ApplyLanguage; the fill reads the text back from S01
  // rather than repeating the literal.
  MyStringCollection->SetS01(AnsiString("<Not a JPEG file>"));

  // The window sees the keys of its controls first.
  for (QWidget *W : std::initializer_list<QWidget *>{Img1, Info_Description, BntPrev, BntNext, BntCancel})
    W->installEventFilter(this);
  connect(BntPrev, &QPushButton::clicked, this, [this] { BntPrevClick(); });
  connect(BntNext, &QPushButton::clicked, this, [this] { BntNextClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  // Has to come last: it passes the window with all its controls to ApplyLanguage and then changes
  // the buttons.
  FormCreate();
}

TEditJPEGComment::~TEditJPEGComment() = default;

void TEditJPEGComment::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // The arrows carry the buttons; the hints name them.
  BntPrev->setText(QString());
  BntNext->setText(QString());
  // Taken after ApplyLanguage, and kept because the fill adds the position to the title. Building
  // on windowTitle() each time would pile up one position after another.
  FCaption = windowTitle();
}

void TEditJPEGComment::FormShow() {
  PlaceSharedForm(this, ClientWidth, ClientHeight);
  FShownComment.clear();
  showCurrentImageDescription();
}

void TEditJPEGComment::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Refilling then would overwrite text the user has typed but not yet saved.
  if (!Event->spontaneous())
    FormShow();
}

bool TEditJPEGComment::event(QEvent *Event) {
  const bool Result = QDialog::event(Event);
  if (Event->type() == QEvent::WindowActivate)
    FormActivate();
  return Result;
}

void TEditJPEGComment::FormActivate() {
  // A disabled memo cannot take the focus, so the preview gets it when the file takes no comment.
  // The cast gives both branches one pointer type.
  SafeSetFocus(Info_Description->isEnabled() ? static_cast<QWidget *>(Info_Description) : Img1);
}

void TEditJPEGComment::showCurrentImageDescription() {
  TAppServices *F = FApp;
  if (!F)
    return;
  // The preview has its own try block, so a failure here still lets the texts, the memo and the
  // caption below be filled.
  try {
    TPxBitmap *Source = F->Viewer().GetImg().PxBitmap();
    if (F->Viewer().GetImg().IsEmpty()) {
      Img1->Clear();
    } else {
      // Auto undo is off just for the resampling. The inner catch swallows a failure there, so the
      // call that switches it on again is reached either way.
      F->Viewer().GetImg().Proc()->SetAutoUndo(false);
      try {
        ResampleIntoPreview(F->Viewer().GetImg().Proc(), Source, Img1);
      } catch (...) {
      }
      F->Viewer().GetImg().Proc()->SetAutoUndo(true);
      Img1->Update();
    }
  } catch (...) {
  }
  try {
    StrFilename->setText(QFileInfo(F->Viewer().GetCurrentFile()).fileName());
    using TInfoText = TViewerDocument::TInfoText;
    StrAttributes->setText(F->Viewer().InfoPanelText(TInfoText::Attributes));
    StrFileSize->setText(F->Viewer().InfoPanelText(TInfoText::Size));
    StrFileDate->setText(F->Viewer().InfoPanelText(TInfoText::DateTime));
    const QString DateTaken = F->Viewer().ExifGridValue(exiftexts::erDateTime),
                  Model = F->Viewer().ExifGridValue(exiftexts::erModel);
    StrOriginalDate->setText(DateTaken);
    StrModel->setText(Model);
    // Caption and value are shown or hidden together. A model of blanks, for instance, trims to an
    // empty string and hides both LabelModel and StrModel.
    for (auto [Caption, Value] : {std::pair{LabelOriginalDate, &DateTaken}, std::pair{LabelModel, &Model}}) {
      const bool Shown = !Value->trimmed().isEmpty();
      Caption->setVisible(Shown);
      (Caption == LabelModel ? StrModel : StrOriginalDate)->setVisible(Shown);
    }

    // The baseline for checkAndUpdateComment, taken for files of every type, before the memo gets
    // its text.
    FShownComment = F->Viewer().InfoPanelText(TInfoText::Comment).trimmed();
    // Only a JPEG by content takes a comment: the frame refuses to write any other file.
    if (F->Viewer().GetInfoFileType() == 3 && FileExistsNotDir(F->Viewer().GetCurrentFile())) {
      Info_Description->setEnabled(true);
      Info_Description->setPlainText(FShownComment);
    } else {
      // The disabled state also tells checkAndUpdateComment not to save. The notice put into the
      // memo differs from FShownComment, so without it the notice itself would be written as a
      // comment.
      Info_Description->setEnabled(false);
      Info_Description->setPlainText(MyStringCollection->S01());
    }

    // The viewer's index is zero-based and counts the folders ahead of the files. With 3 folders,
    // index 7 gives 7 + 1 - 3 = 5, the fifth file; index 2 gives 0, which is no file, and the
    // caption stays without a position.
    const int Position = F->Viewer().GetCurrentIndex() + 1 - F->Browser().GetFolderCount();
    if (F->Viewer().GetCurrentFile().isEmpty() || Position < 1 || Position > F->Browser().GetFileCount())
      setWindowTitle(FCaption);
    else
      setWindowTitle(
          QStringLiteral("%1  (%2 / %3)").arg(FCaption).arg(Position).arg(F->Browser().GetFileCount()));
  } catch (...) {
  }
}

void TEditJPEGComment::checkAndUpdateComment() {
  TAppServices *F = FApp;
  if (!F)
    return;
  try {
    const QString Text = Info_Description->toPlainText();
    // Both sides are trimmed, so adding blanks or line ends around the comment causes no write.
    // When something else has changed, the text is saved as typed, untrimmed.
    if (!Info_Description->isEnabled() || Text.trimmed() == FShownComment.trimmed())
      return;
    F->Viewer().FlushDelayedImageUpdates(true);
    F->Viewer().SaveJpegComment(Text);
    // Reached only when the save did not throw. A second call with the same text then does
    // nothing, while after an exception the old baseline stays and the next call tries again.
    FShownComment = Text;
  } catch (...) {
  }
}

// Shared by both buttons and their keys: save, move, then refill the window if the viewer has
// really changed its file.
void TEditJPEGComment::MoveToImage(bool Next) {
  TAppServices *F = FApp;
  if (!F)
    return;
  try {
    // SaveJpegComment gets the text but no file name, so it has to run while the viewer still
    // holds the image being edited.
    checkAndUpdateComment();
    const QString Before = F->Viewer().GetCurrentFile();
    const bool Wrap = F->Settings().RepeatMode;
    if (Next)
      F->Viewer().ShowNextImage(Wrap);
    else
      F->Viewer().ShowPreviousImage(Wrap);
    // The name stays the same when the viewer did not move, for example at the end of the folder
    // without wrapping. The memo then keeps its text and cursor.
    if (F->Viewer().GetCurrentFile() != Before) {
      showCurrentImageDescription();
      SafeSetFocus(Info_Description);
    }
  } catch (...) {
  }
}

void TEditJPEGComment::BntPrevClick() {
  MoveToImage(false);
}

void TEditJPEGComment::BntNextClick() {
  MoveToImage(true);
}

void TEditJPEGComment::BntCancelClick() {
  checkAndUpdateComment();
  accept();
}

bool TEditJPEGComment::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_Escape) {
    reject();
    return true;
  }
  // Enter on the number pad arrives with KeypadModifier set, so that bit is masked out before the
  // comparison. Apart from it Ctrl must be the sole modifier: Ctrl+Shift+PgDn is not taken.
  if ((Modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
    return false;
  switch (Key) {
  case Qt::Key_PageUp:
    FlushKeyboardMessages();
    BntPrevClick();
    return true;
  case Qt::Key_PageDown:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    FlushKeyboardMessages();
    BntNextClick();
    return true;
  default:
    return false;
  }
}

bool TEditJPEGComment::Info_DescriptionKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Modifiers != Qt::ControlModifier)
    return false;
  if (Key == Qt::Key_A) {
    Info_Description->selectAll();
    return true;
  }
  if (Key == Qt::Key_D) {
    QTextCursor Cursor = Info_Description->textCursor();
    // textCursor() returns a copy, so the cleared selection shows only after setTextCursor. The
    // caret stays where it was.
    Cursor.clearSelection();
    Info_Description->setTextCursor(Cursor);
    return true;
  }
  return false;
}

// Tries the window's keys first and the memo's own keys second. Returning true stops the event, so
// Ctrl+Enter moves to the next image without reaching the text editor.
bool TEditJPEGComment::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    if (FormKeyDown(Key->key(), Key->modifiers()))
      return true;
    if (Watched == Info_Description && Info_DescriptionKeyDown(Key->key(), Key->modifiers()))
      return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// Takes the keys that arrive at the dialog itself, including those its controls left unhandled;
// what FormKeyDown refuses goes on to QDialog.
void TEditJPEGComment::keyPressEvent(QKeyEvent *Event) {
  if (!FormKeyDown(Event->key(), Event->modifiers()))
    QDialog::keyPressEvent(Event);
}
