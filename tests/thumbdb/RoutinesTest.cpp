// Digests, the Base64-like text, LIKE patterns, names, numbers and date/time constants.

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/Hash.h"
#include "thumbdb/engine/MiniDBRoutines.h"
#include "thumbdb/engine/MiniDefs.h"
#include "thumbdb/engine/ValueCompare.h"

#include <cmath>
#include <limits>

// Checks the engine's standalone routines against tables of known answers. A typical test lists
// its cases in a local array and runs them through one loop that prints the failing input, so a
// new case is usually one more row. The tests build what they need themselves and open no database
// file. The one setting that reaches beyond a test is the fixed current year, which the date test
// sets first and clears last.
TEST(Digest, HashesAndTexts) {
  struct Case {
    const char *Text;
    THash *Hash;
    const char *Hex;
  };
  // One hash object serves several rows and the calls after the loop, so HashDigestText has to
  // start a fresh digest each time. The "abc" row for THash_SHA is the SHA-0 value, not SHA-1, so
  // a library SHA-1 can't replace it.
  THash_SHA Sha;
  THash_MD4 Md4;
  THash_RipeMD160 Ripe;
  const Case Cases[] = {
      {"", &Sha, "F96CEA198AD1DD5617AC084A3D92C6107708C0EF"},
      {"abc", &Sha, "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"},
      {"abc", &Md4, "A448017AAF21D8525FC10AE87AA6729D"},
      {"abc", &Ripe, "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", &Sha,
       "D2516EE1ACFA5BAF33DFC1C471E438449EF134C8"},
  };
  for (const Case &C : Cases) {
    HashDigestText(*C.Hash, QByteArray(C.Text));
    EXPECT_EQ(C.Hash->DigestText(16), QString::fromLatin1(C.Hex)) << C.Text;
  }
  EXPECT_EQ(PasswordDigestText(""), "+WlxORwB0IUKvNkYSJRWAJlIfR7=");
  QByteArray Raw;
  // The 20 bytes end in F8 80. Plain Base64 would write that tail as "+IA=", but the zero value
  // "A" is dropped, which leaves "+I=" and 27 characters instead of 28.
  EXPECT_EQ(HashDigestText(Sha, "abc", &Raw), "AWS4qRTNKl50xPf/CCxNl/Ht+I=");
  EXPECT_EQ(Raw.toHex(), "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880");
  // A message of two blocks takes the 64-bit length into the second block.
  HashDigestText(Sha, QByteArray(60, 'a'));
  // Only the size is checked here. The digest of a two-block message is covered by the
  // 56-character row above: 56 bytes, a marker byte and the 8-byte length make 65, one more than a
  // block holds.
  EXPECT_EQ(Sha.DigestSize(), 20);
}

