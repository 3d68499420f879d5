/*
 * Builds and runs a dialog with three pages, of which one is visible at a time: file timestamp,
 * EXIF timestamp and metadata removal. The constructor creates the controls once. Each showing
 * goes through FormShow, which resets the results and picks the page; ChangeListClick and
 * ArrangeBoxes then bring visibility in line with the state. One date box and one time box serve
 * both timestamp pages and are moved between their grids. OK turns the ticked boxes into Action
 * plus DateTime or the shift values, which stay readable after the dialog closes.
 */
#include "ChangeTimestamp.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "platform/WindowUtils.h"

namespace {

// The styled background attribute lets a style sheet background be painted on the plain widget
// used as a page.
QWidget *NewPage(QWidget *Parent, const char *Name) {
  auto *Page = Named(new QWidget(Parent), Name);
  Page->setAttribute(Qt::WA_StyledBackground);
  return Page;
}

} // namespace

TChangeTimestamp::TChangeTimestamp(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ChangeTimestamp"));
  setWindowTitle(QStringLiteral("Change Timestamp"));
  ChangeList = Named(new QComboBox(this), "ChangeList");
  ChangeList->addItems({QStringLiteral("File Timestamp"), QStringLiteral("EXIF Timestamp (Date Time Photo Taken)")});

  // The file timestamp.
  skSkinPanel1 = NewPage(this, "skSkinPanel1");
  TimeStampLabel = Named(new QLabel(QStringLiteral("New File Timestamp ="), skSkinPanel1), "TimeStampLabel");
  ChkPhotoTaken = Named(new QRadioButton(QStringLiteral("EXIF Timestamp (Date Time Photo Taken) if available"),
                                         skSkinPanel1),
                        "ChkPhotoTaken");
  ChkDT1 = Named(new QRadioButton(QStringLiteral("Specify Date Time"), skSkinPanel1), "ChkDT1");
  ChkPhotoTaken->setChecked(true);
  FFileGrid = new QGridLayout(skSkinPanel1);
  FFileGrid->setContentsMargins(0, 0, 0, 0);
  FFileGrid->setVerticalSpacing(8);
  FFileGrid->addWidget(TimeStampLabel, 0, 0, 1, 3);
  FFileGrid->addWidget(ChkPhotoTaken, 1, 0, 1, 3);
  // Columns 1 and 2 of this row are left free for the shared date and time boxes, which
  // ArrangeBoxes puts there.
  FFileGrid->addWidget(ChkDT1, 2, 0);
  FFileGrid->setColumnStretch(2, 1);
  FFileGrid->setRowStretch(3, 1);

  // The EXIF timestamp.
  skSkinPanel2 = NewPage(this, "skSkinPanel2");
  ExifStampLabel = Named(new QLabel(QStringLiteral("New EXIF Timestamp (Date Time Photo Taken)  ="), skSkinPanel2),
                         "ExifStampLabel");
  ChkAdjust = Named(new QRadioButton(QStringLiteral("Adjust (+/-) by"), skSkinPanel2), "ChkAdjust");
  HEdit = Named(new QSpinBox(skSkinPanel2), "HEdit");
  // Negative values move the dates back. Hours and minutes are independent: 90 minutes can be
  // entered as such, and the two may have opposite signs.
  HEdit->setRange(-999999, 999999);
  HoursLabel = Named(new QLabel(QStringLiteral("hours"), skSkinPanel2), "HoursLabel");
  MEdit = Named(new QSpinBox(skSkinPanel2), "MEdit");
  MEdit->setRange(-999999, 999999);
  MinutesLabel = Named(new QLabel(QStringLiteral("minutes"), skSkinPanel2), "MinutesLabel");
  ChkD = Named(new QRadioButton(QStringLiteral("Specify Date (Keep Original Time)"), skSkinPanel2), "ChkD");
  ChkDT2 = Named(new QRadioButton(QStringLiteral("Specify Date Time"), skSkinPanel2), "ChkDT2");
  ChkSynchronize = Named(new QCheckBox(QStringLiteral("Update File Timestamp with New Date Time"), skSkinPanel2),
                         "ChkSynchronize");
  ChkAdjust->setChecked(true);
  auto *Shift = new QHBoxLayout;
  Shift->setSpacing(6);
  for (QWidget *W : std::initializer_list<QWidget *>{HEdit, HoursLabel, MEdit, MinutesLabel})
    Shift->addWidget(W);
  Shift->addStretch();
  FExifGrid = new QGridLayout(skSkinPanel2);
  FExifGrid->setContentsMargins(0, 0, 0, 0);
  FExifGrid->setVerticalSpacing(8);
  FExifGrid->addWidget(ExifStampLabel, 0, 0, 1, 3);
  FExifGrid->addWidget(ChkAdjust, 1, 0);
  FExifGrid->addLayout(Shift, 1, 1, 1, 2);
  FExifGrid->addWidget(ChkD, 2, 0);
  FExifGrid->addWidget(ChkDT2, 3, 0);
  FExifGrid->addWidget(ChkSynchronize, 4, 0, 1, 3);
  FExifGrid->setColumnStretch(2, 1);
  FExifGrid->setRowStretch(5, 1);

  // The metadata removal.
  skSkinPanel3 = NewPage(this, "skSkinPanel3");
  CautionLabel =
      Named(new QLabel(QStringLiteral("Caution: Metadata will be removed from original file(s) !"), skSkinPanel3),
            "CautionLabel");
  QFont Bold = CautionLabel->font();
  Bold.setBold(true);
  CautionLabel->setFont(Bold);
  ChkRemoveAll =
      Named(new QCheckBox(QStringLiteral("Remove All JPEG Metadata (EXIF, IPTC, Comment) "), skSkinPanel3),
            "ChkRemoveAll");
  auto *Removal = new QVBoxLayout(skSkinPanel3);
  Removal->setContentsMargins(0, 0, 0, 0);
  Removal->setSpacing(10);
  Removal->addWidget(CautionLabel);
  Removal->addWidget(ChkRemoveAll);
  Removal->addStretch();

  // Both boxes are left out of the dialog's own layout. ArrangeBoxes inserts them into a page
  // grid, which also reparents them to that page.
  DateEdit = Named(new QDateEdit(this), "DateEdit");
  DateEdit->setCalendarPopup(true);
  DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  TimeEdit = Named(new QTimeEdit(this), "TimeEdit");
  TimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));

  BntOK = Named(new QPushButton(QStringLiteral("Apply to Selected File(s)"), this), "BntOK");
  BntOK->setDefault(true);
  BntCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "BntCancel");
  BntCancel->setMinimumWidth(85);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(14, 14, 14, 12);
  Layout->setSpacing(12);
  Layout->addWidget(ChangeList);
  Layout->addWidget(skSkinPanel1, 1);
  Layout->addWidget(skSkinPanel2, 1);
  Layout->addWidget(skSkinPanel3, 1);
  Layout->addLayout(Buttons);

  auto *FileGroup = new QButtonGroup(this);
  FileGroup->addButton(ChkPhotoTaken);
  FileGroup->addButton(ChkDT1);
  auto *ExifGroup = new QButtonGroup(this);
  for (QRadioButton *B : {ChkAdjust, ChkD, ChkDT2})
    ExifGroup->addButton(B);
  // setChecked does not emit clicked, so code that ticks one of these boxes has to call
  // ArrangeBoxes itself.
  for (QRadioButton *B : {ChkPhotoTaken, ChkDT1, ChkAdjust, ChkD, ChkDT2})
    connect(B, &QRadioButton::clicked, this, [this] { ArrangeBoxes(); });
  connect(ChangeList, &QComboBox::activated, this, [this] { ChangeListClick(); });
  connect(ChkRemoveAll, &QCheckBox::clicked, this, [this] { ChkRemoveAllClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // Without this first pass all three pages would count as visible, since none has been hidden
  // yet.
  ChangeListClick();
}

// FormShow runs before the base handler, so size, page and values are set by the time the dialog
// appears.
void TChangeTimestamp::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
}

