/*
 * Implements the host build's HTTPS transport on libcurl. Each Send makes one easy handle, sets
 * the time limits, TLS checks and two callbacks, performs the request and maps the outcome onto
 * the HttpStatus codes. OnHeader and OnBody share one Received record: OnHeader takes the status
 * code and Content-Length, and at the blank line after the headers it ends the transfer early when
 * the reply has no usable length, is over the cap or is a redirect. OnBody keeps at most the
 * announced length. OpenSession runs libcurl's global set-up once per process before it makes any
 * session.
 */
#include <curl/curl.h>

#include <cstdint>

#include "base/Utf.h"
#include "net/CurlTransport.h"

namespace vlm {
namespace {

// State that the two callbacks fill during one transfer and that Send reads after it; cap comes
// from the exchange's maxBody.
struct Received {
  bool haveLength = false;
  uint64_t length = 0;
  long code = 0;               // HTTP status of the reply
  bool headersDone = false;    // the blank line after the reply headers has arrived
  bool refused = false;        // the reply was refused at its headers (length, cap, redirect)
  size_t cap = 0;
  RequestProgress* progress = nullptr;
  std::string body;
};

// Only ASCII letters are folded and other bytes compare as they are, so "Content-Length: 5"
// matches the prefix "content-length:".
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const std::string_view line(data, size * count);
  // The code is the run of digits after the first space, so "HTTP/1.1 200 OK" gives 200; a status
  // line with no space gives 0.
  if (StartsWithNoCase(line, "HTTP/")) {  // a new response (after a 100 Continue) starts afresh
    r->haveLength = false;
    r->length = 0;
    r->code = 0;
    size_t i = line.find(' ');
    for (i = i == std::string_view::npos ? line.size() : i + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
      r->code = r->code * 10 + (line[i] - '0');
  } else if (line == "\r\n" || line == "\n") {
    // Returning the full size keeps the transfer going, and headersDone stays false until the
    // final response's blank line arrives.
    if (r->code == 100) return size * count;  // an interim reply; the real one follows
    r->headersDone = true;
    if (r->progress) r->progress->HeadersIn();
    // Refused here, before any of the body is read: no usable length, over the cap, a redirect.
    if (!r->haveLength || r->length == 0 || r->length > r->cap || (r->code >= 300 && r->code < 400)) {
      r->refused = true;
      // Returning fewer bytes than were given makes libcurl abort the transfer; Send sees refused
      // and reports kHttpNoBody.
      return 0;
    }
  } else if (StartsWithNoCase(line, "content-length:")) {
    // 15 is the length of "content-length:", so parsing starts just after the colon.
    size_t i = 15;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    uint64_t v = 0;
    bool any = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      v = v * 10 + uint64_t(line[i] - '0');
      any = true;
      // The check runs after each digit, so v cannot overflow; returning here leaves the
      // response's length fields as they were.
      if (v > 0xFFFFFFFFull) return size * count;  // treated as missing
    }
    // A header with no digits, such as "Content-Length: abc", sets nothing.
    if (any) {
      r->haveLength = true;
      r->length = v;
    }
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const size_t n = size * count;
  // A body with no announced length, and bytes past that length, are dropped, but the full count
  // is returned so libcurl does not abort. With a length of 10, 6 bytes kept and a chunk of 8,
  // room is 4 and only 4 bytes are appended.
  if (r->haveLength && r->body.size() < r->length) {
    const uint64_t room = r->length - r->body.size();
    r->body.append(data, n < room ? n : size_t(room));
  }
  return n;
}

class CurlSession final : public HttpSession {
 public:
  CurlSession(std::string agent, const std::string& caFile) : agent_(std::move(agent)), caFile_(caFile) {}

  HttpResponse Send(const HttpExchange& ex) override {
    HttpResponse out;
    // Every Send uses its own easy handle and frees it before returning; the session keeps only
    // the agent and the CA file.
    CURL* curl = curl_easy_init();
    if (!curl) {
      out.status = kHttpNoConnection;
      return out;
    }
    std::string path = Utf16ToUtf8(ex.path);
    // Service paths have no leading slash, so "oauth/api/device/auth" becomes
    // "/oauth/api/device/auth".
    if (path.empty() || path[0] != '/') path.insert(0, "/");
    const std::string url = "https://" + Utf16ToUtf8(ex.host) + ":" + std::to_string(ex.port) + path;
    curl_slist* headers = nullptr;
    // Each CRLF-separated line becomes one header and empty lines are skipped. After a last line
    // with no CRLF, pos becomes size + 2, which ends the loop.
    for (size_t pos = 0; pos < ex.headers.size();) {
      size_t end = ex.headers.find("\r\n", pos);
      if (end == std::string::npos) end = ex.headers.size();
      if (end > pos) headers = curl_slist_append(headers, ex.headers.substr(pos, end - pos).c_str());
      pos = end + 2;
    }
    // WinINet sends no "Expect: 100-continue"; neither do we.
    headers = curl_slist_append(headers, "Expect:");
    Received rec;
    rec.cap = ex.maxBody;
    rec.progress = ex.progress;
    if (ex.progress) ex.progress->Begin();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The limits: the step time-outs for the connection and for a reply that stops (less than a
    // byte in a step's time), the time limit for the whole request. Redirects are not followed.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(kRequestStepTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes this limit in whole seconds, so the step time is rounded up: 1500 ms gives 2
    // s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((kRequestStepTimeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(ex.timeLimitMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    // Without signals, libcurl's time-outs work on the worker threads that run requests.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &rec);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &rec);
    if (ex.method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(ex.body.size()));
      // The size is set first so that the copy takes exactly that many bytes, and the copy lets ex
      // change after this call.
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, ex.body.c_str());
    } else if (ex.method == "GET") {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, ex.method.c_str());
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A refusal, or a failure after the headers, counts as no body. A failure before the headers
    // counts as a send failure. A completed transfer still needs a length and the whole announced
    // body.
    if (rec.refused || (rc != CURLE_OK && rec.headersDone)) {
      out.status = kHttpNoBody;
    } else if (rc != CURLE_OK) {
      out.status = kHttpSendFailed;
    } else if (!rec.headersDone || !rec.haveLength || rec.length == 0 || rec.body.size() < rec.length) {
      out.status = kHttpNoBody;  // no length, or the connection ended before the announced length
    } else {
      out.contentLength = rec.length;
      out.body = std::move(rec.body);
    }
    return out;
  }

 private:
  std::string agent_;
  std::string caFile_;
};

}  // namespace

std::unique_ptr<HttpSession> CurlTransport::OpenSession(std::u16string_view agent) {
  // The static is initialised once and thread-safely; if that one initialisation fails, every
  // later OpenSession returns null.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return nullptr;
  return std::make_unique<CurlSession>(Utf16ToUtf8(agent), caFile_);
}

// The single host transport trusts the system's certificate store, since it is built with an empty
// CA file.
HttpTransport& DefaultHttpTransport() {
  static CurlTransport transport;
  return transport;
}

}  // namespace vlm
