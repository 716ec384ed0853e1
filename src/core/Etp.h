#pragma once
// The message catalogue: numbered UTF-8 texts in chunked "ETP" packs compiled into the program.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vlm {

class EtpResourceUtil {
 public:
  // Reads one pack and appends its texts. A pack that does not start with "EVTX" in either byte
  // order is skipped; nothing is ever read outside [data, data + size).
  void ReadPack(const uint8_t* data, size_t size);

  // The text of the first entry with that number, or null.
  const std::string* Find(uint32_t number) const;
  const std::vector<std::pair<uint32_t, std::string>>& Texts() const { return texts_; }
  uint8_t FormatVersion() const { return formatVersion_; }
  bool LittleEndian() const { return littleEndian_; }

 private:
  struct Cursor;
  void ReadBlock(Cursor& c, int depth);

  std::string name_;
  bool littleEndian_ = true;
  std::vector<std::pair<uint32_t, std::string>> texts_;
  uint8_t formatVersion_ = 0;
  int32_t packSize_ = 0;
};

// Loads the packs with these resource numbers (type "ETP") into the process's catalogue, which
// replaces the one held so far. False as soon as a pack is missing, empty or cannot be loaded.
bool LoadMessageCatalogue(std::initializer_list<int> resourceNumbers);
bool LoadMessageCatalogue(const std::vector<int>& resourceNumbers);

// The catalogue text as a wide string (through the ANSI code page, as the program shows it);
// empty for an unknown number.
std::u16string MessageText(uint32_t number);

std::shared_ptr<const EtpResourceUtil> MessageCatalogue();

// Writes a pack in the program's layout (little-endian unless told otherwise). The entries must
// be sorted by number and unique.
std::vector<uint8_t> BuildEtpPack(const std::vector<std::pair<uint32_t, std::string>>& entries,
                                  bool bigEndian = false);

}  // namespace vlm
