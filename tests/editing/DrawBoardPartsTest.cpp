// The draw board's parts that stand alone: its settings file, the drop shadow dialog, the two
// alignment codes and the callout pictures (names, text areas, recolouring, the folder listing).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QTemporaryDir>

#include "settings/IOParas.h"
#include "editing/Callout.h"
#include "editing/ShadowSettings.h"
#include "editing/TextBoardSettings.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/PxBitmap.h"
#include "platform/OpacitySlider.h"
#include "platform/base/ComponentStream.h"

#include <QPushButton>
#include <QSpinBox>

namespace {

// The settings' table: name, default.
const std::pair<const char *, QVariant> Table[] = {
    {"TextChkBackground", true},       {"TextBorderColor", 0x0000FF},      {"TextBackgroundColor", 0xFFFFFF},
    {"TextWeight", 3},                 {"TextRoundCorner", false},         {"TextTrans", 100},
    {"TextShadow", true},              {"TextShadowValue", "2,2,3,80"},    {"TextSpace", 0},
    {"TextFontName", "Arial"},         {"TextSize", 12},                   {"TextBold", true},
    {"TextItalic", false},             {"TextUnderline", false},           {"TextAlign", 0},
    {"TextColor", 0},                  {"FreeHandColor", 0x0000FF},        {"FreeHandWeight", 3},
    {"FreeHandTrans", 100},            {"FreeHandShadow", true},           {"FreehandShadowValue", "2,2,3,100"},
    {"SLineColor", 0x0000FF},          {"SLineWeight", 3},                 {"SLineArrow", true},
    {"SLineTrans", 100},               {"SLineShadow", true},              {"SlineShadowValue", "2,2,3,100"},
    {"RectColor", 0x0000FF},           {"RectWeight", 3},                  {"RectRoundCorner", false},
    {"RectTrans", 100},                {"RectShadow", true},               {"RectShadowValue", "2,2,3,100"},
    {"Rect2FColor", 0x0000FF},         {"Rect2BColor", 0xFFFFFF},          {"Rect2Weight", 3},
    {"Rect2RoundCorner", false},       {"Rect2Trans", 100},                {"Rect2Shadow", true},
    {"Rect2ShadowValue", "2,2,3,80"},  {"EllipseColor", 0x0000FF},         {"EllipseWeight", 3},
    {"EllipseTrans", 100},             {"EllipseShadow", true},            {"EllipseShadowValue", "2,2,3,100"},
    {"Ellipse2FColor", 0x0000FF},      {"Ellipse2BColor", 0xFFFFFF},       {"Ellipse2Weight", 3},
    {"Ellipse2Trans", 100},            {"Ellipse2Shadow", true},           {"Ellipse2ShadowValue", "2,2,3,80"},
    {"MarkerColor", 0x00FFFF},         {"MarkerTrans", 100},               {"MarkerShadow", true},
    {"MarkerShadowValue", "2,2,3,80"}, {"MarkerBlur", false},              {"FreeHand2Color", 0x00FFFF},
    {"FreeHand2Weight", 18},           {"FreeHand2Trans", 100},            {"FreeHand2Shadow", true},
    {"Freehand2ShadowValue", "1,1,2,80"}, {"Freehand2Blur", false},        {"WatermarkBackground", false},
    {"WatermarkTrans", 100},           {"WatermarkShadow", false},         {"WatermarkShadowValue", "2,2,3,80"},
    {"CalloutFColor", 0},              {"CalloutBColor", 0xFFFFFF},        {"CalloutWeight", 1},
    {"CalloutTrans", 100},             {"CalloutIndex", 0},                {"CalloutShadow", true},
    {"CalloutShadowValue", "2,2,3,80"}, {"AntiAlias", true},
};

// Reduces a colour property to its integer so that it can be compared with the table, which holds
// colours as plain ints. Other values pass through as they are.
QVariant Plain(const QVariant &V) {
  if (V.metaType() == QMetaType::fromType<TColor>())
    return int(V.value<TColor>().Value);
  return V;
}

// A 24-bit picture with alpha: transparent, with a 1-pixel black square outline at (2..7) and
// a white inside.
std::unique_ptr<TPxBitmap> Square() {
  auto B = std::make_unique<TPxBitmap>(10, 10, pxRGB24);
  TPxBitmap *A = B->GetAlphaChannel();
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 10; ++X) {
      // The square covers 6x6 pixels with the outline included, so its transparent inside is not
      // part of the picture: the inside 3..6 is opaque white.
      const bool In = X >= 2 && X <= 7 && Y >= 2 && Y <= 7;
      const bool Edge = In && (X == 2 || X == 7 || Y == 2 || Y == 7);
      *B->GetPixelRGB24Address(X, Y) = Edge ? TPxPixelBGR24{0, 0, 0} : TPxPixelBGR24{255, 255, 255};
      // The surroundings are white like the inside, so only alpha tells the two apart.
      A->SetPixel8(X, Y, In ? 255 : 0);
    }
  return B;
}

} // namespace

