/*
 * Tests the binary component stream, and the 80-bit float conversion it uses, byte for byte and by
 * round trip. Some tests write a probe object and look at the bytes; others put a stream together
 * by hand and give it to the reader. Such a stream is the signature TPF0, the class name and
 * object name with a length byte each, the property records, and zero bytes that end the property
 * list and the list of child objects. Reading finds classes by name, so the tests that read call
 * RegisterProbe() first; writing does not need it.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QFile>

#include "ComponentStreamTestUtils.h"
#include "TestUtils.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/Extended.h"
#include "platform/base/Stream.h"

using namespace twtest;

namespace {

QByteArray Hex(const char *H) {
  return QByteArray::fromHex(H);
}

// The bytes of one property record as written for a probe with that single change.
template <class F> QByteArray Record(const char *Name, F Change) {
  // Everything but the one change keeps the probe's constructor values, so the bytes around the
  // record stay predictable.
  TStreamProbe P;
  Change(P);
  const QByteArray All = WriteBytes(P);
  const QByteArray Key = Short(Name);
  const qsizetype At = All.indexOf(Key);
  // A property that was left out gives an empty result, which fails the comparison in the calling
  // test instead of cutting at a wrong place.
  if (At < 0)
    return {};
  // up to the next property name of the probe, or the two end bytes
  static const char *const Names[] = {"Count",  "Flag",  "Ratio", "Wide", "Narrow",
                                      "Colour", "Style", "Mode",  "Link"};
  // Starts at the end of the property list and moves back to the nearest name that follows, so the
  // order of Names does not matter. The last property keeps the first value, just before the two
  // zero bytes.
  qsizetype End = All.size() - 2;
  for (const char *N : Names) {
    const qsizetype Next = All.indexOf(Short(N), At + Key.size());
    if (Next > At && Next < End)
      End = Next;
  }
  // The name itself is cut off. For Count = -128 what remains is 02 80: the kind byte and the
  // value.
  return All.mid(At + Key.size(), End - At - Key.size());
}

} // namespace

// The ten bytes are little-endian: eight of mantissa with its leading 1 stored, then the exponent,
// biased by 16383, with the sign in the top bit. 1.0 therefore ends in 80 ff 3f, and -2.0, one
// exponent higher and negative, in 80 00 c0.
TEST(Extended, ConvertsBothWays) {
  struct Case {
    double Value;
    const char *Bytes;
  } Cases[] = {
      {1.0, "0000000000000080ff3f"},
      {0.5, "0000000000000080fe3f"},
      {-2.0, "000000000000008000c0"},
      {std::numeric_limits<double>::infinity(), "0000000000000080ff7f"},
      {std::numeric_limits<double>::denorm_min(), "0000000000000080cd3b"},
  };
  for (const Case &C : Cases) {
    // denorm_min is 2^-1074, which the wider exponent holds as a normal number: 16383 - 1074 =
    // 15309 = 0x3BCD, stored as cd 3b.
    const TExtended80 E = DoubleToExtended(C.Value);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(E.data()), 10).toHex().toStdString(), C.Bytes)
        << C.Value;
    EXPECT_EQ(ExtendedToDouble(E), C.Value);
  }
  // A double's 53 significant bits fit into 64, so the way there and back must be exact, also for
  // the smallest normal value and for the subnormal 1e-310.
  for (double D : {0.1, -1e300, 3.141592653589793, 2.2250738585072014e-308, 1e-310})
    EXPECT_EQ(ExtendedToDouble(DoubleToExtended(D)), D);
  // NaN is unequal even to itself, so it cannot go through the comparison above.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
  // Beyond double's range: infinity and zero; 64 mantissa bits round to nearest.
  EXPECT_EQ(ExtendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}),
            std::numeric_limits<double>::infinity());
  // The exponent field 1 means 2^-16382, far below the smallest double.
  EXPECT_EQ(ExtendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}), 0.0);
  // All mantissa bits set with the exponent of 1.0 is 2 - 2^-63. Rounding to 53 bits carries
  // through the whole mantissa into the exponent and gives exactly 2.0.
  EXPECT_EQ(ExtendedToDouble({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F}), 2.0);
}

// Integers take the smallest form that holds the value, low byte first: -128 needs one byte, 128
// already two, 32768 four. A set is written as its member names closed by an empty name, with
// fsBold before fsStrikeOut however the flags were combined.
TEST(ComponentStream, ValueKindsFollowTheCppType) {
  // Got is the record cut from a written probe. For the wide texts outside ASCII the shorter
  // encoding wins: "abc" with e acute takes 5 bytes in UTF-8 against 8 in UTF-16, while two CJK
  // characters take 6 against 4 and are stored as UTF-16 with a count of 2 units. The 8-bit
  // property stores the same two characters as UTF-8. 300 ASCII characters no longer fit a length
  // byte and get a four-byte length, 2c 01 00 00.
  struct Case {
    const char *What;
    QByteArray Got;
    QByteArray Want;
  } Cases[] = {
      {"int8", Record("Count", [](TStreamProbe &P) { P.Count = -128; }), Hex("0280")},
      {"int16", Record("Count", [](TStreamProbe &P) { P.Count = 128; }), Hex("038000")},
      {"int16 low", Record("Count", [](TStreamProbe &P) { P.Count = -32768; }), Hex("030080")},
      {"int32", Record("Count", [](TStreamProbe &P) { P.Count = 32768; }), Hex("0400800000")},
      {"false", Record("Flag", [](TStreamProbe &P) { P.Flag = false; }), Hex("08")},
      {"double", Record("Ratio", [](TStreamProbe &) {}), Hex("050000000000000080ff3f")},
      {"ascii wide", Record("Wide", [](TStreamProbe &) {}), Hex("060477696465")},
      {"wide + e acute", Record("Wide", [](TStreamProbe &P) { P.Wide = QString::fromUtf8("abc\xc3\xa9"); }),
       Hex("1405000000616263c3a9")},
      {"two CJK",
       Record("Wide", [](TStreamProbe &P) { P.Wide = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"); }),
       Hex("12020000002d4e8765")},
      {"300 ascii", Record("Wide", [](TStreamProbe &P) { P.Wide = QString(300, u'x'); }).left(5),
       Hex("0c2c010000")},
      {"8-bit non-ascii",
       Record("Narrow", [](TStreamProbe &P) { P.Narrow = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"); }),
       Hex("1406000000e4b8ade69687")},
      {"named colour", Record("Colour", [](TStreamProbe &P) { P.Colour = clBtnFace; }),
       "\x07\x09"
       "clBtnFace"},
      {"plain colour", Record("Colour", [](TStreamProbe &P) { P.Colour = RGB(1, 2, 3); }), Hex("0401020300")},
      {"set", Record("Style", [](TStreamProbe &P) { P.Style = fsStrikeOut | fsBold; }),
       Hex("0b") + Short("fsBold") + Short("fsStrikeOut") + Hex("00")},
      {"empty set", Record("Style", [](TStreamProbe &P) { P.Style = {}; }), Hex("0b00")},
      {"enum", Record("Mode", [](TStreamProbe &) {}),
       "\x07\x08"
       "mdSecond"},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(C.Got.toHex().toStdString(), C.Want.toHex().toStdString()) << C.What;
}

TEST(ComponentStream, LeavesOutEmptyTextsZeroFloatsZeroTagAndUnnamedReferences) {
  TStreamProbe P, Other;
  // The constructor gives both texts and Ratio values that would be written, so they have to be
  // emptied here for the writer to leave them out.
  P.Wide.clear();
  P.Narrow = "";
  P.Ratio = 0;
  // Other has no name yet, and a reference is stored by name, so there is nothing to write for it.
  P.Link = &Other;
  QByteArray B = WriteBytes(P);
  for (const char *Name : {"Wide", "Narrow", "Ratio", "Tag", "Link"})
    EXPECT_LT(B.indexOf(Short(Name)), 0) << Name;
  // The length of 24 is given because the literal contains a zero byte, where QByteArray would
  // otherwise stop. "Count" stands in a literal of its own because its C would be taken as a
  // further hex digit of \x05.
  EXPECT_TRUE(B.startsWith(QByteArray("TPF0\x0cTStreamProbe\x00\x05"
                                      "Count",
                                      24)));
  // The first zero ends the property list, the second the list of child objects.
  EXPECT_TRUE(B.endsWith(QByteArray("\x00\x00", 2)));
  // With a tag other than zero and a name for Other, both records must now appear.
  P.SetTag(-1);
  Other.SetName("Other");
  B = WriteBytes(P);
  EXPECT_GE(B.indexOf(Short("Tag") + Hex("02ff")), 0);
  EXPECT_GE(B.indexOf(Short("Link") + "\x07\x05"
                                      "Other"),
            0);
  // References are not restored: the holder attaches its objects itself.
  RegisterProbe();
  auto R = ReadBytes(B);
  EXPECT_EQ(qobject_cast<TStreamProbe *>(R.get())->Link, nullptr);
}

TEST(ComponentStream, RoundTripsEveryKindAndIgnoresLetterCase) {
  RegisterProbe();
  TStreamProbe P;
  P.SetName("Probe1");
  // 70000 does not fit 16 bits, so the tag goes through the four-byte integer form, as does
  // INT32_MIN below.
  P.SetTag(70000);
  P.Count = INT32_MIN;
  P.Flag = false;
  P.Ratio = -0.1;
  // The middle character lies outside the 16-bit range and is a surrogate pair in the QString.
  P.Wide = QString::fromUtf8("x\xf0\x9f\x98\x80y");
  P.Narrow = QString::fromUtf8("d\xc3\xa9j\xc3\xa0");
  P.Colour = clNone;
  P.Style = fsItalic | fsUnderline;
  P.Mode = TStreamProbe::mdThird;
  auto R = ReadBytes(WriteBytes(P));
  ASSERT_TRUE(R);
  EXPECT_EQ(R->Name(), "Probe1");
  EXPECT_TRUE(SameProperties(P, *R));

  // An enum value without a name is written as a number and must read back.
  P.Mode = static_cast<TStreamProbe::TMode>(3); // no name, within the enum's range
  R = ReadBytes(WriteBytes(P));
  ASSERT_TRUE(R);
  EXPECT_EQ(qobject_cast<TStreamProbe *>(R.get())->Mode, 3);

  // Class, property, enum, set and colour names match with A-Z case ignored; missing ones keep
  // their defaults.
  const QByteArray Lower = ObjectBytes("tstreamprobe", Short("COUNT") + Hex("0205") + Short("colour") +
                                                           "\x07\x07"
                                                           "CLWHITE" +
                                                           Short("mode") +
                                                           "\x07\x07"
                                                           "MDFIRST" +
                                                           Short("style") + Hex("0b") + Short("FSITALIC") +
                                                           Hex("00") + Short("flag") +
                                                           "\x07\x05"
                                                           "FALSE");
  // L owns the object that LP points to, so it has to stay alive through the checks.
  auto L = ReadBytes(QByteArray(Lower));
  auto *LP = qobject_cast<TStreamProbe *>(L.get());
  ASSERT_TRUE(LP);
  EXPECT_EQ(LP->Count, 5);
  EXPECT_EQ(LP->Colour, clWhite);
  EXPECT_EQ(LP->Mode, TStreamProbe::mdFirst);
  EXPECT_EQ(LP->Style, TFontStyles(fsItalic));
  EXPECT_FALSE(LP->Flag);
  // The hand-made stream has no record for Wide, so the constructor's text remains.
  EXPECT_EQ(LP->Wide, "wide");
}

// Bytes that form valid UTF-8 are read as such, others as Latin-1: c3 a9 becomes one e acute,
// while e9 alone is no complete UTF-8 sequence and becomes the character with that code. The
// UTF-16 form names its encoding and needs no such choice.
TEST(ComponentStream, ReadsForeign8BitTextAsUtf8OrLatin1) {
  RegisterProbe();
  const struct {
    QByteArray Record;
    QString Want;
  } Cases[] = {
      {Short("Narrow") + Hex("0602c3a9"), QString::fromUtf8("\xc3\xa9")},
      {Short("Narrow") + Hex("0601e9"), QString::fromLatin1("\xe9")},
      {Short("Wide") + Hex("0c02000000c3a9"), QString::fromUtf8("\xc3\xa9")},
      {Short("Wide") + Hex("0c02000000e9e8"), QString::fromLatin1("\xe9\xe8")},
      {Short("Wide") + Hex("1201000000e900"), QString::fromLatin1("\xe9")},
  };
  for (const auto &C : Cases) {
    auto R = ReadBytes(ObjectBytes("TStreamProbe", C.Record));
    auto *P = qobject_cast<TStreamProbe *>(R.get());
    ASSERT_TRUE(P);
    // The name at the start of the record tells which of the two properties was set.
    EXPECT_EQ(C.Record.startsWith(Short("Wide")) ? P->Wide : P->Narrow.str(), C.Want)
        << C.Record.toHex().constData();
  }
}

// Whatever loads saves again, and what it saves loads to an equal object that saves the same
// bytes; the object name keeps its bytes.
TEST(ComponentStream, WhatLoadsSavesAndLoadsTheSame) {
  RegisterProbe();
  // 255 bytes is the most a length byte can state. As Latin-1 each e9 is one character that takes
  // two bytes in UTF-8, so re-encoding would give 510 and no longer fit; a name has to go back as
  // the bytes it came from. Zeros needs its length given, or it would end at the first zero byte.
  const QByteArray Latin1(255, '\xe9'), Zeros("a\0b\0", 4), Bom("\xef\xbb\xbfx");
  QByteArray Utf8;
  // Each euro sign is three bytes in UTF-8, so 85 of them make exactly 255.
  for (int I = 0; I < 85; ++I)
    Utf8 += "\xe2\x82\xac";
  // Three bytes of byte-order mark and the x.
  const QByteArray Utf8Length = Hex("04000000");
  const struct {
    const char *What;
    QByteArray Name;
    QByteArray Records;
  } Cases[] = {
      {"name of 255 bytes above 0x7F", Latin1, {}},
      {"name of 255 bytes of UTF-8", Utf8, {}},
      {"name with zero bytes", Zeros, {}},
      {"name with a byte-order mark", Bom, {}},
      {"no name", {}, {}},
      {"8-bit text of 255 bytes above 0x7F", {}, Short("Narrow") + Hex("06") + Short(Latin1)},
      {"UTF-16 text of 255 bytes above 0x7F", {}, Short("Wide") + Hex("06") + Short(Latin1)},
      {"8-bit text of 255 bytes of UTF-8", {}, Short("Narrow") + Hex("06") + Short(Utf8)},
      {"text with zero bytes", {}, Short("Narrow") + Hex("06") + Short(Zeros)},
      {"text with a byte-order mark", {}, Short("Wide") + Hex("14") + Utf8Length + Bom},
      {"empty 8-bit text", {}, Short("Narrow") + Hex("0600")},
      {"empty UTF-16 text", {}, Short("Wide") + Hex("1200000000")},
      {"8-bit text with a lone surrogate", {}, Short("Narrow") + Hex("1203000000610061000dd8")},
      {"UTF-16 text with a lone surrogate", {}, Short("Wide") + Hex("1203000000610061000dd8")},
      {"zero float", {}, Short("Ratio") + Hex("0500000000000000000000")},
      {"zero float as an integer", {}, Short("Ratio") + Hex("0200")},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    const QByteArray In =
        QByteArray("TPF0") + Short("TStreamProbe") + Short(C.Name) + C.Records + QByteArray(2, '\0');
    // Declared outside the macro, whose statement runs in a block of its own.
    std::unique_ptr<TComponent> First;
    ASSERT_NO_THROW(First = ReadBytes(In));
    QByteArray Saved;
    ASSERT_NO_THROW(Saved = WriteBytes(*First));
    // The object name starts at 17, after 4 bytes of signature, the length byte and the 12
    // characters of TStreamProbe. One more byte is compared for the name's own length.
    EXPECT_EQ(Saved.mid(17, C.Name.size() + 1), Short(C.Name));
    const std::unique_ptr<TComponent> Again = ReadBytes(Saved);
    EXPECT_EQ(Again->Name(), First->Name());
    EXPECT_TRUE(SameProperties(*Again, *First));
    // Compared with the first save and not with the input, since the writer may pick another form
    // for a value than the one it was read from.
    EXPECT_EQ(WriteBytes(*Again), Saved);
  }
  // What the writer leaves out reads as left out: the constructor's values stay.
  auto P =
      ReadBytes(ObjectBytes("TStreamProbe", Short("Narrow") + Hex("0600") + Short("Ratio") + Hex("0200")));
  // If the reader took the empty text as it stands, saving would leave it out and the next load
  // would bring back "narrow", so the two objects would differ.
  EXPECT_EQ(qobject_cast<TStreamProbe *>(P.get())->Narrow, "narrow");
  EXPECT_EQ(qobject_cast<TStreamProbe *>(P.get())->Ratio, 1.0);
}

TEST(ComponentStream, ReadFailures) {
  RegisterProbe();
  // Child objects 18 deep: each a class name, an empty name and no properties.
  QByteArray Deep("TPF0");
  // The two zero bytes are the empty object name and the end of the property list; the 18 added
  // after the loop close the child lists. The stream is thus well formed, and its depth is the
  // reason for the refusal.
  for (int I = 0; I < 18; ++I)
    Deep += Short("TStreamProbe") + QByteArray(2, '\0');
  Deep += QByteArray(18, '\0');
  // Errors within a property carry the class and property name, errors in the structure do not. A
  // value of the wrong kind is refused, not converted: the text "1" does not become a Count. 2^32
  // does not fit the 32-bit property. The bad lengths are 0x00ffffff with three characters
  // present, -2 as a signed number, and 4 UTF-16 units, 8 bytes, where the text has 4.
  const struct {
    const char *What;
    QByteArray Data;
    const char *Message;
  } Cases[] = {
      {"bad signature", "TPF1" + Short("TStreamProbe") + QByteArray(3, '\0'), "Invalid stream format"},
      {"empty", QByteArray(), "Invalid stream format"},
      {"unknown class", ObjectBytes("TNoSuchClass", {}), "Class TNoSuchClass not found"},
      {"unknown property", ObjectBytes("TStreamProbe", Short("Nope") + Hex("0201")),
       "Error reading TStreamProbe.Nope: Property Nope does not exist"},
      {"wrong kind", ObjectBytes("TStreamProbe", Short("Count") + Hex("060131")),
       "Error reading TStreamProbe.Count: Invalid property value"},
      {"int64 beyond the property", ObjectBytes("TStreamProbe", Short("Count") + Hex("130000000001000000")),
       "Error reading TStreamProbe.Count: Invalid property value"},
      {"unknown colour",
       ObjectBytes("TStreamProbe", Short("Colour") + "\x07\x07"
                                                     "clPinky"),
       "Error reading TStreamProbe.Colour: Invalid property value"},
      {"unknown set member",
       ObjectBytes("TStreamProbe", Short("Style") + Hex("0b") + Short("fsBoldX") + Hex("00")),
       "Error reading TStreamProbe.Style: Invalid property value"},
      {"tag above 20", ObjectBytes("TStreamProbe", Short("Count") + Hex("15")),
       "Error reading TStreamProbe.Count: Invalid property value"},
      {"oversized length", ObjectBytes("TStreamProbe", Short("Wide") + Hex("14ffffff00") + "abc"),
       "Error reading TStreamProbe.Wide: Stream read error"},
      {"negative length", ObjectBytes("TStreamProbe", Short("Wide") + Hex("14feffffff") + "abc"),
       "Error reading TStreamProbe.Wide: Stream read error"},
      {"UTF-16 count of half the bytes",
       ObjectBytes("TStreamProbe", Short("Wide") + Hex("1204000000") + "abcd"),
       "Error reading TStreamProbe.Wide: Stream read error"},
      {"deep nesting", Deep, "Invalid stream format"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(ReadError(C.Data).toStdString(), C.Message) << C.What;
}

TEST(ComponentStream, EveryTruncatedPrefixFailsCleanly) {
  RegisterProbe();
  TStreamProbe P;
  P.SetName("N");
  // Long enough for the four-byte length, so some of the cuts fall inside that length and others
  // inside the text.
  P.Wide = QString(300, u'w');
  P.Narrow = QString::fromUtf8("\xc3\xa9t\xc3\xa9");
  const QByteArray Good = WriteBytes(P);
  // The whole stream has to load without an error, or the loop below would prove nothing.
  ASSERT_EQ(ReadError(Good), "");
  // Runs from the empty stream to one that lacks only the last zero byte, which must fail as well.
  for (qsizetype N = 0; N < Good.size(); ++N)
    EXPECT_NE(ReadError(Good.left(N)), "") << N;
}

TEST(ComponentStream, ChildObjectsAreOwnedAndWrongClassIsRefused) {
  RegisterProbe();
  // The single zero after Root ends its property list, and the child follows. The last three end
  // the child's properties, the child's own children and the root's children.
  const QByteArray Data = QByteArray("TPF0") + Short("TStreamProbe") + Short("Root") + QByteArray(1, '\0') +
                          Short("TStreamProbe") + Short("Kid") + Short("Count") + Hex("0209") +
                          QByteArray(3, '\0');
  auto R = ReadBytes(Data);
  ASSERT_TRUE(R);
  // The child belongs to R, so the pointer is good only while R lives.
  auto *Kid = qobject_cast<TStreamProbe *>(R->FindComponent("Kid"));
  ASSERT_TRUE(Kid);
  EXPECT_EQ(Kid->Count, 9);

  TMemoryStream M;
  M.WriteBuffer(Data.constData(), Data.size());
  // Writing leaves the position at the end, and reading moves it too, so the stream is set back
  // before each read.
  M.SetPosition(0);
  EXPECT_TRUE(ReadComponentAs<TStreamProbe>(&M));
  M.SetPosition(0);
  EXPECT_THROW(ReadComponentAs<TOtherProbe>(&M), EReadError);
}

TEST(ComponentStream, FilesAreSavedWholeAndHugeOnesRefused) {
  RegisterProbe();
  TempDir D;
  TStreamProbe P;
  P.Count = 42;
  SaveComponentToFile(D.file("p.db"), &P);
  auto R = LoadComponentFromFile(D.file("p.db"));
  EXPECT_EQ(qobject_cast<TStreamProbe *>(R.get())->Count, 42);

  QFile Big(D.file("big.db"));
  ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
  Big.write(ReadFile(D.file("p.db")));
  // Growing the file keeps the valid component at its start and takes the size one byte past the
  // limit.
  ASSERT_TRUE(Big.resize(MaxComponentFileSize + 1));
  Big.close();
  EXPECT_THROW(LoadComponentFromFile(D.file("big.db")), EReadError);
  EXPECT_THROW(LoadComponentFromFile(D.file("missing.db")), EFOpenError);

  // A component the writer refuses (a name of more than 255 bytes) leaves the old file whole.
  const QByteArray Old = ReadFile(D.file("p.db"));
  // One byte more than a length byte can state, so the writer throws after the save has been
  // started on a file that already exists.
  P.SetName(QString(256, u'n'));
  EXPECT_THROW(SaveComponentToFile(D.file("p.db"), &P), EWriteError);
  EXPECT_EQ(ReadFile(D.file("p.db")), Old);
}
