// soundcheck.exe [--dir FOLDER] [--expect-no-device] [music|loop2|noloop|jingle|broken|controller|all]
//
// Plays the generated test sounds through the launcher's own DirectSound player and prints what it
// observes, one "name: key=value ..." line at a time, then "check <name> ok" or
// "check <name> FAILED: why". The exit code is the number of failed checks. FOLDER (default: the
// "soundcheck" folder beside the program) holds Bin/etc0000.bin, Bin/etc0001.bin and check/*.bin.
// With --expect-no-device the checks expect the device to be missing: nothing may play, nothing
// may crash.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "sound/BackgroundMusic.h"
#include "sound/SoundPlayer.h"
#include "sound/Volume.h"

namespace {

using vlm::SoundPlayer;
using vlm::SoundPlayerState;
using vlm::WaveStorage;

// Set by --expect-no-device; each check then expects every open to fail and nothing to play,
// instead of expecting real playback.
bool gExpectNoDevice = false;
// Window handed to every SoundPlayer::Open: the hidden popup made in main, or the desktop window
// when none could be made.
HWND gWindow = nullptr;
// Counts failed checks and unknown check names; main returns it as the exit code.
int gFailures = 0;

// Clock given to FadeOut and BackgroundMusic; main sets a 1 ms timer period, so its milliseconds
// and sleeps are fine-grained.
class WinClock final : public vlm::ClockPort {
 public:
  uint32_t Milliseconds() override { return ::timeGetTime(); }
  uint32_t RandomSeed() override { return ::GetTickCount(); }
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
};
WinClock gClock;

// The flush after each line keeps the output in order with the player's own output when stdout is
// a pipe or a file.
void Print(const char* name, const SoundPlayerState& s, const char* when) {
  std::printf("%s: %s opened=%d buffer=%d bytes=%lu playing=%d bufferPlaying=%d volume=%ld loopStart=%lu "
              "loopEnd=%lu remaining=%ld loopEvents=%lu\n",
              name, when, s.opened, s.hasSoundBuffer, (unsigned long)s.bufferBytes, s.playing, s.bufferPlaying,
              (long)s.bufferVolume, (unsigned long)s.loopStart, (unsigned long)s.loopEnd, (long)s.remainingLoops,
              (unsigned long)s.loopEvents);
  std::fflush(stdout);
}

// One Check lives for the whole scope of a check function, and its destructor prints the verdict,
// so an early return after a failed load still reports the check.
struct Check {
  const char* name;
  std::string failure;
  explicit Check(const char* n) : name(n) {}
  // Only the first failed expectation is kept as the reason; later ones cannot overwrite it.
  void Expect(bool ok, const std::string& what) {
    if (!ok && failure.empty()) failure = what;
  }
  ~Check() {
    if (failure.empty()) {
      std::printf("check %s ok\n", name);
    } else {
      std::printf("check %s FAILED: %s\n", name, failure.c_str());
      ++gFailures;
    }
    std::fflush(stdout);
  }
};

// Waits until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  // The condition is tested before the clock, so a condition already true returns at once; the
  // unsigned difference stays correct across a wrap of timeGetTime.
  const DWORD start = ::timeGetTime();
  while (!condition()) {
    if (::timeGetTime() - start > timeoutMs) return false;
    ::Sleep(5);
  }
  return true;
}

// Opens a player and loads the file; reports whether everything worked. Without a device (when
// expected) the check is that nothing plays.
bool OpenAndLoad(Check& check, SoundPlayer& player, const char* file, WaveStorage storage) {
  // Each step runs only when the one before it succeeded, so the printed line shows where the
  // chain stopped.
  const bool opened = player.Open(gWindow);
  const bool primary = opened && player.CreatePrimaryBuffer();
  const bool loaded = primary && player.LoadWave(file, storage);
  std::printf("%s: file=%s open=%d primary=%d load=%d\n", check.name, file, opened, primary, loaded);
  // Volume and Play are still called without a device to show they do nothing; the false return
  // makes the caller skip its playback checks, though the check passes when nothing opened.
  if (gExpectNoDevice) {
    check.Expect(!opened, "the device opened");
    player.SetVolume(1.0f);
    player.Play();
    const SoundPlayerState s = player.State();
    check.Expect(!s.hasSoundBuffer && !s.playing, "something plays without a device");
    player.Close();
    return false;
  }
  check.Expect(loaded, "open, primary buffer or load failed");
  return loaded;
}

