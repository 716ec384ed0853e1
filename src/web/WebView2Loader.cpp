/*
 * Finds an installed WebView2 runtime from the versioned folder that the registry records. For
 * each hive in turn, the raw value bytes are turned into UTF-16 text. The folder's last component
 * is then parsed as a four-part version and compared with the minimum, and the client library path
 * beside it must exist. All registry and file access goes through WebView2Probe, so the search can
 * run against a fake probe.
 */
#include "web/WebView2Loader.h"

namespace vlm {

std::optional<WebView2Version> ParseWebView2Version(std::u16string_view text) {
  WebView2Version version = {};
  size_t part = 0;
  size_t pos = 0;
  while (true) {
    // This check runs at the start of every part, so a fifth number fails: "1.2.3.4.5" is rejected
    // once the dot after 4 has been consumed.
    if (part >= version.size()) return std::nullopt;
    const size_t start = pos;
    uint64_t value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
      value = value * 10 + static_cast<uint64_t>(text[pos] - u'0');
      // Checked after each digit, so value stays below 10 * 0xFFFFFFFF + 10 and cannot wrap 64
      // bits; "4294967296" fails here.
      if (value > 0xFFFFFFFFull) return std::nullopt;
      ++pos;
    }
    // This also catches a trailing or doubled dot: "1.2.3." loops again with pos at the end and
    // reads no digits.
    if (pos == start) return std::nullopt;  // an empty number, or a character that is no digit
    version[part++] = static_cast<uint32_t>(value);
    if (pos == text.size()) break;
    if (text[pos] != u'.') return std::nullopt;
    ++pos;
  }
  // Too few parts fail here, e.g. "1.2.3" stops with part == 3.
  if (part != version.size()) return std::nullopt;
  return version;
}

std::u16string_view LastPathComponent(std::u16string_view folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
  const size_t slash = folder.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? folder : folder.substr(slash + 1);
}

std::u16string RegistryStringFromBytes(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Stopping at i + 1 drops an odd last byte: 5 bytes give at most two characters.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

std::u16string WebView2ClientLibraryPath(std::u16string_view folder) {
  std::u16string path(folder);
  if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) path.push_back(u'\\');
  path += kWebView2ClientLibrary;
  return path;
}

std::optional<WebView2Runtime> FindWebView2Runtime(WebView2Probe& probe) {
  for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
    const std::optional<std::vector<uint8_t>> raw = probe.ReadFolderValue(hive);
    if (!raw) continue;
    const std::u16string folder = RegistryStringFromBytes(*raw);
    const std::u16string_view name = LastPathComponent(folder);
    const std::optional<WebView2Version> version = ParseWebView2Version(name);
    // A version of 0.0.0.0 is what an uninstalled or broken runtime leaves behind.
    if (!version || *version == WebView2Version{0, 0, 0, 0} || *version < kMinimumWebView2Version) continue;
    std::u16string library = WebView2ClientLibraryPath(folder);
    if (!probe.FileExists(library)) continue;
    // name views into the local folder string, so it is copied into its own string.
    return WebView2Runtime{folder, std::u16string(name), std::move(library)};
  }
  return std::nullopt;
}

}  // namespace vlm
