/*
 * Fakes for the sound tests. FakeSoundPlayer logs every call as its name and the action into a Log
 * that it shares by reference with other fakes. Its flags choose whether Open, CreatePrimaryBuffer
 * and LoadWave succeed. LoggingClock counts and sums its sleeps and moves its time forward with
 * each one. Because all fakes share one log, a test can check the order of calls across players
 * and the clock.
 */
#pragma once
// A sound player that writes what is done to it into a log shared with the other fakes.
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sound/SoundPlayer.h"
#include "sound/Volume.h"

namespace vlm::test {

using Log = std::vector<std::string>;

class FakeSoundPlayer final : public SoundPlayer {
 public:
  // Keeps only a reference to the log, so the log has to outlive the player.
  FakeSoundPlayer(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  bool openOk = true, primaryOk = true, loadOk = true;
  bool opened = false, hasBuffer = false, playing = false;
  float volume = 0.0f;
  std::vector<int32_t> volumes;  // hundredths set on the buffer

  bool Open(SoundWindow window) override {
    Note("Open");
    opened = openOk;
    return openOk;
  }
  bool CreatePrimaryBuffer() override {
    Note("CreatePrimaryBuffer");
    return primaryOk;
  }
  bool LoadWave(const std::string& fileName, WaveStorage storage) override {
    Note("LoadWave " + fileName + (storage == WaveStorage::Scrambled ? " scrambled" : " plain"));
    // A failed load leaves no buffer, which HasSoundBuffer, SetVolume and Play then see.
    hasBuffer = loadOk;
    return loadOk;
  }
  bool HasSoundBuffer() const override { return hasBuffer; }
  void SetVolume(float v) override {
    // The call is logged even without a buffer, but volume and volumes only change when a buffer
    // exists; 1.5 logs 0 and stores 1.0.
    Note("SetVolume " + std::to_string(VolumeFor(v).hundredths));
    if (!hasBuffer) return;
    volume = VolumeFor(v).stored;
    volumes.push_back(VolumeFor(v).hundredths);
  }
  float Volume() const override { return volume; }
  void Play() override {
    Note("Play");
    // Play without a buffer is logged but does not start playing.
    if (hasBuffer) playing = true;
  }
  void Stop() override {
    Note("Stop");
    playing = false;
  }
  void Close() override {
    Note("Close");
    opened = hasBuffer = playing = false;
  }
  SoundPlayerState State() const override { return {}; }

 private:
  void Note(const std::string& what) { log_.push_back(name_ + ": " + what); }
  std::string name_;
  Log& log_;
};

// A clock whose sleeps are logged and advance its time by a chosen amount.
class LoggingClock final : public ClockPort {
 public:
  explicit LoggingClock(Log* log = nullptr) : log_(log) {}
  uint32_t now = 5000;
  uint32_t advancePerSleep = 0;  // 0: the time slept
  uint32_t slept = 0;
  int sleeps = 0;
  uint32_t Milliseconds() override { return now; }
  uint32_t RandomSeed() override { return 1; }
  void Sleep(uint32_t ms) override {
    // Pauses of exactly kFadeStepMs are not logged, so a fade shows only its volume steps; nothing
    // is logged when no log was given.
    if (log_ && ms != kFadeStepMs) log_->push_back("sleep " + std::to_string(ms));
    ++sleeps;
    slept += ms;
    // An advancePerSleep of 2000 makes every sleep move the time by two seconds, whatever length
    // was asked for.
    now += advancePerSleep ? advancePerSleep : ms;
  }

 private:
  Log* log_;
};

}  // namespace vlm::test
