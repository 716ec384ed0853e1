#pragma once
// Shared pieces of the stand-in WebView2 runtime (Windows only): the log, the runtime's message
// window that delivers every completion and event later, behaviour switches, text conversions.
#include <windows.h>

#include <functional>
#include <string>

namespace webview2standin {

// C:\vlm-webview2: log.txt, commands.txt, behaviour.ini.
std::wstring ControlFolder();
// Appends one line to the log (line breaks inside it written as "\n").
void Log(const std::string& line);
// What a slot the launcher is not expected to call does: logs "NOTIMPL <Interface>::<Method>".
HRESULT NotImplemented(const char* signature);

std::string Utf8(const wchar_t* text, int length = -1);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
std::string Hex32(unsigned long value);
wchar_t* CoTaskCopy(const std::wstring& text);

// behaviour.ini value of a key ("" when absent); read once per process.
std::string Behaviour(const std::string& key);

// Runs the task later on the user-interface thread that made the first environment, from its
// message loop. Callable from any thread.
void Later(std::function<void()> task);
// Makes the runtime's message window on this thread (first call only) and starts polling the
// command file.
bool StartRuntimeThread();

}  // namespace webview2standin
