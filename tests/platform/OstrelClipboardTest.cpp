// TOstrelClipboard: wide text beside the plain text, and the plain fallback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/OstrelClipboard.h"

namespace {

TEST(OstrelClipboard, WideTextAndPlainFallback) {
  const QString Wide = QStringLiteral("Ωμέγα 漢字 😀");
  UnicodeClipboard()->SetWideText(Wide);
  const QMimeData *D = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(D);
  EXPECT_EQ(D->data(UnicodeTextMime).size(), 2 * Wide.size() + 2);
  EXPECT_EQ(QString::fromUtf8(D->data(QStringLiteral("text/plain"))), Wide);
  EXPECT_EQ(UnicodeClipboard()->GetWideText(), Wide);
  // Plain text only, or an empty Unicode text: the plain text is read.
  QApplication::clipboard()->setText(QStringLiteral("plain"));
  EXPECT_EQ(UnicodeClipboard()->GetWideText(), QStringLiteral("plain"));
  auto *M = new QMimeData;
  M->setText(QStringLiteral("fallback"));
  M->setData(UnicodeTextMime, QByteArray(2, '\0'));
  QApplication::clipboard()->setMimeData(M);
  EXPECT_EQ(UnicodeClipboard()->GetWideText(), QStringLiteral("fallback"));
  QApplication::clipboard()->clear();
  EXPECT_EQ(UnicodeClipboard()->GetWideText(), QString());
}

} // namespace
