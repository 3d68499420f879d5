// Handing a mail to the desktop's mail program: the arguments xdg-email gets, its exit codes, a
// composer that stays open, and attachment names.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "tools/email/EmailNames.h"
#include "tools/email/MAPIMail.h"

using namespace twtest;

namespace {

// A fake xdg-email first on PATH: writes its arguments NUL-separated to Out, sleeps Sleep
// seconds and exits with Code.
class FakeMailer {
public:
  FakeMailer() : FOldPath(qgetenv("PATH")) {
    const QByteArray Script = "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$TW_FAKE_OUT\"\n"
                              "[ -n \"$TW_FAKE_SLEEP\" ] && sleep \"$TW_FAKE_SLEEP\"\n"
                              "exit \"${TW_FAKE_CODE:-0}\"\n";
    const QString Tool = FDir.file(QStringLiteral("bin/xdg-email"));
    WriteFile(Tool, Script);
    QFile::setPermissions(Tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(FDir.file(QStringLiteral("bin"))) + ':' + FOldPath);
    qputenv("TW_FAKE_OUT", QFile::encodeName(Out()));
    Set(0);
  }
  ~FakeMailer() {
    qputenv("PATH", FOldPath);
    qunsetenv("TW_FAKE_OUT");
    qunsetenv("TW_FAKE_CODE");
    qunsetenv("TW_FAKE_SLEEP");
  }
  void Set(int Code, int Sleep = 0) {
    qputenv("TW_FAKE_CODE", QByteArray::number(Code));
    if (Sleep)
      qputenv("TW_FAKE_SLEEP", QByteArray::number(Sleep));
    else
      qunsetenv("TW_FAKE_SLEEP");
  }
  // Removes the tool from PATH.
  void Hide() { qputenv("PATH", "/nonexistent"); }
  QString Out() const { return FDir.file(QStringLiteral("args")); }
  QStringList Args() const {
    QStringList L;
    for (const QByteArray &A : ReadFile(Out()).split('\0'))
      L << QString::fromUtf8(A);
    if (!L.isEmpty())
      L.removeLast();
    return L;
  }
  const TempDir &Dir() const { return FDir; }

private:
  TempDir FDir;
  QByteArray FOldPath;
};

} // namespace

TEST(EmailMail, ArgumentsKeepEveryTextOutOfTheOptions) {
  FakeMailer Fake;
  const QString A = Fake.Dir().file(QStringLiteral("a.jpg")), B = Fake.Dir().file(QStringLiteral("b.zip"));
  WriteFile(A, "a");
  WriteFile(B, "b");
  TMAPIMail Mail;
  Mail.Subject = QStringLiteral("Trip");
  Mail.Body = QStringLiteral("Two files");
  Mail.Attachments = {A, B};
  Mail.Recipients = {QStringLiteral("ann@example.org"), QStringLiteral("cc:bob@example.org"),
                     QStringLiteral("BCC:-x"), QStringLiteral("-x"), QStringLiteral("\"Eve\" <e@x.org>")};
  ASSERT_TRUE(Mail.Send());
  EXPECT_EQ(Mail.LastError, 0);
  EXPECT_EQ(Fake.Args(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"), QStringLiteral("bob@example.org"),
                                      QStringLiteral("--bcc"), QStringLiteral("-x"), QStringLiteral("--subject"),
                                      QStringLiteral("Trip"), QStringLiteral("--body"), QStringLiteral("Two files"),
                                      QStringLiteral("--attach"), A, QStringLiteral("--attach"), B,
                                      QStringLiteral("mailto:ann@example.org,-x,%22Eve%22%20%3Ce@x.org%3E")}));
  // No subject, body or recipients: just the attachment.
  TMAPIMail Bare;
  Bare.Attachments = {A};
  ASSERT_TRUE(Bare.Send());
  EXPECT_EQ(Fake.Args(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"), A}));
}

TEST(EmailMail, ExitCodesAndAMissingToolGiveTheirErrors) {
  FakeMailer Fake;
  const struct {
    int Code, Error;
    const char *Text;
  } Cases[] = {{0, 0, nullptr},
               {1, 2, "General MAPI failure"},
               {2, 2, "General MAPI failure"},
               {3, MAPI_E_NO_MAIL_PROGRAM, "No mail program is available"},
               {4, 2, "General MAPI failure"},
               {5, 2, "General MAPI failure"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Code);
    Fake.Set(C.Code);
    TMAPIMail Mail;
    EXPECT_EQ(Mail.Send(), C.Error == 0);
    EXPECT_EQ(Mail.LastError, C.Error);
    if (C.Text) {
      EXPECT_EQ(MapiErrorText(Mail.LastError), QString::fromLatin1(C.Text));
    }
  }
  // A composer that stays open counts as handed over.
  Fake.Set(7, 5);
  TMAPIMail Waiting;
  Waiting.WaitMs = 300;
  EXPECT_TRUE(Waiting.Send());
  Fake.Hide();
  TMAPIMail Missing;
  EXPECT_FALSE(Missing.Send());
  EXPECT_EQ(Missing.LastError, MAPI_E_NO_MAIL_PROGRAM);
  EXPECT_EQ(MapiErrorText(5), QStringLiteral("Unknown Error Code: 5"));
  EXPECT_EQ(MapiErrorText(1), QStringLiteral("User cancelled request"));
}

TEST(EmailMail, AttachmentNamesCopyUnderTheGivenName) {
  FakeMailer Fake;
  TempDir Src, Work;
  const QString A = Src.file(QStringLiteral("IMG_0001.jpg")), B = Src.file(QStringLiteral("IMG_0002.jpg"));
  WriteFile(A, "first");
  WriteFile(B, "second");
  TMAPIMail Mail;
  Mail.WorkFolder = Work.path() + u'/';
  Mail.Attachments = {A, B};
  Mail.AttachmentNames = {QStringLiteral("Holiday.jpg")};
  ASSERT_TRUE(Mail.Send());
  const QString Named = Work.file(QStringLiteral("Holiday.jpg"));
  EXPECT_EQ(Fake.Args(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"), Named,
                                      QStringLiteral("--attach"), B}));
  EXPECT_EQ(ReadFile(Named), QByteArray("first"));
  EXPECT_TRUE(QFileInfo::exists(A));
}

TEST(EmailMail, TheWorkFolderIsEmptiedOnlyWhenItIsAFolder) {
  TempDir D;
  ASSERT_TRUE(QDir().mkpath(D.file("Email")));
  ASSERT_TRUE(QDir().mkpath(D.file("Elsewhere")));
  WriteFile(D.file("Email/p0.jpg"), "x");
  WriteFile(D.file("Elsewhere/keep.jpg"), "x");
  ASSERT_TRUE(QFile::link(D.file("Elsewhere"), D.file("Link")));
  EmptyEmailFolder(D.file("Email/"));
  EXPECT_FALSE(QFileInfo::exists(D.file("Email/p0.jpg")));
  EXPECT_TRUE(QFileInfo(D.file("Email")).isDir());
  // A symlink in its place is not followed; a missing folder is no error.
  EmptyEmailFolder(D.file("Link/"));
  EmptyEmailFolder(D.file("Missing/"));
  EXPECT_TRUE(QFileInfo::exists(D.file("Elsewhere/keep.jpg")));
}
