// The contact sheet's options: defaults, the range check and the two kinds of file.
#include <QFile>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "tools/contactsheet/CSOptions.h"

using namespace twtest;

// Checks the options object on its own and through its files. One group of tests covers the
// defaults and Validate, which work in memory; the other writes, reads and damages files in a
// temporary folder. Properties are often reached by name through Qt's meta-object, so their names
// and types are part of what is tested.
TEST(CSOptions, DefaultObject) {
  auto O = TCSOptions::CreateDefault(QStringLiteral("Page: ($1) / ($2)"));
  EXPECT_EQ(O->HeaderCenter, QStringLiteral("($3)"));
  EXPECT_EQ(O->CaptionText, QStringLiteral("($C2)"));
  EXPECT_EQ(O->FooterRight, QStringLiteral("Page: ($1) / ($2)"));
  EXPECT_EQ(O->SheetWidth, 1275);
  EXPECT_EQ(O->SheetHeight, 1650);
  EXPECT_EQ(O->DPI, 150);
  EXPECT_EQ(O->ThumbCols, 6);
  EXPECT_EQ(O->ThumbRows, 8);
  EXPECT_EQ(O->BorderColor, 0x808080);
  EXPECT_EQ(O->Filename, QStringLiteral("ContactSheet_###"));
  EXPECT_TRUE(O->HearderFontStyle.testFlag(fsBold));
  EXPECT_TRUE(O->FooterFontStyle.testFlag(fsItalic));
  // 57 properties, the colours of cells and frames stored as integers.
  const QMetaObject *M = O->metaObject();
  // Subtracting the offset leaves out inherited properties. Adding or removing a property means
  // changing this number.
  EXPECT_EQ(M->propertyCount() - M->propertyOffset(), 57);
  EXPECT_EQ(M->property(M->indexOfProperty("ThumbBackground")).metaType(), QMetaType::fromType<qint32>());
  EXPECT_EQ(M->property(M->indexOfProperty("BorderColor")).metaType(), QMetaType::fromType<qint32>());
  EXPECT_EQ(M->property(M->indexOfProperty("SheetBackground")).metaType(), QMetaType::fromType<TColor>());
}

