#include "web/LoginPageReader.h"

#include <vector>

#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm {
namespace {

constexpr std::string_view kElementOpen = "<x-nrvlauth ";

bool IsLineTerminator(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::string_view> FindLoginElementText(std::string_view page) {
  size_t pos = 0;
  while (pos < page.size()) {
    const size_t at = page.find(kElementOpen, pos);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + kElementOpen.size();
    size_t lineEnd = start;
    size_t lastClose = std::string_view::npos;
    while (lineEnd < page.size() && !IsLineTerminator(page[lineEnd])) {
      if (page[lineEnd] == '>') lastClose = lineEnd;
      ++lineEnd;
    }
    if (lastClose != std::string_view::npos) return page.substr(start, lastClose - start);
    // No '>' after this opening on its line, so none after a later opening on the same line.
    pos = lineEnd;
  }
  return std::nullopt;
}

bool NextPageAttribute(std::string_view g, size_t& pos, PageAttribute& out) {
  while (pos < g.size()) {
    // A run of non-blanks [a, e) is where group 1 can start; the greedy group takes the last
    // '=' in the run that is followed by '"', at least one non-quote, and a closing quote.
    // (Scanning the candidates from the right keeps this linear: each search for the closing
    // quote stops at the quote of the candidate looked at before.)
    size_t a = pos;
    while (a < g.size() && g[a] == ' ') ++a;
    if (a >= g.size()) break;
    size_t e = a;
    while (e < g.size() && g[e] != ' ') ++e;
    for (size_t k = e; k-- > a + 1;) {
      if (g[k] != '=' || k + 1 >= g.size() || g[k + 1] != '"') continue;
      const size_t close = g.find('"', k + 2);
      if (close == std::string_view::npos || close == k + 2) continue;
      out.name = g.substr(a, k - a);
      out.value = g.substr(k + 2, close - (k + 2));
      pos = close + 1;
      return true;
    }
    pos = e;
  }
  pos = g.size();
  return false;
}

void ReadLoginResultFromPageText(std::u16string_view responseUrl, std::string_view page, LoginNotifier& notifier) {
  if (!IsLoginServerOrigin(responseUrl)) return;
  const auto element = FindLoginElementText(page);
  if (!element) return;
  LoginResult record;
  size_t pos = 0;
  PageAttribute attr;
  while (NextPageAttribute(*element, pos, attr)) {
    if (attr.name.size() > kMaxPageAttributeChars) continue;
    const std::u16string name = Sys().codePage->ToWide(attr.name);
    std::u16string value;
    if (!StrictUtf8ToUtf16(attr.value, value)) value.clear();
    if (value.size() > kMaxPageAttributeChars && name != u"message") continue;
    if (value.size() > kMaxPageAttributeChars) value.resize(kMaxPageAttributeChars);
    switch (StoreLoginAttribute(record, name, value)) {
      case LoginAttribute::Message:
        notifier.OnServerMessage(value);
        return;
      case LoginAttribute::MakeCharacter:
        notifier.OnMakeCharacter();
        return;
      default:
        break;
    }
  }
  if (!record.sid.empty()) notifier.OnLoginResult(record);
}

void LoginAttributeReader::Read(std::u16string_view documentUrl, LoginAttributeSource* element,
                                LoginNotifier& notifier) {
  if (!element || !IsLoginServerOrigin(documentUrl)) return;
  for (std::u16string_view name : kLoginAttributeNames) {
    const std::optional<std::u16string> value = element->StringAttribute(name);
    if (!value) continue;
    switch (StoreLoginAttribute(record_, name, *value)) {
      case LoginAttribute::Message:
        notifier.OnServerMessage(*value);
        return;
      case LoginAttribute::MakeCharacter:
        notifier.OnMakeCharacter();
        return;
      default:
        break;
    }
  }
  if (!record_.sid.empty()) notifier.OnLoginResult(record_);
}

}  // namespace vlm
