#pragma once
// The players registered on this PC for the current Windows user, kept in the player list file
// vlmPlayerList.xml of the per-user game folder (stored under its scrambled name, contents
// scrambled with the user-name key).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/Xml.h"
#include "playerdata/SaveData.h"

namespace vlm {

inline constexpr char kPlayerListFileName[] = "vlmPlayerList.xml";
inline constexpr char kPlayerListVersion[] = "0.9.0";
inline constexpr int kPlayerSlots = 9;  // slots 0..8; slot 9 is the easy-play account

struct PlayerEntry {
  int32_t slot = -1;  // 0..8; the number shown to the user is slot + 1
  std::string token;
  uint8_t yahooUser = 0;
  uint8_t addedNow = 0;  // created by AddPlayer in this run; never stored
  // Its save data has a damaged header: listed without a character name, kept in the file with
  // its slot (a repaired save finds its player again, a new registration never deletes it), and
  // removable like any other player. Never stored.
  uint8_t damagedSave = 0;
};

// The file's content as it stands, before any save data is looked at.
struct StoredPlayerList {
  struct Player {
    int number = 0;  // Number attribute (atoi); the slot is number - 1
    std::string token;
    uint8_t yahooUser = 0;
  };
  int lastSelect = -1;  // LastSelect - 1
  bool hasTrialInfo = false;
  std::optional<std::string> trialId, trialToken, trialCode;  // attributes present in TrialInfo
  std::vector<Player> players;                                // every Player element, in order
};

// Reads Valmora/PlayerList of a document; nothing when either element is missing.
std::optional<StoredPlayerList> ReadStoredPlayerList(const XmlNode* document);

// A value from the service that may be kept in the list: no double quote, '<', '>' or control
// character (the dialect has no escaping, and the game reads the file too).
bool IsStorablePlayerValue(std::string_view value);

// The document the launcher writes: TrialInfo only with a non-empty id and token, one Player per
// entry whose slot is 0..8, LastSelect as last select + 1 for 0..10 and 0 otherwise. A value
// with a double quote cannot be written (the dialect has no escaping): then no document at all
// is made (null), so a save fails and keeps the file as it was instead of dropping that player.
XmlDocument BuildPlayerListDocument(int lastSelect, const std::string& trialId, const std::string& trialToken,
                                    const std::string& trialCode, const std::vector<PlayerEntry>& entries);

class PlayerListManager {
 public:
  // The one list of the run, created on first use.
  static PlayerListManager& Instance();

  PlayerListManager() = default;
  PlayerListManager(const PlayerListManager&) = delete;
  PlayerListManager& operator=(const PlayerListManager&) = delete;

  // Reads the file (writing the current list first when there is none). True when Valmora and
  // PlayerList were found. Players whose save data is missing, short, read-only or hidden are left
  // out; one whose save data has a damaged header is listed (damagedSave) after its warning.
  bool Load();
  // Rewrites the whole file. True when the document could be built; a write failure is not
  // reported here.
  bool Save();
  // Registers a player in the lowest free slot after clearing that slot's left-over files.
  // False when all nine slots are in use. errorFlag is set when the slot's old save data had a
  // damaged header.
  bool AddPlayer(const std::string& token, uint8_t yahooUser, bool& errorFlag);

  // The registered players, those with a damaged save included: the rows of the panel.
  int Count() const { return static_cast<int>(entries_.size()); }
  int Slot(int row) const;                  // -1 outside the entries
  std::string PlayerToken(int row) const;   // empty outside the entries
  uint8_t IsYahooUser(int row) const;       // 0 outside the entries
  std::u16string CharacterName(int row) const;
  std::u16string TrialCharacterName() const;  // the easy-play row's name (buffer 9)
  bool AddedNow(int row) const;
  void SetAddedNow(int row, bool value);
  // Removes the entry at a row (the later ones move up) and frees its slot.
  void RemoveEntry(int row);
  const std::vector<PlayerEntry>& Entries() const { return entries_; }

  int LastSelect() const { return lastSelect_; }
  void SetLastSelect(int row) { lastSelect_ = row; }
  bool SlotInUse(int slot) const;  // slots 0..9
  void SetSlotInUse(int slot, bool value);

  std::string TrialId() const { return trialId_; }
  std::string TrialToken() const { return trialToken_; }
  void SetTrialId(const std::string& id);        // an empty text changes nothing
  void SetTrialToken(const std::string& token);  // an empty text changes nothing
  const std::string& TrialCode() const { return trialCode_; }
  void SetTrialCode(const std::string& code) { trialCode_ = code; }

  bool DeleteSlotFiles(int slot) { return saveData_.DeleteSlotFiles(slot); }
  SaveDataManager& SaveData() { return saveData_; }
  const SaveDataManager& SaveData() const { return saveData_; }

  // The stored file's path in the per-user game folder; empty while that folder is unknown.
  std::string FilePath();

 private:
  bool ValidRow(int row) const { return row >= 0 && row < Count(); }

  std::vector<PlayerEntry> entries_;  // in file order, new players at the end
  std::array<bool, SaveDataManager::kSlotCount> slotInUse_{};
  std::string folder_;
  SaveDataManager saveData_;
  std::string trialId_, trialToken_, trialCode_;
  int32_t lastSelect_ = -1;
};

}  // namespace vlm
