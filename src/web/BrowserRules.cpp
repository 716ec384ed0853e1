/*
 * Stateless decision functions that the browser components consult for key filtering, context
 * menus, script-call text and the Internet Explorer zoom style.
 */
#include "web/BrowserRules.h"

#include <array>
#include <cstdio>

namespace vlm {
namespace {

// Windows virtual-key codes for Backspace, Left, Right and F5.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkF5 = 0x74;
constexpr uint32_t kMenuKindControl = 2;  // CONTEXT_MENU_CONTROL

}  // namespace

bool WebView2SwallowsKey(bool ctrlHeld, uint32_t virtualKey) {
  // Letter keys compare against uppercase ASCII, as letter virtual-key codes are; so Ctrl+R is
  // swallowed while Ctrl+C passes.
  return ctrlHeld && virtualKey != 'C' && virtualKey != 'V';
}

bool IESwallowsKey(uint32_t virtualKey, bool altHeld, bool ctrlHeld) {
  // These navigation keys are swallowed whatever modifiers are held.
  if (virtualKey == kVkF5 || virtualKey == kVkBack || virtualKey == kVkLeft || virtualKey == kVkRight) return true;
  if (altHeld) return true;
  // Unlike the WebView2 rule, Ctrl+C is swallowed here; only Ctrl+V passes.
  return ctrlHeld && virtualKey != 'V';
}

bool KeepWebView2MenuItem(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 7> kKept = {u"undo",  u"redo",  u"cut",
                                                               u"copy",  u"paste", u"pasteAndMatchStyle",
                                                               u"selectAll"};
  // The match is exact and case-sensitive.
  for (auto kept : kKept) {
    if (name == kept) return true;
  }
  return false;
}

bool IEShowsContextMenu(uint32_t menuKind) { return menuKind == kMenuKindControl; }

std::optional<std::u16string> JoinScriptArguments(const std::vector<std::optional<std::u16string>>& arguments) {
  std::u16string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    // One bad argument rejects the whole call; the limit applies to each argument, not to the
    // joined text.
    if (!argument || argument->size() > kMaxScriptArgumentChars) return std::nullopt;
    // ["a","b"] gives "a,b"; an empty argument list gives an empty string, not nullopt.
    if (i > 0) text += u',';
    text += *argument;
  }
  return text;
}

std::optional<std::u16string> ExternalLinkTarget(std::u16string_view text) {
  constexpr std::u16string_view kLink = u"link=";
  const size_t at = text.find(kLink);
  if (at == std::u16string_view::npos) return std::nullopt;
  std::u16string target(text.substr(0, at));
  target += text.substr(at + kLink.size());
  return target;
}

std::string ZoomStyleText(int32_t zoomPercent) {
  char text[64];
  // Dividing by 100.0 keeps fractions (150 gives 1.500000); snprintf truncates to the 64-byte
  // buffer rather than overflowing it.
  std::snprintf(text, sizeof text, "zoom:%f", static_cast<double>(zoomPercent) / 100.0);
  return text;
}

}  // namespace vlm
