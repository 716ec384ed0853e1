#pragma once
// The main window's two sounds: the background music and the jingle after a completed update.
// The window forwards its messages here:
//   WM_START_BGM (0xbe7)                 -> OnStartBgm()
//   music switch (control 1067)          -> OnMusicSwitch(), then write PlayBGM = the result
//   WM_UPDATE_FINISHED (0xc35), wParam   -> OnUpdateFinished(wParam == 1)
//   WM_UPDATE_FAILED (0xc36)             -> OnUpdateFailed()
//   destruction                          -> Close()
// and, at opening, SetBgmOn(false) when the PlayBGM setting is 0.
#include <functional>
#include <memory>
#include <string>

#include "sound/SoundPlayer.h"

namespace vlm {

class ClockPort;

inline constexpr char kMusicFile[] = "Bin/etc0000.bin";
inline constexpr char kJingleFile[] = "Bin/etc0001.bin";
inline constexpr uint32_t kJinglePauseMs = 200;

class BackgroundMusic {
 public:
  // bgmLevel: the BGMLevel window setting of the current profile (0..9), asked at each use.
  // clock: null for Sys().clock at the time of use.
  BackgroundMusic(SoundWindow window, std::function<int()> bgmLevel,
                  std::unique_ptr<SoundPlayer> music = CreateSoundPlayer(),
                  std::unique_ptr<SoundPlayer> jingle = CreateSoundPlayer(), ClockPort* clock = nullptr);
  ~BackgroundMusic();
  BackgroundMusic(const BackgroundMusic&) = delete;
  BackgroundMusic& operator=(const BackgroundMusic&) = delete;

  void SetBgmOn(bool on) { bgmOn_ = on; }
  bool BgmOn() const { return bgmOn_; }
  bool SoundReady() const { return soundReady_; }

  // Opens the device and starts the music, once, if the music is wanted. Failures are silent and
  // not retried.
  void OnStartBgm();
  // Toggles the music; a started music keeps playing, silent while off. Returns the new state.
  bool OnMusicSwitch();
  // An update ended. On success the music fades out (at most 5 s) and stops, and the jingle plays.
  void OnUpdateFinished(bool succeeded);
  // The update failed: the music fades out (it is not stopped; the window ends next).
  void OnUpdateFailed();
  // Closes the music player, then the jingle player.
  void Close();

  SoundPlayer& Music() { return *music_; }
  SoundPlayer& Jingle() { return *jingle_; }

 private:
  float LevelVolume() const;
  ClockPort& Clock() const;

  SoundWindow window_;
  std::function<int()> bgmLevel_;
  std::unique_ptr<SoundPlayer> music_;
  std::unique_ptr<SoundPlayer> jingle_;
  ClockPort* clock_;
  bool soundReady_ = false;
  bool bgmOn_ = true;
};

}  // namespace vlm
