// Writing the shown JPEG's comment from the viewer: the file time rule, unchanged texts, a
// failed write that hands the text to the clipboard, and the comment editor window.

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include "../formats/CodecFixtures.h"
#include "viewer/Viewer.h"
#include "../formats/ExifFixture.h"
#include "ViewerFixture.h"
#include "editing/Editing.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgProc.h"
#include "viewer/EditJPEGComment.h"
#include "formats/jpeg/JPGComment.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

// Saves JPEG comments through the running viewer, first by calling SaveJpegComment directly and
// then by driving the modal comment editor, and checks what ends up on disk. Bytes, Put and
// SetTime read and prepare the files, so a result is judged by file content and modification time
// as well as by the texts the viewer shows. Each test starts the viewer before it makes its files
// and shows a picture before it saves. The time of a written file serves as a write counter,
// because a save moves it by a fixed step.
class CommentSaveTest : public TViewerTest {};

// A file that can't be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
QByteArray Bytes(const QString &Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper; the calling test is marked failed but runs on. The file
// closes when F goes out of scope, so the data is on disk before the next read.
void Put(const QString &Name, const QByteArray &Data) {
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Data);
}

// Call this after the last write to the file, since writing would set a new time. setFileTime
// needs an open file, hence the open without any reading.
void SetTime(const QString &Name, const QDateTime &Time) {
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  ASSERT_TRUE(F.setFileTime(Time, QFileDevice::FileModificationTime));
}

TEST_F(CommentSaveTest, WritesCommentAndMovesTheFileTime) {
  Start();
  const QString Name = Dir.file("a.jpg");
  MakeImage(Name, 16, 12);
  // 0xFE is the marker of a JPEG comment segment.
  Put(Name, codecfix::Splice(Bytes(Name), codecfix::Segment(0xFE, "old")));
  const QDateTime Old(QDate(2020, 5, 1), QTime(12, 0, 0), QTimeZone::utc());
  SetTime(Name, Old);
  Show(Name);
  Fr->Rooms().Info().UpdateFileInfoPanel();
  ASSERT_EQ(Fr->Rooms().View().GetInfoComment(), "old");
  const QByteArray Before = Bytes(Name);

  // Differs from the stored "old" only by blanks at the ends, which counts as unchanged: the call
  // returns false and the file stays the same byte for byte.
  EXPECT_FALSE(Fr->SaveJpegComment(QStringLiteral("  old \n")));
  EXPECT_EQ(Bytes(Name), Before);

  ASSERT_TRUE(Fr->SaveJpegComment(QStringLiteral("new")));
  const QByteArray After = Bytes(Name);
  EXPECT_EQ(JpegFindComment(After), "new");
  // FF DA starts the scan. Comparing from there to the end shows that the compressed picture was
  // carried over untouched, wherever the new comment puts it.
  const int Sos = int(Before.indexOf("\xFF\xDA"));
  EXPECT_EQ(After.mid(After.indexOf("\xFF\xDA")), Before.mid(Sos));
  // The time is moved on from the old one, not set to now: 12:00:00 becomes 12:00:02.592.
  EXPECT_EQ(QFileInfo(Name).fileTime(QFileDevice::FileModificationTime).toUTC(), Old.addMSecs(2592));
  EXPECT_EQ(Fr->Rooms().View().GetInfoComment(), "new");
  EXPECT_EQ(Fr->Rooms().Info().Info_Description()->toPlainText(), "new");

  const QString Png = Dir.file("p.png");
  MakeImage(Png, 16, 12);
  Show(Png);
  EXPECT_FALSE(Fr->SaveJpegComment(QStringLiteral("x")));
}

TEST_F(CommentSaveTest, FailedWriteKeepsTheFileAndSendsTheTextToTheClipboard) {
  Start();
  const QString Name = Dir.file("a.jpg");
  MakeImage(Name, 16, 12);
  Show(Name);
  Fr->Rooms().Info().UpdateFileInfoPanel();
  // The file loses its frame header behind the viewer's back: the write must be refused.
  const QByteArray Broken = QByteArray("\xFF\xD8", 2) + codecfix::Segment(0xDA, QByteArray(6, '\0')) + "data";
  // Replaced only after Show, so the viewer has already loaded the good picture when the save
  // meets the broken file.
  Put(Name, Broken);
  QStringList Shown;
  // The hook collects the message texts and gives the default answer. It holds Shown by reference,
  // so it is removed again before the test ends.
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Shown << Msg;
    return TMessager::HookDefaultResult();
  });
  EXPECT_FALSE(Fr->SaveJpegComment(QStringLiteral("kept text")));
  TMessager::SetAnswerHook(nullptr);
  EXPECT_EQ(Bytes(Name), Broken);
  EXPECT_EQ(Clipboard()->Text(), "kept text");
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown[0].startsWith("Failed to save the description/comment")) << Shown[0].toStdString();
}

} // namespace

