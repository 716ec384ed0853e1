#pragma once
// The volume arithmetic of the sound players and the fade-out of the music.
#include <cstdint>
#include <optional>

namespace vlm {

class ClockPort;
class SoundPlayer;

inline constexpr int32_t kSilentHundredths = -10000;  // DSBVOLUME_MIN

struct VolumeLevel {
  float stored;        // what the player remembers: v cut to 0.0..1.0
  int32_t hundredths;  // the buffer volume in hundredths of a decibel
};

// v >= 1: full volume (0); v <= 0: silence (-10000); else log10(v) x 33.2 x 100, truncated, so
// halving v lowers the level by about 10 dB.
VolumeLevel VolumeFor(float volume);

// The music volume of a BGMLevel setting (0..9): levels 4 and above give full volume.
float VolumeOfBgmLevel(int level);

inline constexpr uint32_t kFadeStepMs = 100;
inline constexpr float kFadeStep = 0.1f;
inline constexpr uint32_t kFadeLimitMs = 5000;  // after a completed update

// Lowers the player's volume by 0.1 every 100 ms until it falls below zero (then silence), or
// until more than limitMs have passed. Runs on the calling thread and sleeps there. Returns the
// number of steps taken.
int FadeOut(SoundPlayer& player, ClockPort& clock, std::optional<uint32_t> limitMs);

}  // namespace vlm