void MusicCheck() {
  Check check("music");
  auto player = vlm::CreateSoundPlayer();
  // The music file is expected to loop forever: remaining -1, a loop start past zero and an end
  // after it.
  if (!OpenAndLoad(check, *player, vlm::kMusicFile, WaveStorage::Scrambled)) return;
  player->SetVolume(1.0f);
  player->Play();
  SoundPlayerState s = player->State();
  Print(check.name, s, "started");
  check.Expect(s.bufferPlaying && s.remainingLoops == -1 && s.loopStart != 0 && s.loopEnd > s.loopStart,
               "not playing with an endless loop");
  const DWORD start = ::timeGetTime();
  // Waits for the first and then the second loop event, each within 20 s, printing the time since
  // the start for each.
  for (uint32_t want = 1; want <= 2; ++want) {
    const bool fired = WaitFor([&] { return player->State().loopEvents >= want; }, 20000);
    s = player->State();
    std::printf("%s: loop event %lu after %lu ms remaining=%ld bufferPlaying=%d\n", check.name,
                (unsigned long)s.loopEvents, (unsigned long)(::timeGetTime() - start), (long)s.remainingLoops,
                s.bufferPlaying);
    check.Expect(fired && s.remainingLoops == -1, "the loop event did not fire");
  }
  ::Sleep(100);
  s = player->State();
  check.Expect(s.bufferPlaying, "stopped after looping");

  // Volume zero mutes at -10000 without stopping the buffer; half volume is expected at -999 and a
  // quarter at -1998, twice as far down.
  player->SetVolume(0.0f);
  s = player->State();
  Print(check.name, s, "muted");
  check.Expect(s.bufferVolume == -10000 && s.bufferPlaying, "mute did not keep it playing at -10000");
  player->SetVolume(0.5f);
  s = player->State();
  check.Expect(s.bufferVolume == -999, "volume 0.5 is not -999");
  player->SetVolume(0.25f);
  check.Expect(player->State().bufferVolume == -1998, "volume 0.25 is not -1998");

  // The fade starts from full volume and must take exactly ten steps, ending muted but still
  // playing; stopping is a separate call.
  player->SetVolume(1.0f);
  const DWORD fadeStart = ::timeGetTime();
  const int steps = vlm::FadeOut(*player, gClock, vlm::kFadeLimitMs);
  s = player->State();
  std::printf("%s: fade steps=%d took=%lu ms volume=%ld bufferPlaying=%d\n", check.name, steps,
              (unsigned long)(::timeGetTime() - fadeStart), (long)s.bufferVolume, s.bufferPlaying);
  check.Expect(steps == 10 && s.bufferVolume == -10000 && s.bufferPlaying, "fade did not end in ten steps");
  player->Stop();
  check.Expect(!player->State().bufferPlaying, "stop did not stop");
  // Close must clear both the open device and the sound buffer.
  player->Close();
  s = player->State();
  Print(check.name, s, "closed");
  check.Expect(!s.opened && !s.hasSoundBuffer, "close left something open");
}

