/*
 * Keeps an ini text as a list of lines and answers reads and writes against it, so Text gives back
 * every untouched line as it was. The constructor splits on LF and drops a trailing CR. Get and
 * Set treat any "[name]" line as a section start and any line containing "=" as an entry. They
 * compare names after trimming and ASCII upper-casing. ProfileIntFromText reads a number from a
 * value's text.
 */
#include "base/IniFile.h"

#include "base/Utf.h"

namespace vlm {
namespace {

std::u16string_view Trim(std::u16string_view s) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Only a to z are folded, so any other character must match exactly.
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::u16string_view> SectionOf(std::u16string_view line) {
  auto t = Trim(line);
  // Text after the first "]" is ignored, so "[Main] ; note" names Main, and "[]" names an empty
  // section.
  if (t.size() < 2 || t.front() != u'[') return std::nullopt;
  auto close = t.find(u']');
  if (close == std::u16string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

}  // namespace

IniDocument::IniDocument(std::u16string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    auto line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    // A text that ends in a line break gets no extra empty line: "a\nb\n" gives two lines, and an
    // empty text gives none.
    if (!(end == text.size() && line.empty())) lines_.emplace_back(line);
    start = end + 1;
  }
}

std::optional<std::u16string> IniDocument::Get(std::u16string_view section, std::u16string_view key) const {
  bool inSection = false;
  for (const auto& line : lines_) {
    if (auto s = SectionOf(line)) {
      if (inSection) return std::nullopt;  // the first matching section only
      inSection = SameName(*s, section);
      continue;
    }
    if (!inSection) continue;
    auto eq = line.find(u'=');
    // Lines in the section without "=", such as comments, are passed over.
    if (eq == std::u16string::npos) continue;
    if (SameName(Trim(std::u16string_view(line).substr(0, eq)), key)) {
      auto v = Trim(std::u16string_view(line).substr(eq + 1));
      // A value in matching quotes is given without them, as the profile functions do.
      if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return std::u16string(v);
    }
  }
  return std::nullopt;
}

void IniDocument::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  std::u16string entry = std::u16string(key) + u"=" + std::u16string(value);
  size_t sectionLine = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Set writes into the first section of that name, even when a later section of the same name
    // holds the key.
    if (auto s = SectionOf(lines_[i]); s && SameName(*s, section)) {
      sectionLine = i;
      break;
    }
  }
  // With no such section, the section and the entry are appended at the end.
  if (sectionLine == lines_.size()) {
    lines_.push_back(u"[" + std::u16string(section) + u"]");
    lines_.push_back(entry);
    return;
  }
  size_t insertAt = sectionLine + 1;
  for (size_t i = sectionLine + 1; i < lines_.size(); ++i) {
    if (SectionOf(lines_[i])) break;
    auto eq = lines_[i].find(u'=');
    if (eq != std::u16string::npos && SameName(Trim(std::u16string_view(lines_[i]).substr(0, eq)), key)) {
      lines_[i] = entry;
      return;
    }
    // The new entry goes after the last non-blank line of the section, so blank lines before the
    // next section stay below it. For example, the lines "[A]", "x=1", "", "[B]" put "y=2" at
    // index 2.
    if (!Trim(lines_[i]).empty()) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

std::u16string IniDocument::Text() const {
  std::u16string out;
  for (const auto& line : lines_) {
    out += line;
    out += u"\r\n";
  }
  return out;
}

int ProfileIntFromText(std::u16string_view value) {
  auto t = Trim(value);
  // A value starting with 0x is read as hex up to the first non-hex character, so "0x1Fz" gives
  // 31. "0x" alone is not read as hex.
  if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
    unsigned v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      char16_t c = t[i];
      int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<int>(v);
  }
  return AtoiLike(t);
}

}  // namespace vlm
