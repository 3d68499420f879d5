/*
 * Saves option objects to files in a temporary folder, reads them back and compares both the
 * property values and the raw bytes. Starting from a good default file, the tests then damage
 * single spots or cut the end off, and expect the load to give no object but an error text. Saving
 * reports failure differently, by an exception.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMetaProperty>

#include "TestUtils.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "batch/OptionFiles.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

using namespace twtest;

namespace {

// Names of the published properties whose values differ.
QStringList Differences(const QObject &A, const QObject &B) {
  // Walks the meta-object, so a newly published property is compared without a change here.
  // Starting past QObject's own properties leaves out objectName.
  QStringList R;
  const QMetaObject *M = A.metaObject();
  for (int I = QObject::staticMetaObject.propertyCount(); I < M->propertyCount(); ++I)
    if (M->property(I).read(&A) != M->property(I).read(&B))
      R << QString::fromLatin1(M->property(I).name());
  return R;
}

// Returns the bytes as they are on disk, so two saves can be compared exactly; a second save under
// the same name replaces what the first one returned from.
QByteArray Saved(const TempDir &D, const TOptionsInfo &O, const QString &Name = "o.ccf") {
  SaveOptionsToFile(D.file(Name), O);
  return ReadFile(D.file(Name));
}

// Bytes with the first occurrence of From replaced by To.
QByteArray Replaced(QByteArray B, const QByteArray &From, const QByteArray &To) {
  const qsizetype At = B.indexOf(From);
  // A pattern that is no longer in the file fails the test here, instead of passing off undamaged
  // bytes as a damaged case.
  EXPECT_GE(At, 0) << From.toStdString();
  return B.replace(At, From.size(), To);
}

} // namespace

TEST(OptionFile, DefaultAndChangedOptionsRoundTripByteForByte) {
  TempDir D;
  const TOptionsInfo Default;
  const QByteArray Bytes = Saved(D, Default);
  // Pins the length of the default file: a change to what is written for default options shows up
  // here even if it still round-trips.
  ASSERT_EQ(Bytes.size(), 1375);
  QString Error;
  auto Back = LoadOptionsFromFile(D.file("o.ccf"), Error);
  ASSERT_TRUE(Back) << Error.toStdString();
  EXPECT_EQ(Differences(Default, *Back), QStringList());
  // Equal properties alone would not show a change in order or encoding, so the loaded object is
  // saved again and its bytes compared.
  EXPECT_EQ(Saved(D, *Back, "again.ccf"), Bytes);

  TOptionsInfo Changed;
  Changed.UseResize = true;
  // Too large for a 16-bit integer, and negative.
  Changed.resizeWidth = -70000;
  Changed.BasedSize = 1600;
  Changed.gamma = 2.2;
  Changed.CropRW = "16.5";
  Changed.Text = QString::fromUtf8("abc\xc3\xa9");                  // UTF-8 text
  // These two characters take 4 bytes in UTF-16 but 6 in UTF-8, while the text above takes 5 in
  // UTF-8 and 8 in UTF-16.
  Changed.TextFont = QString::fromUtf8("\xe6\x98\x8e\xe6\x9c\x9d"); // UTF-16 text
  Changed.ImageFilename = QString(300, QLatin1Char('w'));           // long text
  Changed.TextStyle = TFontStyles(fsBold) | fsItalic | fsStrikeOut;
  Changed.F1C = RGB(1, 2, 3);
  Changed.ShadowBK = clNavy;
  Changed.canvasBackgroundColor = static_cast<TColor>(0x80000005); // clWindow
  const QByteArray ChangedBytes = Saved(D, Changed, "c.ccf");
  // Name length 4, the name, type byte 0x14, then a four-byte little-endian length of 5 that
  // counts UTF-8 bytes, not the 4 characters. The explicit 15 is needed because the literal holds
  // zero bytes.
  EXPECT_TRUE(ChangedBytes.contains(QByteArray("\x04Text\x14\x05\x00\x00\x00"
                                               "abc\xc3\xa9",
                                               15)));
  // 2c 01 00 00 is 300, a length that one byte could not hold.
  EXPECT_TRUE(ChangedBytes.contains(QByteArray("\x0dImageFilename\x0c\x2c\x01\x00\x00", 19)));
  auto ChangedBack = LoadOptionsFromFile(D.file("c.ccf"), Error);
  ASSERT_TRUE(ChangedBack) << Error.toStdString();
  EXPECT_EQ(Differences(Changed, *ChangedBack), QStringList());
  EXPECT_EQ(Saved(D, *ChangedBack, "c2.ccf"), ChangedBytes);

  // Left out when empty or zero: the defaults come back.
  TOptionsInfo Blank;
  Blank.gamma = 0;
  Blank.Text.clear();
  Saved(D, Blank, "b.ccf");
  auto BlankBack = LoadOptionsFromFile(D.file("b.ccf"), Error);
  ASSERT_TRUE(BlankBack);
  // So a gamma of 0 or an empty Text does not survive saving and loading.
  EXPECT_EQ(BlankBack->gamma, 1.0);
  EXPECT_EQ(BlankBack->Text, "($H1)");
}

TEST(OptionFile, DamagedFilesFailWhole) {
  TempDir D;
  const QByteArray Good = Saved(D, TOptionsInfo());
  TIOParas Other;
  // A well-formed stream of a different class, so that case can fail only on the class and not on
  // broken bytes.
  SaveComponentToFile(D.file("io.ccf"), &Other);
  // Each entry spoils one thing in the good file. A replaced value keeps its length bytes
  // consistent unless the length is the point: 0xffff claims 65535 bytes in a file of under 1400,
  // and ff ff ff ff reads as -1. The last case ends right after a property name, with no value.
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Cases[] = {
      {"empty", QByteArray()},
      {"wrong signature", Replaced(Good, "TPF0", "TPF1")},
      {"unknown class", Replaced(Good, "\x0cTOptionsInfo", "\x0cTOptionsInfX")},
      {"another class", ReadFile(D.file("io.ccf"))},
      {"unknown property", Replaced(Good, "\x09UseResize", "\x09UseResizX")},
      {"string for a Boolean",
       Replaced(Good, QByteArray("\x07InPixel\x09", 9), QByteArray("\x07InPixel\x06\x01x", 11))},
      {"colour name outside the table", Replaced(Good,
                                                 "\x05"
                                                 "clRed",
                                                 "\x05"
                                                 "clRex")},
      {"text length past the end", Replaced(Good, QByteArray("\x08TextFont\x06\x07", 11),
                                            QByteArray("\x08TextFont\x0c\xff\xff\x00\x00", 14))},
      {"negative text length", Replaced(Good, QByteArray("\x08TextFont\x06\x07", 11),
                                        QByteArray("\x08TextFont\x12\xff\xff\xff\xff", 14))},
      {"no end of the owned objects", Good.left(Good.size() - 1)},
      {"trailing name", Good.left(Good.size() - 2) + "\x03"
                                                     "Tag"},
  };
  for (const auto &C : Cases) {
    ASSERT_TRUE(WriteFile(D.file("bad.ccf"), C.Bytes));
    QString Error;
    EXPECT_FALSE(LoadOptionsFromFile(D.file("bad.ccf"), Error)) << C.Name;
    EXPECT_FALSE(Error.isEmpty()) << C.Name;
  }
  // Every cut of the good file fails.
  for (qsizetype Len = 0; Len < Good.size(); ++Len) {
    // Reads from memory, which spares a file for each of the 1375 lengths, from 0 up to one byte
    // short of the whole.
    TMemoryStream Cut;
    Cut.WriteBuffer(Good.constData(), Len);
    // Writing leaves the position at the end, so without this the load would see no bytes at all.
    Cut.SetPosition(0);
    QString Error;
    ASSERT_FALSE(LoadOptionsFromStream(&Cut, Error)) << Len;
  }
  QString Error;
  EXPECT_FALSE(LoadOptionsFromFile(D.file("missing.ccf"), Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(OptionFile, FailedSaveRaisesAndWritesNothing) {
  TempDir D;
  EXPECT_THROW(SaveOptionsToFile(D.file("no/such/folder/o.ccf"), TOptionsInfo()), Exception);
  // Not even the first missing folder, "no", may be left behind.
  EXPECT_TRUE(QDir(D.path()).isEmpty());
}
