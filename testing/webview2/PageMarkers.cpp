/*
 * Scans HTML text without building a tree. ReadPageMarkers walks the input once, alternating
 * between text runs and tags. Text runs are entity-decoded and fed to a TextBuilder; tags are read
 * by ReadTag, and their names decide line breaks, form fields, link and iframe records and
 * raw-text skipping. The open form is tracked as a pointer to the last entry of page.forms, so
 * inputs and textareas attach to the form they appear in. ResolveUrl and UrlOrigin resolve
 * references against a page address, with RemoveDotSegments cleaning the path. FillForm reads
 * name=value commands with PercentDecode and builds a form body with FormEncode.
 */
#include "PageMarkers.h"

#include <cctype>
#include <cstdint>

namespace webview2standin {
namespace {

// ASCII-only lower-casing, independent of the C locale; bytes of UTF-8 sequences pass through
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Only the text side is folded, so prefix must already be lower case; returns false rather than
// reading past the end when fewer than prefix.size() bytes remain after at.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (at > text.size() || text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// Encodes one code point as 1 to 4 UTF-8 bytes; zero, values above 0x10FFFF and surrogates become
// U+FFFD. Example: 0xE9 is below 0x800, so it gives 0xC0|(0xE9>>6)=0xC3 then
// 0x80|(0xE9&0x3F)=0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Character references: the common named ones and numeric ones; anything else stays as written.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out.push_back(s[i++]);
      continue;
    }
    // The ';' must lie within 10 bytes of the '&', which allows names of up to 9 characters;
    // otherwise the '&' is copied and scanning resumes after it.
    const size_t semi = s.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 10) {
      out.push_back(s[i++]);
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    bool done = true;
    // &nbsp; becomes a plain space, which TextBuilder then collapses like any other white space.
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else if (name == "nbsp") out.push_back(' ');
    else if (name.size() >= 2 && name[0] == '#') {
      // "&#233;" and "&#xE9;" both yield the bytes C3 A9; "&#;" is too short a name and "&#x;" has
      // no digits, so both stay as written.
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') d = Lower(c) - 'a' + 10;
        // Checking cp before each multiplication keeps it within uint32_t; a value that passes
        // 0x10FFFF only on its last digit reaches AppendUtf8, which writes U+FFFD.
        if (d < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      if (ok) AppendUtf8(out, cp);
      else done = false;
    } else {
      done = false;
    }
    if (done) {
      i = semi + 1;
    } else {
      // An unrecognised reference copies only the '&' and resumes at the next byte, so its name
      // and ';' follow as ordinary text.
      out.push_back(s[i++]);
    }
  }
  return out;
}

// One parsed start or end tag; attributes keep page order and duplicates, and Attribute returns
// the first match.
struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded

  // The pointer refers into attributes and is valid while this Tag lives unchanged; null means
  // absent, which differs from a present but empty value.
  const std::string* Attribute(std::string_view wanted) const {
    for (const auto& a : attributes) {
      if (a.first == wanted) return &a.second;
    }
    return nullptr;
  }
  std::string AttributeOr(std::string_view wanted, std::string_view fallback = {}) const {
    const std::string* v = Attribute(wanted);
    return v ? *v : std::string(fallback);
  }
};

