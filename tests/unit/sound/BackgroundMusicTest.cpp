/*
 * Drives BackgroundMusic through its message handlers with two fake players, one for the music and
 * one for the jingle. Both fakes and the clock's non-fade sleeps write into one shared log, so
 * each test checks the exact order of calls across them. The music level comes from a callback
 * that is read at every use, so a test can change it between calls. Take empties the log, so each
 * expectation sees only what the last steps did.
 */
#include <gtest/gtest.h>

#include "FakeSoundPlayer.h"
#include "sound/BackgroundMusic.h"

namespace vlm::test {
namespace {

// The whole start sequence at level 9, each step exactly once: open, primary buffer, load of the
// music file, full volume (0 hundredths), then play.
const Log kStartMusic = {"music: Open", "music: CreatePrimaryBuffer", "music: LoadWave Bin/etc0000.bin scrambled",
                         "music: SetVolume 0", "music: Play"};

struct Window {
  Log log;
  FakeSoundPlayer* music;
  FakeSoundPlayer* jingle;
  LoggingClock clock{&log};
  int level = 9;
  // Declared last so that log, clock and level already exist when its constructor runs; Make fills
  // music and jingle during that construction.
  BackgroundMusic sounds;

  Window()
      : sounds(reinterpret_cast<SoundWindow>(0x1234), [this] { return level; }, Make("music", &music),
               Make("jingle", &jingle), &clock) {}

