#pragma once
// Our own WebView2 loader's portable half: where an installed runtime is, which one counts, and
// the path of its client library. The Windows half (WebView2Loader_win.cpp) reads the registry
// and the file system through the probe below and loads the library.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

// The Evergreen runtime's updater keeps the installed runtime's versioned folder as the string
// value "EBWebView" under this key (32-bit registry view).
inline constexpr char16_t kWebView2ClientStateKey[] =
    u"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr char16_t kWebView2FolderValue[] = u"EBWebView";
// The client library of a 32-bit process, below the versioned folder.
inline constexpr char16_t kWebView2ClientLibrary[] = u"EBWebView\\x86\\EmbeddedBrowserWebView.dll";

using WebView2Version = std::array<uint32_t, 4>;
// Runtimes older than this cannot host the launcher's browser.
inline constexpr WebView2Version kMinimumWebView2Version = {86, 0, 616, 0};

// "a.b.c.d": four decimal numbers (each fits 32 bits), nothing else. nullopt otherwise.
std::optional<WebView2Version> ParseWebView2Version(std::u16string_view text);
// The last component of a folder path ('\' or '/' separated; trailing separators ignored).
std::u16string_view LastPathComponent(std::u16string_view folder);
// A registry string's raw bytes (UTF-16LE, possibly without terminator, possibly of odd length)
// as text: up to the first NUL, an odd last byte dropped.
std::u16string RegistryStringFromBytes(const std::vector<uint8_t>& bytes);
// folder + "\" + the client library's relative path (no doubled separator).
std::u16string WebView2ClientLibraryPath(std::u16string_view folder);

// Where the registry and the file system are read. Hives in the order the loader asks them.
enum class RegistryHive { CurrentUser, LocalMachine };
class WebView2Probe {
 public:
  virtual ~WebView2Probe() = default;
  // The raw data of the string value "EBWebView" under the ClientState key in the hive, 32-bit
  // view; nullopt when the key or value is missing or is not a string.
  virtual std::optional<std::vector<uint8_t>> ReadFolderValue(RegistryHive hive) = 0;
  virtual bool FileExists(const std::u16string& path) = 0;
};

struct WebView2Runtime {
  std::u16string folder;         // the versioned folder, as the registry gives it
  std::u16string version;        // its last component, e.g. u"130.0.2849.80"
  std::u16string clientLibrary;  // folder\EBWebView\x86\EmbeddedBrowserWebView.dll
};

// HKEY_CURRENT_USER first, then HKEY_LOCAL_MACHINE: the first whose folder ends in a version of at
// least 86.0.616.0 (0.0.0.0 never counts) and holds the client library. nullopt: no runtime.
std::optional<WebView2Runtime> FindWebView2Runtime(WebView2Probe& probe);

}  // namespace vlm
