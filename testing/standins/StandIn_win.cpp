// A stand-in for one of the installation's other programs (the game, the offline mode, the
// configuration tools, the movie player, the update program). It records what the launcher gave
// it, one JSON object a line, to "<program>.log" in its own folder:
//   {"program":..., "commandLine":..., "cwd":..., "token":..., "tokenValid":..., "launcherMutexFree":...}
// The update program stand-in (vlmBoot) then plays a scenario of messages to the launcher window.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/InstanceControl.h"
#include "core/Paths.h"
#include "app/StartupToken.h"
#include "config/GameConfig.h"
#include "base/Utf.h"
#include "platform/Handles_win.h"

namespace {
using vlm::win::U16;

// Every logged text field goes through this, so the log file is UTF-8 throughout.
std::string Utf8(const std::u16string& s) { return vlm::Utf16ToUtf8(s); }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Returns the executable's folder with its trailing separator. If the path has no separator,
// find_last_of gives npos, npos + 1 wraps to 0, and the result is empty.
std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

void AppendLog(const std::string& line) {
  // Adjacent literals concatenate, so the leading L"" widens the narrow VLM_STANDIN_NAME literal;
  // the same macro then serves the narrow JSON records.
  std::wstring file = ModuleFolder() + L"" VLM_STANDIN_NAME L".log";
  // FILE_APPEND_DATA puts every write at the end of the file, and OPEN_ALWAYS creates the file on
  // the first record. The share flags let other processes read or append while it is open.
  HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  // A log that cannot be opened drops the record without reporting anything.
  if (h == INVALID_HANDLE_VALUE) return;
  std::string data = line + "\n";
  DWORD written = 0;
  ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  ::CloseHandle(h);
}

// Returns the text after the prefix for the first argument that starts with it, or an empty string
// if none does. rfind(prefix, 0) only matches at position 0.
std::u16string Arg(const std::vector<std::u16string>& args, const std::u16string& prefix) {
  for (const auto& a : args)
    if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  return u"";
}

// --- the update program's scenario ------------------------------------------------------------
HWND ownWindow = nullptr;
// Set by BootProc when message 0xBE6 arrives, and cleared by each ping command before it posts.
bool ponged = false;

LRESULT CALLBACK BootProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == 0xBE6) ponged = true;
  return ::DefWindowProcW(h, m, w, l);
}

// Dispatches this thread's messages for about ms milliseconds, waking at least every 10 ms. It
// stops early as soon as ponged is set.
void Pump(DWORD ms) {
  const DWORD end = ::GetTickCount() + ms;
  // The do-while makes at least one dispatch pass, even when ms is 0.
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ponged) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (::GetTickCount() < end);
}

