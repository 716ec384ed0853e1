#include "web/OpenExternal.h"

namespace vlm {
namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsExternalAddress(std::u16string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, u"https://")) {
    rest = 8;
  } else if (StartsWithNoCase(url, u"http://")) {
    rest = 7;
  } else {
    return false;
  }
  // A host must follow: "http:///x" or "https://" alone would make the shell guess.
  if (rest >= url.size() || url[rest] == u'/' || url[rest] == u'\\' || url[rest] == u'?' || url[rest] == u'#') {
    return false;
  }
  for (char16_t c : url) {
    // Blanks and control characters end a command line argument or hide what is opened.
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool OpenExternalUrl(std::u16string_view url, ExternalOpener& opener) {
  if (!IsExternalAddress(url)) return false;
  return opener.Open(url);
}

}  // namespace vlm
