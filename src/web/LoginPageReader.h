#pragma once
// Reading the login outcome from the text of a page (the WebView2 component hands over every
// HTML response) and from the attributes of the page's x-nrvlauth element (the Internet Explorer
// component).
#include <optional>
#include <string>
#include <string_view>

#include "web/LoginResult.h"

namespace vlm {

// The page-text search, with the meaning of the ECMAScript expressions
//   "<x-nrvlauth (.*)>"          first match; the group runs to the last '>' of that line
//   "([^ ]+)=\"([^\"]+)\""       every match in the group, in order: name, value
// but without the backtracking engine, whose recursion overflows the stack on long lines.
struct PageAttribute {
  std::string_view name;
  std::string_view value;
};
std::optional<std::string_view> FindLoginElementText(std::string_view page);
// The next attribute at or after pos; pos moves past it. False when there is none.
bool NextPageAttribute(std::string_view element, size_t& pos, PageAttribute& out);

// Names and values longer than this many characters are not held: a longer value is ignored
// (a cut session id or code would be wrong), except a message, which is shown cut to it.
inline constexpr size_t kMaxPageAttributeChars = 255;

// Reads one HTML response. Names are read in the ANSI code page, values as UTF-8 (a value with
// an invalid sequence reads as empty). Each response starts from an empty record. Nothing happens
// unless responseUrl is on the login server.
void ReadLoginResultFromPageText(std::u16string_view responseUrl, std::string_view page, LoginNotifier& notifier);

// The attribute values of the first x-nrvlauth element of a document, as the IE component gets
// them from MSHTML.
class LoginAttributeSource {
 public:
  virtual ~LoginAttributeSource() = default;
  // The attribute's value when it is present and a string; nullopt otherwise.
  virtual std::optional<std::u16string> StringAttribute(std::u16string_view name) = 0;
};

// The element reader keeps one record for the component's life: attributes missing from a later
// element keep the values of earlier ones.
class LoginAttributeReader {
 public:
  // element: null when the document has no x-nrvlauth element (nothing happens then).
  void Read(std::u16string_view documentUrl, LoginAttributeSource* element, LoginNotifier& notifier);
  const LoginResult& record() const { return record_; }

 private:
  LoginResult record_;
};

}  // namespace vlm
