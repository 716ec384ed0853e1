#include "config/Xml.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "core/MessageBoxes.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "platform/Platform.h"

namespace vlm {
namespace {

// ---------------------------------------------------------------------------------------------
// Tree helpers

// Nodes and attributes of a document live in blocks that the document owns, so reading a file
// costs a few allocations instead of three per element; strings still own their bytes.
//
// Full-size blocks of a destroyed document wait in a small per-thread store for the next one:
// the start-up reads one large file after another, and blocks handed back to the system would
// have to be faulted in afresh for each.
constexpr size_t kFullBlock = 64 * 1024;  // below the size malloc maps afresh

thread_local bool tBlockStoreGone = false;  // documents destroyed later free their blocks

class BlockStore {
 public:
  ~BlockStore() { tBlockStoreGone = true; }
  // Null once the thread's store has gone (a document destroyed as the thread ends).
  static BlockStore* OfThread() {
    if (tBlockStoreGone) return nullptr;
    thread_local BlockStore store;
    return &store;
  }
  std::unique_ptr<unsigned char[]> Take() {
    if (blocks_.empty()) return nullptr;
    auto b = std::move(blocks_.back());
    blocks_.pop_back();
    return b;
  }
  void Give(std::unique_ptr<unsigned char[]> block) {
    if (blocks_.size() < kKept) blocks_.push_back(std::move(block));
  }
  bool Empty() const { return blocks_.empty(); }
  void Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
  }

 private:
  static constexpr size_t kKept = 48;  // 3 MB: a written key configuration file needs about 2
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    if (BlockStore* store = BlockStore::OfThread())
      for (Block& b : blocks_)
        if (b.size == kFullBlock) store->Give(std::move(b.bytes));
  }

  void* Allocate(size_t size) {
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (left_ < size) NewBlock(size);
    void* p = cursor_;
    cursor_ += size;
    left_ -= size;
    return p;
  }

 private:
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size;
  };

  void NewBlock(size_t size) {
    BlockStore* store = BlockStore::OfThread();
    // Small documents start with small blocks, unless a full one is waiting anyway.
    const size_t blockSize = std::max(size, !store || store->Empty() ? next_ : kFullBlock);
    std::unique_ptr<unsigned char[]> bytes;
    if (store && blockSize == kFullBlock) bytes = store->Take();
    if (!bytes) bytes = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    cursor_ = bytes.get();
    left_ = blockSize;
    blocks_.push_back({std::move(bytes), blockSize});
    next_ = std::min<size_t>(next_ * 2, kFullBlock);
  }

  std::vector<Block> blocks_;
  unsigned char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t next_ = 4096;
};

struct DocumentNode : XmlNode {
  Arena arena;
};

Arena& ArenaOf(XmlNode* node) {
  XmlNode* doc = node->kind == XmlNodeKind::Document ? node : node->document;
  return static_cast<DocumentNode*>(doc)->arena;
}

XmlNode* NewNode(Arena& arena, XmlNodeKind kind, XmlNode* parent) {
  auto* n = new (arena.Allocate(sizeof(XmlNode))) XmlNode;
  n->kind = kind;
  n->document = parent->kind == XmlNodeKind::Document ? parent : parent->document;
  n->parent = parent;
  n->previousSibling = parent->lastChild;
  if (parent->lastChild)
    parent->lastChild->nextSibling = n;
  else
    parent->firstChild = n;
  parent->lastChild = n;
  return n;
}

XmlNode* NewNode(XmlNodeKind kind, XmlNode* parent) { return NewNode(ArenaOf(parent), kind, parent); }

// A new attribute appended to element, its name and value still empty (the caller sets them).
XmlAttribute* NewAttribute(Arena& arena, XmlNode* element) {
  auto* a = new (arena.Allocate(sizeof(XmlAttribute))) XmlAttribute;
  a->document = element->document;
  a->owner = element;
  a->previous = element->lastAttribute;
  if (element->lastAttribute)
    element->lastAttribute->next = a;
  else
    element->firstAttribute = a;
  element->lastAttribute = a;
  return a;
}

