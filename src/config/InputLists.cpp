/*
 * Reads the launcher's two input lists from XML. Under KEYBOARD and PAD each configurable action
 * has an element named after it, whose "param" children are named with a prefix and a number from
 * 1 and are taken in number order up to the first gap. In the common list the values are action
 * names turned into positions, and unknown names are dropped. In the ignore list the values are
 * key codes read with AtoiLike. The Read functions only append to the lists, and the Load
 * functions parse the program's "xml" resource first.
 */
#include "config/InputLists.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "base/Utf.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

namespace {

// The value passed to ActionPosition is cut to its first 259 bytes.
constexpr size_t kListValueBytes = 260;  // names are compared within 259 bytes

// The number n when name is prefix + std::to_string(n) for some n of at least 1.
bool NumberAfter(std::string_view name, std::string_view prefix, int& n) {
  // Names with no digits after the prefix, or more than ten of them, are rejected, and so are
  // other prefixes. For example, "IgnoreKey12" with prefix "IgnoreKey" gives 12.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 || name.substr(0, prefix.size()) != prefix)
    return false;
  const std::string_view digits = name.substr(prefix.size());
  // A leading zero is refused, so "ActionName0" and "ActionName01" never match a number.
  if (digits[0] == '0') return false;
  long long v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Values beyond int range are refused rather than wrapped.
  if (v > std::numeric_limits<int>::max()) return false;
  n = static_cast<int>(v);
  return true;
}

// Calls take(value) for prefix1, prefix2, ... until one is missing, each value the one
// XmlFindParam(element, "param", prefix + number) gives; found in one walk of the element's
// subtree rather than one walk per number.
template <typename Take>
void ForEachNumbered(const XmlNode* element, std::string_view prefix, Take take) {
  if (!element) return;
  // The numbered params that have a value, in document order (the walk of XmlFindParam).
  std::vector<std::pair<int, const std::string*>> found;
  for (const XmlNode* n = element->firstChild; n; n = XmlNextInSubtree(n, element)) {
    int number;
    if (n->kind == XmlNodeKind::Element && n->name && *n->name == "param")
      if (const std::string* name = XmlGetAttribute(n, "name"); name && NumberAfter(*name, prefix, number))
        if (const std::string* value = XmlGetAttribute(n, "value")) found.emplace_back(number, value);
  }
  // Per number the first in document order counts.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // For example, found numbers 1, 1, 2 and 4 take the first 1, skip the second, take 2, and stop
  // at 4 because 3 is missing.
  int next = 1;
  for (const auto& [number, value] : found) {
    if (number < next) continue;
    if (number > next) return;
    take(*value);
    ++next;
  }
}

// Entry i of the lists belongs to action actions[i], whose element is looked up by name. A missing
// element adds nothing, because ForEachNumbered returns on null.
template <size_t N>
void ReadCommonSection(const XmlNode* section, const std::array<int, N>& actions,
                       std::array<std::vector<int>, N>& lists) {
  if (!section) return;
  for (size_t i = 0; i < N; ++i) {
    const XmlNode* element = XmlFirstChildElement(section, kActionNames[actions[i]]);
    ForEachNumbered(element, "ActionName", [&](const std::string& value) {
      const int position = ActionPosition(std::string_view(value).substr(0, kListValueBytes - 1));
      if (position >= 0) lists[i].push_back(position);
    });
  }
}

// Each value is converted with AtoiLike and appended as it is, without a range check.
template <size_t N>
void ReadIgnoreSection(const XmlNode* section, const std::array<int, N>& actions,
                       std::array<std::vector<int>, N>& lists) {
  if (!section) return;
  for (size_t i = 0; i < N; ++i) {
    const XmlNode* element = XmlFirstChildElement(section, kActionNames[actions[i]]);
    ForEachNumbered(element, "IgnoreKey", [&](const std::string& value) { lists[i].push_back(AtoiLike(value)); });
  }
}

// Gives an empty document when there is no resources port or the resource is missing or empty.
// Otherwise it returns whatever XmlParseBuffer makes of the bytes.
XmlDocument ParseResource(int resourceName) {
  auto bytes = Sys().resources ? Sys().resources->Load("xml", resourceName) : std::nullopt;
  if (!bytes || bytes->empty()) return nullptr;
  return XmlParseBuffer(bytes->data(), bytes->size());
}

}  // namespace

bool ReadInputCommonList(const XmlNode* document, InputLists& lists) {
  const XmlNode* root = XmlFirstChildElement(document, "INPUT_COMMON_LIST");
  if (!root) return false;
  ReadCommonSection(XmlFirstChildElement(root, "KEYBOARD"), kKeyboardActions, lists.keyboardCommon);
  ReadCommonSection(XmlFirstChildElement(root, "PAD"), kPadActions, lists.padCommon);
  return true;
}

bool ReadInputIgnoreList(const XmlNode* document, InputLists& lists) {
  const XmlNode* root = XmlFirstChildElement(document, "INPUT_IGNORE_LIST");
  if (!root) return false;
  // The common ignore codes and the keyboard actions' elements both sit directly under KEYBOARD.
  // The pad section has no common list.
  if (const XmlNode* keyboard = XmlFirstChildElement(root, "KEYBOARD")) {
    ForEachNumbered(XmlFirstChildElement(keyboard, "IGNORE_COMMON"), "IgnoreKey",
                    [&](const std::string& value) { lists.ignoreCommon.push_back(AtoiLike(value)); });
    ReadIgnoreSection(keyboard, kKeyboardActions, lists.keyboardIgnore);
  }
  ReadIgnoreSection(XmlFirstChildElement(root, "PAD"), kPadActions, lists.padIgnore);
  return true;
}

bool LoadInputCommonList(InputLists& lists, int resourceName) {
  // The document stays owned by doc until the lists have been read.
  XmlDocument doc = ParseResource(resourceName);
  return ReadInputCommonList(doc.get(), lists);
}

bool LoadInputIgnoreList(InputLists& lists, int resourceName) {
  XmlDocument doc = ParseResource(resourceName);
  return ReadInputIgnoreList(doc.get(), lists);
}

}  // namespace vlm
