#include "config/InputLists.h"

#include <string>

#include "base/Utf.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

namespace {

constexpr size_t kListValueBytes = 260;  // names are compared within 259 bytes

// Calls take(value) for prefix1, prefix2, ... until one is missing.
template <typename Take>
void ForEachNumbered(const XmlNode* element, std::string_view prefix, Take take) {
  if (!element) return;
  for (int n = 1;; ++n) {
    const std::string* value = XmlFindParam(element, "param", std::string(prefix) + std::to_string(n));
    if (!value) return;
    take(*value);
  }
}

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

template <size_t N>
void ReadIgnoreSection(const XmlNode* section, const std::array<int, N>& actions,
                       std::array<std::vector<int>, N>& lists) {
  if (!section) return;
  for (size_t i = 0; i < N; ++i) {
    const XmlNode* element = XmlFirstChildElement(section, kActionNames[actions[i]]);
    ForEachNumbered(element, "IgnoreKey", [&](const std::string& value) { lists[i].push_back(AtoiLike(value)); });
  }
}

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
  if (const XmlNode* keyboard = XmlFirstChildElement(root, "KEYBOARD")) {
    ForEachNumbered(XmlFirstChildElement(keyboard, "IGNORE_COMMON"), "IgnoreKey",
                    [&](const std::string& value) { lists.ignoreCommon.push_back(AtoiLike(value)); });
    ReadIgnoreSection(keyboard, kKeyboardActions, lists.keyboardIgnore);
  }
  ReadIgnoreSection(XmlFirstChildElement(root, "PAD"), kPadActions, lists.padIgnore);
  return true;
}

bool LoadInputCommonList(InputLists& lists, int resourceName) {
  XmlDocument doc = ParseResource(resourceName);
  return ReadInputCommonList(doc.get(), lists);
}

bool LoadInputIgnoreList(InputLists& lists, int resourceName) {
  XmlDocument doc = ParseResource(resourceName);
  return ReadInputIgnoreList(doc.get(), lists);
}

}  // namespace vlm