// For sounds with a finite loop count: wantEvents is how many loop events must have fired when
// playback ends by itself, with remaining at 0.
void OnceCheck(const char* name, const char* file, uint32_t wantEvents) {
  Check check(name);
  auto player = vlm::CreateSoundPlayer();
  if (!OpenAndLoad(check, *player, file, WaveStorage::Scrambled)) return;
  player->SetVolume(1.0f);
  player->Play();
  Print(name, player->State(), "started");
  const DWORD start = ::timeGetTime();
  // Kept across calls of the lambda so each change of the remaining count is printed once, with
  // its time.
  int32_t lastRemaining = player->State().remainingLoops;
  const bool ended = WaitFor(
      [&] {
        const SoundPlayerState s = player->State();
        if (s.remainingLoops != lastRemaining) {
          std::printf("%s: remaining %ld -> %ld after %lu ms\n", name, (long)lastRemaining, (long)s.remainingLoops,
                      (unsigned long)(::timeGetTime() - start));
          lastRemaining = s.remainingLoops;
        }
        // The wait ends when the buffer stops by itself at the end of the data.
        return !s.bufferPlaying;
      },
      20000);
  ::Sleep(50);
  const SoundPlayerState s = player->State();
  Print(name, s, "ended");
  std::printf("%s: played for %lu ms\n", name, (unsigned long)(::timeGetTime() - start));
  check.Expect(ended, "did not stop at the end of the data");
  check.Expect(s.loopEvents == wantEvents && s.remainingLoops == 0, "unexpected loop events or count");
  player->Close();
}