void TChangeTimestamp::FormShow() {
  if (RemovalMode) {
    // The title follows the menu item's text, with the mnemonic mark taken out; the fixed text
    // serves when there is no main window or no such item.
    const QAction *Item = MainWin ? MainWin->MenuItem(QStringLiteral("RemoveJPEGMetadata1")) : nullptr;
    setWindowTitle(Item ? Item->text().remove(u'&') : QStringLiteral("Remove JPEG Metadata"));
    BntOK->setEnabled(ChkRemoveAll->isChecked());
    PlaceSharedForm(this, 460, 135);
  } else {
    PlaceSharedForm(this, 460, 261);
  }
  // Each showing starts from the current moment and clears the last result, so cancelling cannot
  // hand back an older Action.
  const QDateTime Current = QDateTime::currentDateTime();
  DateEdit->setDate(Current.date());
  TimeEdit->setTime(Current.time());
  Action = -1;
  DateTime = 0;
  ShiftHours = ShiftMinutes = 0;
  // Without a main window or settings the file timestamp page is the default.
  const bool FilePage = !MainWin || !MainWin->ProgramSettings() || MainWin->ProgramSettings()->ChangeFileStampe;
  ChangeList->setCurrentIndex(FilePage ? 0 : 1);
  // The combo box reports only the user's choices through activated, so the page change made by
  // setCurrentIndex has to be applied by hand.
  ChangeListClick();
}