// Zero values are dropped at the end of each three-byte group, not only at the end of the text: 01
// 02 03, 00 00 00, 04 05 06 gives "AQID", nothing, "BAUG". Leading zeros stay, as in "AAAE", so
// the text's length need not be a multiple of four.
TEST(Digest, Base64VariantDropsTrailingZeroValues) {
  const struct {
    QByteArray In;
    const char *Out;
  } Cases[] = {
      {QByteArray("\x01\x02\x03\x00\x00\x00\x04\x05\x06", 9), "AQIDBAUG"},
      {QByteArray("\x00\x00\x00", 3), ""},
      {QByteArray("\x00\x00\x04", 3), "AAAE"},
      {QByteArray("\x05\x06", 2), "BQY="},
      {QByteArray("\x40", 1), "Q=="},
      {QByteArray(), ""},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(EncodeBase64Variant(C.In), QString::fromLatin1(C.Out)) << C.In.toHex().constData();
  EXPECT_EQ(BufferCRC32("123456789", 9), 0xCBF43926u);
}

// The pattern must cover the whole text. "_" takes exactly one character and a single "%" may take
// none, yet "abc%%" refuses "abc" and accepts "abcd".
TEST(Routines, LikePatterns) {
  const struct {
    const char *Text, *Pattern;
    bool CaseSensitive, Match;
  } Cases[] = {
      {"abc", "a_c", true, true},    {"ac", "a_c", true, false},  {"", "%", true, true},
      {"anything", "%", true, true}, {"abc", "abc%", true, true}, {"abc", "abc%%", true, false},
      {"abcd", "abc%%", true, true}, {"ABC", "abc", true, false}, {"ABC", "abc", false, true},
      {"xaby", "%ab%", true, true},  {"", "", true, true},        {"a", "", true, false},
      {"ab", "a_", true, true},      {"a", "a_", true, false},    {"aaab", "%a%b", true, true},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(MatchLikePattern(C.Text, C.Pattern, C.CaseSensitive), C.Match)
        << C.Text << " LIKE " << C.Pattern;
  // A long text with many "%" stays fast and within the stack.
  EXPECT_FALSE(MatchLikePattern(QString(20000, 'a'), "%a%a%a%a%a%b", true));
}

TEST(Routines, NamesNumbersAndCompare) {
  EXPECT_TRUE(IsValidObjectName("a b"));
  EXPECT_FALSE(IsValidObjectName(""));
  EXPECT_FALSE(IsValidObjectName("a\tb"));
  // A constant must fit 32 signed bits, so 2147483647 passes and 2147483648 doesn't. A sign needs
  // digits after it, and blanks, hex, fractions and exponents are refused.
  for (const char *Yes : {"0", "-2147483648", "2147483647", "+5"})
    EXPECT_TRUE(IsIntegerConstant(Yes)) << Yes;
  for (const char *No : {"", "-", "2147483648", "1.5", "1e3", " 1", "0x10"})
    EXPECT_FALSE(IsIntegerConstant(No)) << No;
  EXPECT_EQ(CompareLocaleText("abc", "ABD", false, true, 0), -1);
  // The last argument limits the comparison to that many characters, here "abc" on both sides; 0
  // compares the whole texts.
  EXPECT_EQ(CompareLocaleText("abcX", "abcY", true, false, 3), 0);
  EXPECT_EQ(CompareLocaleText("b", "a", false, false, 0), 1);
}

// A float read from the file may be NaN or out of any integer's range.
TEST(Routines, StoredFloatsAsWholeNumbers) {
  // Fractions are cut toward zero, so -2.9 gives -2. Values beyond the range stop at its ends and
  // NaN becomes 0, because a plain C++ cast is undefined for both.
  const struct {
    double Stored;
    int64_t Whole;
  } Cases[] = {{-2.9, -2},
               {1e300, std::numeric_limits<int64_t>::max()},
               {-1e300, std::numeric_limits<int64_t>::min()},
               {std::nan(""), 0}};
  for (const auto &C : Cases)
    EXPECT_EQ(StoredAsInt64(ftFloat, &C.Stored), C.Whole) << C.Stored;
  const double Huge = 1e300;
  const uint8_t True = 1;
  EXPECT_EQ(CompareStoredValues({ftBoolean, &True, nullptr}, {ftFloat, &Huge, nullptr}, false, -1), -1);
}

TEST(Routines, DateAndTimeConstants) {
  // Two-digit years depend on the current year, so it is fixed for the table: with 2009, "58"
  // becomes 2058 and "60" becomes 1960.
  SetCurrentYearForTesting(2009);
  const struct {
    const char *Text;
    int Kind; // 0 date, 1 time, 2 date-time
    bool Ok;
    TDateTime Value;
  } Cases[] = {
      {"12/31/09", 0, true, EncodeDate(2009, 12, 31)},
      {"1/2/2003", 0, true, EncodeDate(2003, 1, 2)},
      {"  1/2/03", 0, true, EncodeDate(2003, 1, 2)},
      {"1/2/60", 0, true, EncodeDate(1960, 1, 2)},
      {"1/2/58", 0, true, EncodeDate(2058, 1, 2)},
      {"2/30/2009", 0, false, 0},
      {"1/2/2003 ", 0, false, 0},
      {"1-2-2003", 0, false, 0},
      {"12:30 PM", 1, true, EncodeTime(12, 30, 0, 0)},
      {"12:30 am", 1, true, EncodeTime(0, 30, 0, 0)},
      {"PM 1:05", 1, true, EncodeTime(13, 5, 0, 0)},
      {"13:00 PM", 1, false, 0},
      {"10:11:12.345", 1, true, EncodeTime(10, 11, 12, 345)},
      {"10:", 1, false, 0},
      {"10:11 ", 1, true, EncodeTime(10, 11, 0, 0)},
      {"24:00", 1, false, 0},
      {"12/31/2008", 2, true, EncodeDate(2008, 12, 31)},
      {"12/31/2008 6:00", 2, true, EncodeDate(2008, 12, 31) + EncodeTime(6, 0, 0, 0)},
      {"6:00", 2, true, EncodeTime(6, 0, 0, 0)},
      {"12/31/2008 x", 2, false, 0},
  };
  for (const auto &C : Cases) {
    // No row expects -1, so a parser that reports success without setting the value fails the
    // comparison below.
    TDateTime V = -1;
    const bool Ok = C.Kind == 0   ? TryParseDate(C.Text, V)
                    : C.Kind == 1 ? TryParseTime(C.Text, V)
                                  : TryParseDateTime(C.Text, V);
    EXPECT_EQ(Ok, C.Ok) << C.Text;
    if (Ok && C.Ok) {
      // The tolerance is in days: 1e-9 is about 0.09 ms, fine enough to tell 345 ms from 346.
      EXPECT_NEAR(V, C.Value, 1e-9) << C.Text;
    }
  }
  // The fixed year would outlive this test and affect later ones.
  SetCurrentYearForTesting(0);
}

TEST(Routines, UnnamedDefinitionsAreNamedAfterTheirClass) {
  TMiniFieldDefs Fields;
  Fields.Add(std::make_unique<TMiniFieldDef>());
  auto Named = std::make_unique<TMiniFieldDef>();
  Named->Name = "given";
  Fields.Add(std::move(Named));
  Fields.Add(std::make_unique<TMiniFieldDef>());
  // The number is the item's one-based place in the list, counting named items too, so the third
  // is "MiniF3" and not "MiniF2".
  EXPECT_EQ(Fields.Items(0)->Name, "MiniF1");
  EXPECT_EQ(Fields.Items(2)->Name, "MiniF3");
  EXPECT_EQ(Fields.IndexOf("GIVEN"), 1);
  TMiniIndexDefs Indexes;
  Indexes.Add(std::make_unique<TMiniIndexDef>());
  EXPECT_EQ(Indexes.Items(0)->Name, "MiniI1");
}