TEST(CSOptions, RangeCheckReplacesOnlyOutOfRangeValues) {
  // A value out of range gets a fixed replacement, not the nearest limit: JpegQuality 5 becomes
  // 90. OutputFormat 5 and DPI 1000 are in range and show that good values are kept.
  const struct {
    const char *Name;
    int Value, Expected;
  } Cases[] = {
      {"SheetWidth", 50, 1000},  {"ThumbCols", 0, 5},     {"HeaderFontSize", 400, 12}, {"OutputFormat", 6, 0},
      {"OutputFormat", -1, 0},   {"OutputFormat", 5, 5},  {"JpegQuality", 5, 90},      {"ThumbSpacingV", -1, 30},
      {"BorderShape", 3, 2},     {"CaptionWidth", -5, 100}, {"DPI", 1000, 1000},      {"BorderWidth", 0, 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TCSOptions O;
    // An untouched object is the reference for the other properties, so its initial values must
    // pass Validate unchanged.
    TCSOptions Fresh;
    // Qt accepts an unknown name here and makes a dynamic property, so a misspelt row whose value
    // is expected to stay would pass without testing anything.
    O.setProperty(C.Name, C.Value);
    O.Validate();
    EXPECT_EQ(O.property(C.Name).toInt(), C.Expected);
    // Nothing else moves.
    const QMetaObject *M = O.metaObject();
    for (int I = M->propertyOffset(); I < M->propertyCount(); ++I) {
      if (QLatin1String(M->property(I).name()) != QLatin1String(C.Name)) {
        EXPECT_EQ(M->property(I).read(&O), M->property(I).read(&Fresh)) << M->property(I).name();
      }
    }
  }
}

TEST(CSOptions, FilesRoundTripByteForByte) {
  TempDir Dir;
  auto O = TCSOptions::CreateDefault(QStringLiteral("Page: ($1) / ($2)"));
  O->HeaderCenter.clear(); // emptied by the user: stays empty
  O->CaptionFontName = QStringLiteral("DejaVu Serif");
  O->CaptionFontStyle = fsBold | fsUnderline;
  O->CaptionFontSize = 14;
  O->ThumbBackground = 0x123456;
  O->SheetBackground = 0x00FF00;
  O->OutputFolder = QStringLiteral("/tmp/out/");
  const QString A = Dir.file(QStringLiteral("a.cssf")), B = Dir.file(QStringLiteral("b.cssf"));
  ASSERT_TRUE(WriteCSOptionsFile(A, *O));
  auto Back = ReadCSOptionsFile(A);
  ASSERT_TRUE(Back);
  ASSERT_TRUE(WriteCSOptionsFile(B, *Back));
  // Equal files don't show a property that the writer leaves out both times, so the values read
  // back are checked as well.
  EXPECT_EQ(ReadFile(A), ReadFile(B));
  EXPECT_TRUE(Back->HeaderCenter.isEmpty());
  EXPECT_EQ(Back->CaptionFontName, QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Back->CaptionFontStyle, fsBold | fsUnderline);
  EXPECT_EQ(Back->ThumbBackground, 0x123456);
  EXPECT_EQ(int(Back->SheetBackground), 0x00FF00);
  // The integer-typed colours are stored as integers (white too), TColor as a colour ident.
  const QByteArray Bytes = ReadFile(A);
  // Returns the byte right after the first place the name occurs, which tells the kind of the
  // stored value, or -1 if the name isn't found.
  auto KindAfter = [&](const char *Name) {
    const int At = Bytes.indexOf(Name);
    return At < 0 ? -1 : int(uint8_t(Bytes.at(At + int(strlen(Name)))));
  };
  const int vaIdent = 7;
  EXPECT_NE(KindAfter("ThumbBackground"), vaIdent);
  EXPECT_NE(KindAfter("BorderColor"), vaIdent);
  EXPECT_EQ(KindAfter("SheetBackground"), vaIdent);
}

TEST(CSOptions, BadFilesGiveNothing) {
  TempDir Dir;
  auto O = TCSOptions::CreateDefault(QString());
  const QString Good = Dir.file(QStringLiteral("good.cssf"));
  ASSERT_TRUE(WriteCSOptionsFile(Good, *O));
  const QByteArray Bytes = ReadFile(Good);
  // The damaged files come from a good one, so each fails for one reason. "foreign" keeps the four
  // signature bytes and swaps the class name: it skips a length byte and the 10 letters of
  // TCSOptions and puts in a name of 11.
  const struct {
    const char *Name;
    QByteArray Data;
  } Cases[] = {
      {"truncated", Bytes.left(Bytes.size() / 2)},
      {"garbage", QByteArray("TPF0\xff\xff\xff\xff garbage", 16)},
      {"foreign", Bytes.left(4) + QByteArray("\x0bTOtherThing") + Bytes.mid(4 + 1 + 10)},
      {"empty", QByteArray()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString F = Dir.file(QString::fromLatin1(C.Name));
    ASSERT_TRUE(WriteFile(F, C.Data));
    EXPECT_EQ(ReadCSOptionsFile(F), nullptr);
  }
  EXPECT_EQ(ReadCSOptionsFile(Dir.file(QStringLiteral("missing.cssf"))), nullptr);
}

TEST(CSOptions, DefaultFileComesFromSettingsFolderElseProgramFolder) {
  TempDir Config, Exe;
  // The paths are joined without a separator, so both folders must end in a slash.
  const QString C = Config.path() + u'/', E = Exe.path() + u'/';
  // Neither folder has the file yet, so the returned path may name a file that doesn't exist.
  EXPECT_EQ(CSOptionsReadPath(C, E), E + QStringLiteral("TWCSOptions.db"));
  ASSERT_TRUE(WriteFile(C + QStringLiteral("TWCSOptions.db"), "x"));
  EXPECT_EQ(CSOptionsReadPath(C, E), C + QStringLiteral("TWCSOptions.db"));
}
