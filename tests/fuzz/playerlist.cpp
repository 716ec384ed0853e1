// The player list loader with arbitrary bytes as the (unscrambled) stored file. The input is
// scrambled with the user's key before it is written, which covers every stored file as well.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/Scramble.h"
#include "platform/Platform.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/PlayerList.h"
#include "playerdata/UserName.h"

namespace {

// Message box port that discards every box, so a box raised by the loader cannot block an
// unattended run; Setup installs it as Sys().messageBox.
class NoBoxes final : public vlm::MessageBoxPort {
 public:
  void Show(std::u16string_view, std::u16string_view, vlm::BoxIcon, bool) override {}
};

// Function-local static holding the temporary game folder, ending in a slash. It stays empty until
// Setup fills it, and both the gameFolder hook and the exit handler read it.
std::string& Folder() {
  static std::string folder;
  return folder;
}

// Aborts when the file cannot be created, so a failed write shows up as a crash and not as a
// missing file. A zero-size input still leaves an empty file behind.
void WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Writes a small valid system.bin for the slot, scrambled with the same keyed scramble as the
// player list. This gives list entries real save data to point at; hide becomes the summary's
// hideFlag.
void WriteSave(int slot, uint8_t hide) {
  const std::string bin = Folder() + vlm::SaveDataManager::PlayerSubFolder(slot) + "save/bin/";
  std::filesystem::create_directories(bin);
  vlm::SaveDataSummary s;
  s.formatMark = vlm::savedata::kFormatMark;
  s.validMark = vlm::savedata::kValidMark;
  s.hideFlag = hide;
  s.firstIndex = 0;
  s.characterNames[0] = "name";
  auto image = vlm::BuildSaveDataImage(s);
  vlm::ScrambleBytesKeyed(image.data(), image.data(), image.size(), vlm::UserNameKey());
  WriteFile(bin + "system.bin", image.data(), image.size());
}

// Runs once per process. The folder and the four save files persist across inputs, and only the
// player list file is rewritten on each run.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/vlmfuzz_playerlist.XXXXXX";
  const char* made = ::mkdtemp(tmpl);
  if (!made) std::abort();
  Folder() = std::string(made) + "/";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  });
  static NoBoxes boxes;
  vlm::Sys().messageBox = &boxes;
  vlm::PlayerDataHooks().gameFolder = [] { return Folder(); };
  static vlm::ScopedUserName user("fuzz");
  // Slots 0, 1 and 9 hold visible saves, and slot 2 holds one with hideFlag 1, so the loader meets
  // both kinds.
  WriteSave(0, 0);
  WriteSave(1, 0);
  WriteSave(2, 1);
  WriteSave(9, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  std::vector<uint8_t> bytes(data, data + size);
  // Scrambling before the write means the loader, after unscrambling, sees exactly the fuzz bytes.
  vlm::ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), vlm::UserNameKey());
  WriteFile(Folder() + vlm::ScrambleFileName(vlm::kPlayerListFileName), bytes.data(), bytes.size());

  vlm::PlayerListManager list;
  list.Load();
  if (list.Count() > vlm::kPlayerSlots) std::abort();
  // Rows -1 and Count() lie one past each end, so the accessors are also driven out of range. Each
  // in-range row must name a slot that SlotInUse accepts.
  for (int row = -1; row <= list.Count(); ++row) {
    (void)list.PlayerToken(row);
    (void)list.CharacterName(row);
    if (row >= 0 && row < list.Count() && !list.SlotInUse(list.Slot(row))) std::abort();
  }
  (void)list.TrialCharacterName();

  // What was taken survives a save and a second load.
  list.Save();
  // A fresh manager loading what Save wrote must succeed and match the first one row by row.
  vlm::PlayerListManager again;
  if (!again.Load()) std::abort();
  if (again.Count() != list.Count()) {
    // Only tokens that cannot be stored are dropped on the way.
    for (const auto& e : list.Entries())
      if (e.token.find('"') != std::string::npos) return 0;
    std::abort();
  }
  for (int row = 0; row < list.Count(); ++row)
    if (again.Slot(row) != list.Slot(row)) std::abort();
  return 0;
}
