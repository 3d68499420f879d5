/*
 * Checks how option objects are written to a binary stream and to text, how they are read back,
 * and who owns the sub-objects of the resizer settings. The binary test compares selected values
 * with fixed bytes. The text tests look for single lines first, then send whole objects through
 * ComponentToText and TextToComponent and compare their properties. Reading needs the classes
 * registered beforehand, because the text gives only a class name.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QPointer>

#include "SettingsTestUtils.h"
#include "settings/CommonClass.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "platform/base/ComponentStream.h"

using namespace twtest;

namespace {

// Splitting "a\r\nend\r\n" gives "a", "end" and an empty last piece, which is removed. Text
// without the final line end fails the check and loses its last line.
QStringList Lines(const AnsiString &Text) {
  QStringList L = Text.str().split(QStringLiteral("\r\n"));
  EXPECT_EQ(L.takeLast(), QString()); // the text ends with a line end
  return L;
}

// Compares the properties declared below QObject, inherited ones included. Starting at QObject's
// own count leaves out objectName, which is not an option. Objects of different classes are not
// equal even if the values match.
bool SameProperties(const QObject &A, const QObject &B) {
  const QMetaObject *M = A.metaObject();
  for (int I = QObject::staticMetaObject.propertyCount(); I < M->propertyCount(); ++I)
    if (M->property(I).read(&A) != M->property(I).read(&B))
      return false;
  return M == B.metaObject();
}

} // namespace

TEST(OptionObjects, DefaultOptionsInfoStreamsToTheKnownBytes) {
  const TOptionsInfo O;
  const QByteArray B = StreamBytes(O);
  EXPECT_EQ(B.size(), 1375);
  // The length is given because the bytes contain a zero, where a plain C string would end.
  EXPECT_TRUE(B.startsWith(QByteArray("TPF0\x0cTOptionsInfo\x00\x09UseResize\x08\x07InPixel\x09", 38)));
  // Some literals are split after a hex escape because the next letter is itself a hex digit:
  // "\x05" directly followed by "clRed" would be read as \x05c.
  const struct {
    const char *Name;
    QByteArray Value;
  } Cases[] = {
      {"gamma", QByteArray::fromHex("050000000000000080ff3f")},
      {"CropW", QByteArray::fromHex("038002")},
      {"colorDepthIndex", QByteArray::fromHex("03a700")},
      {"RotateIndex", QByteArray::fromHex("025a")},
      {"TextBackgroundColor", QByteArray("\x07\x05"
                                         "clRed")},
      {"F2C", QByteArray("\x07\x07"
                         "clBlack")},
      {"TextStyle", QByteArray("\x0b\x06"
                               "fsBold\x00",
                               9)},
      {"CropRW", QByteArray::fromHex("060134")},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(HexOf(ValueAfter(B, C.Name, static_cast<int>(C.Value.size()))), HexOf(C.Value)) << C.Name;
  // Nothing is stored for a file name left at its default, so the search returns -1.
  EXPECT_LT(B.indexOf("ImageFilename"), 0);

  TOptionsInfo Odd;
  // Named colours are written by name, as clRed above. This one has no name and is written as a
  // number, with the red, green and blue parts in that order.
  Odd.TextColor = RGB(1, 2, 3);
  EXPECT_EQ(HexOf(ValueAfter(StreamBytes(Odd), "TextColor", 5)), "04 01 02 03 00");
}

TEST(OptionObjects, TextForms) {
  const TIOParas IO;
  const QStringList IOText = Lines(ComponentToText(&IO));
  EXPECT_EQ(IOText.first(), "object TIOParas");
  EXPECT_EQ(IOText.last(), "end");
  for (const char *Line :
       {"  JPEGQuality = 90", "  GIFTransColor = clWhite", "  JPEGKeepEXIF = True", "  JPEGSubSampling = 2"})
    EXPECT_TRUE(IOText.contains(QLatin1String(Line))) << Line;
  // 24 property lines, plus the opening object line and the closing end.
  EXPECT_EQ(IOText.size(), 24 + 2);

  TResizerSettings RS;
  // Both sub-objects are set so that their absence from the text means they are left out on
  // purpose, not that they were null. RS deletes them.
  RS.SetIOPara(new TIOParas);
  RS.SetAdvancedOptions(new TOptionsInfo);
  const QString RSText = ComponentToText(&RS);
  EXPECT_TRUE(RSText.contains("  RenameFormatString = 'Image#####'\r\n"));
  for (const char *Absent : {"  OutputFolder =", "  IOPara =", "  AdvancedOptions ="})
    EXPECT_FALSE(RSText.contains(QLatin1String(Absent))) << Absent;
  EXPECT_TRUE(RSText.contains("  UseAdvancedOptions = False\r\n"));

  const TOptionsInfo O;
  const QStringList OText = Lines(ComponentToText(&O));
  for (const char *Line :
       {"  gamma = 1", "  TextStyle = [fsBold]", "  TextFont = 'Verdana'", "  Text = '($H1)'"})
    EXPECT_TRUE(OText.contains(QLatin1String(Line))) << Line;
}

TEST(OptionObjects, TextRoundTripsAndFailures) {
  // Has to come before reading: a class name that is not registered raises EClassNotFound, as the
  // last part of this test expects.
  RegisterConverterClasses();
  const TIOParas IO;
  const TOptionsInfo O;
  const TResizerSettings RS;
  for (const TComponent *C : {static_cast<const TComponent *>(&IO), static_cast<const TComponent *>(&O),
                              static_cast<const TComponent *>(&RS)}) {
    auto Back = TextToComponent(ComponentToText(C));
    ASSERT_TRUE(Back);
    EXPECT_TRUE(SameProperties(*C, *Back)) << C->metaObject()->className();
  }

  TOptionsInfo Changed;
  Changed.gamma = 0; // not written: reads back as the default
  Changed.Text = ""; // likewise
  Changed.CropPW = "8.5";
  Changed.TextFont = QString::fromUtf8("Noto \xe6\x98\x8e\xe6\x9c\x9d"); // CJK in a UTF-16 text
  // The four-byte UTF-8 character takes two UTF-16 units, so this also covers surrogate pairs.
  Changed.ImageFilename = QString::fromUtf8("/pics/\xc3\xa9t\xc3\xa9\xf0\x9f\x93\xb7.png");
  auto Back = TextToComponent(ComponentToText(&Changed));
  auto *OB = qobject_cast<TOptionsInfo *>(Back.get());
  ASSERT_TRUE(OB);
  EXPECT_EQ(OB->gamma, 1.0);
  EXPECT_EQ(OB->Text, "($H1)");
  EXPECT_EQ(OB->CropPW, "8.5");
  EXPECT_EQ(OB->TextFont, Changed.TextFont);
  EXPECT_EQ(OB->ImageFilename, Changed.ImageFilename);

  // Empty text, an unknown property, an unknown class and a value of the wrong type each raise an
  // exception instead of returning a partly filled object.
  EXPECT_THROW(TextToComponent(AnsiString()), Exception);
  EXPECT_THROW(TextToComponent("object TIOParas\r\n  NoSuchOption = 1\r\nend\r\n"), Exception);
  EXPECT_THROW(TextToComponent("object TUnknownOptions\r\nend\r\n"), EClassNotFound);
  EXPECT_THROW(TextToComponent("object TIOParas\r\n  JPEGQuality = 'high'\r\nend\r\n"), Exception);
}

// QPointer turns null when its object is deleted, which makes ownership visible. Replacing First
// deletes it at once, while Second and Options live until RS is destroyed at the end of the block.
TEST(OptionObjects, ResizerSettingsOwnsItsSubObjects) {
  QPointer<TIOParas> First = new TIOParas;
  QPointer<TIOParas> Second = new TIOParas;
  QPointer<TOptionsInfo> Options = new TOptionsInfo;
  {
    TResizerSettings RS;
    EXPECT_EQ(RS.IOPara(), nullptr);
    EXPECT_EQ(RS.AdvancedOptions(), nullptr);
    RS.SetIOPara(First);
    RS.SetIOPara(First); // the same object again is kept
    EXPECT_TRUE(First);
    RS.SetIOPara(Second);
    EXPECT_FALSE(First);
    RS.SetAdvancedOptions(Options);
  }
  EXPECT_FALSE(Second);
  EXPECT_FALSE(Options);
}
