#include "core/Etp.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm {

struct EtpResourceUtil::Cursor {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool little;

  bool AtEnd() const { return pos >= size; }
  size_t Remaining() const { return pos < size ? size - pos : 0; }
  // Reads up to four bytes; at the end of the pack fewer arrive and the rest count as zero.
  uint32_t Read32() {
    uint8_t b[4] = {0, 0, 0, 0};
    const size_t n = std::min<size_t>(4, Remaining());
    if (n) std::memcpy(b, data + pos, n);
    pos += n;
    if (little) return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return b[3] | (b[2] << 8) | (b[1] << 16) | (static_cast<uint32_t>(b[0]) << 24);
  }
  // A tag read as a number compares with the tag's characters in reading order.
  static uint32_t TagValue(const char* tag) {
    return static_cast<uint8_t>(tag[0]) | (static_cast<uint8_t>(tag[1]) << 8) |
           (static_cast<uint8_t>(tag[2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24);
  }
  bool Is(uint32_t value, const char* tag) const {
    // Little-endian packs hold the tag as written; big-endian ones hold it reversed, which the
    // big-endian read turns back into the same number.
    return value == TagValue(tag);
  }
};

void EtpResourceUtil::ReadPack(const uint8_t* data, size_t size) {
  if (!data || size < 4) return;
  packSize_ = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
  Cursor c{data, size, 0, true};
  if (std::memcmp(data, "EVTX", 4) == 0) {
    littleEndian_ = true;
  } else if (std::memcmp(data, "XTVE", 4) == 0) {
    littleEndian_ = false;
  } else {
    return;
  }
  c.little = littleEndian_;
  c.pos = 4;
  c.Read32();                                    // header size
  c.Read32();                                    // content size
  formatVersion_ = static_cast<uint8_t>(c.Read32() >> 24);  // extra word
  int depth = 0;
  while (!c.AtEnd()) {
    const uint32_t tag = c.Read32();
    if (c.Is(tag, "CMNH")) {
      c.Read32(), c.Read32(), c.Read32();
      ++depth;
    } else if (c.Is(tag, "BLJA")) {
      ReadBlock(c, depth + 1);
      ++depth;
    } else if (c.Is(tag, "FOOT")) {
      c.Read32(), c.Read32(), c.Read32();
      if (--depth < 0) break;
    }
  }
  // The padding entry of an index with an odd number of entries.
  if (!texts_.empty() && texts_.back().first == 0) texts_.pop_back();
}

void EtpResourceUtil::ReadBlock(Cursor& c, int depth) {
  c.Read32(), c.Read32(), c.Read32();  // rest of the "BLJA" header
  int e = depth;
  std::vector<std::pair<uint32_t, uint32_t>> index;
  std::vector<char> text;
  while (!c.AtEnd()) {
    const uint32_t tag = c.Read32();
    if (c.Is(tag, "INDX")) {
      c.Read32();
      const uint32_t s = c.Read32();
      c.Read32();
      ++e;
      // Never more entries than the bytes left in the pack can hold.
      const size_t count = std::min<size_t>(s / 8, c.Remaining() / 8);
      std::vector<std::pair<uint32_t, uint32_t>> fresh;
      fresh.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        const uint32_t number = c.Read32();
        const uint32_t offset = c.Read32();
        fresh.emplace_back(number, offset);
      }
      index = std::move(fresh);
    } else if (c.Is(tag, "TEXT")) {
      c.Read32();
      const uint32_t s = c.Read32();
      c.Read32();
      ++e;
      const size_t copied = std::min<size_t>(s, c.Remaining());
      text.assign(copied + 1, '\0');
      if (copied) std::memcpy(text.data(), c.data + c.pos, copied);
      c.pos += copied;
    } else if (c.Is(tag, "FOOT")) {
      c.Read32(), c.Read32(), c.Read32();
      --e;
    }
    if (e < depth) break;
  }
  for (const auto& [number, offset] : index) {
    if (text.empty()) {
      // An index without a text chunk: only padding entries can be taken (as empty texts).
      if (number == 0) texts_.emplace_back(0, std::string());
      continue;
    }
    if (offset >= text.size()) continue;  // outside the text chunk: skipped
    texts_.emplace_back(number, std::string(text.data() + offset));
  }
}

const std::string* EtpResourceUtil::Find(uint32_t number) const {
  for (const auto& entry : texts_)
    if (entry.first == number) return &entry.second;
  return nullptr;
}

namespace {
std::mutex catalogueMutex;
std::shared_ptr<const EtpResourceUtil> catalogue;
}  // namespace

std::shared_ptr<const EtpResourceUtil> MessageCatalogue() {
  std::lock_guard<std::mutex> lock(catalogueMutex);
  return catalogue;
}

bool LoadMessageCatalogue(const std::vector<int>& resourceNumbers) {
  auto fresh = std::make_shared<EtpResourceUtil>();
  bool ok = true;
  for (int id : resourceNumbers) {
    auto bytes = Sys().resources->Load("ETP", id);
    if (!bytes || bytes->empty()) {
      ok = false;
      break;
    }
    fresh->ReadPack(bytes->data(), bytes->size());
  }
  std::lock_guard<std::mutex> lock(catalogueMutex);
  catalogue = std::move(fresh);
  return ok;
}

bool LoadMessageCatalogue(std::initializer_list<int> resourceNumbers) {
  return LoadMessageCatalogue(std::vector<int>(resourceNumbers));
}

std::u16string MessageText(uint32_t number) {
  auto cat = MessageCatalogue();
  if (!cat) return {};
  const std::string* text = cat->Find(number);
  if (!text) return {};
  // Through the ANSI code page and back: what the code page lacks is replaced, as on screen.
  auto& cp = *Sys().codePage;
  return cp.ToWide(cp.ToAnsi(Utf8ToUtf16(*text)));
}

}  // namespace vlm
