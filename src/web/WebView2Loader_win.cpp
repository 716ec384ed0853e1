#include "web/WebView2Loader_win.h"

#include <objbase.h>

#include <cstring>
#include <string>

#include "web/WebView2Loader.h"

namespace vlm::webview2 {
namespace {

// The Evergreen WebView2 runtime's product key.
constexpr wchar_t kRuntimeClientKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

void Debug(const wchar_t* text) { ::OutputDebugStringW(text); }

Runtime* g_runtime = nullptr;  // a fake put in place by a test; null: the installed runtime

// WebView2Loader.dll in the launcher's own folder, loaded once; null when it is not there.
HMODULE LoaderLibrary() {
  static HMODULE module = [] () -> HMODULE {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return nullptr;
    folder.resize(slash + 1);
    const std::wstring dll = folder + L"WebView2Loader.dll";
    if (::GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    HMODULE loaded = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loaded) Debug(L"VLMLauncher: WebView2Loader.dll could not be loaded\n");
    return loaded;
  }();
  return module;
}

template <typename F>
F LoaderEntry(const char* name) {
  HMODULE module = LoaderLibrary();
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

std::wstring ReadVersion(HKEY hive, REGSAM view) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(hive, kRuntimeClientKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return {};
  wchar_t value[64] = {};
  DWORD bytes = sizeof value - sizeof(wchar_t);  // room for a terminator the data may lack
  DWORD type = 0;
  std::wstring version;
  if (::RegQueryValueExW(key, L"pv", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
      type == REG_SZ) {
    version.assign(value, bytes / sizeof(wchar_t));
    while (!version.empty() && version.back() == L'\0') version.pop_back();
  }
  ::RegCloseKey(key);
  return version;
}

}  // namespace

HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  if (g_runtime) return g_runtime->GetVersion(version);
  using Entry = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
  if (auto entry = LoaderEntry<Entry>("GetAvailableCoreWebView2BrowserVersionString")) {
    return entry(browserExecutableFolder, version);
  }
  std::wstring found = ReadVersion(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  if (!IsUsableRuntimeVersion(std::u16string_view(reinterpret_cast<const char16_t*>(found.c_str()), found.size()))) {
    found = ReadVersion(HKEY_CURRENT_USER, 0);
  }
  if (!IsUsableRuntimeVersion(std::u16string_view(reinterpret_cast<const char16_t*>(found.c_str()), found.size()))) {
    Debug(L"VLMLauncher: no WebView2 runtime installed\n");
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  const size_t bytes = (found.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, found.c_str(), bytes);
  *version = copy;
  return S_OK;
}

HRESULT CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                 IUnknown* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (g_runtime) return g_runtime->CreateEnvironment(userDataFolder, handler);
  using Entry = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, IUnknown*,
                                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
  auto entry = LoaderEntry<Entry>("CreateCoreWebView2EnvironmentWithOptions");
  if (!entry) {
    Debug(L"VLMLauncher: no WebView2Loader.dll beside the launcher\n");
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  }
  return entry(browserExecutableFolder, userDataFolder, options, handler);
}

ScopedRuntime::ScopedRuntime(Runtime& runtime) : previous_(g_runtime) { g_runtime = &runtime; }
ScopedRuntime::~ScopedRuntime() { g_runtime = previous_; }

}  // namespace vlm::webview2
