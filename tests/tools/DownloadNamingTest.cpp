// New names, sub-folders, filters and the dialog-position reader of the memory-card download.
#include <gtest/gtest.h>

#include <QDir>

#include "TestUtils.h"
#include "tools/download/DownloadNaming.h"

namespace {

// SourceBase is the path cut at its last dot; without a dot, lastIndexOf gives -1 and the whole
// path is kept, as for "/c/noext".
TMCOject Item(const QString &Source, const QString &Seq, TDateTime Date) {
  TMCOject I;
  I.SourceName = Source;
  I.SourceBase = Source.left(Source.lastIndexOf(u'.') < 0 ? Source.size() : Source.lastIndexOf(u'.'));
  I.SeqNumber = Seq;
  I.FileDate = Date;
  return I;
}

// A TDateTime counts days with the time as a fraction, so date and time can be added. Month, day,
// hour, minute and second all differ, so a mix-up of two placeholders shows in the expected names.
const TDateTime May3 = EncodeDate(2009, 5, 3) + EncodeTime(14, 25, 30, 0);

} // namespace

// The first run of # takes the sequence text, padded with zeros to the length of the run: "7" in
// #### gives 0007, "12345" stays whole, and the second run in "##_#" is left as it is. An empty
// sequence gets no zeros, so P#### becomes P. Blanks around the template are dropped.
TEST(DownloadNaming, MakeNewFileNameCases) {
  struct Case {
    bool Rename;
    const char *Template;
    // ExtCase 0 keeps the extension, 1 turns .JPG into .jpg and 2 turns .jpg into .JPG.
    int ExtCase, Mode;
    const char *Source, *Seq;
    // A number above 0 goes between name and extension: 3 turns DSC01234.JPG into DSC01234_3.JPG.
    int N;
    bool Example;
    const char *Expected;
  } Cases[] = {
      {false, "", 0, 0, "/c/DSC01234.JPG", "1", 0, false, "DSC01234.JPG"},
      {false, "", 1, 0, "/c/DSC01234.JPG", "1", 3, false, "DSC01234_3.JPG"}, // keep: case unchanged
      {true, "IMG_####", 1, 0, "/c/DSC01234.JPG", "7", 0, false, "IMG_0007.jpg"},
      {true, "IMG_####", 1, 0, "/c/DSC01234.JPG", "12345", 0, false, "IMG_12345.jpg"},
      {true, "$y$m$d-$F", 0, 0, "/c/DSC1.JPG", "1", 0, false, "20090503-DSC1.JPG"},
      {true, "$Y-$M-$D_$H.$N.$S", 2, 0, "/c/a.jpg", "1", 0, false, "2009-05-03_14.25.30.JPG"},
      {true, "##_#", 0, 0, "/c/a.jpg", "3", 0, false, "03_#.jpg"},
      {true, "P####", 0, 4, "/c/IMG_0042.JPG", "0042", 0, false, "P0042.JPG"},
      {true, "P####", 0, 4, "/c/DSC.JPG", "", 0, false, "P.JPG"},
      {true, "$Y-$M-$D_####", 0, 0, "/c/IMG_0001.CR2", "5", 2, false, "2009-05-03_0005_2.CR2"},
      {false, "IMG_####", 0, 0, "/c/x.png", "9", 0, true, "IMG_0009.png"}, // example ignores the mode
      {true, "  IMG_#  ", 0, 0, "/c/noext", "4", 0, false, "IMG_4"},
  };
  for (const Case &C : Cases) {
    TDownloadOptions O;
    O.Rename = C.Rename;
    O.Template = QString::fromLatin1(C.Template);
    O.ExtCase = C.ExtCase;
    O.SNMode = C.Mode;
    EXPECT_EQ(MakeNewFileName(O, Item(QString::fromLatin1(C.Source), QString::fromLatin1(C.Seq), May3), C.N,
                              C.Example),
              QString::fromLatin1(C.Expected))
        << C.Template << " " << C.Source;
  }
}

TEST(DownloadNaming, OnlyHundredCharactersFollowTheNumberRun) {
  TDownloadOptions O;
  O.Rename = true;
  // The template has 151 characters: the run, then 150 x. The last 50 are cut, and the extension
  // is added after the cut, so it does not count.
  O.Template = u'#' + QString(150, u'x');
  const QString Name = MakeNewFileName(O, Item(QStringLiteral("a.jpg"), QStringLiteral("1"), May3), 0, false);
  EXPECT_EQ(Name, u'1' + QString(100, u'x') + QStringLiteral(".jpg"));
}

TEST(DownloadNaming, SubFolderSchemes) {
  const char *Expected[] = {"B/2009/05/", "B/2009/05/2009-05-03/", "B/2009/05/03/", "B/2009/2009-05-03/",
                            "B/2009-05/", "B/2009-05-03/", "B/", "B/"};
  TDownloadOptions O;
  O.Base = QStringLiteral("B/");
  // Schemes 6 and 7 both add no sub-folder.
  for (int S = 0; S < 8; ++S) {
    O.SubFolderScheme = S;
    EXPECT_EQ(MakeDestinationFolder(O, Item(QStringLiteral("a.jpg"), {}, May3)), QString::fromLatin1(Expected[S]));
  }
  // Scheme 1 alone would give B/2009/05/2009-05-03/; a set FixedDest switches the sub-folders off.
  O.SubFolderScheme = 1;
  O.FixedDest = QStringLiteral("B/");
  EXPECT_EQ(MakeDestinationFolder(O, Item(QStringLiteral("a.jpg"), {}, May3)), u"B/");
  EXPECT_EQ(SubFolderPattern(1), u"YYYY / MM / YYYY-MM-DD");
}