// The memory goes back with the document; the strings are released here.
void DestroyAttributes(XmlAttribute* a) {
  while (a) {
    XmlAttribute* next = a->next;
    a->~XmlAttribute();
    a = next;
  }
}

// What a byte is to the reader: white space ends a word and is skipped between tokens; < > / ? =
// and the double quote end a word; "-" ends one when another "-" follows.
enum : uint8_t { kPlain = 0, kWhite = 1, kEnd = 2, kDash = 3 };
struct ByteClasses {
  uint8_t table[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kWhite;
    for (unsigned char c : {'<', '>', '/', '?', '=', '"'}) table[c] = kEnd;
    table[static_cast<unsigned char>('-')] = kDash;
  }
};
constexpr ByteClasses kBytes;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline uint32_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The position in memory order of the first byte of w (loaded from memory) whose top bit is set;
// w must have one.
inline size_t FirstMarkedByte(uint64_t w) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<size_t>(std::countr_zero(w)) >> 3;
  else
    return static_cast<size_t>(std::countl_zero(w)) >> 3;
}

// The byte at position k in memory order of w (loaded from memory).
inline unsigned ByteOf(uint64_t w, size_t k) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(w >> (8 * k)) & 0xFF;
  else
    return static_cast<unsigned>(w >> (56 - 8 * k)) & 0xFF;
}

bool IsAscii(std::string_view s) {
  // 64 bytes at a time, or-ed together so the compiler can use wide registers: the common
  // configuration file is plain ASCII.
  size_t i = 0;
  for (; i + 64 <= s.size(); i += 64) {
    uint64_t any = 0;
    for (size_t k = 0; k < 64; k += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i + k, 8);
      any |= w;
    }
    if (any & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// The position of the first byte at or after i that is not ASCII; the size when there is none.
// Eight bytes at a time: in a file with some Japanese values the runs are far apart.
size_t NextNonAscii(std::string_view s, size_t i) {
  for (; i + 8 <= s.size(); i += 8)
    if (const uint64_t high = Load8(s.data() + i) & 0x8080808080808080ull) return i + FirstMarkedByte(high);
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// The first double quote in [p, end), or end. Values are short: eight bytes at a time inline
// beats a call to memchr.
inline const char* FindQuote(const char* p, const char* end) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  for (; end - p >= 8; p += 8) {
    const uint64_t w = Load8(p) ^ 0x0101010101010101ull * '"';  // a quote becomes a zero byte
    // The top bit of a byte stays clear only for a zero byte: no carry crosses bytes here.
    const uint64_t zero = ~(((w & kLow7) + kLow7) | w | kLow7);
    if (zero) return p + FirstMarkedByte(zero);
  }
  while (p < end && *p != '"') ++p;
  return p;
}

// The bytes that end a word (white space and the delimiters), all below 0x40, as bits of a mask.
constexpr uint64_t kWordStops = [] {
  uint64_t mask = 0;
  for (unsigned c = 0; c < 64; ++c)
    if (kBytes.table[c] == kWhite || kBytes.table[c] == kEnd) mask |= uint64_t{1} << c;
  return mask;
}();

// Where the word that starts at p ends: at white space, a delimiter, "--" or end. Every byte
// that can end a word is below 0x40, so eight bytes at a time are passed over when none of them
// is; a candidate (a digit, say) is then looked at on its own, taken from the word loaded.
inline const char* WordEnd(const char* p, const char* end) {
  for (;;) {
    unsigned c;
    if (end - p >= 8) {
      // The top bit of a byte is marked when its two top bits are clear.
      const uint64_t w = Load8(p);
      const uint64_t low = ~(w | (w << 1)) & 0x8080808080808080ull;
      if (!low) {
        p += 8;
        continue;
      }
      const size_t k = FirstMarkedByte(low);
      c = ByteOf(w, k);
      p += k;
    } else {
      while (p < end && static_cast<unsigned char>(*p) >= 0x40) ++p;
      if (p == end) return p;
      c = static_cast<unsigned char>(*p);
    }
    if ((kWordStops >> c) & 1) return p;
    if (c == '-' && end - p >= 2 && p[1] == '-') return p;
    ++p;
  }
}

// Names are short: compared inline a word at a time (the last word overlapping the one before),
// which beats both a call to memcmp and a byte loop in the lookups.
inline bool Same(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Load8(p + i) != Load8(q + i)) return false;
    return Load8(p + n - 8) == Load8(q + n - 8);
  }
  if (n >= 4) return Load4(p) == Load4(q) && Load4(p + n - 4) == Load4(q + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

// The text in UTF-8, converting only the runs of non-ASCII bytes (ASCII is the same in UTF-8 and
// in every ANSI code page, so plain files skip the conversion altogether). In a double-byte code
// page the byte after a lead byte may be ASCII, so each run takes the byte that follows it too:
// that byte ends a character whether it is the second byte of the run's last character or one of
// its own, since no ASCII byte is a lead byte. Runs then start and end between characters, and
// the code page converts each character on its own, so this gives what converting the whole text
// gives.
std::string ToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  size_t i = 0;
  while (i < ansi.size()) {
    size_t j = NextNonAscii(ansi, i);
    out.append(ansi, i, j - i);
    i = j;
    while (j < ansi.size() && static_cast<unsigned char>(ansi[j]) >= 0x80) {
      while (j < ansi.size() && static_cast<unsigned char>(ansi[j]) >= 0x80) ++j;
      if (j < ansi.size()) ++j;  // the byte after the run; more non-ASCII after it joins this run
    }
    if (j > i) out += AnsiToUtf8(ansi.substr(i, j - i));
    i = j;
  }
  return out;
}

// The text in the ANSI code page, converting only the runs of non-ASCII bytes. An ASCII byte is
// one character in UTF-8 whatever stands around it (it never continues a sequence, a cut sequence
// before it becomes U+FFFD alone) and the UTF-16 of a run never ends in half a surrogate pair, so
// this gives what converting the whole text gives.
std::string Utf8RunsToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    size_t j = NextNonAscii(utf8, i);
    out.append(utf8, i, j - i);
    i = j;
    while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) >= 0x80) ++j;
    if (j > i) {
      const std::string run = Utf8ToAnsi(utf8.substr(i, j - i));
      // A zero byte would end the text: what follows it is never read.
      if (const size_t zero = run.find('\0'); zero != std::string::npos) return out.append(run, 0, zero);
      out += run;
    }
    i = j;
  }
  return out;
}

