/*
 * Checks dates held as a number of days, with the time of day as the fraction. The tests go from
 * encoding and decoding through formatting to the packed file date, and end with values too large
 * or undefined to name a day. Those must behave exactly like day zero.
 */
#include <limits>

#include <gtest/gtest.h>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"

TEST(DateTime, EncodeDecodeAroundTheEpoch) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  int Y, M, D, H, N, S, Ms;
  // The fraction 0.75 is 18 of 24 hours.
  DecodeDateTime(36526.75, Y, M, D, H, N, S, Ms);
  EXPECT_EQ(std::vector<int>({Y, M, D, H, N, S, Ms}), std::vector<int>({2000, 1, 1, 18, 0, 0, 0}));
  // Negative values: the day counts back, the fraction is still the time of day.
  DecodeDateTime(-1.25, Y, M, D, H, N, S, Ms);
  EXPECT_EQ(std::vector<int>({Y, M, D, H}), std::vector<int>({1899, 12, 29, 6}));
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // Days are counted from Sunday as 1, so Monday is 2.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2); // a Monday
}

TEST(DateTime, FormatTable) {
  // The single-digit parts show which formats pad with zeros, and the 45 milliseconds do so for
  // "zzz".
  const TDateTime T = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 45);
  struct Case {
    const char *Fmt;
    // In "hh:mm:ss" the mm after the hours means minutes, while in a date it means the month. The
    // slash in "d/m/yy" comes out as a hyphen, and quoted letters are copied as they are.
    const char *Out;
  } Cases[] = {
      {"yyyy-mm-dd", "2024-03-05"},
      {"hh:mm:ss", "07:08:09"},
      {"yyyy-mm-dd_hhnnss", "2024-03-05_070809"},
      {"d/m/yy", "5-3-24"},
      {"mmm mmmm ddd dddd", "Mar March Tue Tuesday"},
      {"h:nn am/pm", "7:08 am"},
      {"'m'd \"y\"", "m5 y"},
      {"zzz", "045"},
      {"c", "2024-03-05 07:08:09"},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(FormatDateTime(C.Fmt, T), C.Out) << C.Fmt;
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "2024-03-05");
}

TEST(DateTime, FileDateRoundTripAndClamp) {
  const TDateTime T = EncodeDate(2010, 6, 7) + EncodeTime(13, 14, 15, 0);
  const int32_t F = DateTimeToFileDate(T);
  // A file date stores seconds in steps of two, so 15 comes back as 14.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", FileDateToDateTime(F)), "2010-06-07 13:14:14");
  // The format starts in 1980, and an earlier date is raised to its first day.
  EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(EncodeDate(1975, 5, 5))), EncodeDate(1980, 1, 1));
  // Zero has month 0 and day 0, which name no date.
  EXPECT_THROW(FileDateToDateTime(0), EConvertError);
}

TEST(DateTime, ValuesThatNameNoDayDecodeAsZero) {
  // Such values come from damaged files; they must neither crash nor index past the names.
  const TDateTime Zero = 0;
  for (const TDateTime T : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e15, -1e300}) {
    SCOPED_TRACE(T);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn mmmm dddd", T),
              FormatDateTime("yyyy-mm-dd hh:nn mmmm dddd", Zero));
    EXPECT_EQ(DayOfWeek(T), DayOfWeek(Zero));
    EXPECT_EQ(DateTimeToQDateTime(T), DateTimeToQDateTime(Zero));
  }
  // The far end of the calendar still decodes.
  int Y, M, D;
  // The product is 2958465000 days, more than a signed 32-bit integer holds.
  DecodeDate(EncodeDate(9999, 12, 31) * 1000, Y, M, D);
  EXPECT_GT(Y, 9999);
}