// Reads a tag starting at html[pos] == '<'. Returns the position after it; the tag is empty-named
// for comments, doctypes and anything that is no tag (then the '<' was text: returns pos).
size_t ReadTag(std::string_view html, size_t pos, Tag& tag, bool& isTag) {
  isTag = false;
  size_t i = pos + 1;
  // A comment ends at the first "-->" after "<!--"; an unclosed comment swallows the rest of the
  // input.
  if (StartsWithNoCase(html, pos, "<!--")) {
    const size_t end = html.find("-->", pos + 4);
    return end == std::string_view::npos ? html.size() : end + 3;
  }
  // Doctypes ("<!...>") and processing instructions ("<?...>") are skipped up to the next '>'
  // without being parsed.
  if (i < html.size() && (html[i] == '!' || html[i] == '?')) {
    const size_t end = html.find('>', i);
    return end == std::string_view::npos ? html.size() : end + 1;
  }
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const size_t nameStart = i;
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-' || html[i] == ':')) ++i;
  // A name must start with a letter, so in "a < b" or "<3" the function returns pos and the caller
  // emits '<' as text.
  if (i == nameStart || !std::isalpha(static_cast<unsigned char>(html[nameStart]))) return pos;  // text '<'
  tag.name = LowerText(html.substr(nameStart, i - nameStart));
  isTag = true;
  while (i < html.size()) {
    while (i < html.size() && (IsSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') return i + 1;
    // An attribute name runs to white space, '=', '>' or '/'; a stray '=' gives an empty name
    // whose value is read and then dropped.
    const size_t an = i;
    while (i < html.size() && !IsSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') ++i;
    std::string name = LowerText(html.substr(an, i - an));
    while (i < html.size() && IsSpace(html[i])) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && IsSpace(html[i])) ++i;
      // A quoted value may contain '>' and spaces, and without a closing quote it runs to the end
      // of the input. Values are entity-decoded, so href="a?x=1&amp;y=2" stores "a?x=1&y=2".
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const size_t end = html.find(quote, i);
        const size_t stop = end == std::string_view::npos ? html.size() : end;
        value = DecodeEntities(html.substr(i, stop - i));
        i = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        const size_t vs = i;
        while (i < html.size() && !IsSpace(html[i]) && html[i] != '>') ++i;
        value = DecodeEntities(html.substr(vs, i - vs));
      }
    }
    if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
  }
  // Input ended before '>': the partly read tag still counts as a tag.
  return html.size();
}

// Names of tags, opening or closing, that start a new line of visible text.
bool IsBlock(const std::string& name) {
  static const char* const kBlocks[] = {"p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr",
                                        "form", "table", "ul", "ol", "section", "header", "footer", "hr",
                                        "body", "main", "article", "nav", "dl", "dt", "dd", "blockquote", "pre"};
  for (const char* b : kBlocks) {
    if (name == b) return true;
  }
  return false;
}

// Visible text with runs of white space collapsed and at most one blank line in a row.
class TextBuilder {
 public:
  // White space is only remembered: one space is written before the next visible byte, and none at
  // the start of the text or of a line. Example: Text("  a \n b") yields "a b".
  void Text(std::string_view s) {
    for (char c : s) {
      if (IsSpace(c)) {
        pendingSpace_ = true;
      } else {
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_.push_back(' ');
        pendingSpace_ = false;
        out_.push_back(c);
      }
    }
  }
  // Drops trailing spaces and adds '\n' unless the text is empty or already ends a line, so
  // consecutive breaks leave a single '\n'.
  void Break() {
    pendingSpace_ = false;
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
  }
  // Leaves no trailing line break; the text is moved out, so a second call returns what remains of
  // the moved-from string.
  std::string Take() {
    Break();
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pendingSpace_ = false;
};

// Value of one hex digit in either case; -1 for any other byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Removes "." and ".." segments of an absolute path.
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  bool trailingSlash = false;
  // Looping while i <= size also visits the empty segment after a final '/'. Example:
  // "/a/b/../c/./" keeps a, pops b for "..", keeps c and ends with an empty segment, giving
  // "/a/c/". "/a/b/.." ends on "..", so trailingSlash gives "/a/".
  while (i <= path.size()) {
    const size_t slash = path.find('/', i);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view seg = path.substr(i, end - i);
    trailingSlash = false;
    if (seg == ".") {
      trailingSlash = true;
    } else if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
      trailingSlash = true;
    } else if (!(seg.empty() && i == 0)) {
      parts.emplace_back(seg);
    }
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  // A path that collapses to nothing, such as "/..", becomes "/".
  if (out.empty() || trailingSlash) out += "/";
  return out;
}

}  // namespace

