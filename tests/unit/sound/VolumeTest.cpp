/*
 * Checks three functions. VolumeFor clamps a linear volume to 0..1 and gives its level in
 * hundredths of a decibel. VolumeOfBgmLevel turns a music level into a linear volume. FadeOut
 * lowers a player's volume by 0.1 per step with a clock pause between steps; it ends at zero, at a
 * time limit, or at once when there is no buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeSoundPlayer.h"
#include "sound/Volume.h"

namespace vlm::test {
namespace {

TEST(VolumeFor, HundredthsOfADecibel) {
  struct Case {
    float v;
    float stored;
    int32_t hundredths;
  };
  // Each halving lowers the level by 999 hundredths (0.5 gives -999, 0.25 gives -1998); values
  // above 1 store 1, and values at or below 0, and NaN, store 0 and give the -10000 floor.
  const Case cases[] = {
      {0.5f, 0.5f, -999},     {0.25f, 0.25f, -1998}, {1.0f, 1.0f, 0},     {1.5f, 1.0f, 0},
      {0.0f, 0.0f, -10000},   {-1.0f, 0.0f, -10000}, {0.75f, 0.75f, -414}, {0.1f, 0.1f, -3319},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, -10000},
  };
  for (const auto& c : cases) {
    const VolumeLevel level = VolumeFor(c.v);
    EXPECT_EQ(level.hundredths, c.hundredths) << c.v;
    EXPECT_EQ(level.stored, c.stored) << c.v;
  }
}

TEST(VolumeFor, BgmLevelsFourAndAboveAreFullVolume) {
  // Levels below 4 step by linear quarters: 3 gives -414 as 0.75 does, 2 matches 0.5, 1 matches
  // 0.25.
  const std::pair<int, int32_t> cases[] = {{9, 0}, {4, 0}, {3, -414}, {2, -999}, {1, -1998}, {0, -10000}};
  for (const auto& [level, hundredths] : cases)
    EXPECT_EQ(VolumeFor(VolumeOfBgmLevel(level)).hundredths, hundredths) << level;
}

struct Fade {
  Log log;
  FakeSoundPlayer player{"music", log};
  LoggingClock clock;
  Fade(float from) {
    // Without a buffer the fake would record no volumes.
    player.hasBuffer = true;
    player.volume = from;
  }
};

// 1.0 goes through 0.9 (-151) down to 0.0 in ten steps, with a pause only between steps, so nine
// pauses of 100 ms.
TEST(FadeOut, FromFullVolumeEndsAtTheTenthStepAfterNinePauses) {
  Fade f(1.0f);
  EXPECT_EQ(FadeOut(f.player, f.clock, kFadeLimitMs), 10);
  EXPECT_EQ(f.clock.sleeps, 9);
  EXPECT_EQ(f.clock.slept, 900u);
  ASSERT_EQ(f.player.volumes.size(), 10u);
  EXPECT_EQ(f.player.volumes.front(), -151);  // 0.9
  EXPECT_EQ(f.player.volumes.back(), -10000);
  EXPECT_EQ(f.player.volume, 0.0f);
}

// 0.35 steps to 0.25, 0.15 and 0.05, then ends at zero; the tolerance of 2 allows for float
// rounding in the steps.
TEST(FadeOut, FromPointThreeFiveTakesFourSteps) {
  Fade f(0.35f);
  EXPECT_EQ(FadeOut(f.player, f.clock, std::nullopt), 4);
  const std::vector<int32_t> expected = {VolumeFor(0.25f).hundredths, VolumeFor(0.15f).hundredths,
                                         VolumeFor(0.05f).hundredths, -10000};
  ASSERT_EQ(f.player.volumes.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.player.volumes[i], expected[i], 2) << i;
  EXPECT_EQ(f.player.volumes[3], -10000);
}

TEST(FadeOut, TimeLimitEndsASlowFadeButNotAnUnlimitedOne) {
  Fade limited(1.0f);
  limited.clock.advancePerSleep = 2000;  // a machine that oversleeps badly
  EXPECT_EQ(FadeOut(limited.player, limited.clock, kFadeLimitMs), 4);  // 0, 2000, 4000, then 6000 > 5000
  EXPECT_GT(limited.player.volume, 0.5f);

  Fade unlimited(1.0f);
  unlimited.clock.advancePerSleep = 2000;
  EXPECT_EQ(FadeOut(unlimited.player, unlimited.clock, std::nullopt), 10);
  EXPECT_EQ(unlimited.player.volume, 0.0f);
}

// The fade ends after one step and takes no pause.
TEST(FadeOut, PlayerWithoutSoundBufferEndsAtOnce) {
  Fade f(0.0f);
  f.player.hasBuffer = false;
  EXPECT_EQ(FadeOut(f.player, f.clock, std::nullopt), 1);
  EXPECT_EQ(f.clock.sleeps, 0);
}

}  // namespace
}  // namespace vlm::test
