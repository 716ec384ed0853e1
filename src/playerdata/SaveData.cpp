/*
 * Reads, checks and clears each player's save data header, keeping one fixed-size block per slot
 * in buffers owned by the manager, and picks the character name shown for a slot from that block.
 * Read loads the head of save/bin/system.bin under the slot's folder through the save file port,
 * unscrambles it with the user-name key and checks its two marks. ReadSlot and ReadTrialSlot add
 * the user-facing message for a bad header. CharacterName and TrialCharacterName then read
 * whatever the last read left in the buffer, and ReadSaveDataSummary and BuildSaveDataImage
 * convert between a raw image and a summary.
 */
#include "playerdata/SaveData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Utf.h"
#include "config/Scramble.h"
#include "platform/Platform.h"
#include "core/Etp.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/SaveFiles.h"
#include "playerdata/UserName.h"

namespace vlm {

using namespace savedata;

namespace {

// Message ids passed to MessageText for the damaged-save warning box.
constexpr uint32_t kMsgCaptionWarning = 300673;
constexpr uint32_t kMsgSaveDataBroken = 331953;

// The logical names of the configuration files kept in save/Conf/ and save/OfflineConf/.
constexpr const char* kConfigFiles[] = {"EnvironmentOption.win32.xml", "KeyConfigFile.xml",
                                        "PadButtonCaption.win32.xml"};

// An offset past the end reads as 0, so a short or null image gives zeros instead of reading
// outside it.
uint8_t ByteAt(const uint8_t* image, size_t size, size_t offset) { return offset < size ? image[offset] : 0; }

// Little-endian, low byte first: bytes 0x34 then 0x12 give 0x1234.
uint16_t U16At(const uint8_t* image, size_t size, size_t offset) {
  return static_cast<uint16_t>(ByteAt(image, size, offset) | (ByteAt(image, size, offset + 1) << 8));
}

// The text up to the first zero byte, clipped to the bytes left in the image; empty when the field
// starts past the end.
std::string FieldAt(const uint8_t* image, size_t size, size_t offset, size_t fieldSize) {
  if (offset >= size) return "";
  const size_t avail = std::min(fieldSize, size - offset);
  const auto* begin = image + offset;
  const auto* end = std::find(begin, begin + avail, uint8_t{0});
  return std::string(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end));
}

// Unchecked: every caller here passes k below kRecordCount on a full kSize buffer.
const uint8_t* RecordAt(const uint8_t* image, size_t k) { return image + kRecordsOffset + kRecordSize * k; }

// A name counts as present when its first byte is non-zero; the second name sits at the very start
// of the record.
bool HasCharacterName(const uint8_t* image, size_t k) { return RecordAt(image, k)[kCharacterNameOffset] != 0; }
bool HasSecondName(const uint8_t* image, size_t k) { return RecordAt(image, k)[0] != 0; }

std::u16string CharacterNameOf(const uint8_t* image, size_t k) {
  return SaveDataName(RecordAt(image, k) + kCharacterNameOffset, kCharacterNameSize);
}

// Empty only while the game-folder hook is unset, which makes each read or delete for the slot
// fail early.
std::string SlotFolder(int slot) {
  auto hook = PlayerDataHooks().gameFolder;
  if (!hook) return "";
  return hook() + SaveDataManager::PlayerSubFolder(slot);
}

// Skipped in silent mode; an unset isSilent hook counts as not silent.
void ShowSaveDataWarning() {
  auto silent = PlayerDataHooks().isSilent;
  if (silent && silent()) return;
  Sys().messageBox->Show(MessageText(kMsgSaveDataBroken), MessageText(kMsgCaptionWarning), BoxIcon::Warning, true);
}

// Same silencing rule as the warning, with its own fixed text, used only for the easy-play slot.
void ShowTrialSaveDataError() {
  auto silent = PlayerDataHooks().isSilent;
  if (silent && silent()) return;
  Sys().messageBox->Show(u"save data read error 5.", u"error", BoxIcon::None, false);
}

}  // namespace