// XmlGetAttribute for an element that is there; inline in the lookups that run per param.
inline const std::string* AttributeValue(const XmlNode* element, std::string_view name) {
  for (const XmlAttribute* a = element->firstAttribute; a; a = a->next)
    if (Same(a->name, name)) return a->value ? &*a->value : nullptr;
  return nullptr;
}

// names.Find(name), looking at position hint first: files list their names in list order, so
// the position after the last one found is usually the one.
inline int FindFrom(const XmlNameList& names, std::string_view name, size_t hint) {
  if (hint < names.size() && Same(names[hint], name)) return names.FirstOf(hint);
  return names.Find(name);
}

// ---------------------------------------------------------------------------------------------
// The reader

enum class Tok {
  End, DeclOpen, CommentOpen, EndTagOpen, TagOpen, TagClose, EmptyClose, DeclClose, CommentClose,
  Equals, Quoted, Word
};

// Names and values are mostly short. A copy of a fixed kShortCopy bytes cut to the length takes
// a few moves where a copy of any other length calls memcpy (about a tenth of the reading time
// of a small file). It reads up to kShortCopy - 1 bytes past the token, so only the reader does
// it, on tokens of its own text and within that text's end (past which nothing is read); it needs
// strings that hold that many bytes without memory of their own, so it never throws.
constexpr size_t kShortCopy = 15;
const bool kShortCopyInline = std::string().capacity() >= kShortCopy;

