// Writing the shown JPEG's comment from the viewer: the file time rule, unchanged texts, and a
// failed write that hands the text to the clipboard.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimeZone>

#include "../formats/CodecFixtures.h"
#include "ViewerFixture.h"
#include "formats/jpeg/JPGComment.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"

using namespace viewertest;

namespace {

class CommentSaveTest : public TViewerTest {};

QByteArray Bytes(const QString &Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void Put(const QString &Name, const QByteArray &Data) {
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Data);
}

void SetTime(const QString &Name, const QDateTime &Time) {
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  ASSERT_TRUE(F.setFileTime(Time, QFileDevice::FileModificationTime));
}

TEST_F(CommentSaveTest, WritesCommentAndMovesTheFileTime) {
  Start();
  const QString Name = Dir.file("a.jpg");
  MakeImage(Name, 16, 12);
  Put(Name, codecfix::Splice(Bytes(Name), codecfix::Segment(0xFE, "old")));
  const QDateTime Old(QDate(2020, 5, 1), QTime(12, 0, 0), QTimeZone::utc());
  SetTime(Name, Old);
  Show(Name);
  Fr->UpdateFileInfoPanel();
  ASSERT_EQ(Fr->InfoComment, "old");
  const QByteArray Before = Bytes(Name);

  EXPECT_FALSE(Fr->SaveJpegComment(QStringLiteral("  old \n")));
  EXPECT_EQ(Bytes(Name), Before);

  ASSERT_TRUE(Fr->SaveJpegComment(QStringLiteral("new")));
  const QByteArray After = Bytes(Name);
  EXPECT_EQ(JpegFindComment(After), "new");
  const int Sos = int(Before.indexOf("\xFF\xDA"));
  EXPECT_EQ(After.mid(After.indexOf("\xFF\xDA")), Before.mid(Sos));
  EXPECT_EQ(QFileInfo(Name).fileTime(QFileDevice::FileModificationTime).toUTC(), Old.addMSecs(2592));
  EXPECT_EQ(Fr->InfoComment, "new");
  EXPECT_EQ(Fr->Info_Description->toPlainText(), "new");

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
  Fr->UpdateFileInfoPanel();
  // The file loses its frame header behind the viewer's back: the write must be refused.
  const QByteArray Broken = QByteArray("\xFF\xD8", 2) + codecfix::Segment(0xDA, QByteArray(6, '\0')) + "data";
  Put(Name, Broken);
  QStringList Shown;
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
