/*
 * Shows an incoming and an existing file side by side and asks what to do about equal names. The
 * constructor builds the widgets; the first show event runs FormShow, which fills both panels from
 * the Incoming and Existing fields, so the caller must set these and Tag before showing the
 * dialog. The reply is left in Result, using the numbers TDownloadRun::AskDuplicate expects, with
 * 0 for cancel. With Tag 1 the same window serves as a plain information box without the question.
 */
#include "DuplicateNameWin.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "viewer/ViewerDocument.h"

namespace {

QString DateText(TDateTime D) {
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), D);
}

// Creates the four labels and hands them back through the reference parameters. Names holds the
// object names in the order picture, file name, date, size.
QGroupBox *FilePanel(const QString &Title, QLabel *&View, QLabel *&Name, QLabel *&Date, QLabel *&Size,
                     const char *Names[4]) {
  auto *Box = new QGroupBox(Title);
  auto *L = new QVBoxLayout(Box);
  View = new QLabel;
  View->setFixedSize(160, 120);
  View->setAlignment(Qt::AlignCenter);
  L->addWidget(View, 0, Qt::AlignHCenter);
  // Pointers to the caller's own pointers, so the loop can assign the members directly.
  QLabel **Labels[] = {&Name, &Date, &Size};
  View->setObjectName(QString::fromLatin1(Names[0]));
  for (int I = 0; I < 3; ++I) {
    *Labels[I] = new QLabel;
    (*Labels[I])->setObjectName(QString::fromLatin1(Names[I + 1]));
    (*Labels[I])->setAlignment(Qt::AlignCenter);
    L->addWidget(*Labels[I]);
  }
  L->addStretch();
  return Box;
}

} // namespace

TDuplicateNameWin::TDuplicateNameWin(TAppServices *App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("DuplicateNameWin"));
  setWindowTitle(QStringLiteral("Duplicate File Names Found"));
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(12, 12, 12, 12);
  Root->setSpacing(10);
  GroupBox1 = new QGroupBox;
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto *G1 = new QVBoxLayout(GroupBox1);
  Label1 = new QLabel(QStringLiteral(
      "Some incoming files have same names as existing files in the destination folder. Select an option:"));
  Label1->setWordWrap(true);
  RD1 = new QRadioButton(
      QStringLiteral("Automatically attach a number to the incoming names to ensure every name is UNIQUE"));
  Label2 = new QLabel(QStringLiteral("Pattern: Name, Name_2, Name_3, Name_4 ..."));
  Label2->setContentsMargins(24, 0, 0, 4);
  RD2 = new QRadioButton(QStringLiteral("Replace ALL existing files that have duplicate names"));
  RD3 = new QRadioButton(QStringLiteral("Skip ALL incoming files that have duplicate names"));
  // The three buttons share one parent, which makes them exclusive; with this one preset there is
  // always a choice when OK is pressed.
  RD1->setChecked(true);
  // The order of this table is also the order on screen, with each hint below the button it
  // belongs to.
  const std::pair<QWidget *, const char *> Named[] = {{Label1, "Label1"}, {RD1, "RD1"}, {Label2, "Label2"},
                                                      {RD2, "RD2"},       {RD3, "RD3"}};
  for (const auto &[W, N] : Named) {
    W->setObjectName(QString::fromLatin1(N));
    G1->addWidget(W);
  }
  Root->addWidget(GroupBox1);
  auto *Panels = new QHBoxLayout;
  const char *In[] = {"ImgView1", "Filename1", "FileDate1", "FileSize1"};
  const char *Ex[] = {"ImgView2", "Filename2", "FileDate2", "FileSize2"};
  GroupBox2 = FilePanel(QStringLiteral("Incoming file"), ImgView1, Filename1, FileDate1, FileSize1, In);
  GroupBox3 = FilePanel(QStringLiteral("Existing file"), ImgView2, Filename2, FileDate2, FileSize2, Ex);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  Panels->addWidget(GroupBox2);
  Panels->addWidget(GroupBox3);
  Root->addLayout(Panels);
  auto *Buttons = new QHBoxLayout;
  BntOK = new QPushButton(QStringLiteral("OK"));
  BntCancel = new QPushButton(QStringLiteral("Cancel"));
  BntOK->setObjectName(QStringLiteral("BntOK"));
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  BntOK->setDefault(true);
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  Buttons->addStretch();
  Root->addLayout(Buttons);
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] {
    // Result is what tells cancel from the options, so it is cleared before the dialog closes.
    Result = 0;
    reject();
  });
  // Comes last because the whole widget tree must exist by then.
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

