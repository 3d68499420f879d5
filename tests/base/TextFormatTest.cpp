/*
 * Checks the text helpers against fixed inputs and exact outputs: message placeholders, file
 * sizes, date parts, trimmed numbers and shadow settings. Most of it runs over tables whose rows
 * sit on both sides of a limit where the format changes. Where a format has both a writer and a
 * parser, a value is also sent through both.
 */
#include <gtest/gtest.h>

#include "platform/base/TextFormat.h"

TEST(TextFormat, FillMessageArgsKeepsPlaceholdersOfEmptyArguments) {
  EXPECT_EQ(FillMessageArgs("%1% Files (%2%)", "12", "3 KB"), "12 Files (3 KB)");
  EXPECT_EQ(FillMessageArgs("a%1%b%1%", ""), "ab");                  // %1% always replaced
  EXPECT_EQ(FillMessageArgs("%2%-%3%-%4%", "x", "", "c"), "%2%-c-%4%"); // empty ones stay
  // Inserted values go in verbatim: a file named "%2%.jpg" stays as it is.
  EXPECT_EQ(FillMessageArgs("%1%", "%2%", "two"), "%2%");
  EXPECT_EQ(FillMessageArgs("Open %1% in %2%?", "%2%.jpg", "/tmp"), "Open %2%.jpg in /tmp?");
  EXPECT_EQ(FillMessageArgs("%1%%2%%5%%", "a", "b"), "ab%5%%");
}

