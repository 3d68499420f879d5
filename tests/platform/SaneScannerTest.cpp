// TSaneScanner against SANE's test backend: devices, options by name, a scan's rows and the
// fault hook.

#include <gtest/gtest.h>

#include "SaneTestConfig.h"

using namespace twtest;

namespace {

TEST(SaneScanner, ListsOnlyTheConfiguredBackends) {
  {
    TSaneConfig Config("");
    QString Error;
    EXPECT_TRUE(TSaneScanner::Devices(true, &Error).isEmpty());
    EXPECT_FALSE(Error.isEmpty());
  }
  TSaneConfig Config;
  QString Error;
  const QList<TSaneDevice> Devices = TSaneScanner::Devices(false, &Error);
  ASSERT_EQ(Devices.size(), 2);
  EXPECT_EQ(Devices[0].Name, QStringLiteral("test:0"));
  EXPECT_EQ(Error, QString());
  TSaneScanner S;
  EXPECT_FALSE(S.Open(QStringLiteral("nosuch:0"), Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(SaneScanner, OptionsByName) {
  TSaneConfig Config;
  TSaneScanner S;
  QString Error;
  ASSERT_TRUE(S.Open(QStringLiteral("test:0"), Error)) << Error.toStdString();
  EXPECT_EQ(S.OptionChoices("mode"), (QStringList{"Gray", "Color"}));
  EXPECT_EQ(S.OptionChoices("depth"), (QStringList{"1", "8", "16"}));
  double Min = 0, Max = 0, Quant = 0;
  ASSERT_TRUE(S.OptionRange("resolution", Min, Max, Quant));
  EXPECT_EQ(Min, 1);
  EXPECT_EQ(Max, 1200);
  // Strings, fixed values, booleans; an option that only becomes active with another.
  EXPECT_FALSE(S.HasOption("three-pass"));
  ASSERT_TRUE(S.SetOption("mode", "Color", Error)) << Error.toStdString();
  EXPECT_TRUE(S.HasOption("three-pass"));
  ASSERT_TRUE(S.SetOption("resolution", "75", Error));
  ASSERT_TRUE(S.SetOption("three-pass", "yes", Error));
  EXPECT_EQ(S.OptionValue("mode"), QStringLiteral("Color"));
  EXPECT_EQ(S.OptionValue("resolution"), QStringLiteral("75"));
  EXPECT_EQ(S.OptionValue("three-pass"), QStringLiteral("yes"));
  for (const auto &[Name, Value] : {std::pair{"mode", "Sepia"}, std::pair{"nosuch", "1"}, std::pair{"resolution", "many"}}) {
    SCOPED_TRACE(Name);
    Error.clear();
    EXPECT_FALSE(S.SetOption(Name, Value, Error));
    EXPECT_FALSE(Error.isEmpty());
  }
}

TEST(SaneScanner, ScansRowsAndFailsOnTheHook) {
  TSaneConfig Config;
  TSaneScanner S;
  QString Error;
  ASSERT_TRUE(S.Open(QStringLiteral("test:0"), Error));
  ASSERT_TRUE(S.SetOption("resolution", "50", Error));
  TSaneImage Image;
  int LastRows = 0, LastExpected = 0;
  ASSERT_TRUE(S.Scan(Image, Error, int64_t(1) << 28, [&](int Rows, int Expected) {
    LastRows = Rows;
    LastExpected = Expected;
  })) << Error.toStdString();
  // 80 x 100 mm at 50 DPI, grey.
  EXPECT_EQ(Image.Width, 157);
  EXPECT_EQ(Image.Height, 196);
  EXPECT_EQ(Image.Channels, 1);
  EXPECT_EQ(Image.Depth, 8);
  EXPECT_EQ(Image.Data.size(), int64_t(Image.BytesPerLine) * Image.Height);
  EXPECT_EQ(LastRows, 196);
  EXPECT_EQ(LastExpected, 196);
  // Past the pixel cap, or failing after 10 rows: nothing comes back.
  EXPECT_FALSE(S.Scan(Image, Error, 1000));
  EXPECT_EQ(Image.Height, 0);
  TSaneScanner::SetFailAfterRows(10);
  EXPECT_FALSE(S.Scan(Image, Error, int64_t(1) << 28));
  EXPECT_EQ(Error, QStringLiteral("Error during device I/O"));
  EXPECT_TRUE(Image.Data.isEmpty());
  TSaneScanner::SetFailAfterRows(-1);
  EXPECT_TRUE(S.Scan(Image, Error, int64_t(1) << 28)) << Error.toStdString();
}

} // namespace
