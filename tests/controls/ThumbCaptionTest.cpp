// The thumbnail caption: short names stay, long ones keep what fits with "..." in 124 pixels.
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "controls/ThumbCaption.h"

TEST(ThumbCaption, LongNamesAreCutToFitWithDots) {
  QFont F(QStringLiteral("Verdana"));
  F.setPointSize(9);
  const QFontMetrics M(F);
  EXPECT_EQ(ShortenThumbCaption(QStringLiteral("a.jpg"), M), QStringLiteral("a.jpg"));
  const QString Long = QStringLiteral("a-very-long-file-name-of-a-holiday-photo-2024.jpg");
  const QString Cut = ShortenThumbCaption(Long, M);
  EXPECT_TRUE(Cut.endsWith(QStringLiteral("...")));
  EXPECT_LE(M.horizontalAdvance(Cut), 124);
  // The kept characters in their order (some may be skipped).
  qsizetype At = 0;
  bool InOrder = true;
  for (const QChar C : Cut.chopped(3)) {
    const qsizetype Found = Long.indexOf(C, At);
    InOrder = InOrder && Found >= 0;
    At = Found + 1;
  }
  EXPECT_TRUE(InOrder);
  // A wide character that does not fit is skipped; a narrower one after it still joins.
  QString Prefix;
  while (M.horizontalAdvance(Prefix + QStringLiteral("W...")) <= 124)
    Prefix += u'i';
  ASSERT_LE(M.horizontalAdvance(Prefix + QStringLiteral("i...")), 124);
  EXPECT_EQ(ShortenThumbCaption(Prefix + QStringLiteral("WiWWWWWWWW"), M), Prefix + QStringLiteral("i..."));
}
