#pragma once
// What the two browser components let through: keys, context menus, the text page script hands
// to the launcher, and the page style of the Internet Explorer browser.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

// WebView2 accelerator keys (key-down and system-key-down only): with Ctrl held everything but
// Ctrl+C and Ctrl+V is swallowed; without Ctrl nothing is.
bool WebView2SwallowsKey(bool ctrlHeld, uint32_t virtualKey);

// Internet Explorer key-down: F5, Backspace, Left and Right never reach the control; neither does
// anything with Alt held, nor anything with Ctrl held but Ctrl+V.
bool IESwallowsKey(uint32_t virtualKey, bool altHeld, bool ctrlHeld);

// WebView2 context menus: on images, audio and video no item stays; elsewhere only the editing
// commands do.
bool KeepWebView2MenuItem(std::u16string_view name);
// Internet Explorer context menus: the control's own menu only for edit controls (menu kind 2).
bool IEShowsContextMenu(uint32_t menuKind);

// The arguments of a call from page script ("user" host object, window.external.user): each is
// its string value, or nullopt when it is not a string.
inline constexpr size_t kMaxScriptArgumentChars = 1023;
// Joined with "," in argument-array order. nullopt when an argument is not a string or is longer
// than the limit: a cut address would open a page nobody asked for.
std::optional<std::u16string> JoinScriptArguments(const std::vector<std::optional<std::u16string>>& arguments);
// The text with its first "link=" deleted; nullopt when there is none (nothing is opened then).
std::optional<std::u16string> ExternalLinkTarget(std::u16string_view text);

// The body style of an Internet Explorer page at a zoom other than 100: "zoom:1.250000".
std::string ZoomStyleText(int32_t zoomPercent);

}  // namespace vlm
