/*
 * Builds the launcher's page addresses once and serves them by page kind. Service addresses are
 * made from a deployment host, the service port when it is not 443, and a path. RequestAddress
 * copies one of them and appends a query, plus a marker for the WebView2 browser.
 */
#include "web/PageTable.h"

#include <array>

#include "base/Utf.h"
#include "net/ServiceHttp.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

// "https://" + host (+ ":port" when the service does not listen on 443) + path.
std::u16string ServiceAddress(const char* host, std::string_view path) {
  std::string address = "https://";
  address += host;
  if (ServicePort() != 443) address += ":" + std::to_string(ServicePort());
  address += path;
  return AsciiToU16(address);
}

const std::array<std::u16string, kPageTableSize>& Table() {
  // A function-local static, built on the first call only, so ServicePort is read at that moment
  // and never again.
  static const std::array<std::u16string, kPageTableSize> table = {
      u"about:blank",
      u"C:/VLM_launcher_html/loginBox.html",
      ServiceAddress(deploy::kPortalHost, "/sc/"),
      ServiceAddress(deploy::kLoginHost, "/oauth/sp/sso/vlmwin/login"),
      ServiceAddress(deploy::kLoginHost, "/account/app/svc/bridgelogingate"),
      ServiceAddress(deploy::kPortalHost, "/sc/rotationbanner"),
      ServiceAddress(deploy::kSupportHost, "/rule.php?id=2620&la=0&tag=transmission"),
  };
  return table;
}

}  // namespace

std::optional<std::u16string_view> PageAddress(int32_t pageKind) {
  // Negative kinds and 7 or more give nullopt; 0..6 index the table directly.
  if (pageKind < 0 || pageKind >= kPageTableSize) return std::nullopt;
  return std::u16string_view(Table()[static_cast<size_t>(pageKind)]);
}

std::optional<std::u16string> RequestAddress(int32_t pageKind, const char* query, QuerySuffix suffix) {
  const auto page = PageAddress(pageKind);
  if (!page) return std::nullopt;
  std::u16string address(*page);
  if (query) {
    // The launcher's queries are ASCII; anything else would not survive as a URL anyway.
    address += u'?';
    address += AsciiToU16(query);
    // The marker follows the query, so a request without a query gets no "&lv=2" either.
    if (suffix == QuerySuffix::WebView2) address += u"&lv=2";
  }
  return address;
}

}  // namespace vlm