// Every input here must fail to load and leave no sound buffer, even after SetVolume and Play.
void BrokenCheck() {
  Check check("broken");
  // Relative, like every file here, because main has made the sound folder the current directory.
  const char* garbage = "check\\garbage.bin";
  HANDLE f = ::CreateFileA(garbage, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file cannot be written, the same path is still tried and fails as a missing file.
  if (f != INVALID_HANDLE_VALUE) {
    // A RIFF WAVE header whose fmt chunk holds text instead of a format; sizeof includes the
    // closing zero.
    const char bytes[] = "RIFF\x40\0\0\0WAVEfmt \x10\0\0\0not really a format";
    DWORD written = 0;
    ::WriteFile(f, bytes, sizeof bytes, &written, nullptr);
    ::CloseHandle(f);
  }
  // In order: a file that is not there, the damaged file, and a real file read with the wrong
  // storage.
  for (const char* file : {"Bin\\missing.bin", garbage, "Bin\\etc0000.bin"}) {
    auto player = vlm::CreateSoundPlayer();
    const bool opened = player->Open(gWindow) && player->CreatePrimaryBuffer();
    // etc0000.bin read as if it were stored plain is as good as damaged.
    const bool loaded = opened && player->LoadWave(file, std::string(file) == "Bin\\etc0000.bin"
                                                             ? WaveStorage::Plain
                                                             : WaveStorage::Scrambled);
    player->SetVolume(1.0f);
    player->Play();
    const SoundPlayerState s = player->State();
    std::printf("broken: file=%s open=%d load=%d buffer=%d playing=%d\n", file, opened, loaded, s.hasSoundBuffer,
                s.playing);
    check.Expect(!loaded && !s.hasSoundBuffer && !s.playing, std::string(file) + " gave a sound buffer");
    player->Close();
  }
}

// BackgroundMusic drives two players, music and jingle; it reads the level through a lambda that
// holds level by reference, so changing level later changes what it sees.
void ControllerCheck() {
  Check check("controller");
  int level = 9;
  vlm::BackgroundMusic sounds(gWindow, [&] { return level; }, vlm::CreateSoundPlayer(), vlm::CreateSoundPlayer(),
                              &gClock);
  sounds.OnStartBgm();
  SoundPlayerState m = sounds.Music().State();
  Print("controller music", m, "after 0xbe7");
  // Without a device, start-up and the update-finished path must still return, and neither player
  // may open.
  if (gExpectNoDevice) {
    check.Expect(sounds.SoundReady() && !m.opened && !m.playing, "no device but something opened");
    const DWORD start = ::timeGetTime();
    sounds.OnUpdateFinished(true);
    const SoundPlayerState j = sounds.Jingle().State();
    std::printf("controller: update finished after %lu ms jingleOpened=%d\n",
                (unsigned long)(::timeGetTime() - start), j.opened);
    check.Expect(!j.opened && !j.playing, "jingle without a device");
    sounds.Close();
    return;
  }
  // Level 9 is expected to give full volume, 0.
  check.Expect(m.bufferPlaying && m.bufferVolume == 0, "music not playing at full volume");
  // The first switch mutes the music but keeps it playing; the second turns it back on.
  sounds.OnMusicSwitch();
  m = sounds.Music().State();
  Print("controller music", m, "switched off");
  check.Expect(!sounds.BgmOn() && m.bufferPlaying && m.bufferVolume == -10000, "switch off did not mute");
  // Set before switching back on, so the restored volume follows level 2, expected at -999.
  level = 2;
  sounds.OnMusicSwitch();
  m = sounds.Music().State();
  Print("controller music", m, "switched on at level 2");
  check.Expect(sounds.BgmOn() && m.bufferPlaying && m.bufferVolume == -999, "switch on did not restore");
  // Back to full volume so the fade on update-finished starts from the top.
  level = 9;
  sounds.Music().SetVolume(1.0f);
  const DWORD start = ::timeGetTime();
  // Expected to fade and stop the music, start the jingle at full volume and clear SoundReady; the
  // time it takes is printed.
  sounds.OnUpdateFinished(true);
  m = sounds.Music().State();
  const SoundPlayerState j = sounds.Jingle().State();
  std::printf("controller: update finished in %lu ms\n", (unsigned long)(::timeGetTime() - start));
  Print("controller music", m, "after 0xc35");
  Print("controller jingle", j, "after 0xc35");
  check.Expect(!m.bufferPlaying && m.bufferVolume == -10000 && !m.playing, "music not faded and stopped");
  check.Expect(j.bufferPlaying && j.bufferVolume == 0, "jingle not playing");
  check.Expect(!sounds.SoundReady(), "soundReady still set");
  // The jingle is given up to 10 s to end by itself before the players are closed.
  check.Expect(WaitFor([&] { return !sounds.Jingle().State().bufferPlaying; }, 10000), "jingle never ended");
  sounds.Close();
  check.Expect(!sounds.Music().State().opened && !sounds.Jingle().State().opened, "close left a player open");
}

// The "soundcheck" folder beside the program; "." stands in when the module path holds no slash.
std::string DefaultFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  const size_t slash = folder.find_last_of("\\/");
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  return folder + "\\soundcheck";
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = DefaultFolder();
  std::vector<std::string> which;
  // A trailing --dir with no folder after it is taken as a check name and counted as unknown.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--expect-no-device") {
      gExpectNoDevice = true;
    } else {
      which.push_back(a);
    }
  }
  // Only the first name is tested for "all"; with no names every check runs, in this order.
  if (which.empty() || which[0] == "all") which = {"music", "loop2", "noloop", "jingle", "broken", "controller"};
  // Returns 100 without running anything when the folder cannot be entered, since every file path
  // is relative to it.
  if (!::SetCurrentDirectoryA(folder.c_str())) {
    std::printf("soundcheck: cannot enter %s\n", folder.c_str());
    return 100;
  }
  // A 1 x 1 popup that is never shown; it only gives the players a top-level window.
  gWindow = ::CreateWindowExW(0, L"STATIC", L"soundcheck", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  // The cooperation level wants a top-level window; without a display (Wine with no X server) no
  // window can be made, and the desktop stands in.
  const bool ownWindow = gWindow != nullptr;
  if (!gWindow) gWindow = ::GetDesktopWindow();
  std::printf("soundcheck: folder=%s window=%s\n", folder.c_str(),
              ownWindow ? "own" : gWindow ? "desktop" : "none");
  ::timeBeginPeriod(1);
  for (const auto& w : which) {
    if (w == "music") {
      MusicCheck();
    } else if (w == "loop2") {
      OnceCheck("loop2", "check\\loop2.bin", 3);  // the section is played three times
    } else if (w == "noloop") {
      OnceCheck("noloop", "check\\noloop.bin", 0);
    } else if (w == "jingle") {
      OnceCheck("jingle", vlm::kJingleFile, 0);
    } else if (w == "broken") {
      BrokenCheck();
    } else if (w == "controller") {
      ControllerCheck();
    } else {
      std::printf("soundcheck: unknown check %s\n", w.c_str());
      ++gFailures;
    }
  }
  ::timeEndPeriod(1);
  if (ownWindow) ::DestroyWindow(gWindow);
  std::printf("soundcheck: %d failed\n", gFailures);
  // Zero only when every check passed.
  return gFailures;
}