TEST(DownloadNaming, FiltersAndAcceptance) {
  // Blanks, semicolons and commas separate the masks; each loses its star and is stored in upper
  // case with its dot.
  const TExtensionLists F = BuildExtensionLists(true, QStringLiteral(" *.jpg;*.CR2, *.thm "));
  EXPECT_EQ(F.Wanted, (QStringList{".JPG", ".CR2", ".THM"}));
  EXPECT_TRUE(F.Accepts(QStringLiteral(".CR2")));
  EXPECT_FALSE(F.Accepts(QStringLiteral(".WAV")));
  const TExtensionLists All = BuildExtensionLists(true, QStringLiteral("*.*"));
  EXPECT_TRUE(All.Accepts(QStringLiteral(".TXT")));
  // With the filter off its text is ignored and the built-in list applies. .WAV is accepted there
  // too, as a file that may accompany a photo.
  const TExtensionLists None = BuildExtensionLists(false, QStringLiteral("*.jpg"));
  EXPECT_EQ(None.Wanted.size(), 35);
  EXPECT_TRUE(None.Accepts(QStringLiteral(".WAV")));
  EXPECT_FALSE(None.Accepts(QStringLiteral(".TXT")));
  EXPECT_EQ(BuildExtensionLists(true, QStringLiteral("   ")).Wanted.size(), 35); // blank filter: none
}

TEST(DownloadNaming, TrailingDigitsAndNextNumber) {
  // The last run of digits before the extension counts, even with letters after it: P12_34ab gives
  // 34, not 12.
  EXPECT_EQ(TrailingDigits(QStringLiteral("/a/IMG_0041x.JPG"), 0), u"0041");
  EXPECT_EQ(TrailingDigits(QStringLiteral("P12_34ab.jpg"), 0), u"34");
  // For a name without digits the second argument decides between "0" and an empty text.
  EXPECT_EQ(TrailingDigits(QStringLiteral("notes.txt"), 15), u"0");
  EXPECT_EQ(TrailingDigits(QStringLiteral("notes.txt"), 0), u"");

  twtest::TempDir D;
  twtest::WriteFile(D.file(QStringLiteral("IMG_0041.JPG")), "x");
  twtest::WriteFile(D.file(QStringLiteral("notes.txt")), "x");
  twtest::WriteFile(D.file(QStringLiteral("huge1234567890123456789.jpg")), "x"); // over 18 digits
  QDir(D.path()).mkdir(QStringLiteral("999"));                                   // folders do not count
  TNextNumbers N;
  // The highest usable number is 41, so 42 comes first. No file is written in between, so the 43
  // shows that N remembers what it has handed out for a folder.
  EXPECT_EQ(N.NextNumberInFolder(D.path() + u'/'), 42);
  EXPECT_EQ(N.NextNumberInFolder(D.path() + u'/'), 43);
  EXPECT_EQ(N.NextNumberInFolder(D.file(QStringLiteral("missing/"))), 1);
}

// Slashes and control characters are removed, not replaced, so a name cannot lead into another
// folder. A name that is just "." or ".." becomes empty, and callers must expect that.
TEST(DownloadNaming, CameraNamesAreCleaned) {
  const std::pair<QString, QString> Cases[] = {
      {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.JPG")},
      {QStringLiteral("../../etc/passwd"), QStringLiteral("....etcpasswd")},
      {QStringLiteral(".."), QString()},
      {QStringLiteral("."), QString()},
      {QString::fromUtf8("a\x01\nb\x7f") + QChar(0) + u'c', QStringLiteral("abc")},
      {QStringLiteral("/"), QString()},
  };
  for (const auto &[In, Out] : Cases)
    EXPECT_EQ(CleanCameraName(In), Out) << In.toStdString();
}

// The index counts the comma-separated fields from 0, and the last argument is the largest value
// accepted. A field that cannot be used reads as 0.
TEST(DownloadNaming, ReadDialogPosValue) {
  const QString T = QStringLiteral("1,150,abc,-5,3000,80");
  EXPECT_EQ(ReadDialogPosValue(T, 0, 1920), 1);
  EXPECT_EQ(ReadDialogPosValue(T, 1, 1920), 150);
  EXPECT_EQ(ReadDialogPosValue(T, 2, 1920), 0); // not a number
  EXPECT_EQ(ReadDialogPosValue(T, 3, 1920), 0); // negative
  EXPECT_EQ(ReadDialogPosValue(T, 4, 1920), 0); // wider than the screen
  EXPECT_EQ(ReadDialogPosValue(T, 5, 1920), 80);
  EXPECT_EQ(ReadDialogPosValue(T, 6, 1920), 0); // missing
}
