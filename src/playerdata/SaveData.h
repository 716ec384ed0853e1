#pragma once
// The save data the game keeps per player (Players/NN/save/bin/system.bin), as far as the
// launcher reads it: the first 32 KiB, scrambled with the user-name key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlm {

namespace savedata {
inline constexpr size_t kSize = 32768;  // bytes read from the start of system.bin
inline constexpr size_t kFormatMarkOffset = 0;     // uint16, must be 13
inline constexpr size_t kValidMarkOffset = 10;     // uint16, must be 1
inline constexpr size_t kHideFlagOffset = 19;      // non-zero: the player is not listed
inline constexpr size_t kSecondIndexOffset = 1176;
inline constexpr size_t kFirstIndexOffset = 1177;
inline constexpr size_t kRecordsOffset = 1524;
inline constexpr size_t kRecordSize = 636;
inline constexpr size_t kRecordCount = 5;
inline constexpr size_t kSecondNameSize = 256;     // at the start of a record
inline constexpr size_t kCharacterNameOffset = 256;
inline constexpr size_t kCharacterNameSize = 380;
inline constexpr uint16_t kFormatMark = 13;
inline constexpr uint16_t kValidMark = 1;
inline constexpr size_t kNameChars = 260;  // UTF-16 buffer of a shown name, terminator included
}  // namespace savedata

// The fields of an unscrambled save data image. Names are the UTF-8 bytes up to the first zero
// of their field (or the whole field when it has none).
struct SaveDataSummary {
  uint16_t formatMark = 0;
  uint16_t validMark = 0;
  uint8_t hideFlag = 0;
  uint8_t secondIndex = 0xFF;
  uint8_t firstIndex = 0xFF;
  std::array<std::string, savedata::kRecordCount> secondNames;
  std::array<std::string, savedata::kRecordCount> characterNames;
};

// Reads the fields out of an unscrambled image; bytes beyond size count as zero.
SaveDataSummary ReadSaveDataSummary(const uint8_t* image, size_t size);
// An unscrambled 32768-byte image holding these fields (names cut to leave a terminator).
std::vector<uint8_t> BuildSaveDataImage(const SaveDataSummary& summary);

// A name field as the player list shows it: UTF-8 up to the first zero within the field,
// converted to at most 259 UTF-16 units (a surrogate pair is never cut in half).
std::u16string SaveDataName(const uint8_t* field, size_t fieldSize);

inline constexpr char16_t kNoCharacterName[] = u"キャラ未作成";

// The name shown for a registered player, from a whole unscrambled image (kSize bytes): the
// first record index's character name, else the second's, else the first record in order with
// a character name or a second name; "キャラ未作成" when there is none.
std::u16string ListedCharacterName(const uint8_t* image);
// The shorter rule of the easy-play row: the first record index's character name, else the first
// character name of the records in order.
std::u16string EasyPlayCharacterName(const uint8_t* image);

// One buffer per player slot (0..8) and one for the easy-play account (9).
class SaveDataManager {
 public:
  static constexpr int kSlotCount = 10;
  static constexpr int kTrialSlot = 9;

  SaveDataManager();
  virtual ~SaveDataManager();
  SaveDataManager(const SaveDataManager&) = delete;
  SaveDataManager& operator=(const SaveDataManager&) = delete;

  // Reads system.bin of a player slot 0..8 into its buffer. True when 32768 bytes were read and
  // both marks are right; wrong marks set headerFault and show the save data warning.
  bool ReadSlot(int slot, bool& headerFault);
  // The same for the easy-play account (buffer 9); wrong marks show "save data read error 5.".
  bool ReadTrialSlot(bool& headerFault);
  // Deletes the slot's save data, character files and configuration files. False when a save
  // data file exists but cannot be deleted; the files after it then stay.
  bool DeleteSlotFiles(int slot);

  // The unscrambled buffer of a slot 0..9 (kSize bytes), null for any other slot.
  const uint8_t* Buffer(int slot) const;
  // The name shown for a registered player's slot (0..8), "キャラ未作成" when there is none.
  std::u16string CharacterName(int slot) const;
  // The name shown for the easy-play account, from buffer 9.
  std::u16string TrialCharacterName() const;

  // The player folder of a slot below the per-user game folder: "Players/%.2d/", 99 for slot 9.
  static std::string PlayerSubFolder(int slot);

 private:
  struct alignas(32) Block {
    uint8_t bytes[savedata::kSize];
  };
  bool Read(int slot, bool& headerFault);
  std::unique_ptr<Block[]> buffers_;
};

}  // namespace vlm
