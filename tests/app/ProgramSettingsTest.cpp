/*
 * Pins down what the settings object stores and how bad values are put right. The first tests
 * build a default TProgramSettings, stream it and compare the bytes, property order and names,
 * because the stream carries the names themselves. The later tests set fields by hand, run a
 * correction function and look at the result. The default screen width is shared by all objects
 * and read while one is built, so a test that sets it does so before the object is made and puts
 * it back to 0 afterwards.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>

#include "SettingsTestUtils.h"
#include "settings/ProgramSettings.h"

using namespace twtest;

namespace {
// Lets expected values be written as digit pairs, so zero bytes inside a value need no explicit
// length: "0b00" gives two bytes.
QByteArray Hex(const char *H) {
  return QByteArray::fromHex(H);
}
} // namespace

TEST(ProgramSettings, DefaultObjectStreamsToTheKnownBytes) {
  TProgramSettings::SetDefaultScreenWidth(1920);
  const TProgramSettings S;
  // S already took its defaults from 1920, so the reset doesn't alter it and keeps the width from
  // leaking into later tests.
  TProgramSettings::SetDefaultScreenWidth(0);
  const QByteArray B = StreamBytes(S);
  EXPECT_EQ(B.size(), 4167);
  // The length is given because the text holds zero bytes, at which a plain C string would end. It
  // adds up as 4 + 1 + 16 + 1 + 1 + 10 + 2 = 35; a changed literal needs a new count.
  EXPECT_TRUE(B.startsWith(QByteArray("TPF0\x10TProgramSettings\x00\x0aLanguageNo\x02\x00", 35)))
      << HexOf(B.left(40));
  EXPECT_TRUE(B.endsWith(QByteArray("\x0aRotateCrop\x09\x00\x00", 14)));
  const struct {
    const char *Name;
    // The stored bytes that follow the name: a type byte, then the data. In the colour names the
    // literal is split after the second escape, since the c of "clBlack" is a hex digit and would
    // otherwise be read as part of \x07.
    QByteArray Value;
  } Cases[] = {
      {"JPEGQuality", Hex("025a")},
      {"FolderTreeBKColor", Hex("04f4f3ea00")},
      {"FullBKColor", QByteArray("\x07\x07"
                                 "clBlack")},
      {"DropShadowBC", QByteArray("\x07\x07"
                                  "clWhite")},
      {"MagnifierBKColor", QByteArray("\x07\x06"
                                      "clGray")},
      {"ProWX", Hex("0386b8")},
      {"StartUpFolder", Hex("060131")},
      {"SS_EffectList", Hex("0603310d0a")},
      {"SS_TextStyle", Hex("0b00")},
      {"TagColor", Hex("04ff008000")},
      {"SS_Mp3FileNO", Hex("02ff")},
  };
  // Only as many bytes as the expected value has are compared, and both sides go through HexOf so
  // that a failure prints readable digits.
  for (const auto &C : Cases)
    EXPECT_EQ(HexOf(ValueAfter(B, C.Name, static_cast<int>(C.Value.size()))), HexOf(C.Value)) << C.Name;
  // The search includes the length byte in front of the name. "Tag" is therefore looked for as 3
  // followed by Tag and doesn't match the start of TagColor, whose length byte is 8.
  for (const char *Absent :
       {"ImageViewerPath", "ResizerSettings1", "FavoritesStringText", "PaperSizeList", "Tag"})
    EXPECT_LT(B.indexOf(char(qstrlen(Absent)) + QByteArray(Absent)), 0) << Absent;
}

TEST(ProgramSettings, PropertiesKeepTheStoredNames) {
  const QMetaObject &M = TProgramSettings::staticMetaObject;
  // Qt numbers inherited properties first, so the base class's count is the index of the first
  // property added after it.
  const int First = TComponent::staticMetaObject.propertyCount();
  EXPECT_EQ(M.propertyCount() - First, 267);
  EXPECT_STREQ(M.property(First).name(), "LanguageNo");
  EXPECT_STREQ(M.property(M.propertyCount() - 1).name(), "RotateCrop");
  // These spellings, slips included, are what stored settings are matched by, so they must not be
  // tidied up. A missing name gives index -1 and an inherited one an index below First; both fail
  // the check.
  for (const char *Name :
       {"Print_Bottem", "EmailShadowe", "MCLoation", "DestionFolderPath", "ScreenCaptureDestionation",
        "ResizeAspctRationPreserve", "CanvasAspctRationPreserve", "ChangeFileStampe", "SSB_RunAfterCreat",
        "UseTWNavigator", "JPEGSubsampling", "lastX"})
    EXPECT_GE(M.indexOfProperty(Name), First) << Name;
}

TEST(ProgramSettings, DefaultsFollowTheSkinOfTheOSClassAndTheScreen) {
  // Pairs of OS class and expected skin. The last two, -1 and 8, lie outside the known classes and
  // fall back to skin 1.
  const std::pair<int, int> Skins[] = {{0, 5}, {5, 5}, {6, 6}, {7, 9}, {-1, 1}, {8, 1}};
  for (auto [Class, Skin] : Skins)
    EXPECT_EQ(DefaultSkinForOSClass(Class), Skin) << Class;
  // Two objects built at different widths show that the default is fixed at construction: 800
  // starts maximized, 1024 doesn't.
  TProgramSettings::SetDefaultScreenWidth(800);
  const TProgramSettings Small;
  TProgramSettings::SetDefaultScreenWidth(1024);
  const TProgramSettings Wide;
  TProgramSettings::SetDefaultScreenWidth(0);
  EXPECT_TRUE(Small.Maximized);
  EXPECT_FALSE(Wide.Maximized);
  EXPECT_EQ(Wide.SkinNewNo, 9);
  EXPECT_EQ(Wide.SkinNo, 9);
  EXPECT_TRUE(Wide.SmoothView2);
}

TEST(ProgramSettings, CorrectionsAfterLoading) {
  const struct {
    const char *What;
    // The lambdas capture nothing, which is what allows them to be held as plain function
    // pointers.
    void (*Set)(TProgramSettings &);
    bool (*Check)(const TProgramSettings &);
  } Cases[] = {
      {"JPEGQuality 5", [](TProgramSettings &S) { S.JPEGQuality = 5; },
       [](const TProgramSettings &S) { return S.JPEGQuality == 90; }},
      {"JPEGQuality 101", [](TProgramSettings &S) { S.JPEGQuality = 101; },
       [](const TProgramSettings &S) { return S.JPEGQuality == 90; }},
      {"JPEGQuality 10", [](TProgramSettings &S) { S.JPEGQuality = 10; },
       [](const TProgramSettings &S) { return S.JPEGQuality == 10; }},
      {"JPEGQuality 100", [](TProgramSettings &S) { S.JPEGQuality = 100; },
       [](const TProgramSettings &S) { return S.JPEGQuality == 100; }},
      {"RawBrightness 50", [](TProgramSettings &S) { S.RawBrightness = 50; },
       [](const TProgramSettings &S) { return S.RawBrightness == 850; }},
      {"RawGamma 50", [](TProgramSettings &S) { S.RawGamma = 50; },
       [](const TProgramSettings &S) { return S.RawGamma == 600; }},
      {"RawRed/RawBlue",
       [](TProgramSettings &S) {
         // One value above and one below the accepted range; both return to 1000 instead of moving
         // to the nearest limit.
         S.RawRed = 10001;
         S.RawBlue = 99;
       },
       [](const TProgramSettings &S) { return S.RawRed == 1000 && S.RawBlue == 1000; }},
      {"ViewerZoomFilter -3", [](TProgramSettings &S) { S.ViewerZoomFilter = -3; },
       [](const TProgramSettings &S) { return S.ViewerZoomFilter == -3; }},
      {"ViewerZoomFilter 7", [](TProgramSettings &S) { S.ViewerZoomFilter = 7; },
       [](const TProgramSettings &S) { return S.ViewerZoomFilter == 1; }},
      {"BrowserContent 1", [](TProgramSettings &S) { S.BrowserContent = 1; },
       [](const TProgramSettings &S) { return S.BrowserContent == 2; }},
      {"BrowserContent 0", [](TProgramSettings &S) { S.BrowserContent = 0; },
       [](const TProgramSettings &S) { return S.BrowserContent == 0; }},
      {"MagnifierShape 3", [](TProgramSettings &S) { S.MagnifierShape = 3; },
       [](const TProgramSettings &S) { return S.MagnifierShape == 0; }},
      {"BestFitWhenOpen 6", [](TProgramSettings &S) { S.BestFitWhenOpen = 6; },
       [](const TProgramSettings &S) { return S.BestFitWhenOpen == 1; }},
      {"SS_TransitionalTime -3", [](TProgramSettings &S) { S.SS_TransitionalTime = -3; },
       [](const TProgramSettings &S) { return S.SS_TransitionalTime == 0; }},
      {"MagnifierPMLimit 16", [](TProgramSettings &S) { S.MagnifierPMLimit = 16; },
       [](const TProgramSettings &S) { return S.MagnifierPMLimit == 5; }},
      {"SmoothBeforeShown", [](TProgramSettings &S) { S.SmoothBeforeShown = false; },
       [](const TProgramSettings &S) { return S.SmoothBeforeShown; }},
      {"SkinNo",
       [](TProgramSettings &S) {
         // Different numbers show which field wins: SkinNo takes over the 4 from SkinNewNo.
         S.SkinNo = 2;
         S.SkinNewNo = 4;
       },
       [](const TProgramSettings &S) { return S.SkinNo == 4; }},
      {"PaperSizeList", [](TProgramSettings &) {},
       [](const TProgramSettings &S) {
         // The setter does nothing, so the list comes from the defaults and the correction alone.
         // Counting line ends gives 25 entries because the last one is closed by CR LF too.
         return S.PaperSizeList.str().count(QStringLiteral("\r\n")) == 25 &&
                S.PaperSizeList.str().startsWith("3:2 ratio\r\n4:3 ratio\r\n");
       }},
      {"stored language kept", [](TProgramSettings &S) { S.LanguageNo = 12; },
       [](const TProgramSettings &S) { return S.LanguageNo == 12; }},
      {"language chosen", [](TProgramSettings &S) { S.LanguageNo = -4; },
       [](const TProgramSettings &S) { return S.LanguageNo == 7; }},
  };
  for (const auto &C : Cases) {
    TProgramSettings S;
    C.Set(S);
    // A fixed German locale makes the result independent of the machine: the invalid language -4
    // becomes 7, while a stored 12 stays.
    CorrectLoadedSettings(S, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(C.Check(S)) << C.What;
  }
  EXPECT_TRUE(DefaultPaperSizes().endsWith("45x30 cm\r\n60x40 cm\r\n75x50 cm\r\n"));
}

// Covers the separate correction made for the dialog. The replacement differs by field: 3 becomes
// 0 for MouseWheelFunction but 2 for ThumbnailBorder and ProcessRaw, and BestFitWhenOpen goes from
// -1 to 1. JPEGQuality stays at 5, though CorrectLoadedSettings would make it 90.
TEST(ProgramSettings, DialogCorrections) {
  TProgramSettings S;
  S.MouseWheelFunction = 3;
  S.DragBehavior = -1;
  S.SingleFileDeletion = 4;
  S.ThumbnailBorder = 3;
  S.BestFitWhenOpen = -1;
  S.ProcessRaw = 3;
  S.JPEGQuality = 5; // not a dialog correction
  CorrectSettingsForDialog(S);
  EXPECT_EQ(S.MouseWheelFunction, 0);
  EXPECT_EQ(S.DragBehavior, 0);
  EXPECT_EQ(S.SingleFileDeletion, 0);
  EXPECT_EQ(S.ThumbnailBorder, 2);
  EXPECT_EQ(S.BestFitWhenOpen, 1);
  EXPECT_EQ(S.ProcessRaw, 2);
  EXPECT_EQ(S.JPEGQuality, 5);
}

TEST(ProgramSettings, LanguageFromTheLocale) {
  const std::pair<const char *, int> Cases[] = {
      {"de_DE", 7},  {"de_CH", 7},  {"zh_TW", 3},  {"zh_HK", 3},  {"zh_MO", 3}, {"zh_CN", 2},
      {"zh_SG", 2},  {"nb_NO", 9},  {"nn_NO", 9},  {"da_DK", 4},  {"nl_NL", 5}, {"fr_FR", 6},
      {"pl_PL", 10}, {"pt_BR", 14}, {"ko_KR", 15}, {"uk_UA", 19}, {"en_US", 1}, {"ja_JP", 1},
  };
  // For Chinese the region decides: TW, HK and MO give 3, CN and SG give 2. Both Norwegian forms
  // share 9, and Japanese ends up at 1 like English.
  for (auto [Name, No] : Cases)
    EXPECT_EQ(LanguageNoForLocale(QLocale(QString::fromLatin1(Name))), No) << Name;
}