class Reader {
 public:
  Reader(std::string_view text, Arena& arena)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), arena_(arena) {}

  void Parse(XmlNode* doc) {
    SkipDeclaration();
    std::vector<XmlNode*> open;  // elements whose content list is being read
    for (;;) {
      XmlNode* parent = open.empty() ? doc : open.back();
      const Tok t = Peek();
      if (t == Tok::TagOpen) {
        ++p_;
        if (XmlNode* e = ReadElementHead(parent)) {
          if (wantsContent_) open.push_back(e);  // its content list comes next
          continue;
        }
        // No element after "<": the "<" stays consumed and the list ends.
      } else if (t == Tok::CommentOpen) {
        p_ += 4;
        const char* close = Find("-->");
        XmlNode* c = NewNode(arena_, XmlNodeKind::Comment, parent);
        c->text.emplace(p_, close - p_);
        p_ = close == end_ ? end_ : close + 3;
        continue;
      }
      // Any other token ends the list without being consumed.
      if (open.empty()) return;  // what follows the document's content is ignored
      XmlNode* e = open.back();
      open.pop_back();
      ReadEndTag(e);
    }
  }

 private:
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  bool At(const char* s, size_t n) const { return Left() >= n && std::memcmp(p_, s, n) == 0; }

  Tok Peek() {
    const char* p = p_;  // a local cursor: stores through char pointers would reload a member
    while (p < end_ && IsWhite(*p)) ++p;
    p_ = p;
    if (p_ == end_) return Tok::End;
    switch (*p_) {
      case '<':
        if (Left() < 2) return Tok::TagOpen;
        switch (p_[1]) {
          case '?': return At("<?xml", 5) ? Tok::DeclOpen : Tok::TagOpen;
          case '!': return At("<!--", 4) ? Tok::CommentOpen : Tok::TagOpen;
          case '/': return Tok::EndTagOpen;
          default: return Tok::TagOpen;
        }
      case '>':
        return Tok::TagClose;
      case '/':
        return At("/>", 2) ? Tok::EmptyClose : Tok::Word;
      case '?':
        return At("?>", 2) ? Tok::DeclClose : Tok::Word;
      case '-':
        return At("-->", 3) ? Tok::CommentClose : Tok::Word;
      case '=':
        return Tok::Equals;
      case '"':
        return Tok::Quoted;
      default:
        return Tok::Word;
    }
  }

  // The word at the cursor (after Peek gave Word). A word that would be empty, because a stray
  // delimiter stands at the cursor, takes that one byte so the reader always advances.
  std::string_view ReadWord() {
    const char* s = p_;
    const char* q = WordEnd(p_, end_);
    if (q == s) ++q;
    p_ = q;
    return {s, static_cast<size_t>(q - s)};
  }

  // The content of the quoted string at the cursor; one without its closing quote runs to the end.
  std::string_view ReadQuoted() {
    const char* s = p_ + 1;
    const char* q = FindQuote(s, end_);
    p_ = q == end_ ? end_ : q + 1;
    return {s, static_cast<size_t>(q - s)};
  }

  const char* Find(const char* needle) const {
    const size_t n = std::strlen(needle);
    const char* q = std::search(p_, end_, needle, needle + n);
    return q;
  }

  void SkipToken(Tok t) {
    switch (t) {
      case Tok::End: return;
      case Tok::DeclOpen: p_ += 5; return;
      case Tok::CommentOpen: p_ += 4; return;
      case Tok::EndTagOpen: case Tok::EmptyClose: case Tok::DeclClose: p_ += 2; return;
      case Tok::CommentClose: p_ += 3; return;
      case Tok::TagOpen: case Tok::TagClose: case Tok::Equals: p_ += 1; return;
      case Tok::Quoted: ReadQuoted(); return;
      case Tok::Word: ReadWord(); return;
    }
  }

  // Everything up to and including the first "?>" outside a quoted string is the declaration;
  // its contents are not looked at. Without one the whole text is skipped.
  void SkipDeclaration() {
    for (;;) {
      const Tok t = Peek();
      if (t == Tok::End) return;
      SkipToken(t);
      if (t == Tok::DeclClose) return;
    }
  }

  // Whether a token of the text is copied the short way: kShortCopy bytes from its start lie
  // within the text.
  bool CopiesShort(std::string_view token) const {
    return kShortCopyInline && token.size() <= kShortCopy && token.data() >= begin_ &&
           end_ - token.data() >= static_cast<ptrdiff_t>(kShortCopy);
  }
  void Take(std::optional<std::string>& field, std::string_view token) const {
    if (CopiesShort(token))
      field.emplace(token.data(), kShortCopy).erase(token.size());
    else
      field.emplace(token);
  }
  // The same for a string that owns no memory (one just built empty).
  void TakeNew(std::string& s, std::string_view token) const {
    if (CopiesShort(token)) {
      std::destroy_at(&s);  // built over: nothing to release
      std::construct_at(&s, token.data(), kShortCopy);
      s.erase(token.size());
    } else {
      s.assign(token);
    }
  }

  // After the "<": the name, the attributes and what closes the start tag. Returns the element
  // (appended to parent), or null when no name follows. wantsContent_ tells whether the
  // element's content list comes next.
  XmlNode* ReadElementHead(XmlNode* parent) {
    wantsContent_ = false;
    if (Peek() != Tok::Word) return nullptr;
    XmlNode* e = NewNode(arena_, XmlNodeKind::Element, parent);
    Take(e->name, ReadWord());
    int count = 0;
    Tok t;  // the token after the attributes read so far
    while ((t = Peek()) == Tok::Word) {
      std::string_view name = ReadWord();
      std::string_view value;
      bool hasValue = false;
      if (Left() >= 2 && p_[0] == '=' && p_[1] == '"') {  // the usual name="value", read at once
        ++p_;
        value = ReadQuoted();
        hasValue = true;
      } else if (Peek() == Tok::Equals) {
        ++p_;
        if (Peek() == Tok::Quoted) {
          value = ReadQuoted();
          hasValue = true;
        }
      }
      if (count < kXmlMaxAttributes) {
        XmlAttribute* a = NewAttribute(arena_, e);
        if (hasValue) Take(a->value, value);
        TakeNew(a->name, name);
        ++count;
      }
    }
    if (t == Tok::EmptyClose) {
      p_ += 2;
      return e;
    }
    if (t != Tok::TagClose) return e;  // ends here; the token stays for the parent's list
    ++p_;
    const Tok next = Peek();
    if (next == Tok::End) return e;
    if (next == Tok::EndTagOpen) {
      ReadEndTag(e);
      return e;
    }
    if (next == Tok::Word)
      Take(e->text, ReadWord());
    else if (next == Tok::Quoted)
      Take(e->text, ReadQuoted());
    wantsContent_ = true;
    return e;
  }

  // Two bytes are taken for the "</" whatever stands there; a matching name and ">" are
  // consumed, a mismatched end tag is let pass.
  void ReadEndTag(XmlNode* e) {
    p_ += std::min<size_t>(2, Left());
    if (Peek() != Tok::Word) return;
    const std::string_view name = ReadWord();
    if (e->name && Same(name, *e->name) && Peek() == Tok::TagClose) ++p_;
  }

  const char* begin_;  // the text read: [begin_, end_)
  const char* p_;
  const char* end_;
  Arena& arena_;
  bool wantsContent_ = false;
};