TEST(TextBoardSettings, DefaultsRoundTripInTheTablesOrder) {
  QTemporaryDir Dir;
  TTextBoardSettings Defaults;
  ASSERT_TRUE(SaveTextBoardSettings(Dir.path(), Defaults));
  // Set to the opposite of the expected result, so a load that leaves the flag untouched is
  // noticed.
  bool Damaged = true;
  // The second folder does not exist, so the values can only come from the file just saved.
  auto Read = LoadTextBoardSettings(Dir.path(), Dir.filePath("none"), Damaged);
  EXPECT_FALSE(Damaged);
  const QMetaObject *M = Read->metaObject();
  // Qt numbers inherited properties first; the settings' own begin after those of TComponent.
  const int First = TComponent::staticMetaObject.propertyCount();
  // Has to stop the test on a mismatch, because the loop uses the table's length to index the
  // properties.
  ASSERT_EQ(M->propertyCount() - First, int(std::size(Table)));
  for (int I = 0; I < int(std::size(Table)); ++I) {
    const QMetaProperty P = M->property(First + I);
    // Compared index by index, so two properties that trade places fail as well as a wrong name.
    EXPECT_STREQ(P.name(), Table[I].first);
    EXPECT_EQ(Plain(P.read(Read.get())), Table[I].second) << Table[I].first;
  }
}

