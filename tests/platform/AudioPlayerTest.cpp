#include <gtest/gtest.h>

#include "FakeAudioPlayer.h"
#include "TestUtils.h"
#include "platform/AudioPlayer.h"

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