// A null image is treated as size 0, so every field comes out as 0 or empty.
SaveDataSummary ReadSaveDataSummary(const uint8_t* image, size_t size) {
  SaveDataSummary s;
  if (!image) size = 0;
  s.formatMark = U16At(image, size, kFormatMarkOffset);
  s.validMark = U16At(image, size, kValidMarkOffset);
  s.hideFlag = ByteAt(image, size, kHideFlagOffset);
  s.secondIndex = ByteAt(image, size, kSecondIndexOffset);
  s.firstIndex = ByteAt(image, size, kFirstIndexOffset);
  for (size_t k = 0; k < kRecordCount; ++k) {
    const size_t record = kRecordsOffset + kRecordSize * k;
    s.secondNames[k] = FieldAt(image, size, record, kSecondNameSize);
    s.characterNames[k] = FieldAt(image, size, record + kCharacterNameOffset, kCharacterNameSize);
  }
  return s;
}

// Only the fields the summary holds are written; every other byte of the kSize image stays zero.
std::vector<uint8_t> BuildSaveDataImage(const SaveDataSummary& s) {
  std::vector<uint8_t> image(kSize, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    image[at] = static_cast<uint8_t>(v & 0xFF);
    image[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  // At most fieldSize - 1 bytes are copied, so each name keeps a terminating zero and a longer
  // name is cut.
  auto putName = [&](size_t at, size_t fieldSize, const std::string& name) {
    std::memcpy(image.data() + at, name.data(), std::min(name.size(), fieldSize - 1));
  };
  put16(kFormatMarkOffset, s.formatMark);
  put16(kValidMarkOffset, s.validMark);
  image[kHideFlagOffset] = s.hideFlag;
  image[kSecondIndexOffset] = s.secondIndex;
  image[kFirstIndexOffset] = s.firstIndex;
  for (size_t k = 0; k < kRecordCount; ++k) {
    const size_t record = kRecordsOffset + kRecordSize * k;
    putName(record, kSecondNameSize, s.secondNames[k]);
    putName(record + kCharacterNameOffset, kCharacterNameSize, s.characterNames[k]);
  }
  return image;
}

// The result is capped at kNameChars - 1 UTF-16 units. If the cut leaves a high surrogate last,
// that unit is dropped too, so a character outside the BMP is never half kept.
std::u16string SaveDataName(const uint8_t* field, size_t fieldSize) {
  const auto* end = std::find(field, field + fieldSize, uint8_t{0});
  std::u16string name =
      Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field)));
  if (name.size() > kNameChars - 1) {
    name.resize(kNameChars - 1);
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
  }
  return name;
}

// The trailing () zero-fills every block, so a slot never read holds an all-zero image and its
// name lookups find no name.
SaveDataManager::SaveDataManager() : buffers_(new Block[kSlotCount]()) {}

SaveDataManager::~SaveDataManager() = default;

// Two-digit folder per slot, with the trial slot mapped to 99: slot 3 gives Players/03/.
std::string SaveDataManager::PlayerSubFolder(int slot) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Players/%.2d/", slot == kTrialSlot ? 99 : slot);
  return buf;
}

const uint8_t* SaveDataManager::Buffer(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return buffers_[slot].bytes;
}

// True only for a full-size head whose marks match after unscrambling. headerFault is set only on
// a mark mismatch, never for a missing, unreadable or short file.
bool SaveDataManager::Read(int slot, bool& headerFault) {
  const std::string folder = SlotFolder(slot);
  if (folder.empty()) return false;
  const std::string path = folder + "save/bin/" + "system.bin";
  if (!Sys().files->Exists(path)) return false;
  auto bytes = CurrentSaveFilePort().ReadHeadForUpdate(path, kSize);
  if (!bytes) return false;
  uint8_t* buffer = buffers_[slot].bytes;
  // The buffer is cleared and refilled before the size check, so a short file still leaves its
  // raw, zero-padded bytes in the slot's buffer.
  std::memset(buffer, 0, kSize);
  std::memcpy(buffer, bytes->data(), std::min(bytes->size(), kSize));
  if (bytes->size() < kSize) return false;
  // Unscrambled in place; the marks mean nothing before this step.
  ScrambleBytesKeyed(buffer, buffer, kSize, UserNameKey());
  if (U16At(buffer, kSize, kFormatMarkOffset) != kFormatMark || U16At(buffer, kSize, kValidMarkOffset) != kValidMark) {
    headerFault = true;
    return false;
  }
  return true;
}

