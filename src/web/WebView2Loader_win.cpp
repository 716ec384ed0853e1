/*
 * Windows side of the loader. RegistryProbe reads the ClientState value from the 32-bit registry
 * view and checks files, and FindWebView2Runtime picks the runtime. The two entries then either
 * report that runtime's version or load its client library and forward the environment request to
 * its internal entry point. Every call searches the registry anew, and diagnostics go only to
 * debugger output.
 */
#include "web/WebView2Loader_win.h"

#include <objbase.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "web/WebView2Loader.h"

namespace vlm::webview2 {
namespace {

// Longer values are no folder of a runtime.
constexpr DWORD kMaxValueBytes = 32 * 1024;

// Reinterprets char16_t text as wchar_t, relying on wchar_t being 16-bit UTF-16 on Windows; the
// pointer is valid only while text lives.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The loader's only output: the debugger's.
void Debug(const std::u16string& text) {
  const std::u16string line = u"VLMLauncher: WebView2 loader: " + text + u"\n";
  ::OutputDebugStringW(W(line));
}

class RegistryProbe final : public WebView2Probe {
 public:
  std::optional<std::vector<uint8_t>> ReadFolderValue(RegistryHive hive) override {
    HKEY root = hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY key = nullptr;
    // KEY_WOW64_32KEY selects the 32-bit view whether the process is 32- or 64-bit.
    if (::RegOpenKeyExW(root, W(kWebView2ClientStateKey), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> result;
    DWORD type = 0;
    DWORD bytes = 0;
    // This first query passes no buffer, so it only reports the type and the size in bytes.
    if (::RegQueryValueExW(key, W(kWebView2FolderValue), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && bytes <= kMaxValueBytes) {
      std::vector<uint8_t> data(bytes);
      DWORD got = bytes;
      // The value can change between the two queries, so the type is checked again and got must
      // still fit the buffer; a zero size passes a null buffer.
      if (::RegQueryValueExW(key, W(kWebView2FolderValue), nullptr, &type, data.empty() ? nullptr : data.data(),
                             &got) == ERROR_SUCCESS &&
          type == REG_SZ && got <= data.size()) {
        // The second read may return fewer bytes than first reported, so the vector is trimmed to
        // what was written.
        data.resize(got);
        result = std::move(data);
      }
    }
    ::RegCloseKey(key);
    return result;
  }
  bool FileExists(const std::u16string& path) override {
    const DWORD attributes = ::GetFileAttributesW(W(path));
    // A directory carrying the library's name does not count as the library.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
};

std::optional<WebView2Runtime> FindInstalledRuntime() {
  RegistryProbe probe;
  std::optional<WebView2Runtime> runtime = FindWebView2Runtime(probe);
  if (!runtime) Debug(u"no usable WebView2 runtime installed");
  return runtime;
}

// The client library's entry: (check for a running instance, runtime kind (0: installed),
// user data folder, environment options, completion handler).
using CreateInternal = HRESULT(STDAPICALLTYPE*)(bool, int, PCWSTR, IUnknown*,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

}  // namespace

HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  // A caller-given folder is refused; *version has already been set to null.
  if (browserExecutableFolder) return E_INVALIDARG;  // only the installed runtime is looked for
  const std::optional<WebView2Runtime> runtime = FindInstalledRuntime();
  if (!runtime) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // The +1 copies the terminator too: "130.0.2849.80" has 13 characters, giving 28 bytes.
  const size_t bytes = (runtime->version.size() + 1) * sizeof(char16_t);
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, runtime->version.c_str(), bytes);
  *version = copy;
  return S_OK;
}

HRESULT CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                 IUnknown* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  if (browserExecutableFolder) return E_INVALIDARG;
  const std::optional<WebView2Runtime> runtime = FindInstalledRuntime();
  if (!runtime) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // Loaded for every request and never unloaded: the environments it makes live in it. A failed
  // load is not remembered, so a runtime repaired meanwhile is found by the next request.
  HMODULE library = ::LoadLibraryExW(W(runtime->clientLibrary), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    const DWORD error = ::GetLastError();
    // std::to_wstring's text is reinterpreted as char16_t, again relying on 16-bit wchar_t.
    Debug(u"cannot load " + runtime->clientLibrary + u" (error " +
          std::u16string(reinterpret_cast<const char16_t*>(std::to_wstring(error).c_str())) + u")");
    // HRESULT_FROM_WIN32(0) would be S_OK, so a missing error code falls back to
    // ERROR_MOD_NOT_FOUND to keep the call failing.
    return HRESULT_FROM_WIN32(error ? error : ERROR_MOD_NOT_FOUND);
  }
  auto create = reinterpret_cast<CreateInternal>(
      reinterpret_cast<void*>(::GetProcAddress(library, "CreateWebViewEnvironmentWithOptionsInternal")));
  // Nothing from the library is in use yet, so it is freed before returning.
  if (!create) {
    Debug(u"the runtime's client library has no environment entry");
    ::FreeLibrary(library);
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  }
  // Per the CreateInternal signature, this checks for a running instance and asks for the
  // installed runtime kind (0). The handler may run after this returns.
  const HRESULT hr = create(true, 0, userDataFolder, options, handler);
  if (FAILED(hr)) Debug(u"the runtime refused the environment request");
  return hr;
}

}  // namespace vlm::webview2