TEST(TextBoardSettings, FallbackAndDamagedFiles) {
  QTemporaryDir Config, Data;
  // Only in the data folder: read from there.
  TTextBoardSettings S;
  // Differs from the default 3, which lets the later checks tell a value that was read from a
  // default.
  S.TextWeight = 17;
  ASSERT_TRUE(SaveTextBoardSettings(Data.path(), S));
  bool Damaged = true;
  EXPECT_EQ(LoadTextBoardSettings(Config.path(), Data.path(), Damaged)->TextWeight, 17);
  EXPECT_FALSE(Damaged);

  // A cut-off file and a file of another class give the defaults, reported.
  QFile Cut(TextBoardSettingsFile(Config.path()));
  {
    QFile Whole(TextBoardSettingsFile(Data.path()));
    ASSERT_TRUE(Whole.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Whole.readAll();
    ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
    // Half of a good file: it begins correctly and breaks off in the middle of the data.
    Cut.write(Bytes.left(Bytes.size() / 2));
    Cut.close();
  }
  // The result is 3 and not 17: a damaged file in the first folder leads to the defaults, without
  // a try of the good file in the second.
  EXPECT_EQ(LoadTextBoardSettings(Config.path(), Data.path(), Damaged)->TextWeight, 3);
  EXPECT_TRUE(Damaged);
  RegisterClass<TIOParas>();
  TIOParas Foreign;
  // Replaces the cut-off file by a complete one that holds another class.
  SaveComponentToFile(TextBoardSettingsFile(Config.path()), &Foreign);
  EXPECT_EQ(LoadTextBoardSettings(Config.path(), Data.path(), Damaged)->TextWeight, 3);
  EXPECT_TRUE(Damaged);

  // A folder that cannot take the file keeps nothing and says so.
  EXPECT_FALSE(SaveTextBoardSettings(Config.filePath("missing/deeper"), S));
}

TEST(TextBoardSettings, ShadowTexts) {
  // The text has the order horizontal, vertical, radius, darkness, while the value starts with the
  // radius. In "5,,a,90" the empty vertical part and the unreadable radius each become 3 and the
  // rest is kept. A text without commas is replaced as a whole, and there the radius is 4.
  const struct {
    const char *Text;
    ToolShadowValue Value; // radius, horizontal, vertical, darkness
  } Cases[] = {
      {"2,2,3,80", {3, 2, 2, 80}},
      {"5,,a,90", {3, 5, 3, 90}},
      {"no commas", {4, 3, 3, 80}},
      {"-4,7,0,100", {0, -4, 7, 100}},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TextToShadowValue(C.Text), C.Value) << C.Text;
  // Writing puts the radius back into third place, so the first row's text survives the way there
  // and back.
  EXPECT_EQ(ShadowValueToText({3, 2, 2, 80}), "2,2,3,80");
}

TEST(TextBoardSettings, AlignmentCodesBothWays) {
  // Settings 0 left, 1 centre, 2 right, 3 justified; layer 0 left, 1 right, 2 centre, 3 justified.
  const int Layer[] = {0, 2, 1, 3};
  // Centre and right trade their codes between the two sides, so 1 becomes 2 and 2 becomes 1;
  // mixing up the directions would go unnoticed with 0 and 3 alone.
  for (int S = 0; S < 4; ++S) {
    EXPECT_EQ(SettingsAlignToLayer(S), Layer[S]);
    EXPECT_EQ(LayerAlignToSettings(Layer[S]), S);
  }
  // A code beyond 3 is taken as justified.
  EXPECT_EQ(SettingsAlignToLayer(7), 3);
}

TEST(ShadowSettingsDialog, ValuesAndDarkness) {
  TShadowSettings D(nullptr);
  D.SetValues({6, -5, 9, 40});
  EXPECT_EQ(D.GetValues(), (ToolShadowValue{6, -5, 9, 40}));
  D.show();
  // The number box and the slider drive each other. Two different values, 35 and then 70, show
  // that each direction works and that neither control sets the other back.
  D.IntensityEdit->setValue(35);
  EXPECT_EQ(D.IntensitySlider->value(), 35);
  D.IntensitySlider->setValue(70);
  EXPECT_EQ(D.IntensityEdit->value(), 70);
  // Showing the dialog and changing its values does not count as accepting it; only the click
  // below does.
  EXPECT_FALSE(D.Result());
  D.BntOK->click();
  EXPECT_TRUE(D.Result());
  EXPECT_EQ(D.GetValues().Darkness, 70);
}

TEST(Callouts, NamesAndTextAreas) {
  // The index is padded to three digits and put before the file name, with folder and extension
  // removed. CalloutNameIndex reads it back from these three places.
  EXPECT_EQ(CalloutObjectName(7, "/x/Bubble_10209060.png"), "007Bubble_10209060");
  EXPECT_EQ(CalloutObjectName(123, "/x/a.png"), "123a");
  EXPECT_EQ(CalloutNameIndex("012Bubble"), 12);
  // Three digits with nothing after them are not taken as an index, and the result is 0.
  EXPECT_EQ(CalloutNameIndex("012"), 0);

  // The last eight digits are four percentages, for left, top, right and bottom, all measured from
  // the picture's left and top. 10209060 on 200x150 gives 20, 30, 180 and 90. Three digits of
  // index and these eight make 11 the shortest length.
  const struct {
    const char *Name;
    bool Ok;
    TRect Rect; // left, top, right, bottom
  } Cases[] = {
      {"000Bubble_10209060", true, {20, 30, 180, 90}},
      {"00010209060", true, {20, 30, 180, 90}}, // exactly 11 characters
      {"0001020906", false, {}},                // 10
      {"000Bubble_1020x060", false, {}},
      {"000Bubble_33333333", true, {76, 70, 76, 69}}, // 49.5 rounded inwards
  };
  for (const auto &C : Cases) {
    TRect R;
    // This row also moves the picture to (10, 20). 33% of 200 is 66, so left and right are both
    // 76. 33% of 150 is 49.5: the top rounds up to 20 + 50 = 70 and the bottom down to 20 + 49 =
    // 69, which leaves an empty area.
    const int X = QString(C.Name).endsWith("33333333") ? 10 : 0, Y = X ? 20 : 0;
    EXPECT_EQ(ParseCalloutTextRect(X, Y, 200, 150, C.Name, R), C.Ok) << C.Name;
    if (C.Ok) {
      EXPECT_EQ(R, C.Rect) << C.Name;
    }
  }
}

TEST(Callouts, RecolouringByWidth) {
  const TColor Border = RGB(200, 0, 0), Fill = RGB(0, 0, 250);
  // The same two colours as pixels, which hold blue first: RGB(200, 0, 0) is written {0, 0, 200}.
  const TPxPixelBGR24 B{0, 0, 200}, F{250, 0, 0};
  // Width 0: everything takes the fill.
  auto P = Square();
  RecolorCallout(P.get(), Border, 0, Fill);
  EXPECT_EQ(P->GetPixelRGB24(2, 2), F);
  EXPECT_EQ(P->GetPixelRGB24(0, 0), F);
  // The colour is replaced under transparent pixels too, but alpha keeps them invisible.
  EXPECT_EQ(P->GetAlpha(0, 0), 0);
  // Width 1: the outline in the border colour, no growth.
  P = Square();
  RecolorCallout(P.get(), Border, 1, Fill);
  EXPECT_EQ(P->GetWidth(), 10);
  EXPECT_EQ(P->GetPixelRGB24(2, 5), B);
  EXPECT_EQ(P->GetPixelRGB24(4, 4), F);
  // Width 4: the outline grows by 3 on every side, the picture by 3 too.
  P = Square();
  RecolorCallout(P.get(), Border, 4, Fill);
  // A width of 4 is the existing 1 pixel and 3 more, so the picture becomes 10 + 2 * 3 = 16 on
  // each side and nothing of the grown outline is cut off.
  ASSERT_EQ(P->GetWidth(), 16);
  ASSERT_EQ(P->GetHeight(), 16);
  // The old outline lies at 5 and 10; grown 3 outward (to 2 and 13) and 3 inward, which fills
  // the small inside.
  EXPECT_EQ(P->GetAlpha(2, 8), 255);
  EXPECT_EQ(P->GetPixelRGB24(2, 8), B);
  EXPECT_EQ(P->GetPixelRGB24(8, 8), B);
  EXPECT_EQ(P->GetAlpha(13, 13), 255);
  // 1 and 14 lie just outside the grown outline, which ends at 2 and 13.
  EXPECT_EQ(P->GetAlpha(1, 8), 0);
  EXPECT_EQ(P->GetAlpha(14, 14), 0);
  // Without alpha: unchanged.
  TPxBitmap Plain(4, 4, pxRGB24);
  Plain.Fill(0);
  RecolorCallout(&Plain, Border, 1, Fill);
  EXPECT_EQ(Plain.GetPixelRGB24(1, 1), (TPxPixelBGR24{0, 0, 0}));
}

TEST(Callouts, FolderListing) {
  QTemporaryDir Dir;
  // Created out of order and left empty: the listing sorts, ignores the case of the extension and
  // goes by the names without reading the pictures.
  for (const char *N : {"b.PNG", "a.png", "c.wmf", "d.jpg"}) {
    QFile F(Dir.filePath(N));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
  // A folder with a picture's name must not be listed.
  QDir(Dir.path()).mkdir("e.png");
  EXPECT_EQ(ListCalloutFiles(Dir.path()),
            (QStringList{Dir.filePath("a.png"), Dir.filePath("b.PNG"), Dir.filePath("c.wmf")}));
  EXPECT_TRUE(ListCalloutFiles(Dir.filePath("missing")).isEmpty());
  // The shipped shapes each name a text area.
  const QStringList Shipped = ListCalloutFiles(CalloutFolder());
  EXPECT_GE(Shipped.size(), 8);
  for (int I = 0; I < Shipped.size(); ++I) {
    TRect R;
    // The size 200x150 is arbitrary here; what is tested is that each file name ends in eight
    // digits that can be read.
    EXPECT_TRUE(ParseCalloutTextRect(0, 0, 200, 150, CalloutObjectName(I, Shipped[I]), R)) << Shipped[I].toStdString();
  }
}
