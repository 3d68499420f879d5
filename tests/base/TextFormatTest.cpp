#include <gtest/gtest.h>

#include "platform/base/TextFormat.h"

TEST(TextFormat, FillMessageArgsKeepsPlaceholdersOfEmptyArguments) {
  EXPECT_EQ(FillMessageArgs("%1% Files (%2%)", "12", "3 KB"), "12 Files (3 KB)");
  EXPECT_EQ(FillMessageArgs("a%1%b%1%", ""), "ab");                  // %1% always replaced
  EXPECT_EQ(FillMessageArgs("%2%-%3%-%4%", "x", "", "c"), "%2%-c-%4%"); // empty ones stay
  EXPECT_EQ(FillMessageArgs("%1%", "%2%", "two"), "two");            // later arguments see earlier ones
}

TEST(TextFormat, FileSizeRanges) {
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
