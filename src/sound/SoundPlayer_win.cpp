// The DirectSound 8 player. The whole wave data sits in one static secondary buffer; the loop
// section of the sampler chunk is repeated by a thread of the player's own that waits for the
// position notification at the loop end and starts the buffer again from the loop start.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "platform/SystemDll_win.h"
#include "config/Scramble.h"
#include "sound/SoundPlayer.h"
#include "sound/Volume.h"
#include "sound/Wave.h"

namespace vlm {
namespace {

using win::ComRef;

// DirectSoundCreate8 is looked up in dsound.dll once and kept in a static, then creates the
// default device; E_FAIL when the entry is not found.
HRESULT CreateDirectSound8(LPDIRECTSOUND8* out) {
  static const auto create = win::SystemDllEntry<decltype(&::DirectSoundCreate8)>(L"dsound.dll", "DirectSoundCreate8");
  if (!create) return E_FAIL;
  return create(nullptr, out, nullptr);
}

constexpr unsigned kLoopThreadStack = 65536;
constexpr DWORD kLoopThreadPauseMs = 10;
constexpr DWORD kLargestWaveFile = 256u << 20;  // far beyond any sound of ours

void CloseHandleOnce(HANDLE& h) {
  if (h) ::CloseHandle(h);
  h = nullptr;
}

// The file's bytes, unscrambled when asked. Opened without sharing, as the game's own reader does.
bool ReadSoundFile(const std::string& fileName, WaveStorage storage, std::vector<uint8_t>& out) {
  out.clear();
  HANDLE file = ::CreateFileA(fileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Files over 256 MiB fail like unreadable ones, which also keeps the size within the DWORD
  // passed to ReadFile.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart <= kLargestWaveFile;
  if (ok) {
    out.assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD read = 0;
    // An empty file succeeds without calling ReadFile; otherwise a short read fails.
    ok = out.empty() || (::ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) &&
                         read == out.size());
  }
  ::CloseHandle(file);
  if (!ok) {
    out.clear();
    return false;
  }
  if (storage == WaveStorage::Scrambled) ScrambleBytes(out.data(), out.data(), out.size());
  return true;
}

class DirectSoundPlayer final : public SoundPlayer {
 public:
  ~DirectSoundPlayer() override { Close(); }

  bool Open(SoundWindow window) override {
    // Reopening first ends any running loop thread and releases everything.
    Close();
    if (FAILED(CreateDirectSound8(device_.Out()))) {
      device_.Reset();
      return false;
    }
    if (FAILED(device_->SetCooperativeLevel(static_cast<HWND>(window), DSSCL_EXCLUSIVE))) {
      device_.Reset();
      return false;
    }
    // The stop event is manual-reset, so it stays set for every later wait of the thread; the loop
    // event auto-resets, so each notification wakes the thread once.
    stopEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    loopEvent_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    if (stopEvent_ && loopEvent_) {
      thread_ = reinterpret_cast<HANDLE>(
          ::_beginthreadex(nullptr, kLoopThreadStack, &DirectSoundPlayer::LoopThread, this, 0, nullptr));
    }
    // Covers a failed event as well as a failed thread; Close then releases the device and any
    // event that was created.
    if (!thread_) {
      Close();
      return false;
    }
    return true;
  }

  bool CreatePrimaryBuffer() override {
    if (!device_) return false;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;  // 36 bytes
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(device_->CreateSoundBuffer(&desc, primary_.Out(), nullptr))) {
      primary_.Reset();
      return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    // 2 channels × 2 bytes = 4 per block; 44100 × 4 = 176400 bytes per second.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    return SUCCEEDED(primary_->SetFormat(&format));
  }

  bool LoadWave(const std::string& fileName, WaveStorage storage) override {
    // The previous buffer and its loop go first, so a failed load leaves the player without a
    // sound buffer.
    ReleaseSoundBuffer();
    if (!device_) return false;
    // The file's bytes are needed only until the sound buffer holds the samples.
    std::vector<uint8_t> file;
    if (!ReadSoundFile(fileName, storage, file)) return false;
    const auto wave = ReadWave(file.data(), file.size());
    if (!wave || wave->dataSize > DSBSIZE_MAX) return false;

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS |
                   DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCDEFER;
    desc.dwBufferBytes = static_cast<DWORD>(wave->dataSize);
    // A mutable copy of the format, needed for lpwfxFormat and kept alive until CreateSoundBuffer
    // returns.
    std::vector<uint8_t> format = wave->format;
    desc.lpwfxFormat = reinterpret_cast<WAVEFORMATEX*>(format.data());
    ComRef<IDirectSoundBuffer> buffer;
    if (FAILED(device_->CreateSoundBuffer(&desc, buffer.Out(), nullptr))) return false;

    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (FAILED(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER))) return false;
    const uint8_t* samples = file.data() + wave->dataOffset;
    // Even a whole-buffer lock may return two parts; the samples are split across them, each copy
    // limited by the part size and the data left.
    const size_t first = std::min<size_t>(bytes1, wave->dataSize);
    if (part1) std::memcpy(part1, samples, first);
    if (part2) std::memcpy(part2, samples + first, std::min<size_t>(bytes2, wave->dataSize - first));
    buffer->Unlock(part1, bytes1, part2, bytes2);

