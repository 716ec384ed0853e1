/*
 * Maps a 0..1 volume to a buffer level in hundredths of a decibel, turns a music setting level
 * into a volume, and fades a player out in fixed steps on the caller's thread.
 */
#include "sound/Volume.h"

#include <cmath>

#include "platform/Platform.h"
#include "sound/SoundPlayer.h"

namespace vlm {

VolumeLevel VolumeFor(float volume) {
  if (volume >= 1.0f) return {1.0f, 0};
  if (!(volume > 0.0f)) return {0.0f, kSilentHundredths};  // also NaN
  // Example: 0.5 gives log10 of about -0.301, times 3320 is about -999.4, truncated to -999.
  return {volume, static_cast<int32_t>(std::log10(static_cast<double>(volume)) * 33.2 * 100.0)};
}

float VolumeOfBgmLevel(int level) { return static_cast<float>(level) * 0.25f; }

int FadeOut(SoundPlayer& player, ClockPort& clock, std::optional<uint32_t> limitMs) {
  const uint32_t started = clock.Milliseconds();
  int steps = 0;
  for (;;) {
    const float v = player.Volume() - kFadeStep;
    player.SetVolume(v < 0.0f ? 0.0f : v);
    ++steps;
    if (v < 0.0f) break;
    if (limitMs && clock.Milliseconds() - started > *limitMs) break;
    clock.Sleep(kFadeStepMs);
  }
  return steps;
}

}  // namespace vlm