// ---- The comment editor, driven inside its modal run.

namespace {

class CommentEditorTest : public TViewerTest {
protected:
  // a.jpg (camera data, comment "first"), b.png and c.jpg (no comment), opened, a.jpg shown.
  void StartWithFolder() {
    Start();
    Put(Dir.file("a.jpg"),
        codecfix::Splice(exiffix::JpegWithExif(exiffix::TExifFields{}), codecfix::Segment(0xFE, "first")));
    MakeImage(Dir.file("b.png"), 16, 12);
    MakeImage(Dir.file("c.jpg"), 12, 16);
    // Set once the files are complete. The PNG gets no fixed time because its test compares its
    // bytes instead.
    for (const char *Name : {"a.jpg", "c.jpg"})
      SetTime(Dir.file(Name), Old);
    OpenFolder();
    ASSERT_EQ(Fr->ListView->Count(), 3);
    Fr->ListView->SetCurrentRow(0, true);
    // Runs the timer's handler directly, so the selected picture is shown now and the next check
    // needn't wait for the timer.
    Fr->Rooms().View().DrawImageTimerTimer(Fr->Rooms().View().GetDrawImageTimer());
    ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("a.jpg"));
  }
  // Opens the editor with T (or the menu's JPEG Comment) and runs Drive while it is shown; false
  // when it did not open.
  bool RunEditor(const std::function<void(TEditJPEGComment &E)> &Drive, bool FromMenu = false) {
    // Set only inside the dialog callback, so it stays false when the command opens no editor.
    bool Opened = false;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      auto *E = qobject_cast<TEditJPEGComment *>(D);
      ASSERT_NE(E, nullptr);
      Opened = true;
      E->show();
      Drive(*E);
      E->hide();
    });
    if (FromMenu) {
      Win->MenuItem("JPEGComment1")->trigger();
    } else {
      int TKey = 'T';
      Fr->Rooms().ViewInput().ImgKeyDown(&Fr->Img, TKey, {});
    }
    return Opened;
  }
  // Reads the file again on each call, so it tells what was written and not what the editor
  // displays.
  QByteArray CommentOf(const char *Name) { return JpegFindComment(Bytes(Dir.file(Name))); }
  QDateTime TimeOf(const char *Name) {
    return QFileInfo(Dir.file(Name)).fileTime(QFileDevice::FileModificationTime).toUTC();
  }
  // Ctrl is the default because the stepping keys need it; Escape has to pass NoModifier.
  static void Press(QWidget *W, Qt::Key K, Qt::KeyboardModifiers M = Qt::ControlModifier) { QTest::keyClick(W, K, M); }

  const QDateTime Old{QDate(2020, 5, 1), QTime(12, 0, 0), QTimeZone::utc()};
};

