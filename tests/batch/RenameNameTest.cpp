// The rename page's two name builders: template codes, counters, extension case and the
// search-and-replace pairs, as one table.

#include <gtest/gtest.h>

#include <QDir>

#include "ConvertFixture.h"
#include "TestUtils.h"
#include "batch/RenameRun.h"
#include "platform/RenameSeam.h"
#include "platform/base/OstrelUtils.h"

using namespace twtest;

// The sources under /a are never created; the cases that expand a date code use real files in the
// temporary folder.
TEST(RenameName, Table) {
  TempDir Dir;
  const QString Holiday = Dir.file("Holiday");
  QDir().mkpath(Holiday);
  const QString Exif = Holiday + "/photo.JPG", Png = Holiday + "/plain.png", Coded = Holiday + "/p$M.jpg";
  WriteImage(Exif, 8, 8, true); // taken 2004-09-30 10:20:30
  // The file's own name contains a date code. It stays when the template has no date code ("*_x"
  // gives p$M_x) but is expanded along with the template's $Y ("*_$Y" gives p09_2004).
  WriteImage(Coded, 8, 8, true);
  ASSERT_TRUE(WriteFile(Png, "x"));
  SetFileDateTime(Png, EncodeDate(2011, 3, 4) + EncodeTime(5, 6, 8, 0));
  // Of these 150 characters 100 are kept after the number, so the expected name is "1" and 100
  // times x before the extension.
  const QString Long(150, QLatin1Char('x'));
  // Counter is the last number used, so 31 yields 32, and a number wider than its run of # is
  // written whole, as 123 for "##". The old name goes in before the number: "*_#" on Photo#7
  // becomes "Photo#7_#", whose first # turns into 1, giving "Photo17_#". CaseNo 1 lowers and 2
  // raises the extension of template names; search and replace leaves it alone.
  struct TCase {
    const char *What;
    bool Template;
    QString Text; // the template, or "search=replace" pairs split by "|"
    int CaseNo, Counter;
    bool SearchCase;
    QString Source, Expected;
  } Cases[] = {
      {"first number", true, "Image#####", 0, 0, false, "/a/x.jpg", "Image00001.jpg"},
      {"32nd", true, "Image#####", 0, 31, false, "/a/x.jpg", "Image00032.jpg"},
      {"never cut", true, "##", 0, 122, false, "/a/x.jpg", "123.jpg"},
      {"first run only", true, "A##B##", 0, 0, false, "/a/x.jpg", "A01B##.jpg"},
      {"# from the name", true, "*_#", 0, 0, false, "/a/Photo#7.jpg", "Photo17_#.jpg"},
      {"old name", true, "*_tn", 0, 0, false, "/a/John.jpg", "John_tn.jpg"},
      {"last dot", true, "*", 0, 0, false, "/a/a.b.jpg", "a.b.jpg"},
      {"lower-case codes, EXIF", true, "$y-$m-$d_$h$n$s", 0, 0, false, Exif, "2004-09-30_102030.JPG"},
      {"PNG file time", true, "$Y-$M-$D_$H$N$S", 0, 0, false, Png, "2011-03-04_050608.png"},
      {"missing file keeps codes", true, "$Y_#", 0, 0, false, Dir.file("gone.jpg"), "$Y_1.jpg"},
      {"$M from the name kept", true, "*_x", 0, 0, false, Coded, "p$M_x.jpg"},
      {"$M from the name dated", true, "*_$Y", 0, 0, false, Coded, "p09_2004.jpg"},
      {"parent folder", true, "$p_###", 0, 6, false, Exif, "Holiday_007.JPG"},
      {"root folder", true, "$P#", 0, 0, false, "/x.jpg", "1.jpg"},
      {"lower", true, "*", 1, 0, false, "/a/IMG.JPG", "IMG.jpg"},
      {"upper", true, "*", 2, 0, false, "/a/img.Jpg", "img.JPG"},
      {"no extension", true, "#", 2, 0, false, "/a/README", "1"},
      {"100 after the run", true, "#" + Long, 0, 0, false, "/a/x.jpg", "1" + Long.left(100) + ".jpg"},
      {"search ignores case", false, "IMG=Trip", 2, 0, false, "/a/img_001.jpg", "Trip_001.jpg"},
      {"search with case", false, "IMG=Trip", 0, 0, true, "/a/img_001.jpg", "img_001.jpg"},
      {"pairs in order", false, "a=b|b=c", 0, 0, false, "/a/a.jpg", "c.jpg"},
      {"extension untouched", false, "jpg=png", 1, 0, false, "/a/x.JPG", "x.JPG"},
      {"empty replacement deletes", false, "_tn=", 0, 0, false, "/a/John_tn.jpg", "John.jpg"},
  };
  for (const TCase &T : Cases) {
    TRenameChoices C;
    C.UseTemplate = T.Template;
    C.CaseNo = T.CaseNo;
    C.SearchCase = T.SearchCase;
    if (!T.Template) {
      const QStringList Pairs = T.Text.split(QLatin1Char('|'));
      for (int I = 0; I < Pairs.size(); ++I) {
        // The text before the first "=" is searched for and all that follows replaces it, so
        // "_tn=" has an empty replacement and deletes its match.
        C.Search[I] = Pairs[I].section(QLatin1Char('='), 0, 0);
        C.Replace[I] = Pairs[I].section(QLatin1Char('='), 1);
      }
    }
    // A new run for each case keeps counters apart. The name builders are called directly, with no
    // input list and empty callbacks.
    TRenameRun Run(C, {}, DiskRenameSeam());
    Run.Counter = T.Counter;
    const QString Got = T.Template ? Run.BuildTemplateName(T.Source, T.Text) : Run.BuildSearchReplaceName(T.Source);
    EXPECT_EQ(Got, T.Expected) << T.What;
  }
}

TEST(RenameName, InvalidNames) {
  // Names with only dots, or nothing, before the extension are refused: "..jpg" leaves just "."
  // there. A slash would point into another folder, and a zero character would end the path early
  // in a system call.
  for (const QString &Bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b.jpg"),
                             QStringLiteral(".jpg"), QStringLiteral("..jpg"), QStringLiteral("...jpg"),
                             QStringLiteral("a") + QChar(0) + QStringLiteral(".jpg")})
    EXPECT_FALSE(TRenameRun::IsValidName(Bad)) << Bad.toStdString();
  // A backslash is an ordinary character here, and a leading dot is fine once something other than
  // dots follows it before the extension, as in ".x.jpg".
  for (const QString &Good : {QStringLiteral("a.jpg"), QStringLiteral("a\\b.jpg"), QStringLiteral(".x.jpg"),
                              QStringLiteral("a..jpg"), QStringLiteral("README")})
    EXPECT_TRUE(TRenameRun::IsValidName(Good)) << Good.toStdString();
}
