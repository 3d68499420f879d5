// The change-timestamp dialog's actions and the file and EXIF date commands on the selection.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include "BrowserFixture.h"
#include "LosslessFixture.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "browser/ChangeTimestamp.h"

using namespace browsertest;
using namespace losslesstest;

namespace {

// Tests the timestamp dialog by itself and then the commands behind it, on small JPEG and PNG
// files in a temporary folder. In the command tests Run opens the dialog through the real menu
// handler, lets a callback fill it in and presses OK, after which the dates are read back from
// disk. EXIF and file times are turned into the same text form, so the two can be compared with
// one literal.
TJpegShape Taken(const QString &Date) {
  TJpegShape S;
  S.Orientation = 1;
  S.DateTaken = Date;
  return S;
}

// A value of 0 or less counts as no date and gives an empty text.
QString ExifDateOf(TMainWin &Win, const QString &File) {
  const TDateTime D = Win.GetExifDateTime(File);
  return D > 0 ? DateTimeToQDateTime(D).toString("yyyy:MM:dd HH:mm:ss") : QString();
}

QString FileTimeOf(const QString &File) {
  return QFileInfo(File).lastModified().toString("yyyy:MM:dd HH:mm:ss");
}

class TimestampTest : public TBrowserTest {
protected:
  // The base class prepares the fixture before the browser starts; the tests here need no Start of
  // their own.
  void SetUp() override {
    TBrowserTest::SetUp();
    Start();
  }
  // Runs the command with the dialog driven by Drive (after it is shown) and OK pressed.
  void Run(const std::function<void(TChangeTimestamp &)> &Drive) {
    // Catches the modal dialog while Forms is alive, so the command below does not block waiting
    // for a user.
    twtest::TModalForms Forms(mrOk, [&](QDialog *D) {
      auto *T = qobject_cast<TChangeTimestamp *>(D);
      ASSERT_TRUE(T);
      // Has to come before Drive, as it prepares the page and would otherwise run over what Drive
      // sets.
      T->FormShow();
      Drive(*T);
      T->BntOK->click();
    });
    Fr->Rooms().Files().ChangeTimestamp1Click();
  }
};

TEST_F(TimestampTest, DialogGivesTheActionOfTheTickedBox) {
  // Page and ticked box decide the action number. A shift of 0 hours and 0 minutes gives -1
  // instead of 3: the dialog is still accepted, but there is nothing to do.
  const struct {
    int Page;
    QRadioButton *TChangeTimestamp::*Box;
    int Hours, Minutes;
    int Action;
    bool DateShown, TimeShown;
  } Rows[] = {
      {0, &TChangeTimestamp::ChkPhotoTaken, 0, 0, 1, false, false},
      {0, &TChangeTimestamp::ChkDT1, 0, 0, 2, true, true},
      {1, &TChangeTimestamp::ChkAdjust, 0, 0, -1, false, false}, // closes, changes nothing
      {1, &TChangeTimestamp::ChkAdjust, -1, 30, 3, false, false},
      {1, &TChangeTimestamp::ChkD, 0, 0, 4, true, false},
      {1, &TChangeTimestamp::ChkDT2, 0, 0, 5, true, true},
  };
  for (const auto &R : Rows) {
    // Names the failing row by its action number.
    SCOPED_TRACE(R.Action);
    TChangeTimestamp D(Win.get());
    D.FormShow();
    D.ChangeList->setCurrentIndex(R.Page);
    // Changing the index by program is followed by the click handler, which shows the page's
    // panel.
    D.ChangeListClick();
    (D.*R.Box)->click();
    EXPECT_EQ(D.skSkinPanel1->isVisibleTo(&D), R.Page == 0);
    EXPECT_EQ(D.skSkinPanel2->isVisibleTo(&D), R.Page == 1);
    EXPECT_FALSE(D.skSkinPanel3->isVisibleTo(&D));
    EXPECT_EQ(D.DateEdit->isVisibleTo(&D), R.DateShown);
    EXPECT_EQ(D.TimeEdit->isVisibleTo(&D), R.TimeShown);
    EXPECT_EQ(D.HEdit->isVisibleTo(&D), R.Box == &TChangeTimestamp::ChkAdjust);
    D.HEdit->setValue(R.Hours);
    D.MEdit->setValue(R.Minutes);
    D.DateEdit->setDate(QDate(2022, 1, 2));
    D.TimeEdit->setTime(QTime(3, 4, 5));
    D.BntOK->click();
    EXPECT_EQ(D.result(), QDialog::Accepted);
    EXPECT_EQ(D.Action, R.Action);
    // The date and time are filled in for every row, including those whose action makes no use of
    // them.
    EXPECT_EQ(D.DateTime, EncodeDate(2022, 1, 2) + EncodeTime(3, 4, 5, 0));
    if (R.Action == 3) {
      EXPECT_EQ(D.ShiftHours, -1);
      EXPECT_EQ(D.ShiftMinutes, 30);
    }
  }
  TChangeTimestamp Removal(Win.get());
  // Set before FormShow, which chooses the panels by it.
  Removal.RemovalMode = true;
  Removal.FormShow();
  EXPECT_FALSE(Removal.ChangeList->isVisibleTo(&Removal));
  EXPECT_TRUE(Removal.skSkinPanel3->isVisibleTo(&Removal));
  EXPECT_FALSE(Removal.skSkinPanel1->isVisibleTo(&Removal) || Removal.skSkinPanel2->isVisibleTo(&Removal));
}

TEST_F(TimestampTest, ExifDatesShiftAndTakeANewDate) {
  const QString A = Dir.file("a.jpg"), B = Dir.file("b.jpg"), Old = Dir.file("old.jpg");
  MakeBlockJpeg(A, Taken("2020:05:06 07:08:09"));
  MakeBlockJpeg(B, Taken("2019:12:31 23:59:00"));
  MakeBlockJpeg(Old, Taken("1975:01:01 10:00:00"));
  Open();
  Select({"a.jpg", "b.jpg", "old.jpg"});
  // Taken before the first command, so the last checks cover all three runs.
  const QByteArray OldBytes = ReadAll(Old);
  const QString OldTime = FileTimeOf(Old);

  // -1 hour and 30 minutes is -0.5 hour; the file times follow.
  Run([](TChangeTimestamp &D) {
    D.ChangeList->setCurrentIndex(1);
    D.ChangeListClick();
    D.ChkAdjust->click();
    D.HEdit->setValue(-1);
    D.MEdit->setValue(30);
    D.ChkSynchronize->setChecked(true);
  });
  // 07:08:09 less 60 minutes plus 30 is 06:38:09: the minutes are added to the negative hours, not
  // subtracted with them.
  EXPECT_EQ(ExifDateOf(*Win, A), "2020:05:06 06:38:09");
  EXPECT_EQ(ExifDateOf(*Win, B), "2019:12:31 23:29:00");
  EXPECT_EQ(FileTimeOf(A), "2020:05:06 06:38:09");
  // The setting remembers which kind of change ran last: false after the EXIF page, true after the
  // file time page.
  EXPECT_FALSE(Settings().ChangeFileStampe);

  // A new date keeps each file's own time; without the box the file time does not follow.
  Run([](TChangeTimestamp &D) {
    EXPECT_EQ(D.ChangeList->currentIndex(), 1); // the page used last
    D.ChkD->click();
    D.DateEdit->setDate(QDate(2022, 1, 2));
  });
  // The day is new, while 06:38:09 is the time left by the shift above.
  EXPECT_EQ(ExifDateOf(*Win, A), "2022:01:02 06:38:09");
  EXPECT_EQ(ExifDateOf(*Win, B), "2022:01:02 23:29:00");
  EXPECT_NE(FileTimeOf(A), "2022:01:02 06:38:09");

  // A date and time for all.
  Run([](TChangeTimestamp &D) {
    D.ChkDT2->click();
    D.DateEdit->setDate(QDate(2023, 3, 4));
    D.TimeEdit->setTime(QTime(5, 6, 7));
  });
  EXPECT_EQ(ExifDateOf(*Win, A), "2023:03:04 05:06:07");
  EXPECT_EQ(ExifDateOf(*Win, B), "2023:03:04 05:06:07");

  // A date taken before 1980 is left alone throughout.
  EXPECT_EQ(ReadAll(Old), OldBytes);
  EXPECT_EQ(FileTimeOf(Old), OldTime);
  // The commands must release the busy flag and enable the controls again when they end.
  EXPECT_FALSE(Fr->FImageBusy);
  EXPECT_TRUE(Fr->ControlsEnabled);
}

TEST_F(TimestampTest, FileTimesComeFromExifWhereThereIsOne) {
  const QString A = Dir.file("a.jpg"), Plain = Dir.file("plain.jpg");
  MakeBlockJpeg(A, Taken("2020:05:06 07:08:09"));
  // Made without a date taken, so there is nothing to copy to its file time.
  MakeBlockJpeg(Plain);
  MakePngs(Dir.path(), {"c.png"});
  Open();
  Select({"a.jpg", "plain.jpg", "c.png"});
  const QString PlainTime = FileTimeOf(Plain), PngTime = FileTimeOf(Dir.file("c.png"));
  Run([](TChangeTimestamp &D) {
    D.ChangeList->setCurrentIndex(0);
    D.ChangeListClick();
    D.ChkPhotoTaken->click();
  });
  EXPECT_EQ(FileTimeOf(A), "2020:05:06 07:08:09");
  // Files without an EXIF date keep their old time instead of getting an empty or current one.
  EXPECT_EQ(FileTimeOf(Plain), PlainTime);
  EXPECT_EQ(FileTimeOf(Dir.file("c.png")), PngTime);
  EXPECT_TRUE(Settings().ChangeFileStampe);

  // A given date and time for every file.
  Run([](TChangeTimestamp &D) {
    D.ChkDT1->click();
    D.DateEdit->setDate(QDate(2001, 2, 3));
    D.TimeEdit->setTime(QTime(4, 5, 6));
  });
  for (const QString &F : {A, Plain, Dir.file("c.png")})
    EXPECT_EQ(FileTimeOf(F), "2001:02:03 04:05:06");
}

} // namespace
