#pragma once
// One HTTP(S) request of the stand-in runtime over WinINet, without following redirects (the
// runtime follows them itself, one event per hop). Windows only; runs on worker threads.
#include <string>
#include <utility>
#include <vector>

namespace webview2standin {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct FetchRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // sent as they are (User-Agent among them, if any)
  std::string body;
};

struct FetchResponse {
  bool ok = false;               // a response arrived (whatever its status)
  unsigned long error = 0;       // WinINet's error when none did
  int status = 0;
  std::string reason;
  std::vector<HttpHeader> headers;
  std::string content;
};

// userAgent: the User-Agent header value (WinINet's agent); empty: none is sent.
FetchResponse Fetch(const FetchRequest& request, const std::string& userAgent);

// Value of a header (first one, case-insensitive name); empty when absent.
std::string HeaderValue(const std::vector<HttpHeader>& headers, const std::string& name);
bool HasHeader(const std::vector<HttpHeader>& headers, const std::string& name);

}  // namespace webview2standin