// i only moves forward: past a text run up to the next '<', past a single '<' that starts no tag,
// or past whatever ReadTag consumed.
PageMarkers ReadPageMarkers(std::string_view html) {
  PageMarkers page;
  TextBuilder text;
  Form* openForm = nullptr;
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      const size_t next = html.find('<', i + 1);
      const size_t end = next == std::string_view::npos ? html.size() : next;
      text.Text(DecodeEntities(html.substr(i, end - i)));
      i = end;
      continue;
    }
    Tag tag;
    bool isTag = false;
    const size_t after = ReadTag(html, i, tag, isTag);
    if (after == i) {  // a '<' that starts no tag is text
      text.Text("<");
      ++i;
      continue;
    }
    i = after;
    // Comments, doctypes and processing instructions give no text and no markers.
    if (!isTag) continue;
    const std::string& name = tag.name;
    // These elements hold raw text, found by searching for "</name" case-insensitively rather than
    // by parsing, so a '<' inside a script starts no tag. Script and style content is dropped, and
    // scanning resumes after the next '>' following the closing tag, or at the end if there is
    // none.
    if (!tag.closing && (name == "script" || name == "style" || name == "title" || name == "textarea")) {
      // Raw text up to the closing tag.
      const std::string closing = "</" + name;
      size_t end = i;
      while (end < html.size() && !StartsWithNoCase(html, end, closing)) ++end;
      const std::string_view raw = html.substr(i, end - i);
      if (name == "title") {
        TextBuilder t;
        t.Text(DecodeEntities(raw));
        page.title = t.Take();
      } else if (name == "textarea") {
        // A textarea becomes a field only inside an open form and only with a name attribute; its
        // decoded content is the field's value.
        if (openForm && tag.Attribute("name")) openForm->fields.push_back({tag.AttributeOr("name"), DecodeEntities(raw)});
        text.Text("[" + tag.AttributeOr("name") + "]");
      }
      const size_t close = html.find('>', end);
      i = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }
    // The break comes before the handling below, so a form or a button row starts on a new line.
    if (IsBlock(name)) text.Break();
    if (name == "form") {
      if (tag.closing) {
        // Inputs after </form> belong to no form and are not recorded as fields.
        openForm = nullptr;
      } else {
        Form form;
        form.method = LowerText(tag.AttributeOr("method", "get"));
        form.action = tag.AttributeOr("action");
        page.forms.push_back(std::move(form));
        // openForm always points at the last element of page.forms and is reassigned right after
        // each push_back, so a reallocation never leaves it on old storage.
        openForm = &page.forms.back();
      }
    } else if (name == "input" && !tag.closing) {
      const std::string type = LowerText(tag.AttributeOr("type", "text"));
      const std::string* fieldName = tag.Attribute("name");
      const bool checkable = type == "checkbox" || type == "radio";
      const bool button = type == "submit" || type == "button" || type == "image" || type == "reset";
      // An input becomes a field only inside a form, with a non-empty name, when it is no button,
      // and for checkboxes and radios only when checked; those default to the value "on".
      if (openForm && fieldName && !fieldName->empty() && !button && (!checkable || tag.Attribute("checked"))) {
        openForm->fields.push_back({*fieldName, tag.AttributeOr("value", checkable ? "on" : "")});
      }
      if (type == "hidden") {
        // not shown
      } else if (button) {
        // A button shows its value, or its type when it has none: <input type=submit> shows
        // "[submit]".
        text.Text(" [" + tag.AttributeOr("value", type) + "] ");
      } else {
        text.Text(" [" + (fieldName ? *fieldName : type) + "] ");
      }
    } else if (name == "a" && !tag.closing) {
      const std::string* target = tag.Attribute("target");
      const std::string* href = tag.Attribute("href");
      // The href is kept as written, not resolved; the target comparison ignores case.
      if (target && href && LowerText(*target) == "_blank") page.blankLinks.push_back(*href);
    } else if (name == "iframe" && !tag.closing) {
      // An iframe without src records nothing; one with src gets a line of its own in the text.
      if (const std::string* src = tag.Attribute("src")) {
        page.iframes.push_back(*src);
        text.Break();
        text.Text("[iframe " + *src + "]");
        text.Break();
      }
    } else if (name == "button") {
      // Button contents are bracketed in the text, as in "[Send]".
      text.Text(tag.closing ? "] " : " [");
    }
  }
  page.text = text.Take();
  return page;
}

