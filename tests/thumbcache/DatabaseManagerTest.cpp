// The database manager dialog: its counts and sizes, Optimize with the slider, Empty, and its
// keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QKeyEvent>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "platform/Messager.h"
#include "platform/Skins.h"
#include "platform/base/AppPaths.h"
#include "browser/ThumbnailDatabaseManager.h"

using namespace twtest;
using namespace thumbtest;

namespace {

// Runs the database manager dialog on real database files in a temporary folder and checks what it
// shows, what it does to the file and which messages it gives. Visit fills the database with
// folders of one row each, and the dialog then works on the same cache object, so its effect is
// read back from that cache and from the file's size. While it exists, this class stands in for
// the message boxes: it records each text and gives a preset answer.
struct TAnswers {
  QStringList Shown;
  int Answer = mrOk;
  TAnswers() {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Shown << Msg;
      return Answer;
    });
  }
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
};

// A database with Count visited folders of D (slot n visited n-th), each with one row.
void Visit(TThumbCache &C, const TempDir &D, int Count) {
  for (int I = 1; I <= Count; ++I) {
    const QString Folder = D.file(QStringLiteral("f%1").arg(I));
    QDir().mkpath(Folder);
    const int Slot = C.AssignFolderSlot(Folder + "/");
    // Pictures of 20000 bytes give each folder enough weight for the file to shrink visibly when
    // some are removed.
    AddRow(C, Slot, "a.jpg", 0, QByteArray(20000, 'j'));
  }
  C.CloseAll();
}

// Sends the key to the window itself and not to the focused child, so the window's own handling
// decides what happens.
void Key(QWidget &W, int K) {
  QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
  QApplication::sendEvent(&W, &Press);
}

} // namespace

TEST(DatabaseManager, OptimizeFreesTheOldestFoldersAndReportsTheSizes) {
  TempDir D;
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 2));
  Visit(C, D, 37);
  TAnswers Answers;
  TThumbnailDatabaseManager M(nullptr, &C);
  // Loads the counts and sizes without showing the window, so they can be checked before any
  // layout.
  M.FormShow();
  EXPECT_EQ(M.NSlide->maximum(), 37);
  EXPECT_EQ(M.NSlide->value(), 37);
  EXPECT_EQ(M.NEdit->value(), 37);
  EXPECT_EQ(M.NLabel->text(), "37");
  EXPECT_TRUE(M.SizeLabel->font().bold()); // only the size is bold
  EXPECT_FALSE(M.NLabel->font().bold());
  M.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(M.SizeLabel->x(), M.SizeLabel1->x() + M.SizeLabel1->width() + 10); // beside its caption
  M.hide();
  EXPECT_EQ(M.SizeLabel->text(), TThumbnailDatabaseManager::MegaBytes(C.GetThumbDBFileSize()) + " MB");
  M.NEdit->setValue(30); // the slider follows the spin edit
  EXPECT_EQ(M.NSlide->value(), 30);
  const int64_t Before = QFileInfo(C.FileName()).size();
  // The slider tells how many folders to keep: with 30 of 37, the seven oldest go.
  M.BntOKClick();
  ASSERT_EQ(Answers.Shown.size(), 1);
  const int64_t After = QFileInfo(C.FileName()).size();
  EXPECT_LT(After, Before);
  EXPECT_EQ(Answers.Shown[0], "Database optimization has finished, the current Size of Database is: " +
                                  TThumbnailDatabaseManager::MegaBytes(After) + " MB (" +
                                  TThumbnailDatabaseManager::MegaBytes(Before - After) + " MB saved).");
  EXPECT_EQ(C.CountCachedFolders(), 30);
  // A megabyte is 1024 * 1024 bytes here: 1234567890 / 1048576 = 1177.3756, shown with two
  // decimals and a thousands comma.
  EXPECT_EQ(TThumbnailDatabaseManager::MegaBytes(1234567890), "1,177.38");
}