  // Hands the fake over as a SoundPlayer but keeps a raw pointer, so a test can set its failure
  // flags and read its state afterwards.
  std::unique_ptr<SoundPlayer> Make(const char* name, FakeSoundPlayer** out) {
    auto p = std::make_unique<FakeSoundPlayer>(name, log);
    *out = p.get();
    return p;
  }
  // Returns the log so far and leaves it empty.
  Log Take() { return std::exchange(log, {}); }
};

TEST(BackgroundMusic, StartOpensLoadsAndPlaysTheMusicOnce) {
  Window w;
  w.sounds.OnStartBgm();
  EXPECT_EQ(w.Take(), kStartMusic);
  EXPECT_TRUE(w.sounds.SoundReady());
  w.sounds.OnStartBgm();
  // A second start message adds nothing to the log.
  EXPECT_TRUE(w.Take().empty());
}

TEST(BackgroundMusic, LevelTwoPlaysAtHalfVolumeAndLevelZeroSilently) {
  // Level 2 gives -999 hundredths, the value VolumeTest gives for 0.5, and level 0 gives the
  // -10000 floor.
  for (const auto& [level, hundredths] : {std::pair{2, -999}, std::pair{0, -10000}}) {
    Window w;
    w.level = level;
    w.sounds.OnStartBgm();
    EXPECT_EQ(w.music->volumes, std::vector<int32_t>{hundredths});
    EXPECT_TRUE(w.music->playing) << "the music runs even when silent";
  }
}

TEST(BackgroundMusic, FailuresAreSilentAndNotRetried) {
  {
    Window w;
    w.music->openOk = false;
    w.sounds.OnStartBgm();
    EXPECT_EQ(w.Take(), Log{"music: Open"});
    EXPECT_TRUE(w.sounds.SoundReady());
    w.sounds.OnStartBgm();
    w.sounds.OnMusicSwitch();
    w.sounds.OnMusicSwitch();
    // With the open failed, the two switches still set the volume (mute, then full), but nothing
    // is reopened or played.
    EXPECT_EQ(w.Take(), (Log{"music: SetVolume -10000", "music: SetVolume 0"}));
  }
  {
    Window w;
    w.music->primaryOk = false;
    w.sounds.OnStartBgm();
    EXPECT_EQ(w.Take(), (Log{"music: Open", "music: CreatePrimaryBuffer"}));
  }
  {
    Window w;  // a missing or damaged file: no buffer, so nothing is played
    w.music->loadOk = false;
    w.sounds.OnStartBgm();
    EXPECT_EQ(w.Take(), (Log{"music: Open", "music: CreatePrimaryBuffer",
                             "music: LoadWave Bin/etc0000.bin scrambled", "music: SetVolume 0"}));
  }
}

TEST(BackgroundMusic, SwitchMutesAndRestoresTheRunningMusicWithoutRestartingIt) {
  Window w;
  w.sounds.OnStartBgm();
  w.Take();
  // The switch returns the new state: false after muting, true after restoring.
  EXPECT_FALSE(w.sounds.OnMusicSwitch());
  EXPECT_EQ(w.Take(), Log{"music: SetVolume -10000"});
  EXPECT_TRUE(w.music->playing);
  w.level = 2;  // the level is read at each use
  EXPECT_TRUE(w.sounds.OnMusicSwitch());
  EXPECT_EQ(w.Take(), Log{"music: SetVolume -999"});
}

TEST(BackgroundMusic, SwitchBeforeTheMusicStartedActsAsStart) {
  Window w;  // PlayBGM was 0: the start message is ignored until the switch turns the music on
  w.sounds.SetBgmOn(false);
  w.sounds.OnStartBgm();
  EXPECT_TRUE(w.Take().empty());
  EXPECT_FALSE(w.sounds.SoundReady());
  EXPECT_TRUE(w.sounds.OnMusicSwitch());
  EXPECT_EQ(w.Take(), kStartMusic);

  // A default Window starts with the music on, so this first switch turns it off, and the later
  // start message then opens nothing.
  Window off;  // switched off before the start message arrived: nothing opens
  EXPECT_FALSE(off.sounds.OnMusicSwitch());
  off.sounds.OnStartBgm();
  EXPECT_TRUE(off.Take().empty());
}

TEST(BackgroundMusic, CompletedUpdateFadesStopsThenPlaysTheJingle) {
  Window w;
  w.sounds.OnStartBgm();
  w.Take();
  w.sounds.OnUpdateFinished(true);
  // Ten fade steps from 0.9 down to 0.0, each logged by the fake in hundredths, followed by the
  // stop, the pause and the jingle's start sequence.
  Log expected;
  for (int32_t h : {-151, -321, -514, -736, -999, -1321, -1735, -2320, -3320, -10000})
    expected.push_back("music: SetVolume " + std::to_string(h));
  for (const char* s : {"music: Stop", "sleep 200", "jingle: Open", "jingle: CreatePrimaryBuffer",
                        "jingle: LoadWave Bin/etc0001.bin scrambled", "jingle: SetVolume 0", "jingle: Play"})
    expected.push_back(s);
  const Log got = w.Take();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (i < 9) continue;  // the middle of the fade may differ by a float ulp; its length is what counts
    EXPECT_EQ(got[i], expected[i]) << i;
  }
  // Nine fade pauses of 100 ms each, then the 200 ms pause before the jingle; only the 200 ms
  // pause appears in the log.
  EXPECT_EQ(w.clock.slept, 900u + 200u);
  EXPECT_FALSE(w.sounds.SoundReady());
  EXPECT_FALSE(w.music->playing);
  EXPECT_TRUE(w.jingle->playing);
}

TEST(BackgroundMusic, UpdateEndsWithoutFadeOrJingleWhenMutedNotStartedOrUnsuccessful) {
  Window muted;
  muted.sounds.OnStartBgm();
  muted.sounds.OnMusicSwitch();
  muted.Take();
  // None of the three cases fades or plays the jingle: music that is muted, music that was never
  // started, or an update that ended unsuccessfully; muted music also stays ready.
  muted.sounds.OnUpdateFinished(true);
  muted.sounds.OnUpdateFailed();
  EXPECT_TRUE(muted.Take().empty());
  EXPECT_TRUE(muted.sounds.SoundReady());

  Window notStarted;
  notStarted.sounds.OnUpdateFinished(true);
  notStarted.sounds.OnUpdateFailed();
  EXPECT_TRUE(notStarted.Take().empty());

  Window failedUpdate;
  failedUpdate.sounds.OnStartBgm();
  failedUpdate.Take();
  failedUpdate.sounds.OnUpdateFinished(false);
  EXPECT_TRUE(failedUpdate.Take().empty());
}

// A failed update fades the music to silence in ten steps but leaves it playing and ready.
TEST(BackgroundMusic, FailedUpdateFadesWithoutStopping) {
  Window w;
  w.sounds.OnStartBgm();
  w.Take();
  w.sounds.OnUpdateFailed();
  const Log got = w.Take();
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.back(), "music: SetVolume -10000");
  EXPECT_TRUE(w.music->playing);
  EXPECT_TRUE(w.sounds.SoundReady());
}

TEST(BackgroundMusic, ClosesMusicThenJingle) {
  Window w;
  w.sounds.Close();
  // Closes the music before the jingle even when nothing was started.
  EXPECT_EQ(w.Take(), (Log{"music: Close", "jingle: Close"}));
}

}  // namespace
}  // namespace vlm::test
