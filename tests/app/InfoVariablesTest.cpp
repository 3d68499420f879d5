/*
 * Checks the text templates whose ($..) variables are replaced by facts about an image, and the
 * menu that offers those variables. ExpandInfoVariables gets the template, the image size, the
 * parameters with the EXIF values, a source for the file facts and the name to show. That source
 * is either a path on disk, as TPhoto uses, or a TInfoVariableFile record whose callbacks deliver
 * costly values on demand. The menu tests trigger actions and turn their captions back into
 * variables with VariableOfCaption.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "app/InfoVariables.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "platform/base/OstrelUtils.h"

namespace {

// A file dated 2010-05-06 07:08:10 and parameters with EXIF values.
struct TPhoto {
  twtest::TempDir Dir;
  // Dir has to stay declared above File, because members are initialised in that order and File is
  // built from Dir.
  QString File = Dir.file(QStringLiteral("photo.png"));
  TIOParamsVals P{nullptr};
  TPhoto() {
    twtest::WriteFile(File, "x");
    SetFileDateTime(File, EncodeDate(2010, 5, 6) + EncodeTime(7, 8, 10, 0));
    P.FILETYPE = ioPNG;
    P.EXIF_HASEXIF = true;
    // The explicit length 7 keeps the two trailing NULs in the string; ($E) is expected to give
    // "Maker" without them.
    P.EXIF_MAKE = QString::fromLatin1("Maker\0\0", 7);
    P.EXIF_MODEL = QStringLiteral("M1");
    P.EXIF_EXPOSURETIME = 1;
    P.EXIF_FNUMBER = 5.6;
    P.EXIF_MAXAPERTUREVALUE = 0;
    P.EXIF_FLASH = 0;
    P.EXIF_METERINGMODE = 4;
    P.EXIF_DATETIMEORIGINAL = QStringLiteral("2001:02:03 04:05:06");
  }
  QString Expand(const QString &T, const QString &Name = {}) {
    return ExpandInfoVariables(T, 640, 480, P, File, Name.isEmpty() ? File : Name);
  }
};

} // namespace

TEST(InfoVariables, ValuesOfAnExistingFile) {
  TPhoto F;
  const struct {
    const char *Template, *Text;
  } Cases[] = {
      {"($A)x($B)", "640x480"},
      {"($c1)|($C2)", "photo.png|photo"},
      {"($D1) ($D7)", "2010-05-06 07:08 10"},
      {"($H1)", "2001-02-03 04:05"}, // the EXIF date taken
      {"($h1)", "2010-05-06 07:08"}, // lower case: replaced, but no date looked up
      {"[($E)] ($F)", "[Maker] M1"},
      {"($J)", "1/1 sec"},
      {"($M) ($N)", "F 5.6 F 1"}, // maximum aperture 0 is F 1
      {"($P)", "Flash did not fire"},
      {"($S)", " Multi-spot"},
      {"($SN) ($T) ($X) ($A", "($SN) ($T) ($X) ($A"}, // not the expander's
  };
  for (const auto &C : Cases)
    EXPECT_EQ(F.Expand(C.Template), C.Text) << C.Template;
  EXPECT_EQ(F.Expand(QStringLiteral("($C3)")), AddTrailingBackslash(F.Dir.path()));

  // Up to one second the time is shown as a fraction, 1 / 0.004 = 250 giving "1/250 sec"; above
  // that it is a decimal number, and 0 gives nothing.
  const struct {
    double Exposure;
    const char *Text;
  } Exposures[] = {{1, "1/1 sec"}, {0.004, "1/250 sec"}, {2.5, "2.5 sec"}, {0, ""}};
  for (const auto &E : Exposures) {
    F.P.EXIF_EXPOSURETIME = E.Exposure;
    EXPECT_EQ(F.Expand(QStringLiteral("($J)")), E.Text) << E.Exposure;
  }
}

TEST(InfoVariables, MissingFileGivesZeroSizeAndEmptyValues) {
  TPhoto F;
  const QString Missing = F.Dir.file(QStringLiteral("gone.jpg"));
  // The size and the EXIF values are passed in, yet a missing file turns them into 0x0 and empty
  // text. The name is still expanded, since it needs no file.
  EXPECT_EQ(ExpandInfoVariables(QStringLiteral("($A)x($B)|($D1)|($H1)|($E)|($J)|($I)|($C1)"), 640, 480, F.P,
                                Missing, Missing),
            "0x0||||||gone.jpg");
}

// The slideshow player's images live in its database: the record gives the dates, the stored
// bytes the 35 mm focal length, each asked for only when the template needs it.
TEST(InfoVariables, ValuesOfAStoredRecordWithoutAFile) {
  TIOParamsVals P(nullptr);
  P.FILETYPE = ioJPEG;
  P.EXIF_HASEXIF = true;
  P.EXIF_FOCALLENGTH = 50;
  int DateAsks = 0, FocalAsks = 0;
  TInfoVariableFile Record;
  Record.Exists = true;
  Record.FileDate = EncodeDate(2010, 5, 6) + EncodeTime(7, 8, 10, 0);
  // The comma operator counts the call before the date is returned, so DateAsks shows whether a
  // template caused a lookup.
  Record.JpegPictureDate = [&] { return ++DateAsks, EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0); };
  Record.ExifTags = [&]() -> std::optional<exiftexts::TExifFileValues> {
    exiftexts::TExifFileValues Tags;
    Tags.HasExif = true;
    Tags.Focal35 = QStringLiteral("75");
    return ++FocalAsks, Tags;
  };
  // Record is captured by reference, so the changes made to it further down take effect in later
  // calls.
  const auto Expand = [&](const char *T) {
    return ExpandInfoVariables(QString::fromLatin1(T), 320, 200, P, Record, QStringLiteral("beach.jpg"));
  };
  EXPECT_EQ(Expand("($C1) ($C2) [($C3)] ($A)x($B) ($D1)"), "beach.jpg beach [] 320x200 2010-05-06 07:08");
  EXPECT_EQ(DateAsks, 0);
  EXPECT_EQ(Expand("($H1)"), "2001-02-03 04:05");
  EXPECT_EQ(DateAsks, 1);
  // ($R) appears in one of these two templates, so the count of 1 below also proves that ($Q)
  // alone does not read the tags.
  EXPECT_EQ(Expand("($Q) ($R)"), Expand("($Q)") + QStringLiteral(" 75 mm"));
  EXPECT_EQ(FocalAsks, 1);
  Record.ExifTags = []() -> std::optional<exiftexts::TExifFileValues> { return std::nullopt; }; // unreadable
  EXPECT_EQ(Expand("[($R)]"), "[]");
  // Exists outranks the rest of the record: the file date and the picture date are still set, but
  // both come out empty.
  Record.Exists = false;
  EXPECT_EQ(Expand("($A)x($B)|($D1)|($H1)"), "0x0||");
}

TEST(InfoVariables, InsertedValuesAreNotExpandedAgain) {
  TPhoto F;
  F.P.EXIF_MAKE = QStringLiteral("($C3)");
  const char Comment[] = "  note ($A)  ";
  // The length leaves out the terminating NUL. The blanks around the comment are trimmed on
  // expansion, while the ($A) inside it stays as text.
  F.P.JPEG_MARKERS.AddMarker(0xFE, Comment, sizeof(Comment) - 1);
  EXPECT_EQ(F.Expand(QStringLiteral("($E)|($I)")), "($C3)|note ($A)");
  // The output name of the batch converter supplies ($C1) and may itself look like a variable.
  EXPECT_EQ(F.Expand(QStringLiteral("($C1) ($A)"), QStringLiteral("/out/($D2).jpg")), "($D2).jpg 640");
}

TEST(InfoVariables, MenuOffersTheVariables) {
  QMenu Menu;
  QStringList Clicked;
  // With both flags on, the menu has ($SN) with a separator at the top and ($T) further down; with
  // both off, as for Plain below, it starts at ($A).
  BuildInsertVariableMenu(&Menu, true, true, [&](QAction *A) { Clicked << VariableOfCaption(A->text()); });
  const QList<QAction *> Top = Menu.actions();
  ASSERT_GE(Top.size(), 4);
  EXPECT_EQ(Top[0]->text(), "Sequential Number ($SN)");
  EXPECT_TRUE(Top[1]->isSeparator());
  QStringList Names;
  for (QAction *A : Top)
    Names << (A->isSeparator() ? QStringLiteral("-")
              : A->menu()      ? A->text() + u'>'
                               : VariableOfCaption(A->text()));
  EXPECT_EQ(Names.join(u' '), "($SN) - ($A) ($B) File Name ($Cx)> File DateTime ($Dx)> ($T) - ($E) ($F) ($G) "
                              "EXIF DateTime ($Hx)> ($I) ($J) ($K) ($L) ($M) ($N) ($O) ($P) ($Q) ($R) ($S)");
  QAction *Dates = Top[5];
  ASSERT_TRUE(Dates->menu());
  EXPECT_EQ(Dates->menu()->actions().size(), 7);
  // Index 6 is the seventh date format, ($D7).
  Dates->menu()->actions()[6]->trigger();
  Top[2]->trigger();
  Dates->trigger(); // a sub-menu header has no handler
  EXPECT_EQ(Clicked, QStringList({"($D7)", "($A)"}));

  QMenu Plain;
  BuildInsertVariableMenu(&Plain, false, false, {});
  EXPECT_EQ(Plain.actions().first()->text(), "Image Width ($A)");
  for (QAction *A : Plain.actions())
    EXPECT_NE(VariableOfCaption(A->text()), "($T)");
}