void TDuplicateNameWin::showEvent(QShowEvent *Event) {
  // A window can be shown more than once. Filling again would reset Result, load the pictures anew
  // and move the window back to the centre.
  if (!FFilled) {
    FFilled = true;
    FormShow();
  }
  QDialog::showEvent(Event);
}

void TDuplicateNameWin::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Handled here so that Escape also leaves 0 in Result, just like the Cancel button.
    Result = 0;
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

bool TDuplicateNameWin::FillPanel(const QString &Path, QLabel *View, QLabel *Name, QLabel *Date, QLabel *Size,
                                  QSize Box) {
  const QFileInfo FI(Path);
  // False means there is no such file, and the labels are then left untouched for the caller to
  // handle.
  if (Path.isEmpty() || !FI.isFile())
    return false;
  Name->setText(FI.fileName());
  Date->setText(DateText(QDateTimeToDateTime(FI.lastModified())));
  Size->setText(FormatFileSize(FI.size(), QStringLiteral(" ")));
  View->clear();
  if (FApp) {
    try {
      // The picture is loaded into a temporary view and copied to the label as a pixmap before
      // that view goes. A file that cannot be shown leaves the picture blank, yet the panel counts
      // as filled, since name, date and size are known.
      TImgView Temp;
      FApp->Viewer().LoadFileIntoViewFitted(Path, &Temp, Box.width(), Box.height());
      if (!Temp.PxBitmap()->IsEmpty())
        View->setPixmap(QPixmap::fromImage(PxBitmapToArgb(Temp.PxBitmap())));
    } catch (...) {
    }
  }
  return true;
}

void TDuplicateNameWin::FormShow() {
  const QString None = QStringLiteral("(None)");
  // With the question and the OK button hidden, the remaining Cancel button is relabelled OK; it
  // still closes with Result 0.
  if (Tag == 1) {
    setWindowTitle(QStringLiteral("File Information"));
    GroupBox2->setTitle(QStringLiteral("Source"));
    GroupBox3->setTitle(QStringLiteral("Destination"));
    GroupBox1->hide();
    BntOK->hide();
    BntCancel->setText(QStringLiteral("OK"));
    BntCancel->setMinimumWidth(90);
  }
  // A supplied thumbnail takes precedence, and the texts then come from the Incoming fields, so
  // the path need not be a file on disk. Scaling keeps the proportions: 300 x 400 becomes 90 x
  // 120.
  if (!IncomingThumbnail.isNull()) {
    ImgView1->setPixmap(QPixmap::fromImage(
        IncomingThumbnail.scaled(QSize(160, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Without a slash lastIndexOf gives -1, so the whole string is shown.
    Filename1->setText(IncomingPath.mid(IncomingPath.lastIndexOf(u'/') + 1));
    FileDate1->setText(DateText(IncomingDate));
    FileSize1->setText(FormatFileSize(IncomingSize, QStringLiteral(" ")));
  } else if (!FillPanel(IncomingPath, ImgView1, Filename1, FileDate1, FileSize1, QSize(160, 120))) {
    ImgView1->hide();
    Filename1->setText(None);
  }
  if (!FillPanel(ExistingPath, ImgView2, Filename2, FileDate2, FileSize2, QSize(160, 120))) {
    // Only the incoming panel shows.
    GroupBox3->hide();
    ImgView2->hide();
    Filename2->setText(None);
  }
  // Closing the window in any way other than OK therefore counts as cancel.
  Result = 0;
  // Needed after panels were hidden, and before centring, which depends on the final size.
  adjustSize();
  if (MainWin)
    MainWin->CenterOnMainMonitor(this);
}

void TDuplicateNameWin::BntOKClick() {
  // 1 attaches a number, 2 replaces and 3 skips. RD3 needs no test, as it is the one left when the
  // others are off.
  Result = RD1->isChecked() ? 1 : RD2->isChecked() ? 2 : 3;
  accept();
}
