#include "Runtime_win.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace webview2standin {

void RunCommand(const std::string& line);  // StandIn_win.cpp

namespace {

// A private message number in the WM_APP range; one is posted per queued task.
constexpr UINT kTaskMessage = WM_APP + 0x51;
constexpr UINT_PTR kCommandTimer = 1;
constexpr UINT kCommandPollMs = 100;

// g_taskLock guards g_tasks and g_window together.
std::mutex g_taskLock;
std::deque<std::function<void()>> g_tasks;
HWND g_window = nullptr;
std::mutex g_logLock;
// Offset in commands.txt up to which bytes have been read, and the tail after the last '\n' still
// waiting for its line end; only StartRuntimeThread and the timer touch them.
long long g_commandOffset = 0;
std::string g_commandPartial;

// The task is moved out under the lock and run after releasing it, so a task may call Later
// without deadlocking; a throwing task is logged and does not stop later ones.
void RunOneTask() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(g_taskLock);
    if (g_tasks.empty()) return;
    task = std::move(g_tasks.front());
    g_tasks.pop_front();
  }
  try {
    task();
  } catch (...) {
    Log("Error a task threw");
  }
}

std::wstring CommandFile() { return ControlFolder() + L"\\commands.txt"; }

// 0 when the file is missing or its attributes cannot be read.
long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// New complete lines of the command file, each run once, in order.
void PollCommands() {
  // Opened on each poll with sharing that lets the writer keep appending, truncate or delete the
  // file while it is read.
  HANDLE file = ::CreateFileW(CommandFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(file, &size);
  if (size.QuadPart < g_commandOffset) {  // the file was emptied: start again from its beginning
    g_commandOffset = 0;
    g_commandPartial.clear();
  }
  std::string fresh;
  // Reads from the saved offset to the end, advancing the offset by the bytes actually read.
  if (size.QuadPart > g_commandOffset) {
    LARGE_INTEGER at;
    at.QuadPart = g_commandOffset;
    ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      fresh.append(buffer, got);
      g_commandOffset += got;
    }
  }
  ::CloseHandle(file);
  if (fresh.empty()) return;
  // Text after the last '\n' waits in g_commandPartial until a later poll completes it, so a line
  // written in two pieces runs once, whole; a trailing '\r' is dropped and empty lines are
  // ignored.
  g_commandPartial += fresh;
  size_t start = 0;
  std::deque<std::string> lines;
  while (true) {
    const size_t nl = g_commandPartial.find('\n', start);
    if (nl == std::string::npos) break;
    std::string line = g_commandPartial.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = nl + 1;
  }
  g_commandPartial.erase(0, start);
  // Lines run only after the file is closed; each is logged before it runs, and an exception from
  // one does not skip the rest.
  for (const auto& line : lines) {
    Log("Command " + line);
    try {
      RunCommand(line);
    } catch (...) {
      Log("CommandError the command threw");
    }
  }
}

LRESULT CALLBACK RuntimeWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kTaskMessage) {
    RunOneTask();
    return 0;
  }
  if (msg == WM_TIMER && wp == kCommandTimer) {
    PollCommands();
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// Parses key=value lines: lines starting with '#', ';' or '[' are skipped, spaces around '=' and
// trailing line ends are trimmed, and a repeated key keeps its last value. A line longer than 1023
// bytes reaches fgets in pieces.
std::map<std::string, std::string> ReadBehaviour() {
  std::map<std::string, std::string> values;
  FILE* f = _wfopen((ControlFolder() + L"\\behaviour.ini").c_str(), L"rb");
  if (!f) return values;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string key = text.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = text.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    values[key] = value;
  }
  std::fclose(f);
  return values;
}

}  // namespace

std::wstring ControlFolder() { return L"C:\\vlm-webview2"; }

