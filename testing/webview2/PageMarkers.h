#pragma once
// What the stand-in WebView2 runtime reads from a page: the visible text it draws, the title, and
// the markers tests drive it through (forms, target=_blank links, iframes). No script engine and
// no layout: a tolerant scan of the HTML text. Portable; texts are UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webview2standin {

struct FormField {
  std::string name;
  std::string value;
};

struct Form {
  std::string method = "get";  // lower case
  std::string action;          // as written in the page (entities decoded)
  std::vector<FormField> fields;
};

struct PageMarkers {
  std::string title;
  std::string text;                     // the visible text, lines joined with '\n'
  std::vector<Form> forms;
  std::vector<std::string> blankLinks;  // href of <a target="_blank">, in page order
  std::vector<std::string> iframes;     // src of <iframe>, in page order
};

PageMarkers ReadPageMarkers(std::string_view html);

// An address resolved against the page's absolute address (http/https); the fragment is dropped.
// nullopt when the base is no absolute http(s) address or the reference cannot be resolved.
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference);
// "https://host:port" of an absolute address; empty when it has none.
std::string UrlOrigin(std::string_view url);

// application/x-www-form-urlencoded: bytes other than letters, digits and "*-._" as %XX, space as '+'.
std::string FormEncode(std::string_view value);
// %XX sequences decoded ('+' stays '+'); a '%' not followed by two hex digits is kept as it is.
std::string PercentDecode(std::string_view text);

// The form's body with values from the command (name=value&...): the form's fields in their
// order, each with the command's value when it names it. second: the command's names the form
// does not have (not sent).
std::pair<std::string, std::vector<std::string>> FillForm(const Form& form, std::string_view assignments);

}  // namespace webview2standin
