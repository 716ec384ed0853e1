// The HTTPS transport of the Windows build: WinINet, the way the launcher has always made its
// service requests (system proxy settings, port from the deployment, never from or into the
// cache, certificate checks as Windows does them).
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

class WinInetSession final : public HttpSession {
 public:
  explicit WinInetSession(HINTERNET internet) : internet_(internet) {}

  HttpResponse Send(const HttpExchange& ex) override {
    HttpResponse out;
    InternetHandle connection(::InternetConnectW(internet_.get(), W(ex.host), ex.port, nullptr, nullptr,
                                                 INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
      out.status = kHttpNoConnection;
      return out;
    }
    const std::u16string method(ex.method.begin(), ex.method.end());
    InternetHandle request(::HttpOpenRequestW(connection.get(), W(method), W(ex.path), nullptr, nullptr, nullptr,
                                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                  INTERNET_FLAG_SECURE,
                                              0));
    if (!request) {
      out.status = kHttpNoRequest;
      return out;
    }
    BOOL sent;
    if (!ex.headers.empty() || !ex.body.empty()) {
      sent = ::HttpSendRequestA(request.get(), ex.headers.empty() ? nullptr : ex.headers.c_str(),
                                static_cast<DWORD>(ex.headers.size()),
                                ex.body.empty() ? nullptr : const_cast<char*>(ex.body.data()),
                                static_cast<DWORD>(ex.body.size()));
    } else {
      sent = ::HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0);
    }
    if (!sent) {
      out.status = kHttpSendFailed;
      return out;
    }
    const uint64_t length = QueryContentLength(request.get());
    if (length == 0) {
      out.status = kHttpNoBody;
      return out;
    }
    out.contentLength = length;
    // Read until a call succeeds with 0 bytes or fails; never more than the announced length.
    char chunk[16384];
    for (;;) {
      const uint64_t room = length - out.body.size();
      const DWORD ask = room == 0 ? DWORD(sizeof chunk) : DWORD(room < sizeof chunk ? room : sizeof chunk);
      DWORD got = 0;
      if (!::InternetReadFile(request.get(), chunk, ask, &got) || got == 0) break;
      const uint64_t keep = got < room ? got : room;
      out.body.append(chunk, size_t(keep));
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