TEST_F(CommentEditorTest, StepsThroughTheFolderWritingChangedCommentsOnLeaving) {
  StartWithFolder();
  const QByteArray PngBefore = Bytes(Dir.file("b.png"));
  ASSERT_TRUE(RunEditor([&](TEditJPEGComment &E) {
    // These three states hold only while the editor runs; they are checked again as cleared after
    // it closes.
    EXPECT_TRUE(Fr->Rooms().Info().CommentEditorOpen() && Fr->Rooms().Editing().ModalToolOpen() && Fr->Rooms().View().GetNoReducedLoading());
    EXPECT_EQ(E.windowTitle(), "JPEG Comment  (1 / 3)");
    EXPECT_EQ(E.StrFilename->text(), "a.jpg");
    // The camera rows come from the grid even though no panel showed it.
    EXPECT_EQ(E.StrModel->text(), "Model 1");
    EXPECT_EQ(E.StrOriginalDate->text(), "2005-06-07 08:09:10");
    EXPECT_TRUE(E.LabelModel->isVisibleTo(&E));
    EXPECT_EQ(SizeOf(*E.Img1), "200x150"); // 40 x 30 is not wider than 4:3: fills the height
    EXPECT_TRUE(E.Info_Description->isEnabled());
    EXPECT_EQ(E.Info_Description->toPlainText(), "first");
    EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);

    E.Info_Description->setPlainText("  changed ");
    // Leaving a.jpg is what writes its changed comment.
    Press(E.Info_Description, Qt::Key_PageDown);
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
    EXPECT_EQ(E.windowTitle(), "JPEG Comment  (2 / 3)");
    EXPECT_FALSE(E.Info_Description->isEnabled());
    EXPECT_EQ(E.Info_Description->toPlainText(), "<Not a JPEG file>");
    EXPECT_FALSE(E.LabelModel->isVisibleTo(&E));

    // A PNG takes no comment, yet Ctrl+Enter moves on.
    Press(E.BntNext, Qt::Key_Return);
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("c.jpg"));
    EXPECT_EQ(E.windowTitle(), "JPEG Comment  (3 / 3)");
    // 12 x 16 fitted to a height of 150: 12 * 150 / 16 = 112.5, rounded up to 113.
    EXPECT_EQ(SizeOf(*E.Img1), "113x150");
    EXPECT_EQ(E.Info_Description->toPlainText(), "");

    // Back to the first: its new comment is shown.
    Press(E.Info_Description, Qt::Key_PageUp);
    Press(E.Info_Description, Qt::Key_PageUp);
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.jpg"));
    // The editor shows the comment without its outer blanks, while the file keeps them as typed.
    EXPECT_EQ(E.Info_Description->toPlainText(), "changed");
    // Typing, then Escape: nothing is written.
    E.Info_Description->setPlainText("dropped");
    Press(E.Info_Description, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(E.result(), QDialog::Rejected);
  }));
  EXPECT_FALSE(Fr->Rooms().Info().CommentEditorOpen() || Fr->Rooms().Editing().ModalToolOpen() || Fr->Rooms().View().GetNoReducedLoading());
  EXPECT_EQ(CommentOf("a.jpg"), "  changed ");
  // One step means one write: a second would have added another 2592 ms, 5184 in all. The text
  // dropped with Escape therefore never reached the file.
  EXPECT_EQ(TimeOf("a.jpg"), Old.addMSecs(2592));
  EXPECT_EQ(CommentOf("c.jpg"), "");
  // c.jpg was visited and left with its empty comment unchanged, so it was not written.
  EXPECT_EQ(TimeOf("c.jpg"), Old);
  EXPECT_EQ(Bytes(Dir.file("b.png")), PngBefore);
}

TEST_F(CommentEditorTest, CloseWritesTheCommentOnce) {
  StartWithFolder();
  ASSERT_TRUE(RunEditor([&](TEditJPEGComment &E) {
    E.Info_Description->setPlainText("once");
    E.BntCancel->click();
    // This button accepts the dialog and saves, unlike Escape, which rejects it and drops the
    // text.
    EXPECT_EQ(E.result(), QDialog::Accepted);
  }));
  EXPECT_EQ(CommentOf("a.jpg"), "once");
  EXPECT_EQ(TimeOf("a.jpg"), Old.addMSecs(2592));
  EXPECT_EQ(Fr->Rooms().View().GetInfoComment(), "once");

  // Unchanged but for blanks at the ends: Close writes nothing.
  ASSERT_TRUE(RunEditor([&](TEditJPEGComment &E) {
    E.Info_Description->setPlainText("\n once  ");
    E.BntCancel->click();
  }, true));
  // Still a single step after the second run, so that Close did not write.
  EXPECT_EQ(TimeOf("a.jpg"), Old.addMSecs(2592));
}

TEST_F(CommentEditorTest, TheInformationPanelsCommentBoxOpensTheEditor) {
  StartWithFolder();
  Fr->Rooms().Info().UpdateFileInfoPanel();
  // A disabled box would ignore the mouse and key events sent below.
  ASSERT_TRUE(Fr->Rooms().Info().Info_Description()->isEnabled());
  {
    twtest::TModalForms Forms;
    // A text edit gets its mouse events through the viewport, but its key events on the widget
    // itself.
    QTest::mouseDClick(Fr->Rooms().Info().Info_Description()->viewport(), Qt::LeftButton);
    QTest::keyClick(Fr->Rooms().Info().Info_Description(), Qt::Key_T);
    QTest::keyClick(Fr->Rooms().Info().Info_Description(), Qt::Key_T, Qt::ControlModifier);
    // Three inputs are sent but two openings expected, so one of them must open nothing.
    EXPECT_EQ(Forms.Shown, QStringList({"EditJPEGComment", "EditJPEGComment"}));
  }
  EXPECT_FALSE(Fr->Rooms().Info().CommentEditorOpen());
}

TEST_F(CommentEditorTest, OpensOnlyOnAnExistingFile) {
  StartWithFolder();
  // Removed after it was shown, so the viewer still has it as the current file while the disk does
  // not.
  QFile::remove(Dir.file("a.jpg"));
  EXPECT_FALSE(RunEditor([](TEditJPEGComment &) {}));
  EXPECT_FALSE(Fr->Rooms().Info().CommentEditorOpen());
}

} // namespace
