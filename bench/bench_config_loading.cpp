// The start-up loading of the configuration for 9 registered players (11 profiles, the shipped
// presets, the input lists): from files that are already current, and from the 6.3.0 files of
// testing/fixtures (environment "6.3.0", KeyConfig 49, WindowsConfig 12) in every profile, which
// the loading upgrades and writes back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "core/Paths.h"
#include "config/GameConfig.h"
#include "config/PadConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

// The repository root, two folders above this source file, with a trailing slash; fixtures,
// presets and resources are read from it.
const std::string kSource = fs::path(__FILE__).parent_path().parent_path().string() + "/";

// Reads a whole file as bytes; a file that cannot be opened gives an empty string, which
// SourceResources::Load treats as no resource.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the folder named by everything up to the last '/', scrambles the text in place and writes
// the result atomically.
void WriteScrambled(const std::string& path, std::string text) {
  vlm::EnsureFolder(path.substr(0, path.find_last_of('/') + 1));
  vlm::ScrambleBytes(text.data(), text.data(), text.size());
  vlm::Sys().files->WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Serves resource id N of type "xml" from resources/xml/N.xml in the source tree; any other type,
// or a missing file, gives nothing.
class SourceResources final : public vlm::ResourcePort {
 public:
  std::optional<std::vector<uint8_t>> Load(std::string_view type, int id) override {
    const std::string text = ReadText(kSource + "resources/xml/" + std::to_string(id) + ".xml");
    if (type != "xml" || text.empty()) return std::nullopt;
    return std::vector<uint8_t>(text.begin(), text.end());
  }
};

// A fixed 1920 x 1080 monitor with two modes, so the display checks of the loading answer the same
// on every machine.
class Display final : public vlm::DisplayModePort {
 public:
  vlm::DisplayModeInfo QueryDisplayModes() override {
    vlm::DisplayModeInfo info;
    info.haveCurrent = true;
    info.monitor = {1920, 1080};
    info.modes = {{1920, 1080}, {1280, 720}};
    return info;
  }
};

const std::vector<int> kPlayers = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const char* const kFiles[] = {vlm::kEnvironmentOptionFile, vlm::kKeyConfigFile, vlm::kPadButtonCaptionFile};

// A "My Games" folder, the installation's presets and the current directory of the launcher.
struct Installation {
  std::string root;
  SourceResources resources;
  // Routes Platform::resources to the member above for the object's lifetime; declared after it,
  // it is built after it and destroyed before it.
  vlm::ScopedPort<vlm::ResourcePort> scoped{&vlm::Platform::resources, &resources};
  Display display;

  Installation() {
    // One folder per process under the system temp folder; anything an earlier run with the same
    // id left there is removed first.
    root = (fs::temp_directory_path() / ("vlm_bench_config_" + std::to_string(::getpid()))).string() + "/";
    fs::remove_all(root);
    setenv("VLM_HOST_HOME", root.c_str(), 1);
    for (const char* name : {vlm::kPresetKeyboardFile, vlm::kPresetPadFile, vlm::kPresetMouseFile})
      WriteScrambled(root + "install/boot/bin/" + vlm::ScrambleFileName(name),
                     ReadText(kSource + "testing/presets/" + name));
    vlm::EnsureFolder(root + "install/launcher/");
    vlm::Sys().files->SetCurrentDirectory(root + "install/launcher");
  }
  ~Installation() { fs::remove_all(root); }

  // The 6.3.0 files in the launcher-wide folder and every player's folder.
  void LayOutOldFiles() {
    // Folder -1 is the launcher-wide one; with 0 to 8, each of the three files in its online and
    // offline form makes 10 x 3 x 2 = 60 files.
    for (int folder : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8})
      for (const char* name : kFiles)
        for (bool offline : {false, true})
          WriteScrambled(vlm::GameConfig::ConfFile(folder, name, offline),
                         ReadText(kSource + "testing/fixtures/config-6.3.0/" + name));
  }
  // A fresh GameConfig per call, so nothing loaded earlier carries over; returns the change flags
  // of LoadAtStartup.
  uint32_t Load() {
    vlm::GameConfig config;
    config.displayModes = &display;
    return config.LoadAtStartup(kPlayers);
  }
};

void BM_LoadUpgradedFiles(benchmark::State& state) {
  Installation install;
  install.LayOutOldFiles();
  // The first load upgrades the 6.3.0 files and writes them back; a second load that still reports
  // change flags means they did not become current.
  install.Load();
  if (install.Load() != 0) state.SkipWithError("files not current after one start");
  for (auto _ : state) benchmark::DoNotOptimize(install.Load());
}
BENCHMARK(BM_LoadUpgradedFiles)->Unit(benchmark::kMillisecond);

void BM_LoadOldFiles(benchmark::State& state) {
  Installation install;
  for (auto _ : state) {
    // Rewriting the old files is left out of the timing, so each timed load starts again from
    // 6.3.0 files.
    state.PauseTiming();
    install.LayOutOldFiles();
    state.ResumeTiming();
    benchmark::DoNotOptimize(install.Load());
  }
}
BENCHMARK(BM_LoadOldFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
