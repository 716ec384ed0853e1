// The host build has no sound device: every player behaves as on a PC without one.
#include "sound/SoundPlayer.h"

namespace vlm {
namespace {

class NoDevicePlayer final : public SoundPlayer {
 public:
  bool Open(SoundWindow) override { return false; }
  bool CreatePrimaryBuffer() override { return false; }
  bool LoadWave(const std::string&, WaveStorage) override { return false; }
  bool HasSoundBuffer() const override { return false; }
  void SetVolume(float) override {}
  float Volume() const override { return 0.0f; }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  SoundPlayerState State() const override { return {}; }
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<NoDevicePlayer>(); }

}  // namespace vlm