TEST(TextFormat, FileSizeRanges) {
  // Below 100 units the digits are cut, not rounded: 1535 / 1024 = 1.499 gives 1.49. From 100 on
  // the number is rounded up: 102401 / 1024 is just over 100 and gives 101. So 1048575 still reads
  // 1,024 KB, one byte short of 1.00 MB, and large sizes stay in MB.
  const struct {
    int64_t Size;
    const char *Text;
  } Cases[] = {
      {-1, "-1 Bytes"},       {0, "0 Bytes"},          {1023, "1023 Bytes"},
      {1024, "1.00 KB"},      {1535, "1.49 KB"},       {10239, "9.99 KB"},
      {10240, "10.0 KB"},     {102399, "99.9 KB"},     {102400, "100 KB"},
      {102401, "101 KB"},     {1048575, "1,024 KB"},   {1048576, "1.00 MB"},
      {10485760, "10.0 MB"},  {104857600, "100 MB"},   {5368709120LL, "5,120 MB"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(FormatFileSize(C.Size, " "), C.Text) << C.Size;
}

TEST(TextFormat, FileSizeKBRoundsUp) {
  // A started kilobyte counts in full: 3 MB + 1 byte is 3072 KB and one byte, so 3,073KB.
  const struct {
    int64_t Size;
    const char *Text;
  } Cases[] = {{0, "0KB"}, {1, "1KB"}, {1024, "1KB"}, {1025, "2KB"}, {1024 * 1024 * 3 + 1, "3,073KB"},
               {3LL << 30, "3,145,728KB"}};
  for (const auto &C : Cases)
    EXPECT_EQ(FormatFileSizeKB(C.Size, ""), C.Text) << C.Size;
  EXPECT_EQ(FormatThousands(-1234567), "-1,234,567");
  EXPECT_EQ(FormatThousands(999), "999");
}

TEST(TextFormat, DatePartsAndExifDates) {
  const TDateTime D = EncodeDate(2009, 3, 7) + EncodeTime(8, 5, 9, 0);
  // Kinds count from 1, so kind 1 is Parts[0]; 0 and 8 lie outside the range and give empty text.
  const char *Parts[] = {"2009-03-07 08:05", "2009", "03", "07", "08", "05", "09"};
  for (int Kind = 1; Kind <= 7; ++Kind) {
    EXPECT_EQ(FormatDatePart(Kind, D), Parts[Kind - 1]) << Kind;
    EXPECT_EQ(FormatDatePart(Kind, 0), "") << Kind;
    EXPECT_EQ(FormatDatePart(Kind, -3.5), "") << Kind;
  }
  EXPECT_EQ(FormatDatePart(0, D), "");
  EXPECT_EQ(FormatDatePart(8, D), "");

  EXPECT_DOUBLE_EQ(ExifDateToDateTime("2009:03:07 08:05:09"), D);
  EXPECT_DOUBLE_EQ(ExifDateToDateTime("2009-03-07T08:05:09"), D); // separators ignored
  // Text that is too short, month 13, 30 February, hour 24, blanks and letters all give 0, the
  // value FormatDatePart shows as empty.
  for (const char *Bad : {"", "2009:03:07", "2009:13:07 08:05:09", "2009:02:30 08:05:09", "2009:03:07 24:00:00",
                          "    :  :     :  :  ", "abcd:03:07 08:05:09"})
    EXPECT_EQ(ExifDateToDateTime(Bad), 0) << Bad;
}

TEST(TextFormat, TrimmedNumbersAndSmallParsers) {
  EXPECT_EQ(FloatToTrimmedStr(10, 2, 5.60), "5.6");
  EXPECT_EQ(FloatToTrimmedStr(10, 2, 4.0), "4");
  EXPECT_EQ(FloatToTrimmedStr(10, 2, 2.828427), "2.83");
  // Rounded to two decimals this is zero, and the minus sign must go with the digits.
  EXPECT_EQ(FloatToTrimmedStr(10, 2, -0.001), "0");

  EXPECT_EQ(ExtractTaggedPrefix("17688_12*Crop"), "17688_12");
  EXPECT_EQ(ExtractTaggedPrefix("17688_12"), "");
  EXPECT_EQ(ExtractTaggedPrefix("x17688_1*a"), "");

  // 48 + 30/60 + 36/3600 = 48.51. South and west turn the sign, and the letter's case and the
  // blanks around it do not matter.
  EXPECT_DOUBLE_EQ(GpsToDegrees("N", 48, 30, 36), 48.51);
  EXPECT_DOUBLE_EQ(GpsToDegrees(" s ", 48, 30, 36), -48.51);
  EXPECT_DOUBLE_EQ(GpsToDegrees("w", 0, 0, 36), -0.01);
  EXPECT_DOUBLE_EQ(GpsToDegrees("E", 2, 0, 0), 2);

  EXPECT_TRUE(IsIntegerText("-12"));
  EXPECT_FALSE(IsIntegerText("1.5"));
  EXPECT_FALSE(IsIntegerText(""));
  // Only digits, but too large for a 32-bit integer.
  EXPECT_FALSE(IsIntegerText("99999999999"));
}

TEST(TextFormat, ShadowParamsText) {
  // The text order differs from the field order: the first number fills the second field, the
  // second the third, the third the first. In "x,8,9,y" the x therefore gives 3 in the second
  // field and the y gives 3 in the last, not the defaults.
  const struct {
    const char *Text;
    TShadowParams Params;
  } Cases[] = {
      {"", {}},                              // defaults 4, 3, 3, 80
      {"7", {}},                             // no comma after the first number
      {"7,8,9,10", {9, 7, 8, 10}},           // second, third, first, fourth
      {"7,8,", {4, 7, 8, 80}},               // two numbers taken, the rest stays
      {"x,8,9,y", {9, 3, 8, 3}},             // numbers that do not convert read as 3
      {"1,2,3,4,5", {3, 1, 2, 3}},           // "4,5" is no number
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TextToShadowParams(C.Text), C.Params) << C.Text;
  EXPECT_EQ(ShadowParamsToText({}), "3,3,4,80");
  const TShadowParams P{11, -2, 0, 95};
  // A negative number and a zero must survive writing and parsing too.
  EXPECT_EQ(TextToShadowParams(ShadowParamsToText(P)), P);
}