// Player slots only, below kTrialSlot. The caller's flag is only ever set, never cleared, so one
// flag can collect faults over several reads.
bool SaveDataManager::ReadSlot(int slot, bool& headerFault) {
  if (slot < 0 || slot >= kTrialSlot) return false;
  bool fault = false;
  const bool ok = Read(slot, fault);
  if (fault) {
    headerFault = true;
    ShowSaveDataWarning();
  }
  return ok;
}

bool SaveDataManager::ReadTrialSlot(bool& headerFault) {
  bool fault = false;
  const bool ok = Read(kTrialSlot, fault);
  if (fault) {
    headerFault = true;
    ShowTrialSaveDataError();
  }
  return ok;
}

// Stops and returns false at the first failed removal of system.bin or a character file; any other
// removal result lets it go on.
bool SaveDataManager::DeleteSlotFiles(int slot) {
  if (slot < 0 || slot >= kSlotCount) return false;
  const std::string folder = SlotFolder(slot);
  if (folder.empty()) return false;
  auto& files = CurrentSaveFilePort();
  const std::string bin = folder + "save/bin/";
  if (files.Remove(bin + "system.bin") == SaveFilePort::Removal::Failed) return false;
  // The five character files 00chara.bin through 04chara.bin.
  for (int k = 0; k < 5; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%d%dchara.bin", 0, k);
    if (files.Remove(bin + name) == SaveFilePort::Removal::Failed) return false;
  }
  // Left-over configuration files are only a nuisance; failing to remove one does not matter.
  for (const char* sub : {"save/Conf/", "save/OfflineConf/"})
    for (const char* logical : kConfigFiles) files.Remove(folder + sub + ScrambleFileName(logical));
  return true;
}

// Tries the record at the first index, then the one at the second index; an index out of range is
// skipped. Failing both, the first record in order with a name wins, its character name taken
// before its second name.
std::u16string ListedCharacterName(const uint8_t* image) {
  const uint8_t first = image[kFirstIndexOffset];
  const uint8_t second = image[kSecondIndexOffset];
  if (first < kRecordCount && HasCharacterName(image, first)) return CharacterNameOf(image, first);
  if (second < kRecordCount && HasCharacterName(image, second)) return CharacterNameOf(image, second);
  for (size_t k = 0; k < kRecordCount; ++k) {
    if (HasCharacterName(image, k)) return CharacterNameOf(image, k);
    if (HasSecondName(image, k)) return SaveDataName(RecordAt(image, k), kSecondNameSize);
  }
  return kNoCharacterName;
}

// Like ListedCharacterName, but only the first index is tried and second names are never used.
std::u16string EasyPlayCharacterName(const uint8_t* image) {
  const uint8_t first = image[kFirstIndexOffset];
  if (first < kRecordCount && HasCharacterName(image, first)) return CharacterNameOf(image, first);
  for (size_t k = 0; k < kRecordCount; ++k)
    if (HasCharacterName(image, k)) return CharacterNameOf(image, k);
  return kNoCharacterName;
}

// A slot without a buffer gives the no-name text instead of reading a null image.
std::u16string SaveDataManager::CharacterName(int slot) const {
  const uint8_t* image = Buffer(slot);
  return image ? ListedCharacterName(image) : kNoCharacterName;
}

std::u16string SaveDataManager::TrialCharacterName() const { return EasyPlayCharacterName(Buffer(kTrialSlot)); }

}  // namespace vlm