    // Without a loop, or when the notification cannot be set, the loop fields stay zero from
    // ReleaseSoundBuffer and the sound plays once.
    const LoopSection loop = LoopFromSampler(wave->loop, wave->BlockAlign(), wave->dataSize);
    if (loop.Loops()) {
      ComRef<IDirectSoundNotify> notify;
      DSBPOSITIONNOTIFY position{loop.end, loopEvent_};
      if (SUCCEEDED(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(notify.Out()))) &&
          SUCCEEDED(notify->SetNotificationPositions(1, &position))) {
        notifyOffset_ = loop.end;
        loopStart_ = loop.start;
        loopEnd_ = loop.end;
        remaining_ = loop.remaining;
      }
    }
    // Published under the mutex, so the loop thread sees the buffer together with the loop fields
    // set above.
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_ = std::move(buffer);
    return true;
  }

  bool HasSoundBuffer() const override { return static_cast<bool>(buffer_); }

  // Without a sound buffer the volume is neither stored nor applied.
  void SetVolume(float v) override {
    if (!buffer_) return;
    const VolumeLevel level = VolumeFor(v);
    volume_ = level.stored;
    buffer_->SetVolume(level.hundredths);
  }

  float Volume() const override { return volume_; }

  void Play() override {
    if (!buffer_) return;
    buffer_->Play(0, 0, 0);
    // The loop thread waits for loop events only once this flag is set.
    playing_ = true;
  }

  void Stop() override {
    if (buffer_) buffer_->Stop();
    playing_ = false;
  }

  void Close() override {
    // The loop thread ends first, so it never touches a released buffer.
    if (thread_) {
      ::SetEvent(stopEvent_);
      ::WaitForSingleObject(thread_, INFINITE);
      CloseHandleOnce(thread_);
    }
    // ReleaseSoundBuffer still resets loopEvent_, so the events are closed after it.
    ReleaseSoundBuffer();
    primary_.Reset();
    device_.Reset();
    CloseHandleOnce(loopEvent_);
    CloseHandleOnce(stopEvent_);
    volume_ = 0.0f;
    loopEvents_ = 0;
  }

  SoundPlayerState State() const override {
    SoundPlayerState s;
    s.opened = thread_ != nullptr;
    s.hasSoundBuffer = static_cast<bool>(buffer_);
    s.playing = playing_;
    s.remainingLoops = remaining_;
    s.loopStart = loopStart_;
    s.loopEnd = loopEnd_;
    s.loopEvents = loopEvents_;
    if (buffer_) {
      DWORD status = 0;
      LONG volume = 0;
      DSBCAPS caps{};
      caps.dwSize = sizeof caps;
      // Each device query fills its field only when it succeeds; otherwise the default stays.
      if (SUCCEEDED(buffer_->GetStatus(&status))) s.bufferPlaying = (status & DSBSTATUS_PLAYING) != 0;
      if (SUCCEEDED(buffer_->GetVolume(&volume))) s.bufferVolume = volume;
      if (SUCCEEDED(buffer_->GetCaps(&caps))) s.bufferBytes = caps.dwBufferBytes;
    }
    return s;
  }

 private:
  // The loop fields are only changed while the thread cannot act on them: before Play sets
  // playing, or under the mutex together with the buffer.
  void ReleaseSoundBuffer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer_) buffer_->Stop();
    buffer_.Reset();
    playing_ = false;
    notifyOffset_ = 0;
    loopStart_ = loopEnd_ = 0;
    remaining_ = 0;
    // Clears a notification still pending from the old buffer, so it cannot restart the next one.
    if (loopEvent_) ::ResetEvent(loopEvent_);
  }

  static unsigned __stdcall LoopThread(void* self) {
    try {
      static_cast<DirectSoundPlayer*>(self)->RunLoop();
    } catch (...) {
    }
    return 0;
  }

  void RunLoop() {
    // The stop event has index 0, so it wins when both events are signalled.
    const HANDLE events[2] = {stopEvent_, loopEvent_};
    for (;;) {
      // While not playing, the thread only polls the stop event every 10 ms; while playing, it
      // blocks until a stop or a loop notification.
      if (playing_) {
        const DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0) return;
        if (woke == WAIT_OBJECT_0 + 1) {
          std::lock_guard<std::mutex> lock(mutex_);
          ++loopEvents_;
          int32_t remaining = remaining_;
          // TakeLoopRepetition decides from the remaining count whether to repeat; a repetition
          // jumps to the loop start and plays again.
          if (buffer_ && TakeLoopRepetition(remaining)) {
            buffer_->SetCurrentPosition(loopStart_);
            buffer_->Play(0, 0, 0);
          }
          remaining_ = remaining;
        }
      }
      if (::WaitForSingleObject(stopEvent_, kLoopThreadPauseMs) == WAIT_OBJECT_0) return;
    }
  }

  ComRef<IDirectSound8> device_;
  ComRef<IDirectSoundBuffer> primary_;
  ComRef<IDirectSoundBuffer> buffer_;
  uint32_t notifyOffset_ = 0;
  HANDLE loopEvent_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  HANDLE thread_ = nullptr;
  // Atomics, because the loop thread reads these flags outside the mutex.
  std::atomic<bool> playing_{false};
  std::atomic<int32_t> remaining_{0};
  std::atomic<uint32_t> loopStart_{0}, loopEnd_{0};
  std::atomic<uint32_t> loopEvents_{0};
  float volume_ = 0.0f;
  mutable std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<DirectSoundPlayer>(); }

}  // namespace vlm