// Line breaks are escaped as \n and \r so each entry stays one line, and the lock keeps entries
// from different threads whole. The folder is created and the file opened on every call; if
// opening fails, the entry is dropped.
void Log(const std::string& line) {
  std::string text;
  text.reserve(line.size() + 1);
  for (char c : line) {
    if (c == '\n') text += "\\n";
    else if (c == '\r') text += "\\r";
    else text.push_back(c);
  }
  text.push_back('\n');
  std::lock_guard<std::mutex> lock(g_logLock);
  ::CreateDirectoryW(ControlFolder().c_str(), nullptr);
  HANDLE file = ::CreateFileW((ControlFolder() + L"\\log.txt").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

// Logs "NOTIMPL" with the method name cut out of the signature: the text before '(', after its
// last space, without the "vlm::webview2::" prefix. A null signature logs "?".
HRESULT NotImplemented(const char* signature) {
  // "virtual HRESULT vlm::webview2::ICoreWebView2::get_Source()" -> "ICoreWebView2::get_Source"
  std::string name(signature ? signature : "?");
  const size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  const size_t space = name.rfind(' ');
  if (space != std::string::npos) name.erase(0, space + 1);
  const std::string ns = "vlm::webview2::";
  if (name.rfind(ns, 0) == 0) name.erase(0, ns.size());
  Log("NOTIMPL " + name);
  return E_NOTIMPL;
}

// A negative length means null-terminated input, whose converted terminator is then removed; a
// failed conversion gives an empty string.
std::string Utf8(const wchar_t* text, int length) {
  if (!text) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

std::string Utf8(const std::wstring& text) { return text.empty() ? std::string() : Utf8(text.c_str(), static_cast<int>(text.size())); }

// Converts exactly utf8.size() bytes; empty when the conversion fails.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int chars = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (chars <= 0) return {};
  std::wstring out(static_cast<size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), chars);
  return out;
}

// Eight zero-padded lower-case hex digits: 255 gives "0x000000ff".
std::string Hex32(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", value);
  return text;
}

// Copies the text and its terminator into CoTaskMemAlloc memory, which the receiver frees with
// CoTaskMemFree; null when allocation fails.
wchar_t* CoTaskCopy(const std::wstring& text) {
  auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

std::string Behaviour(const std::string& key) {
  // behaviour.ini is read on the first call only, so later edits are not seen; a missing file or
  // key gives an empty string.
  static const std::map<std::string, std::string> values = ReadBehaviour();
  const auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

// Before StartRuntimeThread has published the window, the task just waits in the queue; the post
// itself happens outside the lock.
void Later(std::function<void()> task) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_taskLock);
    g_tasks.push_back(std::move(task));
    window = g_window;
  }
  if (window) ::PostMessageW(window, kTaskMessage, 0, 0);
}

bool StartRuntimeThread() {
  if (g_window) return true;
  // Takes the module that contains RuntimeWindowProc, so the class is registered for this module
  // even when it is loaded as a library.
  HINSTANCE instance = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&RuntimeWindowProc), &instance);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RuntimeWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"VLMWebView2Runtime";
  ::RegisterClassExW(&wc);
  // HWND_MESSAGE makes a message-only window: never shown, yet it still receives posted messages
  // and timer ticks.
  HWND window = ::CreateWindowExW(0, L"VLMWebView2Runtime", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!window) return false;
  // Lines already in the command file belong to earlier programs: only new ones are run.
  g_commandOffset = FileSize(CommandFile());
  ::SetTimer(window, kCommandTimer, kCommandPollMs, nullptr);
  // Publishing g_window and counting the queue under one lock gives each task exactly one message:
  // tasks queued earlier are posted here, later ones by Later itself.
  size_t pending = 0;
  {
    std::lock_guard<std::mutex> lock(g_taskLock);
    g_window = window;
    pending = g_tasks.size();
  }
  for (size_t i = 0; i < pending; ++i) ::PostMessageW(window, kTaskMessage, 0, 0);
  return true;
}

}  // namespace webview2standin