std::string Scrambled(std::string bytes, XmlScramble scramble, uint32_t key) {
  if (scramble == XmlScramble::Fixed)
    ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
  else if (scramble == XmlScramble::Keyed)
    ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), key);
  return bytes;
}

std::string_view DropBom(std::string_view s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

std::string_view UpToZero(std::string_view s) {
  const size_t z = s.find('\0');
  return z == std::string_view::npos ? s : s.substr(0, z);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// -----------------------------------------------------------------------------------------------

void XmlReleaseKeptBlocks() {
  if (BlockStore* store = BlockStore::OfThread()) store->Clear();
}

void XmlDestroy(XmlNode* node) {
  // Children are spliced in front of the work list so that no depth of nesting needs stack.
  XmlNode* document = nullptr;
  XmlNode* work = node;
  while (work) {
    XmlNode* n = work;
    work = n->nextSibling;
    if (n->firstChild) {
      n->lastChild->nextSibling = work;
      work = n->firstChild;
    }
    DestroyAttributes(n->firstAttribute);
    if (n->kind == XmlNodeKind::Document)
      document = n;
    else
      n->~XmlNode();
  }
  delete static_cast<DocumentNode*>(document);  // and with it every block of its nodes
}

XmlDocument XmlCreateDocument() {
  auto* d = new DocumentNode;
  d->kind = XmlNodeKind::Document;
  d->document = d;
  return XmlDocument(d);
}

XmlNode* XmlAppendElement(XmlNode* parent, std::optional<std::string_view> name,
                          std::optional<std::string_view> text) {
  if (!parent) return nullptr;
  XmlNode* e = NewNode(XmlNodeKind::Element, parent);
  if (name) e->name.emplace(*name);
  if (text) e->text.emplace(*text);
  return e;
}

XmlAttribute* XmlAppendAttribute(XmlNode* element, std::string_view name, std::optional<std::string_view> value) {
  if (!element) return nullptr;
  XmlAttribute* a = NewAttribute(ArenaOf(element), element);
  a->name.assign(name);
  if (value) a->value.emplace(*value);
  return a;
}

void XmlSetParam(XmlNode* element, std::string_view name, std::string_view value) {
  if (!element) return;
  DestroyAttributes(element->firstAttribute);
  element->firstAttribute = element->lastAttribute = nullptr;
  XmlAppendAttribute(element, "name", name);
  XmlAppendAttribute(element, "value", value);
}

const XmlNode* XmlFirstChildElement(const XmlNode* node, std::string_view name) {
  if (!node) return nullptr;
  for (const XmlNode* c = node->firstChild; c; c = c->nextSibling)
    if (c->kind == XmlNodeKind::Element && c->name && Same(*c->name, name)) return c;
  return nullptr;
}

XmlNode* XmlFirstChildElement(XmlNode* node, std::string_view name) {
  return const_cast<XmlNode*>(XmlFirstChildElement(static_cast<const XmlNode*>(node), name));
}

const XmlNode* XmlNextSiblingElement(const XmlNode* node, std::string_view name) {
  if (!node) return nullptr;
  for (const XmlNode* c = node->nextSibling; c; c = c->nextSibling)
    if (c->kind == XmlNodeKind::Element && c->name && Same(*c->name, name)) return c;
  return nullptr;
}

const std::string* XmlGetAttribute(const XmlNode* element, std::string_view name) {
  return element ? AttributeValue(element, name) : nullptr;
}

const std::string* XmlFindParam(const XmlNode* node, std::string_view elementName, std::string_view paramName) {
  if (!node) return nullptr;
  for (const XmlNode* n = node->firstChild; n; n = XmlNextInSubtree(n, node)) {
    if (n->kind == XmlNodeKind::Element && n->name && Same(*n->name, elementName)) {
      const std::string* name = AttributeValue(n, "name");
      if (name && Same(*name, paramName))
        if (const std::string* value = AttributeValue(n, "value")) return value;
    }
  }
  return nullptr;
}

bool XmlFindParamInt(const XmlNode* node, std::string_view elementName, std::string_view paramName, int& number) {
  const std::string* v = XmlFindParam(node, elementName, paramName);
  if (!v) return false;
  number = AtoiLike(std::string_view(*v));
  return true;
}

bool XmlFindParamString(const XmlNode* node, size_t size, std::string_view elementName, std::string_view paramName,
                        std::string& out) {
  if (size == 0) return false;
  const std::string* v = XmlFindParam(node, elementName, paramName);
  if (!v) return false;
  out.assign(*v, 0, std::min(v->size(), size - 1));
  return true;
}

XmlNameList::XmlNameList(std::span<const std::string_view> names) : names_(names.begin(), names.end()) {
  firstOf_.resize(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    firstOf_[i] = static_cast<int>(i);
    for (size_t j = 0; j < i; ++j)
      if (names_[j] == names_[i]) {
        firstOf_[i] = static_cast<int>(j);
        break;
      }
  }
  for (size_t i = 0; i < names_.size(); ++i) distinct_ += firstOf_[i] == static_cast<int>(i);
  if (names_.size() > 8)
    for (size_t i = names_.size(); i-- > 0;) index_[names_[i]] = static_cast<int>(i);
}

int XmlNameList::Find(std::string_view name) const {
  if (index_.empty()) {
    for (size_t i = 0; i < names_.size(); ++i)
      if (Same(names_[i], name)) return static_cast<int>(i);
    return -1;
  }
  const auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

void XmlFirstChildElements(const XmlNode* node, const XmlNameList& names, const XmlNode** found) {
  for (size_t i = 0; i < names.size(); ++i) found[i] = nullptr;
  if (!node) return;
  size_t left = names.DistinctCount();  // distinct names not yet found
  size_t next = 0;                       // the position after the last one found
  const std::string* previous = nullptr;  // the name of the element before, already looked up
  for (const XmlNode* c = node->firstChild; c && left > 0; c = c->nextSibling) {
    if (c->kind != XmlNodeKind::Element || !c->name) continue;
    if (previous && Same(*previous, *c->name)) continue;  // runs of one name are the common layout
    previous = &*c->name;
    const int i = FindFrom(names, *c->name, next);
    if (i >= 0 && !found[i]) {
      found[i] = c;
      --left;
      next = static_cast<size_t>(i) + 1;
    }
  }
  if (names.HasRepeats())
    for (size_t i = 0; i < names.size(); ++i) found[i] = found[names.FirstOf(i)];
}

void XmlFindParams(const XmlNode* node, std::string_view elementName, const XmlNameList& paramNames,
                   const std::string** values) {
  for (size_t i = 0; i < paramNames.size(); ++i) values[i] = nullptr;
  if (!node) return;
  size_t left = paramNames.DistinctCount();
  size_t next = 0;
  // The walk of XmlFindParam, done once for every name.
  for (const XmlNode* n = node->firstChild; n && left > 0; n = XmlNextInSubtree(n, node)) {
    if (n->kind == XmlNodeKind::Element && n->name && Same(*n->name, elementName)) {
      if (const std::string* name = AttributeValue(n, "name")) {
        const int i = FindFrom(paramNames, *name, next);
        if (i >= 0 && !values[i])
          if (const std::string* value = AttributeValue(n, "value")) {
            values[i] = value;
            --left;
            next = static_cast<size_t>(i) + 1;
          }
      }
    }
  }
  if (paramNames.HasRepeats())
    for (size_t i = 0; i < paramNames.size(); ++i) values[i] = values[paramNames.FirstOf(i)];
}

namespace {

// Reads text that holds no zero byte.
XmlDocument ParseText(std::string_view ansi) {
  try {
    XmlDocument doc = XmlCreateDocument();
    Reader(ansi, ArenaOf(doc.get())).Parse(doc.get());
    return doc;
  } catch (const std::bad_alloc&) {
    return nullptr;  // the partly built tree went with the unique_ptr
  }
}

}  // namespace

XmlDocument XmlParseAnsi(std::string_view ansi) { return ParseText(UpToZero(ansi)); }

XmlDocument XmlParseBuffer(const void* bytes, size_t length) {
  if (!bytes && length) return nullptr;
  try {
    std::string_view utf8 = DropBom(UpToZero(std::string_view(static_cast<const char*>(bytes), length)));
    if (IsAscii(utf8)) return ParseText(utf8);  // the same bytes in any ANSI code page
    return ParseText(Utf8RunsToAnsi(utf8));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

XmlDocument XmlLoadFile(const std::string& path, XmlScramble scramble, uint32_t key) {
  auto bytes = Sys().files->ReadFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  // Unscrambled where it lies: a key configuration file is a few hundred kilobytes.
  if (scramble == XmlScramble::Fixed)
    ScrambleBytes(bytes->data(), bytes->data(), bytes->size());
  else if (scramble == XmlScramble::Keyed)
    ScrambleBytesKeyed(bytes->data(), bytes->data(), bytes->size(), key);
  std::string_view body = DropBom(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (scramble == XmlScramble::Keyed && body.substr(0, std::strlen(kXmlDeclarationUtf8)) != kXmlDeclarationUtf8) {
    ShowBox(kXmlDamagedPlayerListText, kXmlDamagedPlayerListCaption, false);
    body = {};
  }
  return XmlParseBuffer(body.data(), body.size());
}

XmlDocument XmlLoadFile(const std::u16string& path, XmlScramble scramble, uint32_t key) {
  return XmlLoadFile(Sys().codePage->ToAnsi(path), scramble, key);
}

std::string XmlWriteText(const XmlNode* document, std::u16string_view encoding) {
  std::string out;
  std::string enc = Sys().codePage->ToAnsi(encoding);
  if (enc.size() > 255) enc.resize(255);
  out += "<?xml version=\"1.0\" encoding=\"";
  out += enc;
  out += "\"?>\n";
  if (!document) return out;

  auto tabs = [&out](int depth) { out.append(static_cast<size_t>(depth), '\t'); };
  auto closeTag = [&out](const XmlNode* e) {
    out += "</";
    if (e->name) out += *e->name;
    out += '>';
  };
  const XmlNode* n = document->firstChild;
  int depth = 0;
  while (n) {
    if (n->kind == XmlNodeKind::Comment) {
      // A comment stands at the end of the line before it.
      if (!out.empty()) out.pop_back();
      out += "\t<!--";
      if (n->text) out += *n->text;
      out += "-->\n";
    } else {
      tabs(depth);
      out += '<';
      if (n->name) out += *n->name;
      for (const XmlAttribute* a = n->firstAttribute; a; a = a->next) {
        out += ' ';
        out += a->name;
        if (a->value) {  // an attribute read without a value is written back without one
          out += "=\"";
          out += *a->value;
          out += '"';
        }
      }
      if (n->text) {
        out += '>';
        out += *n->text;
        closeTag(n);
        out += '\n';
      } else if (n->firstChild) {
        out += ">\n";
        n = n->firstChild;
        ++depth;
        continue;
      } else {
        out += "/>\n";
      }
    }
    while (n && !n->nextSibling) {
      n = n->parent;
      if (!n || n == document) {
        n = nullptr;
        break;
      }
      --depth;
      tabs(depth);
      closeTag(n);
      out += '\n';
    }
    if (n) n = n->nextSibling;
  }
  return out;
}

std::string XmlWriteUtf8(const XmlNode* document, std::u16string_view encoding) {
  return ToUtf8(XmlWriteText(document, encoding));
}

bool XmlSaveFile(const std::string& path, const XmlNode* document, std::u16string_view encoding,
                 XmlScramble scramble, uint32_t key) {
  if (path.empty() || !document) return false;
  // A file whose folder is missing cannot be opened: nothing is written and nothing is said. The
  // result tells the caller whether the file was written, so no failure is reported as success.
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !Sys().files->IsDirectory(folder)) return false;
  const std::string bytes = Scrambled(XmlWriteUtf8(document, encoding), scramble, key);
  if (!Sys().files->WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
    ShowBox(u"ファイルを書き込めませんでした。\n" + Sys().codePage->ToWide(path), u"Error", true);
    return false;
  }
  return true;
}

bool XmlSaveFile(const std::u16string& path, const XmlNode* document, std::u16string_view encoding,
                 XmlScramble scramble, uint32_t key) {
  if (path.empty()) return false;
  return XmlSaveFile(Sys().codePage->ToAnsi(path), document, encoding, scramble, key);
}

}  // namespace vlm