// RemovalMode outranks the list: it hides the list and both timestamp pages whatever the current
// index is. Otherwise index 0 shows the file page and index 1 the EXIF page.
void TChangeTimestamp::ChangeListClick() {
  ChangeList->setVisible(!RemovalMode);
  skSkinPanel1->setVisible(!RemovalMode && ChangeList->currentIndex() == 0);
  skSkinPanel2->setVisible(!RemovalMode && ChangeList->currentIndex() == 1);
  skSkinPanel3->setVisible(RemovalMode);
  ArrangeBoxes();
}

// Runs after a page change and after each radio click. In removal mode it still places the boxes,
// but on a page that is hidden, so they are not seen.
void TChangeTimestamp::ArrangeBoxes() {
  // Taking the boxes out of both grids first prevents a second cell entry when they go back into
  // the same grid; removeWidget does nothing for a grid that does not hold the widget.
  for (QGridLayout *Grid : {FFileGrid, FExifGrid})
    for (QWidget *W : std::initializer_list<QWidget *>{DateEdit, TimeEdit})
      Grid->removeWidget(W);
  if (ChangeList->currentIndex() == 0) {
    FFileGrid->addWidget(DateEdit, 2, 1);
    FFileGrid->addWidget(TimeEdit, 2, 2, Qt::AlignLeft);
    DateEdit->setVisible(ChkDT1->isChecked());
    TimeEdit->setVisible(ChkDT1->isChecked());
  } else {
    // The date beside "Specify Date", or one row lower beside "Specify Date Time".
    FExifGrid->addWidget(DateEdit, ChkDT2->isChecked() ? 3 : 2, 1);
    // The time box can keep row 3 in every case because only ChkDT2, which sits in that row, makes
    // it visible.
    FExifGrid->addWidget(TimeEdit, 3, 2, Qt::AlignLeft);
    DateEdit->setVisible(ChkD->isChecked() || ChkDT2->isChecked());
    TimeEdit->setVisible(ChkDT2->isChecked());
  }
  for (QWidget *W : std::initializer_list<QWidget *>{HEdit, HoursLabel, MEdit, MinutesLabel})
    W->setVisible(ChkAdjust->isChecked());
}

void TChangeTimestamp::ChkRemoveAllClick() {
  BntOK->setEnabled(ChkRemoveAll->isChecked());
}

// Translates the controls into Action. Outside removal mode the dialog is accepted even when
// Action ends as -1, so the caller has to look at Action and not just at the dialog result.
void TChangeTimestamp::BntOKClick() {
  if (RemovalMode) {
    // Here 1 means removal, while in the other mode it means the file date from EXIF; the number
    // can only be read together with RemovalMode.
    Action = ChkRemoveAll->isChecked() ? 1 : -1;
    if (Action > 0)
      accept();
    return;
  }
  const QTime T = TimeEdit->time();
  // The time is rebuilt from whole seconds, because FormShow fills the box from the current time,
  // milliseconds included: 14:05:09.730 becomes 14:05:09. DateTime is filled for every choice,
  // even those that do not use it.
  DateTime = QDateTimeToDateTime(QDateTime(DateEdit->date(), QTime(T.hour(), T.minute(), T.second())));
  if (ChangeList->currentIndex() == 0) {
    Action = ChkPhotoTaken->isChecked() ? 1 : ChkDT1->isChecked() ? 2 : -1;
  } else if (ChkAdjust->isChecked()) {
    ShiftHours = HEdit->value();
    ShiftMinutes = MEdit->value();
    // A shift of 0 hours and 0 minutes changes nothing and gives -1. With -2 hours and 30 minutes
    // Action is 3 and both values are passed on separately, not summed.
    Action = ShiftHours != 0 || ShiftMinutes != 0 ? 3 : -1;
  } else {
    // For 4 the time part of DateTime comes from the hidden time box, so only its date has a
    // meaning.
    Action = ChkD->isChecked() ? 4 : ChkDT2->isChecked() ? 5 : -1;
  }
  accept();
}

void TChangeTimestamp::BntCancelClick() {
  Action = -1;
  reject();
}
