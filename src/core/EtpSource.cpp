/*
 * Turns the text source of the message catalogue into numbered entries sorted by number, filling
 * in deployment values taken from an ini file. ParseDeploymentValues builds the name-to-value map,
 * and ParseMessageSource hands it to Expand for each line once that line's escapes are undone.
 * EscapeMessageText writes the escaped form that the parser reads back. Parsing stops at the first
 * bad line. The result then holds the unsorted entries gathered so far and an error naming that
 * line.
 */
#include "core/EtpSource.h"

#include <algorithm>
#include <set>

namespace vlm {

// A trailing CR and trailing spaces are cut from each line, and blank, comment and section lines
// are skipped. A later duplicate key replaces the earlier one. Text around '=' is not trimmed, so
// "Host = a" gives the key "Host " with the value " a".
std::map<std::string, std::string> ParseDeploymentValues(const std::string& iniText) {
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < iniText.size()) {
    size_t end = iniText.find('\n', start);
    if (end == std::string::npos) end = iniText.size();
    std::string line = iniText.substr(start, end - start);
    // For a last line without a newline, end is the size and start becomes size + 1, which ends
    // the loop.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

namespace {
// The first unclosed or unknown name sets error and returns the partial output, which the caller
// then discards.
std::string Expand(const std::string& text, const std::map<std::string, std::string>& values, std::string& error) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find("{{", i);
    if (open == std::string::npos) {
      out += text.substr(i);
      break;
    }
    const size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) {
      error = "unclosed {{";
      return out;
    }
    out += text.substr(i, open - i);
    const std::string name = text.substr(open + 2, close - open - 2);
    auto it = values.find(name);
    if (it == values.end()) {
      error = "unknown value {{" + name + "}}";
      return out;
    }
    out += it->second;
    // Only names longer than four characters that end in "Host" get the port. "ApiHost" = "h1"
    // with ServicePort "8443" expands to "h1:8443". "Host" itself, or a port of "443" or empty,
    // adds nothing.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "Host") == 0) {
      auto port = values.find("ServicePort");
      if (port != values.end() && !port->second.empty() && port->second != "443") out += ":" + port->second;
    }
    i = close + 2;
  }
  return out;
}
}  // namespace

MessageSource ParseMessageSource(const std::string& text, const std::map<std::string, std::string>& values) {
  MessageSource result;
  std::set<uint32_t> seen;
  size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string digits = line.substr(0, tab);
    // At most nine digits keeps stoul below 1,000,000,000, so the cast to uint32_t cannot wrap.
    if (tab == std::string::npos || digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      result.error = "line " + std::to_string(lineNo) + ": expected number<TAB>text";
      return result;
    }
    const auto number = static_cast<uint32_t>(std::stoul(digits));
    // Number 0 is refused because ReadPack drops a trailing 0 entry as index padding.
    if (number == 0 || !seen.insert(number).second) {
      result.error = "line " + std::to_string(lineNo) + ": number 0 or repeated";
      return result;
    }
    std::string value;
    const std::string raw = line.substr(tab + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        value.push_back(raw[i]);
        continue;
      }
      // A lone backslash at the end of the line sees '\0' here and fails as an unknown escape.
      const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
      if (next == 'n') value.push_back('\n');
      else if (next == 't') value.push_back('\t');
      else if (next == '\\') value.push_back('\\');
      else {
        result.error = "line " + std::to_string(lineNo) + ": unknown escape";
        return result;
      }
      ++i;
    }
    std::string error;
    // Expansion runs after unescaping, so braces have no escape and "{{" always starts a name.
    value = Expand(value, values, error);
    if (!error.empty()) {
      result.error = "line " + std::to_string(lineNo) + ": " + error;
      return result;
    }
    result.entries.emplace_back(number, value);
  }
  // The numbers are unique, so sorting the pairs orders them by number, which BuildEtpPack
  // requires.
  std::sort(result.entries.begin(), result.entries.end());
  return result;
}

// Example: a tab between "a" and "b" becomes "a\tb", which the parser turns back into the tab.
std::string EscapeMessageText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out.push_back(c);
  }
  return out;
}

}  // namespace vlm
