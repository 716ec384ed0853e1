#pragma once
// The two input lists built into the launcher as "xml" resources: which other actions share the
// key of a configurable action (the common list, 165) and which keys an action may never take
// (the ignore list, 166). Filled once at start-up, then only read.
#include <array>
#include <vector>

#include "config/KeyConfig.h"

namespace vlm {

struct XmlNode;

struct InputLists {
  // Per keyboard / pad configurable action: positions of the actions that share its assignment.
  std::array<std::vector<int>, kKeyboardActionCount> keyboardCommon;
  std::array<std::vector<int>, kPadActionCount> padCommon;
  // Keyboard codes no action may take, and per configurable action the codes it may not take.
  std::vector<int> ignoreCommon;
  std::array<std::vector<int>, kKeyboardActionCount> keyboardIgnore;
  std::array<std::vector<int>, kPadActionCount> padIgnore;
};

// Fill the lists from a parsed document. False without the root element (INPUT_COMMON_LIST or
// INPUT_IGNORE_LIST); missing sections and action elements leave their lists as they are.
// Names that are no action are skipped.
bool ReadInputCommonList(const XmlNode* document, InputLists& lists);
bool ReadInputIgnoreList(const XmlNode* document, InputLists& lists);

// The same from the program's own resource of type "xml" with that number. False when the
// resource is missing or empty, or the text gives no document or no root element.
bool LoadInputCommonList(InputLists& lists, int resourceName);
bool LoadInputIgnoreList(InputLists& lists, int resourceName);

}  // namespace vlm
