#pragma once
// The seven pages the launcher can show, built once from the deployment's host names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vlm {

inline constexpr int32_t kPageTableSize = 7;

// The address of a page kind; nullopt for kinds outside 0..6 (PageNone included).
std::optional<std::u16string_view> PageAddress(int32_t pageKind);

// The address a browser loads: the page address, then "?" and the query when one is given; the
// WebView2 browser also appends "&lv=2" after a query. nullopt for kinds outside the table.
enum class QuerySuffix { None, WebView2 };
std::optional<std::u16string> RequestAddress(int32_t pageKind, const char* query, QuerySuffix suffix);

}  // namespace vlm
