#pragma once
// One sound: a device, a static buffer holding the whole wave data, and a loop thread that repeats
// the section marked in the file's sampler chunk. The Windows build plays through DirectSound 8;
// the host build has no sound device (Open fails, as on a PC without one).
#include <cstdint>
#include <memory>
#include <string>

namespace vlm {

// A top-level window handle as the sound device's cooperation level needs it (HWND on Windows).
using SoundWindow = void*;

enum class WaveStorage { Plain, Scrambled };

// What a player can report about itself (for the test programs; nothing in the launcher needs it).
struct SoundPlayerState {
  bool opened = false;         // device created and loop thread running
  bool hasSoundBuffer = false;
  bool playing = false;        // the playing flag set by Play
  bool bufferPlaying = false;  // the device reports the buffer as playing
  int32_t bufferVolume = 0;    // hundredths of a decibel as the device reports it
  int32_t remainingLoops = 0;
  uint32_t loopStart = 0, loopEnd = 0;
  uint32_t loopEvents = 0;     // times the loop event has fired
  uint32_t bufferBytes = 0;
};

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Creates the device for the window, sets exclusive cooperation and starts the loop thread.
  // Opening an open player closes it first.
  virtual bool Open(SoundWindow window) = 0;
  // Sets the output format: PCM, 2 channels, 44100 Hz, 16 bits.
  virtual bool CreatePrimaryBuffer() = 0;
  // Fills the sound buffer from the file (relative to the current folder). True when the buffer
  // was created and filled, also when the file has no usable loop.
  virtual bool LoadWave(const std::string& fileName, WaveStorage storage) = 0;
  virtual bool HasSoundBuffer() const = 0;
  // 0.0 to 1.0; stored and applied only when the sound buffer exists.
  virtual void SetVolume(float volume) = 0;
  virtual float Volume() const = 0;
  // Starts the buffer once from its current position and sets the playing flag.
  virtual void Play() = 0;
  // Stops the buffer and clears the playing flag.
  virtual void Stop() = 0;
  // Ends the loop thread, then releases the sound buffer, the file, the primary buffer and the
  // device, in this order. Safe to call again.
  virtual void Close() = 0;
  virtual SoundPlayerState State() const = 0;
};

// The platform's player (DirectSound on Windows).
std::unique_ptr<SoundPlayer> CreateSoundPlayer();

}  // namespace vlm
