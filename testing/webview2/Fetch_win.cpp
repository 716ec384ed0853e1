/*
 * Sends one HTTP or HTTPS request through WinINet and gathers the status, reason phrase, headers
 * and body into a FetchResponse. Fetch splits the address with InternetCrackUrlW, then opens a
 * session, a connection and a request handle in that order. Each handle is held by a Handle, so
 * every return path closes them. It sends the caller's headers and body, then queries the status
 * and the raw header block and reads the body. ParseRawHeaders turns that block into name/value
 * pairs, which HeaderValue and HasHeader search case-insensitively.
 */
#include "Fetch_win.h"

#include <windows.h>
#include <wininet.h>

#include <cctype>

#include "Runtime_win.h"

namespace webview2standin {
namespace {

// Body cap: 8 << 20 is 8,388,608 bytes (8 MiB); see the read loop in Fetch.
constexpr size_t kMaxContent = 8u << 20;

// Compares names byte by byte ignoring ASCII case; the unsigned char cast keeps std::tolower
// defined for bytes above 0x7F.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Closes its WinINet handle when it leaves scope; Fetch declares session, connection and request
// in that order, so they close in reverse, request first.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) ::InternetCloseHandle(h);
  }
};

std::vector<HttpHeader> ParseRawHeaders(const std::string& raw, std::string& reason) {
  std::vector<HttpHeader> headers;
  size_t start = 0;
  bool first = true;
  while (start < raw.size()) {
    size_t end = raw.find("\r\n", start);
    if (end == std::string::npos) end = raw.size();
    const std::string line = raw.substr(start, end - start);
    start = end + 2;
    if (first) {  // the status line: "HTTP/1.1 200 OK"
      first = false;
      const size_t sp1 = line.find(' ');
      const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
      if (sp2 != std::string::npos) reason = line.substr(sp2 + 1);
      continue;
    }
    const size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    headers.push_back({line.substr(0, colon), value});
  }
  return headers;
}

}  // namespace

std::string HeaderValue(const std::vector<HttpHeader>& headers, const std::string& name) {
  for (const auto& h : headers) {
    if (SameName(h.name, name)) return h.value;
  }
  return {};
}

bool HasHeader(const std::vector<HttpHeader>& headers, const std::string& name) {
  for (const auto& h : headers) {
    if (SameName(h.name, name)) return true;
  }
  return false;
}

FetchResponse Fetch(const FetchRequest& request, const std::string& userAgent) {
  FetchResponse response;
  const std::wstring url = Wide(request.url);
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  wchar_t host[256] = {};
  wchar_t path[4096] = {};
  wchar_t extra[4096] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 4096;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 4096;
  // A parse failure and a scheme other than http or https both report
  // ERROR_INTERNET_UNRECOGNIZED_SCHEME, with ok left false.
  if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    response.error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    return response;
  }
  std::wstring object = std::wstring(path, parts.dwUrlPathLength) + std::wstring(extra, parts.dwExtraInfoLength);
  // A fragment never goes to the server.
  const size_t hash = object.find(L'#');
  if (hash != std::wstring::npos) object.resize(hash);
  if (object.empty()) object = L"/";

  Handle session;
  session.h = ::InternetOpenW(userAgent.empty() ? nullptr : Wide(userAgent).c_str(), INTERNET_OPEN_TYPE_DIRECT,
                              nullptr, nullptr, 0);
  if (!session.h) {
    response.error = ::GetLastError();
    return response;
  }
  Handle connection;
  connection.h = ::InternetConnectW(session.h, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (!connection.h) {
    response.error = ::GetLastError();
    return response;
  }
  // Redirects are not followed, so the caller sees each 3xx response; the other flags keep the
  // cache out of the exchange and suppress any dialog.
  DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  Handle http;
  http.h = ::HttpOpenRequestW(connection.h, Wide(request.method).c_str(), object.c_str(), nullptr, nullptr, nullptr,
                              flags, 0);
  if (!http.h) {
    response.error = ::GetLastError();
    return response;
  }
  std::wstring headerText;
  for (const auto& h : request.headers) {
    if (SameName(h.name, "User-Agent")) continue;  // sent as the agent
    headerText += Wide(h.name + ": " + h.value + "\r\n");
  }
  if (!::HttpSendRequestW(http.h, headerText.empty() ? nullptr : headerText.c_str(),
                          static_cast<DWORD>(headerText.size()),
                          request.body.empty() ? nullptr : const_cast<char*>(request.body.data()),
                          static_cast<DWORD>(request.body.size()))) {
    response.error = ::GetLastError();
    return response;
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  // If this query fails, status stays 0 while ok can still end up true.
  if (::HttpQueryInfoW(http.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    response.status = static_cast<int>(status);
  }
  DWORD rawBytes = 0;
  ::HttpQueryInfoW(http.h, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &rawBytes, nullptr);
  if (rawBytes > 0) {
    std::wstring raw(rawBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = rawBytes;
    if (::HttpQueryInfoW(http.h, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &got, nullptr)) {
      raw.resize(got / sizeof(wchar_t));
      response.headers = ParseRawHeaders(Utf8(raw), response.reason);
    }
  }
  char buffer[8192];
  DWORD got = 0;
  while (::InternetReadFile(http.h, buffer, sizeof buffer, &got) && got > 0) {
    // Once the next chunk would take the body past kMaxContent, reading stops and the body keeps
    // what was read so far; ok is still set.
    if (response.content.size() + got > kMaxContent) break;
    response.content.append(buffer, got);
  }
  response.ok = true;
  return response;
}

}  // namespace webview2standin
