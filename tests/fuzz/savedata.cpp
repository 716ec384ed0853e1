// The save data reader with arbitrary bytes as a player's system.bin (and the easy-play one).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/SaveData.h"
#include "playerdata/UserName.h"

namespace {

// Message box port that discards every box, so an error reported through a box does not stop the
// run.
class NoBoxes final : public vlm::MessageBoxPort {
 public:
  void Show(std::u16string_view, std::u16string_view, vlm::BoxIcon, bool) override {}
};

std::string& Folder() {
  static std::string folder;
  return folder;
}

// Runs once per process. It creates a temporary game folder holding the Players/04 and Players/99
// save folders that each input is written into.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/vlmfuzz_savedata.XXXXXX";
  const char* made = ::mkdtemp(tmpl);
  if (!made) std::abort();
  Folder() = std::string(made) + "/";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  });
  // Parents come before children because mkdir makes one level at a time. Results are ignored,
  // since a folder that already exists is fine.
  for (const char* sub : {"Players", "Players/04", "Players/04/save", "Players/04/save/bin", "Players/99",
                          "Players/99/save", "Players/99/save/bin"})
    ::mkdir((Folder() + sub).c_str(), 0755);
  static NoBoxes boxes;
  vlm::Sys().messageBox = &boxes;
  vlm::PlayerDataHooks().gameFolder = [] { return Folder(); };
  static vlm::ScopedUserName user("fuzz");
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  // The same bytes serve both the numbered slot read and the trial read.
  WriteFile(Folder() + "Players/04/save/bin/system.bin", data, size);
  WriteFile(Folder() + "Players/99/save/bin/system.bin", data, size);
  vlm::SaveDataManager manager;
  bool fault = false;
  manager.ReadSlot(4, fault);
  manager.ReadTrialSlot(fault);
  const std::u16string a = manager.CharacterName(4);
  const std::u16string b = manager.TrialCharacterName();
  // Whatever the bytes hold, both names must stay shorter than kNameChars.
  if (a.size() >= vlm::savedata::kNameChars || b.size() >= vlm::savedata::kNameChars) std::abort();
  // The in-memory parser also gets the raw bytes, bypassing the file layer.
  const auto summary = vlm::ReadSaveDataSummary(data, size);
  (void)summary;
  return 0;
}
