// TSaneScanner against SANE's test backend: devices, options by name, a scan's rows and the
// fault hook.

#include <cerrno>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>

#include "SaneTestConfig.h"

using namespace twtest;

namespace {

// TSaneScanner on the fake host in one of its modes, with short limits (the reply limit leaves
// room for a sanitized host's start on a busy machine).
class FakeHost {
public:
  explicit FakeHost(const char *Mode) {
    qputenv("FAKE_SANE_MODE", Mode);
    qputenv("FAKE_SANE_PIDFILE", Dir.file("pid").toUtf8());
    qputenv("FAKE_SANE_LOG", Dir.file("log").toUtf8());
    TSaneScanner::SetHostProgram(QCoreApplication::applicationDirPath() + "/testplugins/tw_fake_sanehost");
    TSaneScanner::SetHostTimeouts(3000, 1500, 1000);
    TSaneScanner::Restart();
  }
  ~FakeHost() {
    TSaneScanner::SetHostProgram(QString());
    TSaneScanner::SetHostTimeouts(60000, 180000, 5000);
    TSaneScanner::SetFailAfterRows(-1);
    TSaneScanner::Restart();
  }
  // The last host's process id.
  pid_t Pid() const { return pid_t(ReadFile(Dir.file("pid")).toInt()); }
  // True when the process is gone and reaped (no zombie left).
  static bool Gone(pid_t Pid) { return Pid > 0 && ::kill(Pid, 0) != 0 && errno == ESRCH; }
  QByteArray Log() const { return ReadFile(Dir.file("log")); }

  TempDir Dir;
};

double Seconds(const std::chrono::steady_clock::time_point &Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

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

// A host that never answers is killed after the reply limit: no list, no device, no hang.
TEST(SaneScanner, SilentHostIsKilled) {
  FakeHost Host("silent");
  QString Error;
  EXPECT_TRUE(TSaneScanner::Devices(true, &Error).isEmpty());
  EXPECT_EQ(Error, QStringLiteral("The scanner stopped answering."));
  EXPECT_TRUE(FakeHost::Gone(Host.Pid()));
  TSaneScanner S;
  EXPECT_FALSE(S.Open("fake:0", Error));
  EXPECT_EQ(Error, QStringLiteral("The scanner stopped answering."));
  EXPECT_FALSE(S.IsOpen());
  EXPECT_TRUE(FakeHost::Gone(Host.Pid()));
}

// A scan the host stops sending: a cancel, the hook's failure or the stall limit ends it with
// its text within the grace, the host is killed, and the next call starts a new host on the same
// device with the options set so far, in their order.
TEST(SaneScanner, StuckOrCrashedScanEndsAndTheNextCallStartsANewHost) {
  struct TCase {
    const char *Mode;
    bool CancelIt, HookFails;
    const char *Error;
  };
  for (const TCase &C : {TCase{"stuck-scan", true, false, "Operation was canceled"},
                         TCase{"stuck-scan", false, true, "Error during device I/O"},
                         TCase{"stuck-scan", false, false, "The scanner stopped answering."},
                         TCase{"crash-scan", false, false, "The scanner stopped answering."}}) {
    SCOPED_TRACE(std::string(C.Mode) + (C.CancelIt ? " cancelled" : C.HookFails ? " hook" : ""));
    FakeHost Host(C.Mode);
    TSaneScanner S;
    QString Error;
    ASSERT_TRUE(S.Open("fake:0", Error)) << Error.toStdString();
    ASSERT_TRUE(S.SetOption("mode", "Color", Error));
    ASSERT_TRUE(S.SetOption("resolution", "100", Error));
    ASSERT_TRUE(S.SetOption("mode", "Gray", Error));
    const pid_t First = Host.Pid();
    if (C.HookFails)
      TSaneScanner::SetFailAfterRows(1);
    std::promise<void> FirstRows;
    bool Signalled = false;
    const auto Start = std::chrono::steady_clock::now();
    auto Scan = std::async(std::launch::async, [&] {
      TSaneImage Image;
      QString E;
      const bool Ok = S.Scan(Image, E, 1 << 20, [&](int, int) {
        if (!Signalled) {
          Signalled = true;
          FirstRows.set_value();
        }
      });
      return std::pair{Ok, E};
    });
    if (C.CancelIt) {
      ASSERT_EQ(FirstRows.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
      S.Cancel();
    }
    ASSERT_EQ(Scan.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [Ok, ScanError] = Scan.get();
    EXPECT_FALSE(Ok);
    EXPECT_EQ(ScanError, QString::fromLatin1(C.Error));
    EXPECT_LT(Seconds(Start), 8.0);
    EXPECT_TRUE(FakeHost::Gone(First));
    // Still open: a new host gets the device and the options again.
    EXPECT_TRUE(S.IsOpen());
    EXPECT_TRUE(S.HasOption("mode"));
    EXPECT_NE(Host.Pid(), First);
    EXPECT_EQ(Host.Log(), QByteArray("mode=Color\nresolution=100\nmode=Gray\nresolution=100\nmode=Gray\n"));
    S.Close();
    EXPECT_FALSE(S.IsOpen());
  }
}

} // namespace
