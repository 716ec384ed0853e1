/*
 * Connects the window's messages to the music and jingle players through two flags: bgmOn_ says
 * whether music is wanted, and soundReady_ says whether the device was already tried. OnStartBgm
 * tries the device once. OnMusicSwitch mutes or restores the volume once the device was tried, and
 * otherwise starts the music. A successful update fades out and stops the music, plays the jingle
 * and clears soundReady_.
 */
#include "sound/BackgroundMusic.h"

#include "platform/Platform.h"
#include "sound/Volume.h"

namespace vlm {

BackgroundMusic::BackgroundMusic(SoundWindow window, std::function<int()> bgmLevel,
                                 std::unique_ptr<SoundPlayer> music, std::unique_ptr<SoundPlayer> jingle,
                                 ClockPort* clock)
    : window_(window), bgmLevel_(std::move(bgmLevel)), music_(std::move(music)), jingle_(std::move(jingle)),
      clock_(clock) {}

BackgroundMusic::~BackgroundMusic() { Close(); }

// Without a level callback the volume of level 9 is used.
float BackgroundMusic::LevelVolume() const { return VolumeOfBgmLevel(bgmLevel_ ? bgmLevel_() : 9); }

ClockPort& BackgroundMusic::Clock() const { return clock_ ? *clock_ : *Sys().clock; }

void BackgroundMusic::OnStartBgm() {
  if (!bgmOn_ || soundReady_) return;
  // Set before trying: a PC without a usable device is not asked again.
  soundReady_ = true;
  if (!music_->Open(window_) || !music_->CreatePrimaryBuffer()) return;
  music_->LoadWave(kMusicFile, WaveStorage::Scrambled);
  music_->SetVolume(LevelVolume());
  if (music_->HasSoundBuffer()) music_->Play();
}

bool BackgroundMusic::OnMusicSwitch() {
  const bool wasOn = bgmOn_;
  bgmOn_ = !bgmOn_;
  if (soundReady_) {
    // Turning off sets volume 0 instead of stopping, so turning on again resumes at once at the
    // level's volume.
    music_->SetVolume(wasOn ? 0.0f : LevelVolume());
  } else {
    OnStartBgm();
  }
  return bgmOn_;
}

void BackgroundMusic::OnUpdateFinished(bool succeeded) {
  if (!succeeded || !soundReady_ || !bgmOn_) return;
  ClockPort& clock = Clock();
  FadeOut(*music_, clock, kFadeLimitMs);
  music_->Stop();
  clock.Sleep(kJinglePauseMs);
  if (jingle_->Open(window_) && jingle_->CreatePrimaryBuffer()) {
    jingle_->LoadWave(kJingleFile, WaveStorage::Scrambled);
    jingle_->SetVolume(LevelVolume());
    jingle_->Play();
  }
  // Cleared so the music counts as not started: a later OnStartBgm or switch opens the music
  // player again.
  soundReady_ = false;
}

void BackgroundMusic::OnUpdateFailed() {
  if (!soundReady_ || !bgmOn_) return;
  FadeOut(*music_, Clock(), std::nullopt);
}

void BackgroundMusic::Close() {
  music_->Close();
  jingle_->Close();
}

}  // namespace vlm