std::string UrlOrigin(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return {};
  const size_t end = url.find_first_of("/?#", scheme + 3);
  return std::string(url.substr(0, end == std::string_view::npos ? url.size() : end));
}

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference) {
  const std::string origin = UrlOrigin(base);
  const std::string lowerOrigin = LowerText(origin);
  // The scheme test ignores case, and the origin must also have a host after "://".
  if (lowerOrigin.rfind("http://", 0) != 0 && lowerOrigin.rfind("https://", 0) != 0) return std::nullopt;
  if (lowerOrigin.size() <= lowerOrigin.find("://") + 3) return std::nullopt;  // no host
  // Leading and trailing white space is no part of an address.
  while (!reference.empty() && IsSpace(reference.front())) reference.remove_prefix(1);
  while (!reference.empty() && IsSpace(reference.back())) reference.remove_suffix(1);
  const size_t hash = reference.find('#');
  if (hash != std::string_view::npos) reference = reference.substr(0, hash);
  // baseRest is the base after its origin, without the fragment; basePath also drops the query and
  // defaults to "/".
  std::string_view baseRest = base.substr(origin.size());
  const size_t baseHash = baseRest.find('#');
  if (baseHash != std::string_view::npos) baseRest = baseRest.substr(0, baseHash);
  const size_t baseQuery = baseRest.find('?');
  std::string basePath(baseQuery == std::string_view::npos ? baseRest : baseRest.substr(0, baseQuery));
  if (basePath.empty()) basePath = "/";

  // An absolute address: a scheme before any '/', '?' or '#'.
  const size_t colon = reference.find(':');
  const size_t firstStop = reference.find_first_of("/?#");
  // A colon before any '/', '?' or '#' preceded by a valid scheme name makes the reference
  // absolute, and it is returned unchanged whatever its scheme, e.g. "mailto:x".
  if (colon != std::string_view::npos && colon > 0 && (firstStop == std::string_view::npos || colon < firstStop)) {
    bool scheme = std::isalpha(static_cast<unsigned char>(reference[0])) != 0;
    for (size_t k = 0; k < colon && scheme; ++k) {
      const char c = reference[k];
      scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    if (scheme) return std::string(reference);
  }
  if (reference.rfind("//", 0) == 0) return origin.substr(0, origin.find("://") + 1) + std::string(reference);
  // An empty reference, including a lone fragment already cut off, gives the base with its query
  // and without its fragment.
  if (reference.empty()) return origin + std::string(baseRest);
  // A query alone replaces the base's query and keeps its path.
  if (reference[0] == '?') return origin + basePath + std::string(reference);
  std::string_view refPath = reference;
  std::string_view refQuery;
  const size_t q = reference.find('?');
  if (q != std::string_view::npos) {
    refPath = reference.substr(0, q);
    refQuery = reference.substr(q);
  }
  std::string path;
  if (!refPath.empty() && refPath[0] == '/') {
    path = std::string(refPath);
  } else {
    path = basePath.substr(0, basePath.rfind('/') + 1) + std::string(refPath);
  }
  return origin + RemoveDotSegments(path) + std::string(refQuery);
}

// Example: "a b&c" encodes to "a+b%26c"; the high nibble of a byte picks the first hex digit and
// the low nibble the second.
std::string FormEncode(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' is decoded only with two hex digits after it: "%41" gives "A", while "%4" and "%zz"
    // are copied as they stand.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::pair<std::string, std::vector<std::string>> FillForm(const Form& form, std::string_view assignments) {
  std::vector<std::pair<std::string, std::string>> given;
  size_t i = 0;
  // Splits the command on '&' and skips empty pairs; name and value are percent-decoded
  // separately, and a pair without '=' gets an empty value.
  while (i < assignments.size()) {
    size_t amp = assignments.find('&', i);
    if (amp == std::string_view::npos) amp = assignments.size();
    const std::string_view pair = assignments.substr(i, amp - i);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      given.emplace_back(PercentDecode(pair.substr(0, eq)),
                         eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1)));
    }
    i = amp + 1;
  }
  std::vector<bool> used(given.size(), false);
  std::string body;
  for (const FormField& field : form.fields) {
    std::string value = field.value;
    // Every assignment naming this field is marked used and the last one wins; a field the command
    // omits keeps the page's value. Example: fields q="" and lang="en" with "q=a%20b&x=1" give
    // body "q=a+b&lang=en" and unknown ["x"].
    for (size_t k = 0; k < given.size(); ++k) {
      if (given[k].first == field.name) {
        value = given[k].second;
        used[k] = true;
      }
    }
    if (!body.empty()) body.push_back('&');
    body += FormEncode(field.name) + "=" + FormEncode(value);
  }
  std::vector<std::string> unknown;
  // Unknown names keep command order and repeat when the command gives a name twice.
  for (size_t k = 0; k < given.size(); ++k) {
    if (!used[k]) unknown.push_back(given[k].first);
  }
  return {body, unknown};
}

}  // namespace webview2standin
