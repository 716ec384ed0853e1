#pragma once
// The least of a WebView2 loader: finding an installed runtime and creating the browser
// environment (through WebView2Loader.dll beside the launcher when it is there).
#include <string_view>

namespace vlm {

// A runtime version read from the registry counts only when it is present and not "0.0.0.0"
// (what an uninstalled runtime leaves behind).
bool IsUsableRuntimeVersion(std::u16string_view version);

}  // namespace vlm
