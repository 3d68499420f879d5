#include <algorithm>
#include <cmath>
#include <cstdint>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "FakeAudioPlayer.h"
#include "TestUtils.h"
#include "platform/AudioPlayer.h"
#include "platform/PlayerModule.h"
#include "platform/base/AppPaths.h"

// The Qt players come with the module beside the program, loaded when first asked for.
TEST(AudioPlayer, QtPlayersComeWithTheModule) {
  const QString Module = HelperFile(QStringLiteral("twplayer.so"));
  ASSERT_FALSE(Module.isEmpty());
  const TPlayerBackend &B = PlayerBackend();
  EXPECT_TRUE(B.CreateAudio && B.CreateVideo && B.CanPlayAudio);
  void *Loaded = dlopen(Module.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(Loaded, nullptr);
  if (Loaded)
    dlclose(Loaded);
}

TEST(AudioPlayer, QtPlayerRefusesMissingFilesAndStopsSafely) {
  auto P = CreateAudioPlayer();
  ASSERT_TRUE(P);
  twtest::TempDir D;
  EXPECT_FALSE(P->Play(D.file("missing.mp3")));
  EXPECT_FALSE(P->Play(D.path())); // a folder is no file
  EXPECT_FALSE(P->Playing());
  P->Stop();
  P->Stop();
  EXPECT_EQ(P->Position(), 0);
  EXPECT_EQ(P->Length(), 0);
}

TEST(AudioPlayer, FactoryAndOutputOverrideReplaceTheSystem) {
  const bool System = CanPlayAudio();
  {
    twtest::FakeAudioScope Scope;
    EXPECT_TRUE(CanPlayAudio());
    auto P = CreateAudioPlayer();
    ASSERT_EQ(P.get(), Scope.Last);
    int Ended = 0;
    P->OnEndOfMedia = [&] { ++Ended; };
    EXPECT_TRUE(P->Play("/music/a.mp3"));
    EXPECT_TRUE(P->Playing());
    Scope.Last->Finish();
    EXPECT_EQ(Ended, 1);
    EXPECT_FALSE(P->Playing());
  }
  SetCanPlayAudioOverride(false);
  EXPECT_FALSE(CanPlayAudio());
  SetCanPlayAudioOverride(std::nullopt);
  EXPECT_EQ(CanPlayAudio(), System);
  const auto Real = CreateAudioPlayer();
  EXPECT_EQ(dynamic_cast<twtest::FakeAudioPlayer *>(Real.get()), nullptr);
}

// Where the system has a sound output (a desktop, or a PulseAudio null sink), the Qt player
// really plays a made wave file to its end: its position runs through the second it lasts.
TEST(AudioPlayer, QtPlayerPlaysAWaveToItsEndWhereThereIsSound) {
  if (!CanPlayAudio())
    GTEST_SKIP() << "no sound output";
  // One second of a 440 Hz tone, 16-bit mono at 22050 Hz.
  const int Rate = 22050, Samples = Rate;
  QByteArray Pcm;
  for (int I = 0; I < Samples; ++I) {
    const auto V = static_cast<int16_t>(std::lrint(8000 * std::sin(2 * M_PI * 440 * I / Rate)));
    Pcm.append(char(V & 0xFF)).append(char((V >> 8) & 0xFF));
  }
  const auto U32 = [](uint32_t V) { return QByteArray::fromRawData(reinterpret_cast<const char *>(&V), 4); };
  const auto U16 = [](uint16_t V) { return QByteArray::fromRawData(reinterpret_cast<const char *>(&V), 2); };
  const QByteArray Wave = "RIFF" + U32(36 + Pcm.size()) + "WAVEfmt " + U32(16) + U16(1) + U16(1) + U32(Rate) +
                          U32(Rate * 2) + U16(2) + U16(16) + "data" + U32(Pcm.size()) + Pcm;
  twtest::TempDir D;
  ASSERT_TRUE(twtest::WriteFile(D.file("tone.wav"), Wave));
  auto P = CreateAudioPlayer();
  bool Ended = false, Failed = false;
  int64_t Furthest = 0;
  P->OnEndOfMedia = [&] { Ended = true; };
  P->OnError = [&] { Failed = true; };
  ASSERT_TRUE(P->Play(D.file("tone.wav")));
  QElapsedTimer T;
  T.start();
  while (!Ended && !Failed && T.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Furthest = std::max(Furthest, P->Position());
  }
  EXPECT_FALSE(Failed);
  EXPECT_TRUE(Ended);
  EXPECT_GE(Furthest, 500);
  EXPECT_FALSE(P->Playing());
}
