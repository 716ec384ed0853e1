// The HTTPS transport of the Windows build: WinINet, the way the launcher has always made its
// service requests (system proxy settings, port from the deployment, never from or into the
// cache, certificate checks as Windows does them), with the limits of HttpTransport.h: step
// time-outs, a time limit per request, reply caps, no redirects.
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>

#include "net/HttpTransport.h"

namespace vlm {
namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h = nullptr) : h_(h) {}
  ~InternetHandle() { Close(); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void Close() {
    if (h_) ::InternetCloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HINTERNET h_;
};

// The Content-Length header as a decimal number; 0 when it is missing or not a positive number.
uint64_t QueryContentLength(HINTERNET request) {
  wchar_t text[130] = {};  // 260 bytes
  DWORD size = sizeof text - sizeof(wchar_t);
  if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return 0;
  const wchar_t* p = text;
  while (*p == L' ' || *p == L'\t') ++p;
  uint64_t value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + uint64_t(*p - L'0');
    if (value > 0xFFFFFFFFull) return 0;  // no reply of the service comes near 4 GiB
  }
  return value;
}

// The HTTP status code of the reply; 0 when it cannot be read.
DWORD QueryStatusCode(HINTERNET request) {
  DWORD code = 0;
  DWORD size = sizeof code;
  if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr)) return 0;
  return code;
}

void SetStepTimeouts(HINTERNET h) {
  DWORD ms = kRequestStepTimeoutMs;
  ::InternetSetOptionW(h, INTERNET_OPTION_CONNECT_TIMEOUT, &ms, sizeof ms);
  ::InternetSetOptionW(h, INTERNET_OPTION_SEND_TIMEOUT, &ms, sizeof ms);
  ::InternetSetOptionW(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
}

class WinInetSession final : public HttpSession {
 public:
  explicit WinInetSession(HINTERNET internet) : internet_(internet) { SetStepTimeouts(internet_.get()); }

  HttpResponse Send(const HttpExchange& ex) override {
    if (ex.progress) ex.progress->Begin();
    const uint32_t started = RequestClockMs();
    auto late = [&] { return RequestClockMs() - started >= ex.timeLimitMs; };
    HttpResponse out;
    InternetHandle connection(::InternetConnectW(internet_.get(), W(ex.host), ex.port, nullptr, nullptr,
                                                 INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
      out.status = kHttpNoConnection;
      return out;
    }
    const std::u16string method(ex.method.begin(), ex.method.end());
    // Redirects are never followed: the service's replies come from the host asked, or not at all.
    InternetHandle request(::HttpOpenRequestW(connection.get(), W(method), W(ex.path), nullptr, nullptr, nullptr,
                                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                  INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT,
                                              0));
    if (!request) {
      out.status = kHttpNoRequest;
      return out;
    }
    SetStepTimeouts(request.get());
    BOOL sent;
    if (!ex.headers.empty() || !ex.body.empty()) {
      sent = ::HttpSendRequestA(request.get(), ex.headers.empty() ? nullptr : ex.headers.c_str(),
                                static_cast<DWORD>(ex.headers.size()),
                                ex.body.empty() ? nullptr : const_cast<char*>(ex.body.data()),
                                static_cast<DWORD>(ex.body.size()));
    } else {
      sent = ::HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0);
    }
    if (!sent || late()) {
      out.status = kHttpSendFailed;
      return out;
    }
    if (ex.progress) ex.progress->HeadersIn();
    const DWORD code = QueryStatusCode(request.get());
    const uint64_t length = QueryContentLength(request.get());
    if ((code >= 300 && code < 400) || length == 0 || length > ex.maxBody) {
      out.status = kHttpNoBody;
      return out;
    }
    out.contentLength = length;
    // Read what the connection says has arrived, never more than the announced length, and look
    // at the clock between reads. The reading ends with the announced length: a server that then
    // keeps the connection open costs nothing.
    char chunk[16384];
    while (out.body.size() < length) {
      if (late()) break;
      DWORD available = 0;
      if (!::InternetQueryDataAvailable(request.get(), &available, 0, 0) || available == 0) break;
      const uint64_t room = length - out.body.size();
      DWORD ask = available < sizeof chunk ? available : DWORD(sizeof chunk);
      if (ask > room) ask = DWORD(room);
      DWORD got = 0;
      if (!::InternetReadFile(request.get(), chunk, ask, &got) || got == 0) break;
      out.body.append(chunk, got < ask ? got : ask);
    }
    if (out.body.size() < length) {  // cut short, failed or late: no body
      out.status = kHttpNoBody;
      out.contentLength = 0;
      out.body.clear();
      return out;
    }
    // Handles close request first, then the connection; the session lives on with this object.
    request.Close();
    connection.Close();
    return out;
  }

 private:
  InternetHandle internet_;
};

class WinInetTransport final : public HttpTransport {
 public:
  std::unique_ptr<HttpSession> OpenSession(std::u16string_view agent) override {
    const std::u16string name(agent);
    HINTERNET h = ::InternetOpenW(W(name), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!h) return nullptr;
    return std::make_unique<WinInetSession>(h);
  }
};

}  // namespace

HttpTransport& DefaultHttpTransport() {
  static WinInetTransport transport;
  return transport;
}

}  // namespace vlm
