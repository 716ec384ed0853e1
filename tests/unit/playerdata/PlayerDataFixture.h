#pragma once
// A per-user game folder in a temporary directory, a fixed user name, a small message catalogue
// and a save-file port whose read-only and locked files the test chooses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/FakePorts.h"
#include "config/Scramble.h"
#include "core/Etp.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/SaveData.h"
#include "playerdata/SaveFiles.h"
#include "playerdata/UserName.h"

namespace vlm::test {

class FakeSaveFiles final : public SaveFilePort {
 public:
  std::set<std::string> readOnly;  // file names (last path part) that cannot be opened for writing
  std::set<std::string> locked;    // file names that cannot be removed
  std::optional<std::vector<uint8_t>> ReadHeadForUpdate(const std::string& path, size_t maxBytes) override {
    if (readOnly.count(LastPart(path))) return std::nullopt;
    return DefaultSaveFilePort().ReadHeadForUpdate(path, maxBytes);
  }
  Removal Remove(const std::string& path) override {
    if (locked.count(LastPart(path)) && Sys().files->Exists(path)) return Removal::Failed;
    return DefaultSaveFilePort().Remove(path);
  }
  static std::string LastPart(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }
};

inline std::string& FixtureFolder() {
  static std::string folder;
  return folder;
}

inline bool& FixtureSilent() {
  static bool silent = false;
  return silent;
}

class PlayerDataTest : public ::testing::Test {
 protected:
  static constexpr char kUser[] = "tester";

  PlayerDataTest() : user_(kUser) {
    FixtureFolder() = dir.path() + "My Games/VALMORA/";
    FixtureSilent() = false;
    savedHooks_ = PlayerDataHooks();
    PlayerDataHooks() = {[] { return FixtureFolder(); }, [] { return FixtureSilent(); }};
    previousFiles_ = SetSaveFilePort(&saveFiles);
    fake.resources.data[{"ETP", 266}] = BuildEtpPack(
        {{300673, "ヴァルモラ　オンライン　【ランチャー】"}, {331953, "セーブファイルの読み込みに失敗しました。"}});
    LoadMessageCatalogue({266});
  }
  ~PlayerDataTest() override {
    SetSaveFilePort(previousFiles_);
    PlayerDataHooks() = savedHooks_;
  }

  std::string Folder() const { return FixtureFolder(); }
  std::string SlotDir(int slot) const { return "My Games/VALMORA/" + SaveDataManager::PlayerSubFolder(slot); }

  // Writes a slot's system.bin: the image scrambled with the key of `user`.
  void WriteSave(int slot, std::vector<uint8_t> image, const std::string& user = kUser) const {
    ScrambleBytesKeyed(image.data(), image.data(), image.size(), UserNameKey(user));
    dir.Write(SlotDir(slot) + "save/bin/system.bin", std::string(image.begin(), image.end()));
  }
  static std::vector<uint8_t> ValidImage(uint8_t hide = 0) {
    SaveDataSummary s;
    s.formatMark = savedata::kFormatMark;
    s.validMark = savedata::kValidMark;
    s.hideFlag = hide;
    return BuildSaveDataImage(s);
  }

  TempDir dir;
  FakePlatform fake;
  FakeSaveFiles saveFiles;

 private:
  ScopedUserName user_;
  PlayerDataHookSet savedHooks_;
  SaveFilePort* previousFiles_ = nullptr;
};

}  // namespace vlm::test
