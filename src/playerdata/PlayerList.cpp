#include "playerdata/PlayerList.h"

#include <algorithm>
#include <cstdio>

#include "base/Utf.h"
#include "config/Scramble.h"
#include "platform/Platform.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/UserName.h"

namespace vlm {
namespace {

std::string Number(int value) {
  char buf[4];  // the stored numbers are at most two digits
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

std::optional<std::string> Attribute(const XmlNode* element, std::string_view name) {
  if (const std::string* v = XmlGetAttribute(element, name)) return *v;
  return std::nullopt;
}

// The dialect has no escaping: a value with a double quote would end its attribute early and the
// rest would be read as markup, so such a value is never written.
bool Writable(const std::string& value) { return value.find('"') == std::string::npos; }

}  // namespace

// What the launcher takes from the service is stricter than what the file can hold: no markup
// characters and no control characters either.
bool IsStorablePlayerValue(std::string_view value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '<' || c == '>' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::optional<StoredPlayerList> ReadStoredPlayerList(const XmlNode* document) {
  const XmlNode* root = XmlFirstChildElement(document, "Valmora");
  const XmlNode* list = XmlFirstChildElement(root, "PlayerList");
  if (!root || !list) return std::nullopt;
  StoredPlayerList stored;
  // A missing LastSelect counts as 0, that is no selection.
  stored.lastSelect = AtoiLike(std::string_view(Attribute(list, "LastSelect").value_or(""))) - 1;
  if (const XmlNode* trial = XmlFirstChildElement(list, "TrialInfo")) {
    stored.hasTrialInfo = true;
    stored.trialId = Attribute(trial, "ID");
    stored.trialToken = Attribute(trial, "Token");
    stored.trialCode = Attribute(trial, "Code");
  }
  for (const XmlNode* p = XmlFirstChildElement(list, "Player"); p; p = XmlNextSiblingElement(p, "Player")) {
    StoredPlayerList::Player player;
    player.number = AtoiLike(std::string_view(Attribute(p, "Number").value_or("")));
    player.token = Attribute(p, "Token").value_or("");
    player.yahooUser = AtoiLike(std::string_view(Attribute(p, "YahooUser").value_or(""))) == 1 ? 1 : 0;
    stored.players.push_back(std::move(player));
  }
  return stored;
}

XmlDocument BuildPlayerListDocument(int lastSelect, const std::string& trialId, const std::string& trialToken,
                                    const std::string& trialCode, const std::vector<PlayerEntry>& entries) {
  const bool withTrial = !trialId.empty() && !trialToken.empty();
  if (withTrial && !(Writable(trialId) && Writable(trialToken) && Writable(trialCode))) return nullptr;
  for (const auto& e : entries)
    if (e.slot >= 0 && e.slot < kPlayerSlots && !Writable(e.token)) return nullptr;
  XmlDocument doc = XmlCreateDocument();
  XmlNode* root = XmlAppendElement(doc.get(), "Valmora");
  XmlNode* list = XmlAppendElement(root, "PlayerList");
  XmlAppendAttribute(list, "Version", kPlayerListVersion);
  XmlAppendAttribute(list, "LastSelect", Number(lastSelect >= 0 && lastSelect <= 10 ? lastSelect + 1 : 0));
  if (withTrial) {
    XmlNode* trial = XmlAppendElement(list, "TrialInfo");
    XmlAppendAttribute(trial, "ID", trialId);
    XmlAppendAttribute(trial, "Token", trialToken);
    XmlAppendAttribute(trial, "Code", trialCode);
  }
  for (const auto& e : entries) {
    if (e.slot < 0 || e.slot >= kPlayerSlots) continue;
    XmlNode* player = XmlAppendElement(list, "Player");
    XmlAppendAttribute(player, "Number", Number(e.slot + 1));
    XmlAppendAttribute(player, "Token", e.token);
    XmlAppendAttribute(player, "YahooUser", Number(e.yahooUser ? 1 : 0));
  }
  return doc;
}

PlayerListManager& PlayerListManager::Instance() {
  static PlayerListManager instance;
  return instance;
}

std::string PlayerListManager::FilePath() {
  auto hook = PlayerDataHooks().gameFolder;
  folder_ = hook ? hook() : std::string();
  if (folder_.empty()) return "";
  return folder_ + ScrambleFileName(kPlayerListFileName);
}

bool PlayerListManager::Load() {
  const std::string path = FilePath();
  if (path.empty()) return false;
  if (!Sys().files->Exists(path)) Save();
  entries_.clear();

  XmlDocument doc = XmlLoadFile(path, XmlScramble::Keyed, UserNameKey());
  if (!doc) return false;
  auto stored = ReadStoredPlayerList(doc.get());
  if (!stored) return false;

  lastSelect_ = stored->lastSelect;
  if (stored->hasTrialInfo) {
    if (stored->trialId) trialId_ = *stored->trialId;
    if (stored->trialToken) trialToken_ = *stored->trialToken;
    if (stored->trialCode) trialCode_ = *stored->trialCode;
    bool fault = false;
    if (saveData_.ReadTrialSlot(fault) && !fault) slotInUse_[SaveDataManager::kTrialSlot] = true;
  }
  for (const auto& p : stored->players) {
    const int slot = p.number - 1;
    if (slot < 0 || slot >= kPlayerSlots || Count() >= kPlayerSlots) continue;
    // The launcher never writes two players with one number; a second one would share the first
    // one's folder (and lose it on removal), so only the first is taken.
    if (std::any_of(entries_.begin(), entries_.end(), [&](const PlayerEntry& e) { return e.slot == slot; }))
      continue;
    bool fault = false;
    if (!saveData_.ReadSlot(slot, fault)) {
      // A damaged header (its warning already shown) keeps the player, listed in file order, so
      // the user sees it and can delete it; anything else leaves the slot free.
      if (fault) {
        entries_.push_back({slot, p.token, p.yahooUser, 0, 1});
        slotInUse_[slot] = true;
      }
      continue;
    }
    if (saveData_.Buffer(slot)[savedata::kHideFlagOffset] != 0) continue;
    entries_.push_back({slot, p.token, p.yahooUser, 0, 0});
    slotInUse_[slot] = true;
  }
  return true;
}

bool PlayerListManager::Save() {
  const std::string path = FilePath();
  if (path.empty()) return false;
  XmlDocument doc = BuildPlayerListDocument(lastSelect_, trialId_, trialToken_, trialCode_, entries_);
  if (!doc) return false;
  return XmlSaveFile(path, doc.get(), u"UTF-8", XmlScramble::Keyed, UserNameKey());
}

bool PlayerListManager::AddPlayer(const std::string& token, uint8_t yahooUser, bool& errorFlag) {
  if (Count() >= kPlayerSlots) return false;
  int slot = 0;
  while (slot < kPlayerSlots && slotInUse_[slot]) ++slot;
  if (slot == kPlayerSlots) return false;
  // Whatever an earlier player left in this slot goes first; reading it only shows the warning
  // for a damaged save.
  saveData_.ReadSlot(slot, errorFlag);
  saveData_.DeleteSlotFiles(slot);
  entries_.push_back({slot, token, yahooUser, 1});
  slotInUse_[slot] = true;
  return true;
}

int PlayerListManager::Slot(int row) const { return ValidRow(row) ? entries_[row].slot : -1; }

std::string PlayerListManager::PlayerToken(int row) const { return ValidRow(row) ? entries_[row].token : ""; }

uint8_t PlayerListManager::IsYahooUser(int row) const { return ValidRow(row) ? entries_[row].yahooUser : 0; }

std::u16string PlayerListManager::CharacterName(int row) const {
  // A damaged save's buffer holds whatever the read left: no name is taken from it.
  if (!ValidRow(row) || entries_[row].damagedSave) return kNoCharacterName;
  return saveData_.CharacterName(entries_[row].slot);
}

std::u16string PlayerListManager::TrialCharacterName() const {
  if (!slotInUse_[SaveDataManager::kTrialSlot]) return kNoCharacterName;
  return saveData_.TrialCharacterName();
}

bool PlayerListManager::AddedNow(int row) const { return ValidRow(row) && entries_[row].addedNow != 0; }

void PlayerListManager::SetAddedNow(int row, bool value) {
  if (ValidRow(row)) entries_[row].addedNow = value ? 1 : 0;
}

void PlayerListManager::RemoveEntry(int row) {
  if (!ValidRow(row)) return;
  SetSlotInUse(entries_[row].slot, false);
  entries_.erase(entries_.begin() + row);
}

bool PlayerListManager::SlotInUse(int slot) const {
  return slot >= 0 && slot < SaveDataManager::kSlotCount && slotInUse_[slot];
}

void PlayerListManager::SetSlotInUse(int slot, bool value) {
  if (slot >= 0 && slot < SaveDataManager::kSlotCount) slotInUse_[slot] = value;
}

void PlayerListManager::SetTrialId(const std::string& id) {
  if (!id.empty()) trialId_ = id;
}

void PlayerListManager::SetTrialToken(const std::string& token) {
  if (!token.empty()) trialToken_ = token;
}

}  // namespace vlm