TEST(DatabaseManager, OpensAt400By186CentredOnTheMonitorWithEveryButtonWhole) {
  TempDir D;
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 2));
  C.CloseAll();
  // The style sheet belongs to the whole application. Resetting it in a destructor also works when
  // an ASSERT leaves the test early, so later tests start with the plain look.
  struct TPlainAfter {
    ~TPlainAfter() { ApplyApplicationStyleSheet(QString()); }
  } PlainAfter;
  for (const int Skin : {0, 1}) { // the plain look, and a skin that pads its buttons
    QString Sheet, Error;
    if (Skin > 0) {
      ASSERT_TRUE(LoadSkinSheet(DataFolder() + QStringLiteral("Skins/%1.qss").arg(Skin), Sheet, Error));
    }
    ApplyApplicationStyleSheet(Sheet);
    QWidget Owner;
    // The owner is small and sits in a corner, so centring on it would give a place clearly
    // different from centring on the monitor.
    Owner.setGeometry(0, 0, 200, 120); // the main window in a corner
    Owner.show();
    TThumbnailDatabaseManager M(&Owner, &C);
    M.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(M.size(), QSize(400, 186)) << Skin;
    const QRect Screen = M.screen()->geometry();
    const QRect F = M.frameGeometry();
    EXPECT_EQ(F.left(), Screen.left() + (Screen.width() - F.width()) / 2);
    // Vertically the window sits above the middle: one third of the spare height is above it and
    // two thirds below.
    EXPECT_EQ(F.top(), Screen.top() + (Screen.height() - F.height()) / 3);
    for (QPushButton *B : {M.BntOpen, M.BntOK, M.BntEmpty, M.BntCancel}) { // whole captions, inside
      // A button narrower than its size hint would cut its caption, which padding from a skin can
      // bring about at a fixed window size.
      EXPECT_GE(B->width(), B->sizeHint().width()) << Skin << " " << B->text().toStdString();
      EXPECT_TRUE(M.rect().contains(QRect(B->mapTo(&M, QPoint(0, 0)), B->size()))) << B->text().toStdString();
    }
  }
}

TEST(DatabaseManager, KeysAndEmpty) {
  TempDir D;
  TThumbCache C;
  ASSERT_TRUE(C.CreateThumbDB(D.file("RERovida.db"), 4));
  C.ThumbnailWidth = 200;
  Visit(C, D, 3);
  TAnswers Answers;
  {
    // Enter with "Close" focused closes without optimizing; Escape closes.
    TThumbnailDatabaseManager M(nullptr, &C);
    M.show();
    // What Enter does depends on the focused button, so the focus has to be set before the key is
    // sent.
    M.BntCancel->setFocus();
    Key(M, Qt::Key_Return);
    EXPECT_EQ(M.result(), QDialog::Rejected);
    EXPECT_TRUE(Answers.Shown.isEmpty());
    EXPECT_EQ(C.CountCachedFolders(), 3);
    TThumbnailDatabaseManager Esc(nullptr, &C);
    Esc.show();
    // With the slider focused, Escape must still close the window.
    Esc.NSlide->setFocus();
    Key(Esc, Qt::Key_Escape);
    EXPECT_FALSE(Esc.isVisible());
    EXPECT_TRUE(Answers.Shown.isEmpty());
  }
  {
    // A file that cannot be deleted: the error, the database as it was.
    TThumbnailDatabaseManager M(nullptr, &C);
    // Replaces the step that deletes the file, so that the failure does not depend on file
    // permissions.
    M.DeleteDBFile = [](const QString &) { return false; };
    M.BntEmptyClick();
    // The recorded answer is OK, so the question counts as confirmed and the failed deletion is
    // reported next.
    EXPECT_EQ(Answers.Shown, QStringList({"Do you want to empty the database (No changes will be made to the "
                                          "settings) ?",
                                          "Failed to empty the database"}));
    EXPECT_EQ(C.CountCachedFolders(), 3);
    C.CloseAll();
  }
  Answers.Shown.clear();
  // This dialog keeps its own DeleteDBFile, so the file is really deleted this time.
  TThumbnailDatabaseManager M(nullptr, &C);
  M.BntEmptyClick();
  ASSERT_EQ(Answers.Shown.size(), 2);
  EXPECT_TRUE(Answers.Shown[1].startsWith("Database is empty, the current Size of Database is: "));
  EXPECT_EQ(C.CountCachedFolders(), 0);
  // The emptied database must carry its settings over: 9 is the index for the width of 200 set
  // above, and 4 is the value it was created with.
  EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 4)); // the size index of the width in use
}