// Sends the text by WM_COPYDATA with a 5-second timeout. The local copy supplies the non-const
// pointer that lpData needs, and wParam carries this program's window handle.
void CopyData(HWND target, const std::u16string& text) {
  std::u16string data = text;
  COPYDATASTRUCT cds{};
  cds.dwData = 0;
  // The size counts the terminating NUL, so 3 characters give (3 + 1) * 2 = 8 bytes.
  cds.cbData = static_cast<DWORD>((data.size() + 1) * sizeof(char16_t));
  cds.lpData = data.data();
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(ownWindow), reinterpret_cast<LPARAM>(&cds),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

// Used only when vlmBoot.scenario cannot be opened beside the executable. It holds one command per
// line.
const char* kDefaultScenario =
    "copydata 更新データを確認しています…\n"
    "post 0xbd3 0 0\n"
    "ping\n"
    "post 0xbe7 0 0\n"
    "progress 0 100 10 150\n"
    "copydata 更新が完了しました。\n"
    "post 0xbd4 0 0\n"
    "sleep 300\n"
    "post 0xc35 1 0\n";

// Reads the whole file as raw bytes. An existing but empty file gives an empty scenario, not the
// default.
std::string ReadScenario() {
  const std::wstring path = ModuleFolder() + L"vlmBoot.scenario";
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kDefaultScenario;
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  ::CloseHandle(h);
  return data;
}

// Base 0 accepts decimal, 0x-prefixed hex, and octal with a leading 0, so "010" is 8. An empty or
// non-numeric string gives 0.
unsigned long Number(const std::string& s) { return std::strtoul(s.c_str(), nullptr, 0); }

// Creates a window to receive replies, then runs one command per scenario line. It returns 1 if
// the target window disappears, otherwise 0 after the last line.
int RunUpdateScenario(HWND target) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &BootProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VLMBootStandIn";
  ::RegisterClassExW(&wc);
  // HWND_MESSAGE makes the window message-only and invisible. Its handle is what ping and copydata
  // pass as wParam.
  ownWindow = ::CreateWindowExW(0, wc.lpszClassName, L"vlmBoot", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  std::istringstream lines(ReadScenario());
  std::string line;
  while (std::getline(lines, line)) {
    // Dropping a trailing CR lets scenario files with CRLF line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and # comments are skipped before the window check and are not logged.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    // The check runs before every command, so a launcher that closes mid-scenario ends the run
    // with exit code 1.
    if (!::IsWindow(target)) {
      AppendLog("{\"program\":\"vlmBoot\",\"event\":\"window gone\"}");
      return 1;
    }
    if (cmd == "sleep") {
      std::string ms;
      words >> ms;
      Pump(Number(ms));
    } else if (cmd == "copydata") {
      std::string text;
      // Takes the rest of the line after the command and removes only one leading space, so any
      // further spacing survives.
      std::getline(words, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      CopyData(target, vlm::Utf8ToUtf16(text));
    } else if (cmd == "post" || cmd == "send") {
      std::string m, w, l;
      words >> m >> w >> l;
      if (cmd == "post")
        ::PostMessageW(target, Number(m), Number(w), static_cast<LPARAM>(std::strtol(l.c_str(), nullptr, 0)));
      else
        ::SendMessageTimeoutW(target, Number(m), Number(w), std::strtol(l.c_str(), nullptr, 0), SMTO_ABORTIFHUNG, 5000, nullptr);
    } else if (cmd == "ping") {
      // Cleared first, so a reply left over from an earlier ping does not count.
      ponged = false;
      ::PostMessageW(target, 0xBE5, reinterpret_cast<WPARAM>(ownWindow), 0);
      // Waits up to 5 seconds, returning as soon as the reply sets ponged.
      Pump(5000);
      AppendLog(std::string("{\"program\":\"vlmBoot\",\"event\":\"") + (ponged ? "pong" : "no pong") + "\"}");
    } else if (cmd == "progress") {
      // progress FROM TO STEP DELAY_MS: 0xbd1 with each percentage
      std::string a, b, s, d;
      words >> a >> b >> s >> d;
      // The range is inclusive, and a step of 0 or a missing step counts as 1. For example,
      // "progress 0 100 10 150" posts 0, 10, …, 100 (eleven messages), pumping for 150 ms after
      // each.
      for (unsigned long p = Number(a); p <= Number(b); p += Number(s) ? Number(s) : 1) {
        ::PostMessageW(target, 0xBD1, p, 0);
        Pump(Number(d));
      }
    }
    // Every executed line is logged as an event, whether or not its command was recognised.
    AppendLog("{\"program\":\"vlmBoot\",\"event\":" + JsonString(line) + "}");
  }
  return 0;
}

// The first-run configuration tool writes the launcher-wide environment option file with the
// defaults, changed by "Key=Word" lines of "VLMConfigMini.settings" beside it when there is one.
void WriteFirstRunEnvironment() {
  vlm::GameConfig config;
  config.currentPosition = -1;
  config.SetEnvironmentDefaults();
  const std::wstring settings = ModuleFolder() + L"VLMConfigMini.settings";
  HANDLE h = ::CreateFileW(settings.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    std::string data;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    ::CloseHandle(h);
    std::istringstream lines(data);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Each line splits at its first '='. The key is compared with every entry of kEnvKeyNames,
      // and a word that VocabularyPosition rejects (a negative result) leaves that key's default
      // in place. Lines without '=' are ignored.
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      for (int k = 0; k < vlm::kEnvKeyCount; ++k)
        if (vlm::kEnvKeyNames[k] == line.substr(0, eq)) {
          const int position = vlm::VocabularyPosition(line.substr(eq + 1));
          if (position >= 0) config.Env(static_cast<vlm::EnvKey>(k)) = position;
        }
    }
  }
  // The folders are created before saving, so the save has somewhere to write.
  vlm::EnsureFolder(vlm::PlayerFolder(-1) + "save/Conf/");
  vlm::EnsureFolder(vlm::PlayerFolder(-1) + "save/OfflineConf/");
  // Whether the save succeeded is only logged; the exit code stays 0.
  const bool saved = config.SaveEnvironmentOption();
  AppendLog(std::string("{\"program\":\"VLMConfigMini\",\"event\":\"environment ") + (saved ? "written" : "not written") + "\"}");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const std::u16string commandLine = U16(::GetCommandLineW());
    const auto args = vlm::SplitCommandLine(commandLine);
    // GetCurrentDirectoryA returns the ANSI-code-page path, which JsonString escapes byte for
    // byte.
    char cwd[MAX_PATH * 2] = {};
    ::GetCurrentDirectoryA(sizeof cwd, cwd);
    const std::u16string token = Arg(args, u"-StartupToken=");
    // An empty token counts as invalid without calling the checker. Otherwise it is judged against
    // the current timeGetTime value.
    const bool tokenValid = !token.empty() && vlm::IsValidStartupToken(vlm::U16ToAscii(token), ::timeGetTime());
    // Whether the launcher gave up its mutexes before starting us.
    auto probe = vlm::AcquireNamedMutex(vlm::kLauncherMutexName, vlm::MutexRetry::Once);
    const bool launcherFree = probe != nullptr;
    vlm::ReleaseAndClose(probe);
    std::string record = std::string("{\"program\":\"") + VLM_STANDIN_NAME + "\"";
    record += ",\"commandLine\":" + JsonString(Utf8(commandLine));
    record += ",\"cwd\":" + JsonString(cwd);
    record += ",\"token\":" + JsonString(Utf8(token));
    record += std::string(",\"tokenValid\":") + (tokenValid ? "true" : "false");
    record += std::string(",\"launcherMutexFree\":") + (launcherFree ? "true" : "false");
    record += ",\"sessionId\":" + JsonString(Utf8(Arg(args, u"-SessionID=")));
    record += "}";
    AppendLog(record);

    const std::string name = VLM_STANDIN_NAME;
    // args[0] is the program path. vlmBoot expects "hidden" and the target window handle as the
    // next two arguments, and the handle is parsed with AtoiLike.
    if (name == "vlmBoot" && args.size() >= 3 && args[1] == u"hidden") {
      HWND target = reinterpret_cast<HWND>(static_cast<intptr_t>(vlm::AtoiLike(std::u16string_view(args[2]))));
      return RunUpdateScenario(target);
    }
    if (name == "VLMConfigMini" && args.size() >= 2 && args[1] == u"-FirstMode") WriteFirstRunEnvironment();
    if (name == "vlmTitle" || name == "VLMConfigMini") ::Sleep(300);  // the launcher waits for these
    return 0;
  } catch (...) {
    return 3;
  }
}
